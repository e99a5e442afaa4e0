#!/usr/bin/env python3
"""Writes the three default ribbon brushes (chalk, ink and charcoal) that the application installs, as brush
archives: the brush definition, a grey brush texture made from procedural noise, a thumbnail, and the tool
picture the tool bar's brush button shows (tools/default_brush_tools/<name>.svg, drawn by rsvg-convert at
twice its size in points). The texture and the thumbnail are the same byte for byte on every run and every
machine; the tool pictures are, for one version of rsvg-convert.

    python3 tools/make_default_brushes.py resources/brushes

The textures are grey, so the brushes are monochrome: the grey level is the ink's coverage and the tool's
colour tints it. The texture's columns run along the stroke and its rows across it.
"""
import json
import math
import os
import struct
import subprocess
import sys
import zipfile
import zlib

WIDTH, HEIGHT = 256, 64  # powers of two, so the engine uploads them as they are


def lcg(seed):
    # Minimal-standard generator: the same numbers on every machine.
    state = seed
    while True:
        state = state * 48271 % 2147483647
        yield state / 2147483647.0


def smooth(t):
    return t * t * (3 - 2 * t)


def value_noise(cell_u, cell_v, rnd):
    """Value noise on a lattice of cell_u x cell_v texels; it wraps along u at WIDTH so that the texture
    repeats without a seam along the stroke."""
    nu = WIDTH // cell_u
    nv = HEIGHT // cell_v + 2
    lattice = [[next(rnd) for _ in range(nu)] for _ in range(nv)]
    out = [[0.0] * WIDTH for _ in range(HEIGHT)]
    for y in range(HEIGHT):
        gy, fy = divmod(y, cell_v)
        ty = smooth(fy / cell_v)
        row0, row1 = lattice[gy], lattice[gy + 1]
        line = out[y]
        for x in range(WIDTH):
            gx, fx = divmod(x, cell_u)
            tx = smooth(fx / cell_u)
            i0, i1 = gx % nu, (gx + 1) % nu
            a = row0[i0] + (row0[i1] - row0[i0]) * tx
            b = row1[i0] + (row1[i1] - row1[i0]) * tx
            line[x] = a + (b - a) * ty
    return out


def fractal(octaves, seed):
    """Sum of value noise octaves ((cell_u, cell_v, weight), ...), normalised to 0..1."""
    rnd = lcg(seed)
    total = sum(w for _, _, w in octaves)
    out = [[0.0] * WIDTH for _ in range(HEIGHT)]
    for cu, cv, w in octaves:
        layer = value_noise(cu, cv, rnd)
        for y in range(HEIGHT):
            for x in range(WIDTH):
                out[y][x] += layer[y][x] * w / total
    # Stretch to the full range so the thresholds below mean the same for every mix of octaves.
    lo = min(min(r) for r in out)
    hi = max(max(r) for r in out)
    return [[(v - lo) / (hi - lo) for v in r] for r in out]


def edge_profile(cell, amplitude, seed):
    """Per column, how far in from the ribbon's side its edge sits (texels): a wavering line along the stroke."""
    rnd = lcg(seed)
    n = WIDTH // cell
    knots = [next(rnd) for _ in range(n)]
    out = []
    for x in range(WIDTH):
        g, f = divmod(x, cell)
        t = smooth(f / cell)
        out.append(amplitude * (knots[g % n] + (knots[(g + 1) % n] - knots[g % n]) * t))
    return out


def ramp(lo, hi, v):
    if v <= lo:
        return 0.0
    if v >= hi:
        return 1.0
    return smooth((v - lo) / (hi - lo))


def sides(x, y, near, far, soft):
    """Coverage across the ribbon: 0 outside the wavering edges, rising over `soft` texels inside them."""
    inside = min(y + 0.5 - near[x], HEIGHT - 0.5 - y - far[x])
    return ramp(0, soft, inside)


