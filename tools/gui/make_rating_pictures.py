#!/usr/bin/env python3
"""Draws the star rating screen's pictures into assets/GUI: StarOn and
StarOff (96 x 96, the star's side on screen) and RateBG (a soft round panel
that the screen fits into a square as wide as the screen).
Run from anywhere: python3 tools/gui/make_rating_pictures.py"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from canvas import Canvas, circle, hex_color, mix, vertical_gradient  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "assets", "GUI"))


def star(cx, cy, outer, inner):
    """Signed distance (approximate, negative inside) to a five-pointed star."""
    pts = []
    for k in range(10):
        r = outer if k % 2 == 0 else inner
        a = -math.pi / 2 + k * math.pi / 5
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))

    def f(x, y):
        # distance to the polygon's edges, signed by the even-odd rule
        d = float("inf")
        inside = False
        for i in range(10):
            (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % 10]
            ex, ey = x1 - x0, y1 - y0
            t = max(0.0, min(1.0, ((x - x0) * ex + (y - y0) * ey) / (ex * ex + ey * ey)))
            d = min(d, math.hypot(x - x0 - t * ex, y - y0 - t * ey))
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * ex / (ey or 1e-9):
                inside = not inside
        return -d if inside else d
    return f


def star_picture(path, on):
    n = 96
    c = Canvas(n, n)
    outline = hex_color("#8a5a00") if on else hex_color("#5b6272")
    c.shape(star(48, 52, 46, 19), outline)
    if on:
        fill = vertical_gradient(hex_color("#fff3a0"), hex_color("#f5a300"), 8, 92)
    else:
        fill = vertical_gradient(hex_color("#c9ced8"), hex_color("#8e96a6"), 8, 92)
    c.shape(star(48, 52, 41, 16.5), fill)
    c.shape(lambda x, y: max(star(48, 52, 41, 16.5)(x, y), y - 44), (1, 1, 1, 0.22))  # gloss
    c.save(path)


def background(path):
    n = 256
    c = Canvas(n, n)
    c.shape(circle(128, 128, 126), vertical_gradient(mix(hex_color("#17529f"), (0, 0, 0, 1), 0.2),
                                                     hex_color("#0b1d3a"), 0, 256))
    c.shape(circle(128, 128, 126), (0, 0, 0, 0))
    c.shape(lambda x, y: abs(math.hypot(x - 128, y - 128) - 118) - 2, (1, 0.84, 0.31, 0.55))
    c.save(path)


def main():
    star_picture(os.path.join(ROOT, "StarOn.png"), True)
    star_picture(os.path.join(ROOT, "StarOff.png"), False)
    background(os.path.join(ROOT, "RateBG.png"))
    print("wrote StarOn, StarOff, RateBG into", ROOT)
    return 0


if __name__ == "__main__":
    sys.exit(main())
