#!/usr/bin/env python3
"""Draws the game's icon and the keys' focus ring:
  - assets/GUI/icon.png (256 x 256): the window's icon;
  - assets/icons/hicolor/<N>x<N>/apps/ludo.png (48, 64, 128, 256): the
    desktop's icons, installed into the freedesktop icon theme;
  - assets/GUI/FocusRing.png (128 x 128): the ring drawn around the chip or
    colour that the keys' focus is on.
The icon is a board seen from above: four yards in the game's colours around
a white die showing five. Run from anywhere: python3 tools/gui/make_icon.py"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from canvas import Canvas, circle, hex_color, ring, rounded_rect  # noqa: E402

ASSETS = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "assets"))
COLOURS = ["#d93a3a", "#3a6fd9", "#e8c530", "#3aa655"]  # red, blue, yellow, green


def icon(n):
    c = Canvas(n, n)
    k = n / 256.0
    c.shape(rounded_rect(4 * k, 4 * k, 248 * k, 248 * k, 40 * k), hex_color("#f4ecd8"))
    quarter = [(20, 20), (136, 20), (136, 136), (20, 136)]  # red top-left, then clockwise
    for (x, y), col in zip(quarter, COLOURS):
        c.shape(rounded_rect(x * k, y * k, 100 * k, 100 * k, 18 * k), hex_color(col))
        c.shape(circle((x + 50) * k, (y + 50) * k, 22 * k), hex_color("#ffffff", 0.85))
    c.shape(rounded_rect(84 * k, 84 * k, 88 * k, 88 * k, 16 * k), hex_color("#333333", 0.35))
    c.shape(rounded_rect(80 * k, 80 * k, 88 * k, 88 * k, 16 * k), hex_color("#ffffff"))
    for px, py in [(102, 102), (146, 102), (124, 124), (102, 146), (146, 146)]:
        c.shape(circle(px * k, py * k, 8.5 * k), hex_color("#222222"))
    return c


def focus_ring(n):
    # The gold of the menus' focus frame, on a dark band that shows it on
    # light squares too.
    c = Canvas(n, n)
    c.shape(ring(n / 2, n / 2, n / 2 - 14, 24), hex_color("#1a1a1a", 0.75))
    c.shape(ring(n / 2, n / 2, n / 2 - 14, 14), hex_color("#ffd640"))
    return c


def main():
    icon(256).save(os.path.join(ASSETS, "GUI", "icon.png"))
    for n in (48, 64, 128, 256):
        folder = os.path.join(ASSETS, "icons", "hicolor", "%dx%d" % (n, n), "apps")
        os.makedirs(folder, exist_ok=True)
        icon(n).save(os.path.join(folder, "ludo.png"))
    focus_ring(128).save(os.path.join(ASSETS, "GUI", "FocusRing.png"))


if __name__ == "__main__":
    main()