def chalk():
    # White grain broken by the paper: features of 6 to 16 texels (2 to 6 px at the brush's 24 px), ragged
    # sides and ends.
    grain = fractal([(12, 12, 0.4), (6, 6, 0.35), (3, 3, 0.25)], 1201)
    near, far = edge_profile(8, 7, 1301), edge_profile(8, 7, 1302)
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            g = ramp(0.3, 0.6, grain[y][x])
            row.append(g * sides(x, y, near, far, 5))
        rows.append(row)
    return rows


def ink():
    # Nearly solid: the faintest unevenness inside and a soft, slightly wavering edge.
    body = fractal([(64, 32, 0.6), (16, 16, 0.4)], 2201)
    near, far = edge_profile(32, 4, 2301), edge_profile(32, 4, 2302)
    wobble_n, wobble_f = edge_profile(8, 1.5, 2303), edge_profile(8, 1.5, 2304)
    near = [a + b for a, b in zip(near, wobble_n)]
    far = [a + b for a, b in zip(far, wobble_f)]
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            row.append((0.96 + 0.04 * body[y][x]) * sides(x, y, near, far, 7))
        rows.append(row)
    return rows


def charcoal():
    # Coarse, dark and directional: streaks long along the stroke and thin across it, dry lines where they
    # run low, and a coarse grain over them.
    streaks = fractal([(64, 4, 0.45), (32, 2, 0.35), (128, 8, 0.2)], 3201)
    grain = fractal([(8, 8, 0.6), (4, 4, 0.4)], 3202)
    near, far = edge_profile(16, 9, 3301), edge_profile(16, 9, 3302)
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            v = 0.65 * streaks[y][x] + 0.35 * grain[y][x]
            row.append(ramp(0.3, 0.55, v) * sides(x, y, near, far, 4))
        rows.append(row)
    return rows


def png(width, height, channels, rows):
    """8-bit PNG, grey (1 channel) or RGBA (4), rows of byte lists, no filter."""
    raw = bytearray()
    for row in rows:
        raw.append(0)
        raw.extend(row)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    colour_type = 0 if channels == 1 else 6
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def thumbnail(coverage, width=64, height=32):
    """The texture laid along a wave in black, on transparent."""
    rows = []
    half = height * 0.28
    for y in range(height):
        row = []
        for x in range(width):
            centre = height / 2 + height * 0.18 * math.sin(2 * math.pi * (x + 0.5) / width)
            v = (y + 0.5 - centre) / (2 * half) + 0.5
            a = 0
            if 0 <= v < 1:
                tx = int((x + 0.5) / width * WIDTH) % WIDTH
                ty = min(HEIGHT - 1, int(v * HEIGHT))
                a = coverage[ty][tx]
            row.extend([0, 0, 0, int(round(255 * a))])
        rows.append(row)
    return png(width, height, 4, rows)


def typed(kind, value, unit=None):
    if unit is None:
        return {"type": kind, "value": value}
    return {"type": kind, "unit": unit, "value": value}


def tool_picture(name):
    """The tool's drawing at twice its size in points, as PNG bytes, with its width and height."""
    svg = os.path.join(os.path.dirname(os.path.abspath(__file__)), "default_brush_tools", name.lower() + ".svg")
    data = subprocess.run(["rsvg-convert", "-z", "2", svg], check=True, capture_output=True).stdout
    width, height = struct.unpack(">II", data[16:24])
    return data, width, height


def definition(guid, name, texture, thumb, tool, diameter, wrapmode, left, right, noise, vignette):
    return {
        "class": "brushPreset",
        "name": typed("char", name),
        "brush": {
            "class": "ribbonBrush",
            "name": typed("char", name),
            "diameter": typed("unit", float(diameter), "pixel"),
            "wrapmode": typed("unit", wrapmode, "none"),
            "splitmode": typed("unit", 0, "none"),
            "ended": typed("bool", 1),
            "fadestroke": typed("bool", 0),
            "taperstroke": typed("bool", 0),
            "weightramp": typed("unit", 0, "percent"),
            "leftedgepercent": typed("unit", left, "percent"),
            "rightedgepercent": typed("unit", right, "percent"),
            "pixelnoise": typed("unit", noise, "percent"),
            "vignette": typed("unit", vignette, "percent"),
            "flow": typed("unit", 100, "percent"),
            "velocityflow": typed("unit", 0, "percent"),
            "velocitywidth": typed("unit", 0, "pixel"),
            "pressureflow": typed("unit", 0, "percent"),
            "pressurewidth": typed("unit", 0, "pixel"),
            "version": typed("unit", 0, "none"),
            "sampledData": typed("char", texture),
        },
        "creationDate": typed("char", "2026-01-01T00:00:00Z"),
        "GUID": typed("char", guid),
        "targetApplication": typed("char", "pelloc"),
        "memberOf": typed("char", ""),
        "thumbnailData": typed("char", thumb),
        "toolTipData": typed("char", tool),
    }


