#!/usr/bin/env bash
# Makes the engines' seed folders beside this script from ImageMagick, tiffcp, cjpeg and ExifTool files.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p "$here/tiff-corpus" "$here/psir-corpus" "$here/iptc-corpus" "$here/png-corpus" "$here/jpeg-corpus" \
    "$here/psd-corpus"

# TIFF: ImageMagick files in both orders with tags and Exif, tiffcp copies, the Exif block of a JPEG.
for order in lsb msb; do
    convert -size 8x4 xc:'#336699' -depth 8 -define tiff:endian=$order -compress none magick_$order.tif
    tiffset -s 270 'A description' magick_$order.tif
    exiftool -q -overwrite_original -EXIF:ExposureTime=1/125 -EXIF:ISO=200 -EXIF:UserComment='A comment' \
        -GPS:GPSLatitude=48.5 -GPS:GPSLatitudeRef=N -EXIF:InteropIndex=R98 magick_$order.tif
    cp magick_$order.tif "$here/tiff-corpus/"
done
tiffcp -B -c lzw magick_lsb.tif "$here/tiff-corpus/tiffcp_lzw_msb.tif"
tiffcp -L -s -r 2 magick_msb.tif "$here/tiff-corpus/tiffcp_strips_lsb.tif"
convert -size 16x16 xc:red ppm:- | cjpeg > plain.jpg
exiftool -q -o exif.jpg -EXIF:Artist=Someone -EXIF:ImageDescription=Described -EXIF:DateTimeOriginal='2014:06:19 10:20:30' \
    -GPS:GPSAltitude=12 plain.jpg
exiftool -b -Exif exif.jpg > "$here/tiff-corpus/exiftool_exif_block.tif"

# IPTC and image resources: ExifTool's IPTC in cjpeg JPEGs, cut out of APP13; ImageMagick's PSD resources.
exiftool -q -o iptc_utf8.jpg -charset iptc=UTF8 -IPTC:CodedCharacterSet=UTF8 -IPTC:Keywords=one -IPTC:Keywords=two \
    -IPTC:ObjectName=Title -IPTC:City='Zürich' -IPTC:DateCreated=2014:06:19 -IPTC:TimeCreated=10:20:30+02:00 \
    -IPTC:SubjectReference='IPTC:04000000:::' -IPTC:ObjectAttributeReference='005:Feature' plain.jpg
exiftool -q -o iptc_latin.jpg -charset iptc=Latin -IPTC:Caption-Abstract='Caf'$'\xc3\xa9'' line' -IPTC:By-line=Ann \
    -IPTC:By-line=Bob -IPTC:Headline=Headline -XMP-dc:Title=Title plain.jpg
python3 - "$here" iptc_utf8.jpg iptc_latin.jpg <<'PY'
import sys
here = sys.argv[1]
for name in sys.argv[2:]:
    data = open(name, 'rb').read()
    at = 2
    while data[at] == 0xFF and data[at + 1] != 0xDA:
        n = int.from_bytes(data[at + 2:at + 4], 'big')
        if data[at + 1] == 0xED:
            block = data[at + 4 + 14:at + 2 + n]
            open(here + '/psir-corpus/exiftool_app13_' + name[:-4], 'wb').write(block)
            p = 0
            while p + 12 <= len(block):
                rid, nf = int.from_bytes(block[p + 4:p + 6], 'big'), (block[p + 6] + 2) & ~1
                q = p + 6 + nf
                size = int.from_bytes(block[q:q + 4], 'big')
                if rid == 1028:
                    open(here + '/iptc-corpus/exiftool_' + name[:-4], 'wb').write(block[q + 4:q + 4 + size])
                p = q + 4 + size + (size & 1)
        at += 2 + n
