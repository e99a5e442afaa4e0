; Opens in.psd of the current folder in GIMP and writes the number of its layers, group members included, to
; count.txt. Run from that folder:
;   HOME=$(mktemp -d) gimp -i -b '(load "gimp_count_layers.scm")' -b '(gimp-quit 0)'
(define (count-layers items)
  (if (null? items)
      0
      (let ((item (car items)))
        (+ 1
           (if (= (car (gimp-item-is-group item)) 1)
               (count-layers (vector->list (cadr (gimp-item-get-children item))))
               0)
           (count-layers (cdr items))))))
(let* ((image (car (gimp-file-load RUN-NONINTERACTIVE "in.psd" "in.psd")))
       (port (open-output-file "count.txt")))
  (display (count-layers (vector->list (cadr (gimp-image-get-layers image)))) port)
  (close-output-port port))
