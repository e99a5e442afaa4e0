#!/usr/bin/env python3
"""Reference image colour extraction for the colour model's tests, written from the description of the
extractor alone (standard library only). It models a colour held in five spaces with the master and
valid-space bookkeeping, since the extractor's results depend on which space each read comes from.

Usage: extraction_reference.py INPUT.json -> JSON on standard output.
INPUT: {"width": w, "height": h, "pixels": [r, g, b, a, ...], "style": n, "count": k}
OUTPUT: {"hex": [...], "points": [[x, y], ...]}
"""
import json
import math
import sys

RGB, CMYK, HSV, LAB, XYZ = 1, 2, 4, 8, 16


def clamp(v):
    return min(1.0, max(0.0, v))


def wrap(h):
    return math.fmod(h + 1000.0, 1.0)


class Color:
    """One colour: a record per space, the master and the valid spaces."""

    def __init__(self, hex_value=0):
        self.valid = 0
        self.master = 0
        self.rec = {}
        self.set_rgb(((hex_value >> 16) & 255) / 255.0, ((hex_value >> 8) & 255) / 255.0, (hex_value & 255) / 255.0)

    def record(self, space):
        if space not in self.rec:
            self.rec[space] = {RGB: [-1, -1, -1], HSV: [-1, -1, -1], LAB: [-1, -129, -129], XYZ: [0, 0, 0]}[space]
        return self.rec[space]

    def store(self, space, values):
        held = self.record(space)
        if list(values) == held:
            return
        if space == HSV:
            new = [wrap(values[0]), clamp(values[1]), clamp(values[2])]
        else:
            new = [clamp(v) for v in values]
        self.rec[space] = new
        self.valid = space
        self.master = space

    def set_rgb(self, r, g, b):
        self.store(RGB, (r, g, b))

    def set_hsv(self, h, s, v):
        self.store(HSV, (h, s, v))

    # Updates
    def update_rgb(self):
        self.record(RGB)
        if self.master == HSV:
            h, s, v = self.record(HSV)
            h6 = wrap(h) * 6
            i = int(h6)
            f = h6 - i
            p, q, t = v * (1 - s), v * (1 - s * f), v * (1 - s * (1 - f))
            out = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i] if 0 <= i <= 5 else (0, 0, 0)
            self.store(RGB, out)
        elif self.master == LAB:
            L, A, B = self.record(LAB)
            self.record(XYZ)
            l, a, b = L * 100, A * 255 - 128, B * 255 - 128
            fy = (l + 16) / 116
            fx, fz = fy + a / 500, fy - b / 200
            inv = lambda f: f ** 3 if f > 0.2069 else (f - 0.1379) * 0.1284
            self.rec[XYZ] = [inv(fx), inv(fy), inv(fz)]
            self.rgb_from_xyz()
        elif self.master == XYZ:
            self.rgb_from_xyz()
        self.valid |= RGB

    def rgb_from_xyz(self):
        x, y, z = self.record(XYZ)
        x, z = x * 0.95047, z * 1.08883
        r = 3.24063 * x - 1.53721 * y - 0.498629 * z
        g = -0.968931 * x + 1.87576 * y + 0.0415175 * z
        b = 0.0557101 * x - 0.204021 * y + 1.057 * z
        comp = lambda c: 1.055 * c ** 0.4167 - 0.055 if c > 0.0031308 else 12.92 * c
        self.store(RGB, (comp(r), comp(g), comp(b)))

    def rgb(self):
        if not self.valid & RGB:
            self.update_rgb()
        return self.rec[RGB]

    def hsv(self):
        if not self.valid & HSV:
            if not self.valid & RGB:
                self.update_rgb()
            self.record(HSV)
            r, g, b = self.rec[RGB]
            v = max(r, g, b)
            if v == 0:
                h, s, _ = self.rec[HSV]
                self.store(HSV, (h, s, 0))
            else:
                delta = v - min(r, g, b)
                s = delta / v
                d = delta if s != 0 else 0.00001
                if v == r:
                    h = (g - b) / d
                elif v == g:
                    h = (b - r) / d + 2
                else:
                    h = (r - g) / d + 4
                self.store(HSV, (h / 6, s, v))
            self.valid |= HSV
        return self.rec[HSV]

    def xyz(self):
        if not self.valid & XYZ:
            if not self.valid & RGB:
                self.update_rgb()
            self.record(XYZ)
            lin = lambda c: c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
            r, g, b = (lin(c) for c in self.rec[RGB])
            self.store(XYZ, ((0.4124 * r + 0.3576 * g + 0.1805 * b) * 100 / 95.047,
                             0.2126 * r + 0.7152 * g + 0.0722 * b,
                             (0.0193 * r + 0.1192 * g + 0.9505 * b) * 100 / 108.883))
            self.valid |= XYZ
        return self.rec[XYZ]

    def lab(self):
        if not self.valid & LAB:
            self.record(LAB)
            if not self.valid & XYZ:
                self.xyz()
            f = lambda t: t ** (1.0 / 3.0) if t > 0.008856 else 7.787 * t + 0.1379
            fx, fy, fz = (f(c) for c in self.rec[XYZ])
            l, a, b = 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)
            self.store(LAB, (l / 100, (a + 128) / 255, (b + 128) / 255))
            self.valid |= LAB
        return self.rec[LAB]

    def hex(self):
        r, g, b = (int(math.floor(c * 255 + 0.499999999999)) for c in self.rgb())
        return r << 16 | g << 8 | b


