#!/usr/bin/env python3
"""Recomputes the cover flow's card transform independently, for the layout test.

Arguments: padding, then pairs of item number and content offset x. Prints one JSON list per pair:
p, scale, angle, m, t, z index, alpha and the 16 matrix entries row by row (none when the card has no
transform). Single precision where the carousel uses it, through struct's 'f' rounding."""
import json
import math
import struct
import sys


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(4)) for j in range(4)] for i in range(4)]


def identity():
    return [[1.0 if i == j else 0.0 for j in range(4)] for i in range(4)]


def card(padding, item, offset):
    x = f32(padding + 512.0 * item)
    d = f32(math.floor(f32(f32(abs(f32(x - f32(padding)))) - f32(offset))))
    p = min(f32(d / f32(512.0)), f32(7.99))
    bend = f32(f32(math.cosh(f32(p / f32(10.0)))) - f32(1.0))
    scale = max(f32(0.9), f32(f32(1.0) - f32(f32(25.0) * bend)))
    angle = f32(-60.0) if f32(10.0 * p) > 60.0 else f32(-10.0 * p)
    q = abs(p)
    poly = (-4118.6 * f32(q ** 5) + f32(f32(11573.0) * f32(q ** 4)) - f32(f32(11032.0) * f32(q ** 3)) +
            f32(f32(3756.0) * f32(q ** 2)) - 179.6 * q + 2.25)
    m = 320 - 4.35 * poly if poly > 0 else 320.0
    e = 0.0
    if p > 0:
        e = max(0.0, (p - 1) * m)
    elif p < 0:
        e = -max(0.0, (-1 - p) * m)
    t = max(-10000.0, min(10000.0, p * m + e))
    z = max(0, int(100 - abs(p)))
    alpha = 0.75 * p
    matrix = None
    if abs(t) <= 1500:
        # Row vectors: each step goes in front of what is built so far.
        base = identity()
        base[2][3] = f32(-1.0 / 650.0)
        s = identity()
        s[0][0] = s[1][1] = scale
        a = angle * math.pi / 180
        r = identity()
        r[0][0], r[0][2], r[2][0], r[2][2] = math.cos(a), -math.sin(a), math.sin(a), math.cos(a)
        tr = identity()
        tr[3][0], tr[3][2] = -t, -100 * bend
        matrix = mul(tr, mul(r, mul(s, base)))
        matrix = [v for row in matrix for v in row]
    return [p, scale, angle, m, t, z, alpha, matrix]


def project(args):
    """project PADDING ITEM OFFSET CX CY SCALE X Y [X Y ...]: the card's points (about its centre) on the
    screen in pixels, the card's centre at (CX, CY) points."""
    padding, item, offset, cx, cy, scale = float(args[0]), int(args[1]), float(args[2]), float(args[3]), \
        float(args[4]), float(args[5])
    m = card(padding, item, offset)[7]
    out = []
    for i in range(6, len(args), 2):
        x, y = float(args[i]), float(args[i + 1])
        w = x * m[3] + y * m[7] + m[15]
        out.append([(cx + (x * m[0] + y * m[4] + m[12]) / w) * scale, (cy + (x * m[1] + y * m[5] + m[13]) / w) * scale])
    print(json.dumps(out))


def main():
    if sys.argv[1] == 'project':
        project(sys.argv[2:])
        return
    padding = float(sys.argv[1])
    pairs = sys.argv[2:]
    out = [card(padding, int(pairs[i]), float(pairs[i + 1])) for i in range(0, len(pairs), 2)]
    print(json.dumps(out))


if __name__ == '__main__':
    main()
