#!/usr/bin/env python3
"""Draws the language flags as 64x44 RGBA PNG files: assets/Flags/<CODE>.png.

Each flag is a function that tells the colour of a point (u, v) in [0, 1)^2;
every pixel averages a 4x4 grid of samples so diagonals and circles come out
smooth. A thin darker rim keeps white flags visible on light backgrounds.
Standard library only (zlib + struct for the PNG).
"""
import math
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 64, 44
SUPERSAMPLE = 4

# Colours (sRGB)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
RED_UK = (200, 16, 46)
BLUE_UK = (1, 33, 105)
DE_RED = (221, 0, 0)
DE_GOLD = (255, 206, 0)
DK_RED = (200, 16, 46)
ES_RED = (170, 21, 27)
ES_YELLOW = (241, 191, 0)
FR_BLUE = (0, 35, 149)
FR_RED = (237, 41, 57)
IT_GREEN = (0, 146, 70)
IT_RED = (206, 43, 55)
NL_RED = (174, 28, 40)
NL_BLUE = (33, 70, 139)
NO_RED = (186, 12, 47)
NO_BLUE = (0, 32, 91)
SE_BLUE = (0, 106, 167)
SE_YELLOW = (254, 204, 0)
FI_BLUE = (0, 47, 108)
PT_GREEN = (4, 106, 56)
PT_RED = (218, 41, 28)
PT_YELLOW = (255, 225, 0)
RU_BLUE = (0, 57, 166)
RU_RED = (213, 43, 30)


def horizontal(*bands):
    """Equal horizontal bands, top to bottom."""
    def f(u, v):
        return bands[min(int(v * len(bands)), len(bands) - 1)]
    return f


def vertical(*bands):
    """Equal vertical bands, left to right."""
    def f(u, v):
        return bands[min(int(u * len(bands)), len(bands) - 1)]
    return f


def nordic(field, cross, inner=None):
    """Off-centre cross of the Nordic flags (proportions of the Danish flag,
    37 units wide and 28 high: 12 + 4 + 21 across, 12 + 4 + 12 down); an
    optional inner cross of half the width (Norway)."""
    def f(u, v):
        x, y = u * 37.0, v * 28.0
        if inner is not None:
            if 13.0 <= x < 15.0 or 13.0 <= y < 15.0:
                return inner
            if 12.0 <= x < 16.0 or 12.0 <= y < 16.0:
                return cross
            return field
        if 12.0 <= x < 16.0 or 12.0 <= y < 16.0:
            return cross
        return field
    return f


def union_flag(u, v):
    # Coordinates in the flag's own 60 x 30 grid, stretched to our aspect.
    x, y = u * 60.0, v * 30.0
    if abs(x - 30.0) < 3.0 or abs(y - 15.0) < 3.0:
        return RED_UK
    if abs(x - 30.0) < 5.0 or abs(y - 15.0) < 5.0:
        return WHITE
    # Distance to the two diagonals, in grid units.
    d1 = abs(y - x * 0.5) / math.hypot(1.0, 0.5)
    d2 = abs(y - (30.0 - x * 0.5)) / math.hypot(1.0, 0.5)
    # The red saltire is counterchanged: it sits on the clockwise side of each
    # white diagonal.
    left = x < 30.0
    top = y < 15.0
    if d1 < 3.0:
        side = (y - x * 0.5) > 0  # below the diagonal from top left
        if (left and top and side) or (not left and not top and not side):
            if d1 < 2.0:
                return RED_UK
        return WHITE
    if d2 < 3.0:
        side = (y - (30.0 - x * 0.5)) > 0
        if (not left and top and not side) or (left and not top and side):
            if d2 < 2.0:
                return RED_UK
        return WHITE
    return BLUE_UK


def spain(u, v):
    # Red, yellow (double height), red; the coat of arms is left out.
    if v < 0.25 or v >= 0.75:
        return ES_RED
    return ES_YELLOW


def portugal(u, v):
    # Green 2/5, red 3/5, with a simplified armillary sphere and shield.
    x, y = u * 60.0, v * 40.0
    cx, cy = 24.0, 20.0
    r = math.hypot(x - cx, y - cy)
    if 8.0 <= r < 11.0:
        return PT_YELLOW
    if abs(x - cx) < 5.0 and cy - 6.0 < y < cy + 5.5 and (y < cy + 1.5 or r < 6.5):
        # Shield: white with a red border.
        inner = abs(x - cx) < 3.5 and cy - 4.5 < y < cy + 4.0 and (y < cy + 1.0 or r < 5.0)
        return WHITE if inner else PT_RED
    return PT_GREEN if x < 24.0 else PT_RED


FLAGS = {
    "EN": union_flag,
    "DE": horizontal(BLACK, DE_RED, DE_GOLD),
    "DA": nordic(DK_RED, WHITE),
    "ES": spain,
    "FR": vertical(FR_BLUE, WHITE, FR_RED),
    "IT": vertical(IT_GREEN, WHITE, IT_RED),
    "NL": horizontal(NL_RED, WHITE, NL_BLUE),
    "NO": nordic(NO_RED, WHITE, NO_BLUE),
    "SV": nordic(SE_BLUE, SE_YELLOW),
    "FI": nordic(WHITE, FI_BLUE),
    "PT": portugal,
    "RU": horizontal(WHITE, RU_BLUE, RU_RED),
}


def render(flag):
    rows = []
    for py in range(HEIGHT):
        row = bytearray()
        for px in range(WIDTH):
            acc = [0, 0, 0]
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    u = (px + (sx + 0.5) / SUPERSAMPLE) / WIDTH
                    v = (py + (sy + 0.5) / SUPERSAMPLE) / HEIGHT
                    c = flag(u, v)
                    for i in range(3):
                        acc[i] += c[i]
            n = SUPERSAMPLE * SUPERSAMPLE
            rgb = [round(a / n) for a in acc]
            if px in (0, WIDTH - 1) or py in (0, HEIGHT - 1):
                rgb = [round(c * 0.7) for c in rgb]
            row += bytes(rgb) + b"\xff"
        rows.append(bytes(row))
    return rows


def png_bytes(rows, width, height):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + r for r in rows)  # filter type 0 on every row
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "Flags")
    os.makedirs(out_dir, exist_ok=True)
    for code, flag in FLAGS.items():
        path = os.path.join(out_dir, code + ".png")
        with open(path, "wb") as f:
            f.write(png_bytes(render(flag), WIDTH, HEIGHT))
        print("wrote", path)


if __name__ == "__main__":
    main()
