#!/usr/bin/env python3
"""Draws the quit dialog's pictures of the maker's other games into
assets/GUI/OtherGames/Game0.png .. Game3.png (180 x 100, RGBA): a rounded
tile in its own colour with a simple emblem (dice, cards, a chess pawn, a
puzzle of squares). Run from anywhere: python3 tools/gui/make_dialog_pictures.py"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from canvas import Canvas, circle, hex_color, inset, rounded_rect, union, vertical_gradient  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "assets", "GUI", "OtherGames"))
W, H = 180, 100
WHITE = (1, 1, 1, 1)
DARK = (0.1, 0.12, 0.16, 1)


def tile(top, bottom, line):
    c = Canvas(W, H)
    c.shape(rounded_rect(0, 0, W, H, 18), hex_color(line))
    c.shape(rounded_rect(3, 3, W - 6, H - 6, 15), vertical_gradient(hex_color(top), hex_color(bottom), 0, H))
    c.shape(rounded_rect(6, 5, W - 12, H * 0.4, 13), (1, 1, 1, 0.16))
    return c


def die(c, x, y, s, pips):
    c.shape(rounded_rect(x, y, s, s, s * 0.18), WHITE)
    r = s * 0.09
    spots = {1: [(0.5, 0.5)], 5: [(0.25, 0.25), (0.75, 0.25), (0.5, 0.5), (0.25, 0.75), (0.75, 0.75)],
             3: [(0.25, 0.25), (0.5, 0.5), (0.75, 0.75)]}[pips]
    for px, py in spots:
        c.shape(circle(x + px * s, y + py * s, r), DARK)


def game0():  # dice
    c = tile("#ff8a65", "#e64a19", "#a6300c")
    die(c, 48, 24, 46, 5)
    die(c, 92, 34, 42, 3)
    return c


def game1():  # cards
    c = tile("#81c784", "#2e7d32", "#1b5e20")
    for k, (x, y) in enumerate(((62, 20), (78, 26), (94, 32))):
        c.shape(rounded_rect(x, y, 34, 48, 5), DARK)
        c.shape(rounded_rect(x + 1.5, y + 1.5, 31, 45, 4), WHITE)
    c.shape(circle(111, 50, 7), hex_color("#d32f2f"))
    c.shape(circle(111, 62, 5), hex_color("#d32f2f"))
    return c


def game2():  # a chess pawn
    c = tile("#9575cd", "#512da8", "#311b92")
    pawn = union(circle(90, 34, 11), rounded_rect(80, 42, 20, 22, 6), rounded_rect(70, 62, 40, 12, 5))
    c.shape(inset(pawn, -2.5), DARK)
    c.shape(pawn, WHITE)
    return c


def game3():  # squares of a sliding puzzle
    c = tile("#4fc3f7", "#0277bd", "#01579b")
    for row in range(3):
        for col in range(3):
            if row == 2 and col == 2:
                continue
            c.shape(rounded_rect(60 + col * 21, 20 + row * 21, 18, 18, 4), WHITE if (row + col) % 2 else (1, 0.85, 0.3, 1))
    return c


def main():
    os.makedirs(ROOT, exist_ok=True)
    for k, make in enumerate((game0, game1, game2, game3)):
        path = os.path.join(ROOT, "Game%d.png" % k)
        make().save(path)
        print("wrote", path)


if __name__ == "__main__":
    main()
