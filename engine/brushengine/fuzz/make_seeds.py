#!/usr/bin/env python3
"""Writes the stroke fuzzer's seeds into corpus/: brush settings followed by pen samples."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def brush(mode, version, flags, width=20, extra=b""):
    header = bytes([mode, version, flags, width, 100, 10, 0, 0, 0, 0, 99, 0, 64, 25]) + struct.pack("<I", 7)
    header += bytes([16, 32, 0, 200, 16, 255])
    assert len(header) == 24
    return header + extra


def samples(points, dt=4):
    out = b""
    for i, (x, y) in enumerate(points):
        out += struct.pack("<hhBB", int(x * 128), int(y * 128), 100 + i % 100, dt)
    return out


def write(name, data):
    with open(os.path.join(HERE, "corpus", name), "wb") as f:
        f.write(data)


straight = [(10 + i * 2, 50) for i in range(60)]
hairpin = [(20 + i, 40) for i in range(40)] + [
    (59 + 3 * math.cos(a / 6 * math.pi - math.pi / 2), 43 + 3 * math.sin(a / 6 * math.pi - math.pi / 2))
    for a in range(7)] + [(59 - i, 46) for i in range(40)]
eight = [(150 * math.sin(t / 20), 100 * math.sin(t / 10)) for t in range(126)]

write("straight_ended_v1", brush(1, 1, 2, extra=samples(straight)))
write("hairpin_ended_v2_hard", brush(1, 2, 3 | 32, extra=samples(hairpin)))
write("eight_splat_v2", brush(0, 2, 16 | 4, extra=samples(eight)))
write("eight_vector_v1_fade", brush(2, 1, 64 | 8, extra=samples(eight, dt=9)))
write("dot_splat", brush(0, 1, 0, extra=samples([(30, 30)])))
write("two_at_once_v2", brush(3, 2, 1, extra=samples([(30, 30), (60, 30)], dt=0)))
