# Writes the seeds of multipart_reader_fuzzer: bodies from python's email package and curl's form output as a
# loopback server receives them, each after one byte that picks the reader's buffer length.
#   python3 model/network/fuzz/make_multipart_corpus.py model/network/fuzz/multipart_corpus
import email.mime.multipart, email.mime.text, email.mime.application, email.mime.image, email.generator, io, os, struct, zlib, sys, http.server, threading, subprocess
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
def png(w, h):
    raw = b''.join(b'\0' + bytes([(x * 7 + y) & 255 for x in range(w * 3)]) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')
seeds = []
# email's own multipart/related and form-data bodies (the body after the headers).
for i, (sub, parts) in enumerate([
        ('related', [email.mime.application.MIMEApplication(b'{"size":256,"page":0}', 'json'), email.mime.image.MIMEImage(png(8, 8), 'png')]),
        ('form-data', [email.mime.text.MIMEText('hello world\r\nsecond line'), email.mime.application.MIMEApplication(bytes(range(256)) * 3)]),
        ('mixed', [email.mime.text.MIMEText('x')])]):
    m = email.mime.multipart.MIMEMultipart(sub)
    for p in parts: m.attach(p)
    buf = io.BytesIO()
    email.generator.BytesGenerator(buf, mangle_from_=False).flatten(m, linesep='\r\n')
    data = buf.getvalue()
    body = data.split(b'\r\n\r\n', 1)[1]
    seeds.append(bytes([i * 40]) + body)
# curl's form output, captured by a loopback server.
bodies = []
class H(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        n = int(self.headers['Content-Length'])
        bodies.append(self.rfile.read(n))
        self.send_response(200); self.end_headers()
    def log_message(self, *a): pass
srv = http.server.HTTPServer(('127.0.0.1', 0), H)
threading.Thread(target=srv.serve_forever, daemon=True).start()
open('pic.png', 'wb').write(png(16, 4))
url = 'http://127.0.0.1:%d/' % srv.server_address[1]
subprocess.run(['curl', '-s', '-o', '/dev/null', '-F', 'request={"rendition":"png"};type=application/json', '-F', 'file=@pic.png;type=image/png', url], check=True)
subprocess.run(['curl', '-s', '-o', '/dev/null', '-F', 'a=1', '-F', 'b=', '-F', 'c=three', url], check=True)
srv.shutdown()
for j, b in enumerate(bodies):
    seeds.append(bytes([255 if j == 0 else 7]) + b)
for k, s in enumerate(seeds):
    open(os.path.join(out, 'multipart-%d.bin' % k), 'wb').write(s)
print(len(seeds))