def asset(guid, width, height, grey):
    flags = ["0"] * 58
    flags[55] = "1"
    return {
        "GUID": guid,
        "Bounds": {"xmin": 0, "ymin": 0, "xmax": width, "ymax": height},
        "ColorMode": "gray" if grey else "rgba",
        "Channels": 0 if grey else 3,
        "StoredChannels": 56,
        "ChannelDepth": 8,
        "ChannelByteSize": width * height,
        "ChannelData": "".join(flags),
    }


# GUIDs of the brush, its texture, its thumbnail and its tool picture; the look; diameter (px), wrap mode
# (1 repeat), the start and end sections of the texture (%), the paper's tooth (%), the edge ramp
# (antialiasing units).
BRUSHES = [
    ("5E0C1A52-7D0B-4A3E-9C61-0B7E1D2F3A41", "AE0C1A52-7D0B-4A3E-9C61-0B7E1D2F3A41",
     "BE0C1A52-7D0B-4A3E-9C61-0B7E1D2F3A41", "CE0C1A52-7D0B-4A3E-9C61-0B7E1D2F3A41", "Chalk", chalk,
     24, 1, 8, 92, 30, 1),
    ("6A9F2C13-2B4D-4F8A-8E17-3C5D7E9F0B52", "AA9F2C13-2B4D-4F8A-8E17-3C5D7E9F0B52",
     "BA9F2C13-2B4D-4F8A-8E17-3C5D7E9F0B52", "CA9F2C13-2B4D-4F8A-8E17-3C5D7E9F0B52", "Ink", ink,
     10, 1, 6, 94, 0, 1),
    ("7B1E3D24-9C5E-4A0B-9F28-4D6E8F0A1C63", "AB1E3D24-9C5E-4A0B-9F28-4D6E8F0A1C63",
     "BB1E3D24-9C5E-4A0B-9F28-4D6E8F0A1C63", "CB1E3D24-9C5E-4A0B-9F28-4D6E8F0A1C63", "Charcoal", charcoal,
     28, 1, 8, 92, 20, 1),
]


def write_archive(path, members):
    tmp = path + ".tmp"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in members:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o600 << 16
            archive.writestr(info, data)
    os.replace(tmp, path)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for guid, texture, thumb, tool, name, make, diameter, wrap, left, right, noise, vignette in BRUSHES:
        coverage = make()
        grey = [[int(round(255 * v)) for v in row] for row in coverage]
        brush = definition(guid, name, texture, thumb, tool, diameter, wrap, left, right, noise, vignette)
        picture, picture_width, picture_height = tool_picture(name)
        members = [
            ("brush.json", json.dumps(brush, indent=2).encode()),
            (texture + ".json", json.dumps(asset(texture, WIDTH, HEIGHT, True)).encode()),
            (texture + ".c55.png", png(WIDTH, HEIGHT, 1, grey)),
            (thumb + ".json", json.dumps(asset(thumb, 64, 32, False)).encode()),
            (thumb + ".png", thumbnail(coverage)),
            (tool + ".json", json.dumps(asset(tool, picture_width, picture_height, False)).encode()),
            (tool + ".png", picture),
        ]
        write_archive(os.path.join(out, guid + ".brush"), members)
        mean = sum(map(sum, coverage)) / (WIDTH * HEIGHT)
        print("%-9s mean coverage %.3f" % (name, mean))


if __name__ == "__main__":
    main()
