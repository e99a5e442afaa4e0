#!/usr/bin/env python3
"""Writes the clipboard fuzz targets' seeds: favourites listings as python's json writes them (and as the
loopback server answers), and local copies in the keyed-archive form our archiver writes, with near misses."""
import datetime
import json
import os
import plistlib
import struct
import zlib

here = os.path.dirname(os.path.abspath(__file__))


def write(folder, name, data):
    with open(os.path.join(here, folder, name), 'wb') as f:
        f.write(data)


def png(width, height):
    rows = b''.join(b'\0' + bytes([x % 256, 80, 200, 255]) * width for x in range(height))
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


listings = {
    'three': {'children': [{'name': 'newest.png'}, {'name': 'middle.png', 'size': 3}, {'name': 'oldest.png'}]},
    'empty': {'children': []},
    'no-children': {'total': 0, 'name': 'clipboard'},
    'odd-entries': {'children': [{'name': 7}, 'text', {'other': 'x'}, {'name': '../up.png'}, {'name': 'a/b?c#d'}]},
    'nested': {'children': [{'name': 'x.png', 'children': [{'name': 'y.png'}]}], '_links': {'self': '/x'}},
}
for name, doc in listings.items():
    write('favourites-corpus', name + '.json', json.dumps(doc, indent=1).encode())
write('favourites-corpus', 'server-answer.json', b'{"children": [{"name": "b.png"}, {"name": "a.png"}]}')
write('favourites-corpus', 'not-json.txt', b'<html>503</html>')


def archive(fields):
    return plistlib.dumps({'$archiver': 'PellocKeyedArchiver', '$version': 1,
                           '$top': {'$class': 'VoruzaDevicePenPasteboardItem', '$fields': fields}},
                          fmt=plistlib.FMT_BINARY)


when = datetime.datetime(2026, 12, 19, 18, 0, 0)
picture = png(8, 6)
write('local-copy-corpus', 'item.bplist', archive({'content': picture, 'contentType': 'image/png', 'timestamp': when}))
write('local-copy-corpus', 'empty-content.bplist', archive({'content': b'', 'contentType': '', 'timestamp': when}))
write('local-copy-corpus', 'extra-field.bplist',
      archive({'content': picture, 'contentType': 'image/png', 'timestamp': when, 'extra': 'x'}))
write('local-copy-corpus', 'wrong-types.bplist', archive({'content': 'text', 'contentType': 3, 'timestamp': 1.5}))
write('local-copy-corpus', 'xml-form.plist', plistlib.dumps(
    {'$archiver': 'PellocKeyedArchiver', '$version': 1,
     '$top': {'$class': 'VoruzaDevicePenPasteboardItem',
              '$fields': {'content': picture, 'contentType': 'image/png', 'timestamp': when}}}))
