#!/usr/bin/env python3
"""Writes the watercolour sheet's images, deterministic from fixed seeds: the paper grain "paper2.png" (mean
exactly mid-grey, so the grain moves settled pigment about without adding or taking any), the fibre, alum and
felt maps the paper's disorder is made of, a checker, and the soft round brush stamps "brush.png" and
"brush1.png" to "brush8.png" (512 x 512 luminance).

    python3 tools/make_aquarell_images.py resources/pelloc-extras.bundle/aquarell.bundle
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


def value_noise(width, height, cell, rnd):
    nx, ny = width // cell + 2, height // cell + 2
    lattice = [[next(rnd) for _ in range(nx)] for _ in range(ny)]
    out = []
    for y in range(height):
        gy, fy = divmod(y, cell)
        ty = fy / cell
        ty = ty * ty * (3 - 2 * ty)
        row0, row1 = lattice[gy], lattice[gy + 1]
        line = [0.0] * width
        for x in range(width):
            gx, fx = divmod(x, cell)
            tx = fx / cell
            tx = tx * tx * (3 - 2 * tx)
            a = row0[gx] + (row0[gx + 1] - row0[gx]) * tx
            b = row1[gx] + (row1[gx + 1] - row1[gx]) * tx
            line[x] = a + (b - a) * ty
        out.append(line)
    return out


def mix(layers, weights):
    height, width = len(layers[0]), len(layers[0][0])
    total = sum(weights)
    return [[sum(w * l[y][x] for l, w in zip(layers, weights)) / total for x in range(width)] for y in range(height)]


def normalise(image, mean=0.5, spread=0.5):
    """Stretches to the given mean and largest distance from it, clipped to 0..1."""
    flat = [v for row in image for v in row]
    m = sum(flat) / len(flat)
    far = max(abs(v - m) for v in flat) or 1.0
    return [[min(1.0, max(0.0, mean + (v - m) * spread / far)) for v in row] for row in image]


def to_bytes(image):
    return [[int(round(v * 255)) for v in row] for row in image]


def write_grey_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        raw.extend(bytes(row))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def paper(size):
    rnd = lcg(1201)
    grain = mix([value_noise(size, size, 2, rnd), value_noise(size, size, 5, rnd), value_noise(size, size, 17, rnd)],
                [0.5, 0.35, 0.15])
    rows = to_bytes(normalise(grain, 0.5, 0.45))
    # Rounding moved the mean off mid-grey by a fraction of a level; spread the correction over the pixels.
    total = sum(sum(r) for r in rows)
    target = int(round(127.5 * size * size))
    step = 1 if total < target else -1
    i = 0
    while total != target:
        y, x = divmod(i % (size * size), size)
        v = rows[y][x] + step
        if 0 <= v <= 255:
            rows[y][x] = v
            total += step
        i += 7919
    return rows


def fibres(size):
    rnd = lcg(3307)
    image = [[0.0] * size for _ in range(size)]
    for _ in range(900):
        x, y = next(rnd) * size, next(rnd) * size
        angle = next(rnd) * math.pi
        bend = (next(rnd) - 0.5) * 0.08
        length = 20 + next(rnd) * 60
        strength = 0.4 + 0.6 * next(rnd)
        t = 0.0
        while t < length:
            ix, iy = int(x) % size, int(y) % size
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    w = strength * (1.0 if dx == 0 and dy == 0 else 0.35)
                    px, py = (ix + dx) % size, (iy + dy) % size
                    image[py][px] = min(1.0, image[py][px] + w * 0.5)
            x += math.cos(angle)
            y += math.sin(angle)
            angle += bend
            t += 1.0
    return to_bytes(image)


def alum(width, height):
    rnd = lcg(5501)
    sizing = mix([value_noise(width, height, 96, rnd), value_noise(width, height, 24, rnd),
                  value_noise(width, height, 6, rnd)], [0.5, 0.3, 0.2])
    return to_bytes(normalise(sizing, 0.5, 0.45))


def felt(size):
    rnd = lcg(7703)
    weave = mix([value_noise(size, size, 40, rnd), value_noise(size, size, 10, rnd), value_noise(size, size, 3, rnd)],
                [0.45, 0.35, 0.2])
    return to_bytes(normalise(weave, 0.5, 0.5))


def checker(size, square):
    return [[255 if ((x // square) + (y // square)) % 2 else 0 for x in range(size)] for y in range(size)]


def brush(size, softness, roughness, seed):
    """A round stamp whose value falls smoothly from the centre to nothing at the rim of the square's inscribed
    circle; `roughness` frays the rim a little by an angular noise."""
    rnd = lcg(seed)
    bumps = [next(rnd) for _ in range(64)]
    rows = []
    half = size / 2.0
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = (x + 0.5 - half) / half, (y + 0.5 - half) / half
            r = math.hypot(dx, dy)
            a = (math.atan2(dy, dx) / (2 * math.pi) + 0.5) * 64
            i = int(a) % 64
            f = a - int(a)
            bump = bumps[i] + (bumps[(i + 1) % 64] - bumps[i]) * f
            rim = 1.0 - roughness * bump
            u = r / rim
            v = 0.0 if u >= 1 else (1 - u * u) ** softness
            row.append(int(round(255 * v)))
        rows.append(row)
    return rows


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources/pelloc-extras.bundle/aquarell.bundle"
    os.makedirs(out, exist_ok=True)
    write_grey_png(os.path.join(out, "paper2.png"), paper(512))
    write_grey_png(os.path.join(out, "fibers.png"), fibres(512))
    write_grey_png(os.path.join(out, "alum_1024x768.png"), alum(1024, 768))
    write_grey_png(os.path.join(out, "felt.png"), felt(512))
    write_grey_png(os.path.join(out, "checker.png"), checker(64, 8))
    shapes = [(2.0, 0.0), (1.2, 0.0), (2.5, 0.0), (1.6, 0.0), (1.6, 0.06), (2.0, 0.1), (1.0, 0.04), (3.0, 0.08),
              (1.4, 0.15)]
    for i, (softness, roughness) in enumerate(shapes):
        name = "brush.png" if i == 0 else "brush%d.png" % i
        write_grey_png(os.path.join(out, name), brush(512, softness, roughness, 9000 + i))


if __name__ == "__main__":
    main()
