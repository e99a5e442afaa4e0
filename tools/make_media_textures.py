#!/usr/bin/env python3
"""Writes the pencil's paper grain as a seamless mip strip (level 0 at the left, each next level half the size
to its right) and the marker's seamless paper, deterministic from fixed seeds.

    python3 tools/make_media_textures.py resources/pelloc.bundle
"""
import math
import os
import struct
import sys
import zlib


def lcg(seed):
    # Minimal-standard generator: the same numbers on every machine.
    state = seed
    while True:
        state = state * 48271 % 2147483647
        yield state / 2147483647.0


def periodic_noise(size, cell, rnd):
    """Value noise on a lattice of `cell` pixels that wraps at `size`."""
    n = size // cell
    lattice = [[next(rnd) for _ in range(n)] for _ in range(n)]
    out = [[0.0] * size for _ in range(size)]
    for y in range(size):
        gy, fy = divmod(y, cell)
        ty = fy / cell
        ty = ty * ty * (3 - 2 * ty)
        row0, row1 = lattice[gy % n], lattice[(gy + 1) % n]
        line = out[y]
        for x in range(size):
            gx, fx = divmod(x, cell)
            tx = fx / cell
            tx = tx * tx * (3 - 2 * tx)
            a = row0[gx % n] + (row0[(gx + 1) % n] - row0[gx % n]) * tx
            b = row1[gx % n] + (row1[(gx + 1) % n] - row1[gx % n]) * tx
            line[x] = a + (b - a) * ty
    return out


def write_png(path, width, height, rows):
    """8-bit grey PNG with an opaque alpha channel; rows are lists of 0..255 ints. The alpha channel makes
    loaders give RGBA, which a framebuffer can read from to build the mip chain, where plain grey arrives as
    luminance, which it cannot."""
    raw = bytearray()
    for row in rows:
        raw.append(1)  # sub filter
        prev = None
        for v in row:
            raw.append((v - (prev or 0)) & 0xFF)
            raw.append(255 if prev is None else 0)
            prev = v
    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 4, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def mip_strip(level0):
    size = len(level0)
    levels = [level0]
    while size > 1:
        prev = levels[-1]
        size //= 2
        levels.append([[(prev[2 * y][2 * x] + prev[2 * y][2 * x + 1] + prev[2 * y + 1][2 * x] +
                         prev[2 * y + 1][2 * x + 1]) / 4 for x in range(size)] for y in range(size)])
    # One spare column makes the strip 2 × the size: a power of two, as every GL takes it.
    width = sum(len(l) for l in levels) + 1
    height = len(level0)
    rows = []
    for y in range(height):
        row = []
        for l in levels:
            n = len(l)
            row.extend(int(round(255 * min(1.0, max(0.0, v)))) for v in (l[y] if y < n else [0.0] * n))
        row.append(0)
        rows.append(row)
    return width, height, rows


def pencil_grain(size=1024):
    rnd = lcg(20251)
    coarse = periodic_noise(size, 32, rnd)
    middle = periodic_noise(size, 8, rnd)
    fine = periodic_noise(size, 2, rnd)
    grain = [[0.0] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            n = 0.2 * coarse[y][x] + 0.35 * middle[y][x] + 0.45 * fine[y][x]
            # Paper tooth: most of the sheet takes the lead fully, the pits hold less of it.
            t = min(1.0, max(0.0, (n - 0.25) / 0.45))
            grain[y][x] = round((0.3 + 0.7 * math.sqrt(t)) * 15) / 15
    return grain


def marker_paper(size=512):
    rnd = lcg(4)
    fibres = periodic_noise(size, 16, rnd)
    fine = periodic_noise(size, 4, rnd)
    return [[int(round(255 * min(1.0, max(0.0, 0.35 * fibres[y][x] + 0.65 * fine[y][x])))) for x in range(size)]
            for y in range(size)]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources/pelloc.bundle"
    width, height, rows = mip_strip(pencil_grain())
    write_png(os.path.join(out, "pencil_s2-50_30b.png"), width, height, rows)
    paper = marker_paper()
    write_png(os.path.join(out, "marker_4.png"), len(paper), len(paper), paper)


if __name__ == "__main__":
    main()