PY
convert -size 8x8 xc:blue -density 72 magick.psd
python3 - "$here" magick.psd <<'PY'
import sys
data = open(sys.argv[2], 'rb').read()
at = 26
at += 4 + int.from_bytes(data[at:at + 4], 'big')
size = int.from_bytes(data[at:at + 4], 'big')
open(sys.argv[1] + '/psir-corpus/imagemagick_psd_resources', 'wb').write(data[at + 4:at + 4 + size])
PY

# PNG: ImageMagick's, with ExifTool's XMP, and with a text chunk after IEND.
convert -size 4x4 xc:white -strip "$here/png-corpus/imagemagick.png"
rm -f "$here/png-corpus/exiftool_xmp.png" "$here/jpeg-corpus/exiftool_all.jpg" "$here/psd-corpus/exiftool_all.psd"
exiftool -q -o "$here/png-corpus/exiftool_xmp.png" '-XMP-dc:Title=Written by a peer' "$here/png-corpus/imagemagick.png"
convert -size 4x4 xc:gray -set comment 'A comment' "$here/png-corpus/imagemagick_text.png"

# JPEG: cjpeg's, with ExifTool's Exif, GPS, IPTC and XMP, and one of standard and extended XMP segments in our
# names with the portions out of order.
cp plain.jpg "$here/jpeg-corpus/cjpeg.jpg"
exiftool -q -o "$here/jpeg-corpus/exiftool_all.jpg" -Make=Maker -Model=Camera '-DateTimeOriginal=2014:06:19 10:20:30' \
    -SubSecTimeOriginal=5 -GPSLatitude=34.2 -GPSLatitudeRef=N -GPSTimeStamp=10:20:30 -EXIF:Flash#=25 -ISO=200 \
    -IPTC:ObjectName=Title -IPTC:Keywords=one -IPTC:City=Lund -XMP-dc:Rights=Rights plain.jpg
python3 - "$here" plain.jpg <<'PY'
import hashlib, struct, sys
host = 'http://ns.voruza.com'
data = open(sys.argv[2], 'rb').read()
ext = ('<x:xmpmeta xmlns:x="voruza:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
       '<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:source>' + 'x' * 300 +
       '</dc:source></rdf:Description></rdf:RDF></x:xmpmeta>').encode()
guid = hashlib.md5(ext).hexdigest().upper().encode()
std = ('<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="voruza:ns:meta/"><rdf:RDF '
       'xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" xmlns:xmpNote="' +
       host + '/xmp/note/" xmpNote:HasExtendedXMP="' + guid.decode() + '"/></rdf:RDF></x:xmpmeta>'
       '<?xpacket end="w"?>').encode()
def seg(content):
    return b'\xff\xe1' + struct.pack('>H', len(content) + 2) + content
sig = (host + '/xmp/extension/').encode() + b'\0'
half = len(ext) // 2
parts = seg(sig + guid + struct.pack('>II', len(ext), half) + ext[half:]) + \
        seg(sig + guid + struct.pack('>II', len(ext), 0) + ext[:half])
out = data[:2] + seg((host + '/xap/1.0/').encode() + b'\0' + std) + parts + data[2:]
open(sys.argv[1] + '/jpeg-corpus/ours_extended_out_of_order.jpg', 'wb').write(out)
PY

# PSD: ImageMagick's in both versions, with ExifTool's IPTC, Exif and XMP.
cp magick.psd "$here/psd-corpus/imagemagick.psd"
exiftool -q -o "$here/psd-corpus/exiftool_all.psd" -IPTC:ObjectName=Title -IPTC:Keywords=one -EXIF:Artist=Someone \
    -XMP-dc:Rights=Rights magick.psd
convert -size 8x8 xc:green "PSB:magick.psb"
cp magick.psb "$here/psd-corpus/imagemagick_v2.psb"

# Camera cards: the files make_cards.py builds, as the sections the card fuzzers read.
python3 "$here/make_card_seeds.py"

