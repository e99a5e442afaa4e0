#!/usr/bin/env python3
"""Draws the image tool bar's icons and the move sign into resources/pelloc.bundle.

Standard library only: shapes are sampled 4x4 per pixel for antialiased edges, and written as
8-bit RGBA PNGs at twice their size in points (the program loads them at scale 2).
"""
import math
import os
import struct
import zlib

SS = 4  # samples per pixel along each axis


def png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def render(size, inside, rgb=(0, 0, 0)):
    """inside(x, y) -> bool in unit coordinates (0..1, y down)."""
    px = []
    for y in range(size):
        for x in range(size):
            hits = 0
            for sy in range(SS):
                for sx in range(SS):
                    u = (x + (sx + 0.5) / SS) / size
                    v = (y + (sy + 0.5) / SS) / size
                    hits += inside(u, v)
            a = round(255 * hits / (SS * SS))
            px += [rgb[0], rgb[1], rgb[2], a]
    return px


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def stroke(segments, width):
    return lambda u, v: any(seg_dist(u, v, *s) <= width / 2 for s in segments)


def ring(cx, cy, r, width):
    return lambda u, v: abs(math.hypot(u - cx, v - cy) - r) <= width / 2


def disc(cx, cy, r):
    return lambda u, v: math.hypot(u - cx, v - cy) <= r


def rect(x0, y0, x1, y1):
    return lambda u, v: x0 <= u <= x1 and y0 <= v <= y1


def union(*shapes):
    return lambda u, v: any(s(u, v) for s in shapes)


def minus(a, b):
    return lambda u, v: a(u, v) and not b(u, v)


def arrow_head(x, y, dx, dy, size):
    # A filled triangle pointing along (dx, dy) with its tip at (x, y).
    nx, ny = -dy, dx
    bx, by = x - dx * size, y - dy * size
    p = [(x, y), (bx + nx * size * 0.6, by + ny * size * 0.6), (bx - nx * size * 0.6, by - ny * size * 0.6)]

    def inside(u, v):
        s = []
        for i in range(3):
            (x0, y0), (x1, y1) = p[i], p[(i + 1) % 3]
            s.append((x1 - x0) * (v - y0) - (y1 - y0) * (u - x0))
        return all(c >= 0 for c in s) or all(c <= 0 for c in s)

    return inside


def icons():
    w = 0.07
    plus = stroke([(0.5, 0.25, 0.5, 0.75), (0.25, 0.5, 0.75, 0.5)], w)
    yield "pelloc_add.png", union(ring(0.5, 0.5, 0.34, w), plus)
    # Opacity: a circle half filled.
    yield "pelloc_opacity.png", union(ring(0.5, 0.5, 0.32, w), lambda u, v: u >= 0.5 and math.hypot(u - 0.5, v - 0.5) <= 0.32)
    # Remove: a bin.
    yield "pelloc_remove.png", union(
        stroke([(0.22, 0.3, 0.78, 0.3), (0.42, 0.22, 0.58, 0.22)], w),
        stroke([(0.3, 0.3, 0.34, 0.78), (0.34, 0.78, 0.66, 0.78), (0.66, 0.78, 0.7, 0.3)], w),
        stroke([(0.44, 0.42, 0.45, 0.68), (0.56, 0.42, 0.55, 0.68)], w * 0.8))

    # Two overlapping sheets; the one in front is solid.
    back = rect(0.18, 0.18, 0.6, 0.6)
    front = rect(0.4, 0.4, 0.82, 0.82)
    outline = lambda r, inset: minus(r, rect(*inset))
    back_line = outline(back, (0.18 + w, 0.18 + w, 0.6 - w, 0.6 - w))
    front_line = outline(front, (0.4 + w, 0.4 + w, 0.82 - w, 0.82 - w))
    # To the background: the picture goes behind, so the drawing sheet (outline) stays in front.
    yield "pelloc_sendToBackground.png", union(minus(back, front), front_line)
    yield "pelloc_sendToForeground.png", union(back_line, front)


def move_sign():
    w = 0.06
    arms = [(0.5, 0.14, 0.5, 0.86), (0.14, 0.5, 0.86, 0.5)]
    heads = [arrow_head(0.5, 0.06, 0, -1, 0.12), arrow_head(0.5, 0.94, 0, 1, 0.12),
             arrow_head(0.06, 0.5, -1, 0, 0.12), arrow_head(0.94, 0.5, 1, 0, 0.12)]
    dark = union(stroke(arms, w), *heads)
    halo = union(stroke(arms, w + 0.08), *[lambda u, v, h=h: any(h(u + dx, v + dy) for dx in (-0.03, 0, 0.03) for dy in (-0.03, 0, 0.03)) for h in heads])
    return dark, halo


def main():
    out = os.path.join(os.path.dirname(__file__), "..", "resources", "pelloc.bundle")
    size = 48
    for name, shape in icons():
        png(os.path.join(out, name), size, size, render(size, shape))
    # The move sign: dark arrows with a white halo, so it reads on any picture.
    size = 64
    dark, halo = move_sign()
    a = render(size, dark, (40, 40, 40))
    b = render(size, halo, (255, 255, 255))
    px = []
    for i in range(0, len(a), 4):
        fa, ba = a[i + 3] / 255, b[i + 3] / 255
        oa = fa + ba * (1 - fa)
        if oa == 0:
            px += [0, 0, 0, 0]
            continue
        px += [round((a[i + c] * fa + b[i + c] * ba * (1 - fa)) / oa) for c in range(3)] + [round(oa * 255)]
    png(os.path.join(out, "pelloc_move.png"), size, size, px)


if __name__ == "__main__":
    main()
