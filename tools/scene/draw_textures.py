#!/usr/bin/env python3
"""Draws the scene's textures as PNG files (standard library only).

Board textures are 512 x 576: the top 512 x 512 is the board's face, the
bottom 64 rows are plain white, which the board meshes sample for every
plain-coloured part (their colour then comes from the mesh alone).

    python3 tools/scene/draw_textures.py [assets-dir]
"""
import math
import os
import random
import struct
import sys
import zlib

W, H, FACE = 512, 576, 512


def write_png(path, w, h, rows):
    """rows: list of bytearrays of w*4 RGBA bytes."""
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


class Noise:
    """Smooth value noise on a grid of `cells` cells, wrapping."""

    def __init__(self, cells, seed):
        rnd = random.Random(seed)
        self.n = cells
        self.v = [[rnd.random() for _ in range(cells)] for _ in range(cells)]

    def at(self, u, v):
        x, y = u * self.n, v * self.n
        x0, y0 = int(math.floor(x)), int(math.floor(y))
        fx, fy = x - x0, y - y0
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        n = self.n
        a = self.v[y0 % n][x0 % n]
        b = self.v[y0 % n][(x0 + 1) % n]
        c = self.v[(y0 + 1) % n][x0 % n]
        d = self.v[(y0 + 1) % n][(x0 + 1) % n]
        return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy


def clamp8(x):
    return max(0, min(255, int(round(x * 255))))


def board_texture(shade):
    """shade(u, v) -> (r, g, b) in 0..1 for the board face."""
    rows = []
    for y in range(H):
        row = bytearray(W * 4)
        for x in range(W):
            if y >= FACE:
                r = g = b = 1.0
            else:
                r, g, b = shade((x + 0.5) / W, (y + 0.5) / FACE)
            row[x * 4:x * 4 + 4] = bytes((clamp8(r), clamp8(g), clamp8(b), 255))
        rows.append(row)
    return rows


def border(u, v, inset, width):
    """1 on a square line `inset` from the edge, `width` wide (fractions of the face)."""
    d = min(u, v, 1 - u, 1 - v)
    return 1.0 if inset <= d <= inset + width else 0.0


def classic():
    fine = Noise(64, 1)
    coarse = Noise(8, 2)

    def shade(u, v):
        n = 0.03 * (fine.at(u, v) - 0.5) + 0.04 * (coarse.at(u, v) - 0.5)
        r, g, b = 0.95 + n, 0.93 + n, 0.86 + n
        line = max(border(u, v, 0.035, 0.004), border(u, v, 0.045, 0.0015))
        if line:
            r, g, b = 0.25, 0.25, 0.3
        return r, g, b

    return board_texture(shade)


def wood():
    warp = Noise(6, 3)
    fibre = Noise(128, 4)
    planks = 7

    def shade(u, v):
        plank = int(u * planks)
        pu = u * planks - plank
        w = warp.at(u * 0.7 + plank * 0.13, v * 0.5)
        rings = 0.5 + 0.5 * math.sin((v * 9.0 + w * 3.0 + plank * 1.7) * math.pi * 2 * 0.9)
        grain = fibre.at(u * 0.3, v * 6.0)
        t = 0.55 * rings + 0.25 * grain
        r = 0.86 - 0.16 * t
        g = 0.71 - 0.16 * t
        b = 0.49 - 0.13 * t
        if pu < 0.012 or pu > 0.988:  # the seams between planks
            r, g, b = r * 0.7, g * 0.7, b * 0.7
        return r, g, b

    return board_texture(shade)


def night():
    rnd = random.Random(5)
    stars = {}
    for _ in range(420):
        x, y = rnd.randrange(W), rnd.randrange(FACE)
        stars[(x, y)] = 0.35 + 0.65 * rnd.random() ** 2
    haze = Noise(5, 6)

    def shade(u, v):
        d = math.hypot(u - 0.5, v - 0.5)
        h = haze.at(u, v)
        r = 0.04 + 0.05 * (1 - d) + 0.05 * h
        g = 0.05 + 0.05 * (1 - d) + 0.03 * h
        b = 0.14 + 0.12 * (1 - d) + 0.08 * h
        s = stars.get((int(u * W), int(v * FACE)))
        if s:
            r, g, b = r + s, g + s, b + s * 0.9
        if border(u, v, 0.035, 0.003):
            r, g, b = 0.55, 0.62, 0.95
        return r, g, b

    return board_texture(shade)


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")
    out = os.path.join(assets, "Textures")
    os.makedirs(out, exist_ok=True)
    for name, rows in (("board_classic", classic()), ("board_wood", wood()), ("board_night", night())):
        write_png(os.path.join(out, name + ".png"), W, H, rows)
    print("textures written to", os.path.normpath(out))


if __name__ == "__main__":
    main()
