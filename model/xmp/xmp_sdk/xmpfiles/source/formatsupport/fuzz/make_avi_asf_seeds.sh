#!/usr/bin/env bash
# Makes the AVI and ASF handlers' seed folders beside this script: ffmpeg's files, a file mutagen saved with
# header padding, and files built by python (multi-RIFF AVIX, JUNQ, DISP, Cr8r and VxqL records, padding
# objects, a header extension).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$here/avi-corpus" "$here/asf-corpus"

ffmpeg -v error -y -f lavfi -i testsrc=duration=0.1:size=16x16:rate=10 -metadata title=Title -metadata artist=Artist \
    -c:v mjpeg "$here/avi-corpus/ffmpeg.avi"
ffmpeg -v error -y -f lavfi -i testsrc=duration=0.1:size=16x16:rate=10 -metadata title=Title -metadata author=Ann \
    -metadata copyright=Rights -c:v wmv2 "$here/asf-corpus/ffmpeg.wmv"
ffmpeg -v error -y -f lavfi -i sine=duration=0.05 -metadata title=Title -c:a wmav2 "$here/asf-corpus/ffmpeg.wma"
cp "$here/asf-corpus/ffmpeg.wmv" "$work/padded.wmv"
/usr/bin/python3 - "$work/padded.wmv" <<'PY'
import sys, mutagen.asf
f = mutagen.asf.ASF(sys.argv[1]); f.tags['Description'] = ['Described']; f.save()
PY
cp "$work/padded.wmv" "$here/asf-corpus/mutagen_padded.wmv"

/usr/bin/python3 - "$here/avi-corpus" "$here/asf-corpus" <<'PY'
import struct, sys
avi, asf = sys.argv[1], sys.argv[2]
def ck(cid, body):
    return cid + struct.pack('<I', len(body)) + body + (b'\0' if len(body) % 2 else b'')
def riff(body, form=b'AVI '):
    return b'RIFF' + struct.pack('<I', 4 + len(body)) + form + body
pmx = b'<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="voruza:ns:meta/"/>' + b' ' * 64 + b'<?xpacket end="w"?>'
cr8r = struct.pack('<IIHHII', 0xBEEFCAFE, 84, 1, 0, 0x41424344, 7) + b'.avi'.ljust(16, b'\0') + b''.ljust(16, b'\0') + b'Tool'.ljust(32, b'\0')
vxql = struct.pack('>I', 0xBEEFCAFE) + b'\0' * 8 + struct.pack('>I', 2) + b'\0' * 6 + b'/project/path'.ljust(260, b'\0')
hdrl = ck(b'LIST', b'hdrl' + ck(b'avih', b'\0' * 56))
movi = ck(b'LIST', b'movi' + ck(b'00dc', b'\x11' * 30))
info = ck(b'LIST', b'INFO' + ck(b'INAM', b'Name') + ck(b'JUNK', b'\0' * 4) + ck(b'ISFT', b'Tool') + ck(b'ISRF', b'Movie'))
tdat = ck(b'LIST', b'Tdat' + ck(b'tc_O', b'00:00:01:00') + ck(b'rn_O', b'Tape'))
open(avi + '/built_records.avi', 'wb').write(riff(hdrl + info + tdat + ck(b'DISP', struct.pack('<I', 1) + b'Shown') +
    ck(b'Cr8r', cr8r) + ck(b'VxqL', vxql) + ck(b'JUNQ', b'q' * 40) + ck(b'JUNK', b'\0' * 30) + movi + ck(b'_PMX', pmx)))
open(avi + '/built_avix.avi', 'wb').write(riff(hdrl + ck(b'_PMX', pmx) + ck(b'JUNK', b'\0' * 100) + movi) +
    riff(movi + ck(b'ix00', b'x' * 12), b'AVIX') + b'stray')
open(avi + '/built_empty.avi', 'wb').write(riff(b''))

def guid(text):
    h = text.replace('-', '')
    return struct.pack('<IHH', int(h[0:8], 16), int(h[8:12], 16), int(h[12:16], 16)) + bytes.fromhex(h[16:])
def obj(g, body):
    return guid(g) + struct.pack('<Q', 24 + len(body)) + body
HEADER, FP, CD, CB = '75B22630-668E-11CF-A6D9-00AA0062CE6C', '8CABDCA1-A947-11CF-8EE4-00C00C205365', '75B22633-668E-11CF-A6D9-00AA0062CE6C', '2211B3FA-BD23-11D2-B4B7-00A0C955FC6E'
EXT, PAD, DATA, XMP = '5FBF03B5-A92E-11CF-8EE3-00C00C205365', '1806D474-CADF-4509-A4BA-9AABCB96AAE8', '75B22636-668E-11CF-A6D9-00AA0062CE6C', 'BE7ACFCB-97A9-42E8-9C71-999491E3AFAC'
fp = obj(FP, b'\0' * 16 + struct.pack('<QQ', 0, 125911584000000000) + b'\0' * 32 + struct.pack('<I', 2) + b'\0' * 12)
texts = ['Title\0', 'Ann; Bob\0', 'Rights\0', 'Described\0']
enc = [t.encode('utf-16-le') for t in texts]
cd = obj(CD, struct.pack('<5H', *[len(e) for e in enc], 0) + b''.join(enc))
url = b'http://example.test/rights\0'
cb = obj(CB, struct.pack('<II', 0, 0) + struct.pack('<I', 0) + struct.pack('<I', len(url)) + url)
ext = obj(EXT, b'\0' * 18 + struct.pack('<I', 24 + 40) + obj(PAD, b'\0' * 40))
children = [fp, cd, cb, ext, obj(PAD, b'\0' * 200)]
header = obj(HEADER, struct.pack('<I', len(children)) + b'\x01\x02' + b''.join(children))
data = obj(DATA, b'\0' * 26 + b'\x22' * 64)
open(asf + '/built_padded.asf', 'wb').write(header + data + obj(XMP, pmx))
open(asf + '/built_no_xmp.asf', 'wb').write(obj(HEADER, struct.pack('<I', 1) + b'\x01\x02' + fp) + data)
PY