# Movies: ffmpeg's MP4 and MOV, moov last and first, with timecode and text; ExifTool's XMP in both; a built file
# with two XMP "uuid" boxes, free runs and a last box of size 0. The movie boxes (after a file-mode byte) seed the
# movie box manager.
mkdir -p "$here/mpeg4-corpus" "$here/moov-corpus"
movie() { ffmpeg -v error -y -f lavfi -i testsrc=size=32x24:rate=10:duration=0.3 -c:v mpeg4 "$@"; }
movie -metadata title=Title -metadata copyright=Someone "$here/mpeg4-corpus/ffmpeg_last.mp4"
movie -movflags +faststart -timecode 01:00:00:00 "$here/mpeg4-corpus/ffmpeg_fast_timecode.mp4"
movie -metadata title=Title -timecode '01:00:00;00' -r 30000/1001 "$here/mpeg4-corpus/ffmpeg_drop_timecode.mov"
movie -movflags +faststart -f mov "$here/mpeg4-corpus/ffmpeg_fast.mov"
exiftool -q -o "$here/mpeg4-corpus/exiftool_xmp.mp4" -XMP-dc:Title=Title -XMP-xmp:Label=Label \
    "$here/mpeg4-corpus/ffmpeg_last.mp4"
exiftool -q -o "$here/mpeg4-corpus/exiftool_xmp.mov" -XMP-dc:Title=Title "$here/mpeg4-corpus/ffmpeg_fast.mov"
# mutagen's iTunes items (text, numbers, pairs, a flag and freeform items) in an MP4 and a MOV.
movie_tags() {
    cp "$1" "$2"
    /usr/bin/python3 - "$2" <<'PY'
import sys
from mutagen.mp4 import MP4, MP4FreeForm
f = MP4(sys.argv[1])
if f.tags is None:
    f.add_tags()
t = f.tags
t['\xa9nam'] = ['Title']; t['\xa9ART'] = ['Artist']; t['\xa9gen'] = ['Rock']; t['\xa9day'] = ['2024-05-06']
t['trkn'] = [(3, 12)]; t['disk'] = [(1, 2)]; t['tmpo'] = [120]; t['cpil'] = True; t['cprt'] = ['Someone']
t['----:org.example:mood'] = [MP4FreeForm(b'calm')]
f.save()
PY
}
movie_tags "$here/mpeg4-corpus/ffmpeg_last.mp4" "$here/mpeg4-corpus/mutagen_items.mp4"
movie_tags "$here/mpeg4-corpus/ffmpeg_fast.mov" "$here/mpeg4-corpus/mutagen_items.mov"
python3 - "$here" <<'PY'
import struct, sys, glob, os
here = sys.argv[1]
box = lambda t, b: struct.pack('>I', 8 + len(b)) + t + b
uuid = bytes.fromhex('BE7ACFCB97A942E89C71999491E3AFAC')
pkt = lambda s: ('<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">'
                 '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about=""'
                 ' xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmp:Label="%s"/></rdf:RDF></x:xmpmeta>'
                 '<?xpacket end="w"?>' % s).encode()
moov = box(b'moov', box(b'mvhd', bytes(100)) + box(b'udta', box(b'XMP_', pkt('inner'))))
out = box(b'ftyp', b'isom\0\0\2\0mp42') + box(b'free', bytes(12)) + box(b'skip', bytes(22)) + moov + \
      box(b'uuid', uuid + pkt('first')) + box(b'uuid', uuid + pkt('second')) + struct.pack('>I', 0) + b'mdat' + b'M' * 40
open(here + '/mpeg4-corpus/built_two_uuids.mp4', 'wb').write(out)
for path in sorted(glob.glob(here + '/mpeg4-corpus/*')):
    data = open(path, 'rb').read()
    at = 0
    while at + 8 <= len(data):
        size, kind = struct.unpack('>I4s', data[at:at + 8])
        size = len(data) - at if size == 0 else size
        if kind == b'moov':
            mode = b'\2' if path.endswith('.mov') else b'\0'
            open(here + '/moov-corpus/' + os.path.basename(path) + '.moov', 'wb').write(mode + data[at + 8:at + size])
            break
        at += max(size, 8)

