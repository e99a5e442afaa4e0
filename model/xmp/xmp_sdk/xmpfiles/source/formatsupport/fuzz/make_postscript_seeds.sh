#!/usr/bin/env bash
# Makes postscript-corpus beside this script: Ghostscript's EPS and PostScript pages, ExifTool's XMP in them
# (mapped to our names), and small files of hint, dictionary and DOS EPS cases.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out="$here/postscript-corpus"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
cd "$work"
printf '%%!PS\n72 700 moveto /Helvetica findfont 24 scalefont setfont (Pelloc) show\nshowpage\n' > page.ps
gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=eps2write -sOutputFile=gs.eps page.ps
gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=ps2write -sOutputFile=gs.ps page.ps
cp gs.eps gs.ps "$out/"
for f in gs.eps gs.ps; do
    exiftool -q -o "exiftool_$f" -XMP-dc:Title='From ExifTool' -XMP-xmp:CreatorTool=ExifTool "$f"
    sed -e 's|%ADO_ContainsXMP:|%VRZ_ContainsXMP:|' -e 's|adobe:ns:meta/|voruza:ns:meta/|g' \
        -e 's|http://ns.adobe.com/|http://ns.voruza.com/|g' "exiftool_$f" > "$out/exiftool_$f"
done
packet='<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="voruza:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:format>text/plain</dc:format></rdf:Description></rdf:RDF></x:xmpmeta>                                                  <?xpacket end="w"?>'
printf '%%!PS-Adobe-3.0\n%%VRZ_ContainsXMP: MainLast\n%%%%Title: t\n%%%%EndComments\n%%%%BeginProlog\n%%%%EndProlog\n%%%%Page: 1 1\n%%%%BeginPageSetup\n%%%%EndPageSetup\n%%%s\n%%%s\n[ /Title (d) /Author (a) /DOCINFO pdfmark\n%%%%Trailer\n%%%%EOF\n' "$packet" "$packet" > "$out/hints_mainlast.ps"
printf '%%!PS-Adobe-3.0 EPSF-3.0\n%%%%BoundingBox: (atend)\n%%%%CreationDate: Mon Mar 05 10:20:30 2007\n%%%%EndComments\n%%%%BeginDocument: x\n%%%%EOF\n%%%%EndDocument\n%%%%Trailer\n%%%%BoundingBox: 0 0 10 10\n%%%%EOF\n' > "$out/atend.eps"
python3 - "$out/dos.eps" <<'PY'
import struct, sys
ps = (b'%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n%%EndComments\n%%EndProlog\n%%Page: 1 1\n'
      b'%%EndPageSetup\nshowpage\n%%Trailer\n%%EOF\n')
head = struct.pack('<IIIIIIIH', 0xC6D3D0C5, 40, len(ps), 30, 10, 40 + len(ps), 20, 0xFFFF)
open(sys.argv[1], 'wb').write(head + b'W' * 10 + ps + b'T' * 20)
PY
