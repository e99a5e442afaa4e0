#!/usr/bin/env python3
"""Noise bytes of the brush engine's generator, computed on their own: make_noise.py SIZE RGBA SEED ...

Prints one line per SIZE RGBA SEED triple: the bytes as hexadecimal, row 0 first."""
import sys

MASK = (1 << 64) - 1
M = 0x576310184F6FA45
A = 0x255992D382208B61


def noise(size, rgba, seed):
    if size < 1:
        return b""
    s = ((~(seed & 0xFFFFFFFF) & MASK) * M + A) & MASK
    s ^= s >> 32
    out = bytearray()
    for _ in range(size * size * (4 if rgba else 1)):
        s = (s * M + A) & MASK
        out.append((s >> 32) & 0xFF)
    return bytes(out)


if __name__ == "__main__":
    args = sys.argv[1:]
    for i in range(0, len(args) - 2, 3):
        print(noise(int(args[i]), args[i + 1] == "1", int(args[i + 2])).hex())
