#!/usr/bin/env bash
# Makes the audio handlers' seed folders beside this script: ffmpeg's and sox's files and files built by python.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p "$here/wave-corpus" "$here/aiff-corpus" "$here/mpeg2-corpus"

# WAVE: INFO and bext from ffmpeg, RF64, and built files with cart, DISP, a ds64 table and stray bytes.
ffmpeg -v error -y -f lavfi -i sine=duration=0.01 -metadata title=Title -metadata artist=Artist -metadata comment=Note \
    -metadata description=Described -metadata originator=Pelloc -metadata time_reference=99 -write_bext 1 \
    "$here/wave-corpus/ffmpeg_info_bext.wav"
ffmpeg -v error -y -f lavfi -i sine=duration=0.01 -metadata title=Wide -rf64 always "$here/wave-corpus/ffmpeg_rf64.wav"
python3 - "$here/wave-corpus" <<'PY'
import struct, sys
out = sys.argv[1]
def ck(cid, body, size=None):
    return cid + struct.pack('<I', len(body) if size is None else size) + body + (b'\0' if len(body) % 2 else b'')
fmt = ck(b'fmt ', struct.pack('<HHIIHH', 1, 1, 8000, 16000, 2, 16))
data = ck(b'data', b'\x11' * 64)
cart = bytearray(2048); cart[0:4] = b'0101'; cart[4:9] = b'Title'; cart[684:692] = b'SEC1' + struct.pack('<I', 10)
info = b'INFO' + ck(b'INAM', b'abc') + ck(b'IKEY', b'a; b')
pmx = b'<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="voruza:ns:meta/"/>' + b' ' * 64 + b'<?xpacket end="w"?>'
body = fmt + ck(b'LIST', info) + ck(b'cart', bytes(cart) + b'tag\0') + ck(b'DISP', struct.pack('<I', 1) + b'Shown') + \
    ck(b'JUNK', b'\0' * 12) + data + ck(b'_PMX', pmx)
open(out + '/built_blocks.wav', 'wb').write(b'RIFF' + struct.pack('<I', len(body) + 4) + b'WAVE' + body + b'stray')
samples = b'\x22' * 80
lst = b'INFO' + ck(b'INAM', b'From table')
rest = fmt + b'LIST' + struct.pack('<I', 0xFFFFFFFF) + lst + b'data' + struct.pack('<I', 0xFFFFFFFF) + samples
table = b'LIST' + struct.pack('<Q', len(lst)) + b'\x7e' * 8
ds = struct.pack('<QQI', len(samples), 40, 1) + table
riff = 4 + 8 + 8 + len(ds) + len(rest)
open(out + '/built_rf64.wav', 'wb').write(b'RF64' + struct.pack('<I', 0xFFFFFFFF) + b'WAVE' + ck(b'ds64', struct.pack('<Q', riff) + ds) + rest)
PY

# AIFF: ffmpeg's text chunks, sox's AIFF and AIFF-C, and a built file with an XMP chunk and filler.
ffmpeg -v error -y -f lavfi -i sine=duration=0.01 -metadata title=Title -metadata author=Author \
    -metadata copyright=Rights -metadata comment=Note "$here/aiff-corpus/ffmpeg_text.aiff"
sox -n -r 8000 -c 1 "$here/aiff-corpus/sox.aiff" synth 0.01 sine 440
sox -n -r 8000 -c 1 -e signed -b 16 "$here/aiff-corpus/sox.aifc" synth 0.01 sine 440
python3 - "$here/aiff-corpus" <<'PY'
import struct, sys
out = sys.argv[1]
def ck(cid, body):
    return cid + struct.pack('>I', len(body)) + body + (b'\0' if len(body) % 2 else b'')
pmx = b'<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="voruza:ns:meta/"/>' + b' ' * 64 + b'<?xpacket end="w"?>'
body = ck(b'NAME', b'ab') + ck(b'APPL', b'FREE' + b'\0' * 8) + ck(b'ANNO', b'') + \
    ck(b'COMM', struct.pack('>hIh', 1, 8, 16) + b'\x40\x0b\xfa\0\0\0\0\0\0\0') + ck(b'SSND', b'\0' * 24) + \
    ck(b'APPL', b'XMP ' + pmx)
open(out + '/built.aiff', 'wb').write(b'FORM' + struct.pack('>I', len(body) + 4) + b'AIFF' + body)
PY

# MPEG-2 sidecars: ExifTool's and a compact packet of ours.
ffmpeg -v error -y -f lavfi -i testsrc=duration=0.04:size=32x32:rate=25 -f mpeg movie.mpg
exiftool -q -o "$here/mpeg2-corpus/exiftool.xmp" -XMP-dc:Title=Title -XMP-xmpDM:Artist=Artist movie.mpg
printf '%s' '<x:xmpmeta xmlns:x="voruza:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title><rdf:Alt><rdf:li xml:lang="x-default">Ours</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>' \
    > "$here/mpeg2-corpus/ours.xmp"
: > "$here/mpeg2-corpus/empty.xmp"