# MP3: ffmpeg's ID3v2.3 with ID3v1, ID3v2.4, ID3v1 alone; eyeD3's and mutagen's frames (UTF-16, comments,
# lyrics, a PRIV packet); a built ID3v2.2 tag and a file without any tag.
mkdir -p "$here/mp3-corpus"
mp3() { ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=0.2 -c:a libmp3lame "$@"; }
mp3 -id3v2_version 3 -write_id3v1 1 -metadata title=Title -metadata artist=Artist -metadata genre=Rock \
    "$here/mp3-corpus/ffmpeg_v23_v1.mp3"
mp3 -id3v2_version 4 -metadata title=Title -metadata date=2024 "$here/mp3-corpus/ffmpeg_v24.mp3"
mp3 -id3v2_version 0 -write_id3v1 1 -metadata title=Title "$here/mp3-corpus/ffmpeg_v1_only.mp3"
cp "$here/mp3-corpus/ffmpeg_v24.mp3" "$here/mp3-corpus/eyed3_tags.mp3"
eyeD3 -Q --to-v2.3 -t "Eye title" -a "Eye artist" -G Rock -c "eng::Said" --text-frame TCMP:1 \
    "$here/mp3-corpus/eyed3_tags.mp3" >/dev/null
cp "$here/mp3-corpus/ffmpeg_v23_v1.mp3" "$here/mp3-corpus/mutagen_tags.mp3"
/usr/bin/python3 - "$here/mp3-corpus/mutagen_tags.mp3" <<'PY'
import sys
from mutagen.id3 import ID3, TIT2, TCON, COMM, TCMP, USLT, TPOS, PRIV
t = ID3(sys.argv[1])
t.add(TIT2(encoding=1, text=['Mutagen caf\u00e9'])); t.add(TCON(encoding=0, text=['(17)Live']))
t.add(COMM(encoding=3, lang='eng', desc='', text=['Said'])); t.add(TCMP(encoding=0, text=['1']))
t.add(USLT(encoding=1, lang='eng', desc='', text='La la')); t.add(TPOS(encoding=0, text=['1/2']))
t.add(PRIV(owner='XMP', data=b'<x:xmpmeta xmlns:x="adobe:ns:meta/"/>'))
t.save(sys.argv[1], v2_version=4)
PY
python3 - "$here/mp3-corpus" <<'PY'
import struct, sys
def frame22(i, b): return i + struct.pack('>I', len(b))[1:] + b
frames = frame22(b'TT2', b'\0Old title\0') + frame22(b'TCO', b'\0(17)\0') + frame22(b'COM', b'\0eng\0Said\0')
size = len(frames) + 100
ss = bytes([(size >> 21) & 0x7f, (size >> 14) & 0x7f, (size >> 7) & 0x7f, size & 0x7f])
audio = b''.join(b'\xff\xfb\x90\x00' + bytes([65 + i]) * 413 for i in range(3))
open(sys.argv[1] + '/built_v22.mp3', 'wb').write(b'ID3\2\0\0' + ss + frames + bytes(100) + audio)
open(sys.argv[1] + '/built_no_tag.mp3', 'wb').write(audio)
PY

# FLV: ffmpeg's with and without audio; built files with a packet after "onMetaData", without "onMetaData" and of
# only the header.
mkdir -p "$here/flv-corpus"
ffmpeg -v error -y -f lavfi -i testsrc=size=32x24:rate=10:duration=0.3 -c:v flv1 "$here/flv-corpus/ffmpeg.flv"
ffmpeg -v error -y -f lavfi -i testsrc=size=32x24:rate=10:duration=0.3 -f lavfi -i sine=duration=0.3 -c:v flv1 \
    -c:a mp3 -shortest "$here/flv-corpus/ffmpeg_av.flv"
