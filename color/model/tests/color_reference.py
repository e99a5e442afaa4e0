#!/usr/bin/env python3
"""Reference values for the colour model's tests, written from the formulas alone (standard library only).

Usage: color_reference.py MODE INPUT.json  ->  JSON on standard output.
"""
import colorsys
import json
import math
import struct
import sys


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


# Colour spaces ---------------------------------------------------------------------------------------------

def lin(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def clamp01(v):
    return min(1.0, max(0.0, v))


def rgb_to_xyz(r, g, b):
    r, g, b = lin(r), lin(g), lin(b)
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) * 100 / 95.047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) * 100 / 108.883
    return clamp01(x), clamp01(y), clamp01(z)


def xyz_to_lab(x, y, z):
    def f(t):
        return t ** (1.0 / 3.0) if t > 0.008856 else 7.787 * t + 0.1379
    fx, fy, fz = f(x), f(y), f(z)
    l, a, b = 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)
    # Held raw and clamped, read back in user units.
    raw = clamp01(l / 100), clamp01((a + 128) / 255), clamp01((b + 128) / 255)
    return raw[0] * 100, raw[1] * 255 - 128, raw[2] * 255 - 128


def conversions(colors):
    out = []
    for r, g, b in colors:
        h, s, v = colorsys.rgb_to_hsv(r, g, b)
        x, y, z = rgb_to_xyz(r, g, b)
        out.append({'hsv': [h, s, v], 'xyz': [x, y, z], 'lab': list(xyz_to_lab(x, y, z))})
    return out


# Wheel geometry --------------------------------------------------------------------------------------------

HUE = [0, 35, 60, 120, 180, 240, 300, 360]
ART = [0, 60, 122, 165, 218, 275, 330, 360]


def piecewise(v, src, dst):
    i = 0
    while i < len(src) - 2 and v >= src[i + 1]:
        i += 1
    return dst[i] + (v - src[i]) * (dst[i + 1] - dst[i]) / (src[i + 1] - src[i])


def to_artistic(h):
    return piecewise(h, HUE, ART)


def to_hsv(a):
    return piecewise(a, ART, HUE)


def wheel_point(hue, sat, radius):
    a = -to_artistic(hue) * math.pi / 180
    return [radius * (1 + sat * math.cos(a)), radius * (1 + sat * math.sin(a))]


# Regions and rules -----------------------------------------------------------------------------------------

def derived_length(b, c, mode, t):
    if mode == 5:
        return b + c * (b if c < 0 else 1 - b)
    e = b + c
    if e < 0 or (e < t and b >= t):
        e = {0: t, 2: max(t, e + 1 - t), 3: b - c, 4: 2 * t - e}.get(mode, e)
        if e <= 1:
            return e
        return t if 1 - b < abs(b - t) else 1
    if e <= 1:
        return e
    e = {0: 1, 2: min(1, e - 1 + t), 3: b - c, 4: 2 - e}.get(mode, e)
    if e >= t:
        return e
    return 1 if 1 - b >= abs(b - (1 - c)) else max(t, 1 - c)


def scrunch(b, c, mn, mx):
    if c > 0 and b + mx >= 1:
        return 1 if c >= mx else b + (1 - b) * c / mx
    if c < 0 and b + mn <= 0:
        return 0 if (c <= mn or mn == 0) else b * (1 - c / mn)
    return b + c


# (angle, radius, height, radius mode, height mode) of the four regions, by rule number.
RULES = {
    0: [(30, .05, .05, 4, 5), (15, .05, .09, 4, 3), (-15, .05, .09, 4, 3), (-30, .05, .05, 4, 5)],
    1: [(0, 0, .3, 5, 2), (0, -.3, .1, 3, 5), (0, -.3, .3, 3, 2), (0, 0, .6, 5, 2)],
    2: [(0, .1, -.3, 3, 3), (120, -.1, .05, 3, 5), (-120, .1, -.2, 3, 3), (-120, .05, .3, 3, 3)],
    3: [(0, .1, -.03, 5, 3), (0, -.1, .03, 5, 5), (180, .2, -.03, 5, 3), (180, 0, 0, 5, 5)],
    4: [(30, .1, .2, 3, 3), (30, -.4, .4, 3, 3), (165, -.25, .05, 3, 5), (150, .1, .2, 3, 3)],
    5: [(0, 0, -.25, 5, 2), (0, 0, -.5, 5, 2), (0, 0, -.75, 5, 2), (0, 0, -.9, 5, 2)],
}
RT, HT = f32(0.1), f32(0.2)


def apply_rule(rule, angle, radius, height):
    regions = RULES[rule]
    # The scheme's extremes, widened region by region as the regions join it.
    mnr = mxr = mnh = mxh = 0.0
    for _, dr, dh, _, _ in regions:
        if dr < mnr:
            mnr = dr
        elif dr > mxr:
            mxr = dr
        if dh < mnh:
            mnh = dh
        elif dh > mxh:
            mxh = dh

    def derive(b, d, mode, t, mn, mx):
        if d == 0:
            return b
        if d > 0 and b + d < t:  # a rule-made scheme keeps positive offsets above the threshold
            return t
        if mode == 5:
            return scrunch(b, d, mn, mx)
        return derived_length(b, d, mode, t)

    out = []
    for da, dr, dh, mr, mh in regions:
        r = derive(radius, dr, mr, RT, mnr, mxr)
        h = max(0.001, derive(height, dh, mh, HT, mnh, mxh)) if dh != 0 else height
        a = (angle + da) % 360
        out.append([a, min(1, abs(r)), min(1, max(0.001, h))])
    return out


def main():
    mode, path = sys.argv[1], sys.argv[2]
    with open(path) as f:
        data = json.load(f)
    if mode == 'conversions':
        result = conversions(data)
    elif mode == 'hue':
        result = {'artistic': [to_artistic(h) for h in data['hues']], 'hsv': [to_hsv(a) for a in data['angles']]}
    elif mode == 'lengths':
        result = [derived_length(*case) for case in data['plain']] + [scrunch(*case) for case in data['scale']]
    elif mode == 'wheel':
        result = [wheel_point(h, s, r) for h, s, r in data]
    elif mode == 'rules':
        result = [apply_rule(rule, *base) for rule, base in data]
    else:
        raise SystemExit('unknown mode ' + mode)
    json.dump(result, sys.stdout)


if __name__ == '__main__':
    main()