STYLES = {1: (0.88, 0.75), 2: (-0.8, -0.8), 3: (-0.8, 0.6), 4: (0.6, -0.7)}


def sigmoid(x):
    if x < 0:
        return 0.0
    if x > 1:
        return 1.0
    return 3 * x * x - 2 * x * x * x


def suppression(x, amount):
    if amount < 0:
        x, amount = 255 - x, -amount
    t = sigmoid(x / 255)
    d, e = (2 * amount, 1) if amount < 0.5 else (1, 3 * (2 * amount - 1) + 1)
    return (1 - d + d * t) ** e


def colorfulness(h, s, v):
    c = Color(0)
    c.set_hsv(h / 256, s / 256, v / 256)
    _, ra, rb = c.lab()
    a, b = 2 * ra - 1, 2 * rb - 1
    return 255 * math.sqrt((a * a + b * b) / 2)


def weigh(raw, ce, shs):
    w = {}
    for bin_, count in raw.items():
        hb, sb, vb = bin_ // 640, (bin_ // 10) % 64, bin_ % 10
        h, s, v = min(4 * hb, 255), min(4 * sb, 255), int((vb + 0.5) * 256 / 10)
        weight = max(suppression(colorfulness(int(h), int(s), int(v)), ce) * suppression(v, shs), 0.001)
        w[bin_] = count * weight
    m = max(w.values(), default=0.0)
    if m <= 0.01:
        return w, 0
    scale = math.log(m / 0.01)
    out = {k: (math.log(x / 0.01) / scale if x > 0.01 else 0.0) for k, x in w.items()}
    return out, sum(1 for x in out.values() if x != 0)


def distance(c1, c2):
    l1, a1, b1 = c1.lab()
    l2, a2, b2 = c2.lab()
    l1, a1, b1 = l1 * 100, a1 * 255 - 128, b1 * 255 - 128
    l2, a2, b2 = l2 * 100, a2 * 255 - 128, b2 * 255 - 128
    L1, L2 = 2.55 * l1, 2.55 * l2
    a1, b1, a2, b2 = a1 + 128, b1 + 128, a2 + 128, b2 + 128
    C1, C2 = math.hypot(a1, b1), math.hypot(a2, b2)
    dC, dL = C1 - C2, L1 - L2
    return math.sqrt((a1 - a2) ** 2 + (b1 - b2) ** 2 - dC * dC + 0.04 * dL * dL + 0.23 * dC * dC)


BIG = sys.float_info.max


def energy(p, q):
    if p[1] < 1e-10 or q[1] < 1e-10:
        return BIG
    t = distance(p[0], q[0])
    if t < 4.0:
        return (1 - t / 4.0) * BIG
    return 2.5 * (1 / t - 1 / 4.0)


def extract(width, height, pixels, style, count):
    raw = {}
    c = Color(0)
    for y in range(height):
        for x in range(width):
            i = (y * width + x) * 4
            c.set_rgb(pixels[i] / 255.0, pixels[i + 1] / 255.0, pixels[i + 2] / 255.0)
            h, s, v = c.hsv()
            b = int(h * 255 / 256 * 64) * 640 + int(s * 255 / 256 * 64) * 10 + int(v * 255 / 256 * 10)
            raw[b] = raw.get(b, 0) + 1
    if not raw:
        return {'hex': [], 'points': []}
    ce, shs = STYLES.get(style, (0.5, 0.0))
    w, n = weigh(raw, ce, shs)
    if n < count:
        w, n2 = weigh(raw, 0, 0)
        count = min(n2, count)
    candidates = []
    for b in sorted(w):
        if w[b] == 0:
            continue
        hb, sb, vb = b // 640, (b // 10) % 64, b % 10
        col = Color(0)
        col.set_hsv(int(4 * hb * 1.411) / 360, min(int((4 * sb + 0.5) * 0.392), 100) / 100,
                    int((vb + 0.5) * 256 / 10 * 0.392) / 100)
        candidates.append((col, w[b]))
    chosen = []
    for _ in range(count):
        best, winner = BIG, None
        for cand in candidates:
            e = 1 - cand[1]
            for p in chosen:
                e += energy(cand, p)
            if e < best:
                best, winner = e, cand
        if winner is not None:
            chosen.append(winner)

    def key(p):
        h, s, v = p[0].hsv()
        return (-h, -s, -v)
    chosen.sort(key=key)
    hexes, points = [], []
    for col, _ in chosen:
        r, g, b = (int(v * 255) for v in col.rgb())
        best, found = None, (0, 0)
        done = False
        for y in range(height):
            for x in range(width):
                i = (y * width + x) * 4
                d = (pixels[i] - r) ** 2 + (pixels[i + 1] - g) ** 2 + (pixels[i + 2] - b) ** 2
                if best is None or d < best:
                    best, found = d, (x, y)
                    if d < 13:
                        done = True
                        break
            if done:
                break
        hexes.append(col.hex())
        points.append(list(found))
    return {'hex': hexes, 'points': points}


def main():
    with open(sys.argv[1]) as f:
        data = json.load(f)
    json.dump(extract(data['width'], data['height'], data['pixels'], data['style'], data['count']), sys.stdout)


if __name__ == '__main__':
    main()