python3 - "$here/flv-corpus" <<'PY'
import struct, sys
def tag(t, d, ts=0): return bytes([t]) + len(d).to_bytes(3, 'big') + ts.to_bytes(3, 'big') + b'\0' + bytes(3) + d + struct.pack('>I', len(d) + 11)
def script(name, value): return tag(18, b'\x02' + struct.pack('>H', len(name)) + name + value)
hdr = b'FLV\x01\x05' + struct.pack('>I', 9) + bytes(4)
pkt = (b'<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF '
       b'xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" '
       b'xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmp:Label="built"/></rdf:RDF></x:xmpmeta><?xpacket end="w"?>')
xmp = script(b'onXMPData', b'\x08' + struct.pack('>I', 1) + b'\x00\x07liveXML' + b'\x02' + struct.pack('>H', len(pkt) + 1) + pkt + b'\0' + b'\0\0\x09')
omd = script(b'onMetaData', b'\x08' + struct.pack('>I', 1) + b'\x00\x08duration\x00' + bytes(8) + b'\0\0\x09')
video = tag(9, b'v' * 20) + tag(8, b'a' * 10, 40)
open(sys.argv[1] + '/built_xmp_after_omd.flv', 'wb').write(hdr + omd + tag(9, b'v') + xmp + video)
open(sys.argv[1] + '/built_no_omd.flv', 'wb').write(hdr + video)
open(sys.argv[1] + '/built_header_only.flv', 'wb').write(hdr[:9])
PY

# SWF: ffmpeg's plain file and python zlib's compressed copy of it; built files with the Metadata tag before
# FileAttributes and with a short-header Metadata tag.
mkdir -p "$here/swf-corpus"
ffmpeg -v error -y -f lavfi -i testsrc=size=16x16:rate=5:duration=0.4 -c:v flv1 -f swf "$here/swf-corpus/ffmpeg.swf"
python3 - "$here/swf-corpus" <<'PY'
import zlib, struct, sys
d = sys.argv[1]
b = open(d + '/ffmpeg.swf', 'rb').read()
open(d + '/ffmpeg_zlib.swf', 'wb').write(b'CWS' + b[3:8] + zlib.compress(b[8:]))
def tag(code, body):
    if len(body) >= 63: return struct.pack('<HI', code << 6 | 63, len(body)) + body
    return struct.pack('<H', code << 6 | len(body)) + body
def fws(tags):
    body = b'\0' + struct.pack('<HH', 0x0C00, 1) + tags + b'\0\0'
    return b'FWS\x0a' + struct.pack('<I', 8 + len(body)) + body
pkt = (b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
       b'<rdf:Description rdf:about="" xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmp:Label="built"/></rdf:RDF></x:xmpmeta>')
open(d + '/built_meta_before_attributes.swf', 'wb').write(fws(tag(77, pkt) + tag(9, b'abc') + tag(69, bytes(4))))
open(d + '/built_short_meta.swf', 'wb').write(fws(tag(69, b'\x10\0\0\0') + tag(77, b'<x/>')))
PY

# Zip packages: python's zipfile with a stored "mimetype" first, deflated, stored, Zip64 and data-descriptor XMP.
mkdir -p "$here/ucf-corpus"
python3 - "$here/ucf-corpus" <<'PY'
import io, sys, zipfile
here = sys.argv[1]
xmp = (b'<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="voruza:ns:meta/"><rdf:RDF '
       b'xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" '
       b'xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:format>text/plain</dc:format></rdf:Description>'
       b'</rdf:RDF></x:xmpmeta><?xpacket end="w"?>')
def simple(name, xmp_method, **kw):
    out = io.BytesIO()
    with zipfile.ZipFile(out, 'w', allowZip64=True) as z:
        z.writestr(zipfile.ZipInfo('mimetype'), b'application/vnd.voruza.gmv')
        z.writestr('a.txt', b'before ' * 20, compress_type=zipfile.ZIP_DEFLATED)
        if xmp_method is not None:
            info = zipfile.ZipInfo('META-INF/metadata.xml')
            info.compress_type = xmp_method
            with z.open(info, 'w', force_zip64=kw.get('zip64', False)) as f:
                f.write(xmp)
        z.writestr('b.bin', bytes(range(64)), compress_type=zipfile.ZIP_STORED)
        z.comment = kw.get('comment', b'')
    open(f'{here}/{name}', 'wb').write(out.getvalue())
simple('no_xmp.gmv', None)
simple('deflated.gmv', zipfile.ZIP_DEFLATED)
simple('stored.gmv', zipfile.ZIP_STORED, comment=b'C' * 100)
simple('zip64.gmv', zipfile.ZIP_DEFLATED, zip64=True)
def by_hand(xmp, mime=b'application/vnd.voruza.gmv'):
    # zipfile gives every entry of an unseekable stream a descriptor, the mimetype too: this one has it on ours only.
    import struct, zlib
    body = zlib.compressobj(6, zlib.DEFLATED, -15)
    data = body.compress(xmp) + body.flush()
    out, cd = b'', b''
    for name, payload, method, flags, crc, size in ((b'mimetype', mime, 0, 0, zlib.crc32(mime), len(mime)),
                                                     (b'META-INF/metadata.xml', data, 8, 8, zlib.crc32(xmp), len(xmp))):
        at = len(out)
        sizes = (0, 0, 0) if flags else (crc, len(payload), size)
        out += struct.pack('<IHHHHHIIIHH', 0x04034B50, 20, flags, method, 0, 0x21, *sizes, len(name), 0) + name + payload
        if flags:
            out += struct.pack('<IIII', 0x08074B50, crc, len(payload), size)
        cd += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014B50, 20, 20, flags, method, 0, 0x21, crc, len(payload), size,
                          len(name), 0, 0, 0, 0, 0, at) + name
    return out + cd + struct.pack('<IHHHHIIH', 0x06054B50, 0, 0, 2, 2, len(cd), len(out), 0)
open(f'{here}/descriptor.gmv', 'wb').write(by_hand(xmp))
PY

# Page-layout documents built here: two master pages, a filler object, the XMP object, two trailing objects.
mkdir -p "$here/pagelayout-corpus"
python3 - "$here/pagelayout-corpus" <<'PY'
import struct, sys
here = sys.argv[1]
HEAD = bytes.fromhex('DE3939795188 4B6C8E63EEF8AEE0DD38'.replace(' ', ''))
TAIL = bytes.fromhex('FDCEDB70F7864B4FA4D3C728B3417106')
def master(seq, big):
    page = bytearray(4096)
    page[0:16] = bytes.fromhex('0606EDF5D81D46E5BD31EFE7FE74B71D')
    page[24] = 2 if big else 1
    page[264:272] = struct.pack('<Q', seq)
    page[280:284] = struct.pack('<I', 2)
    return bytes(page)
def obj(oid, cid, data):
    ids = struct.pack('<IIII', oid, cid, len(data), 0xFFFFFFFF)
    return HEAD + ids + data + TAIL + ids
def doc(name, big, quote, bom):
    q = quote
    packet = (b'<?xpacket begin=' + q + (b'\xef\xbb\xbf' if bom else b'') + q + b' id=' + q +
              b'W5M0MpCehiHzreSzNTczkc9d' + q + b'?><x:xmpmeta xmlns:x="voruza:ns:meta/"/><?xpacket end="w"?>')
    length = struct.pack('>I' if big else '<I', len(packet))
    data = master(5, big) + master(6, big) + obj(1, 7, b'a' * 80) + obj(9, 64, length + packet)
    data += obj(20, 3, b't' * 100) + obj(21, 3, b'u' * 200)
    open(f'{here}/{name}', 'wb').write(data + bytes(-len(data) % 4096))
doc('little.pgrx', False, b'"', True)
doc('big_single_quotes.pgrx', True, b"'", False)
PY
