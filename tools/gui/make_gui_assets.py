#!/usr/bin/env python3
"""Draws the GUI pictures and writes the three skins (_100p, _150p, _200p)
into assets/GUI. Run from anywhere: python3 tools/gui/make_gui_assets.py"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from canvas import (Canvas, arc, capsule, circle, hex_color, inset, mix, ring,  # noqa: E402
                    rounded_rect, union, vertical_gradient)

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "assets", "GUI"))
SCALES = {"_100p": 1.0, "_150p": 1.5, "_200p": 2.0}

BLUE = ("#5db2ff", "#2170d6", "#17529f")
BLUE_HOVER = ("#7cc2ff", "#2f80e6", "#17529f")
BLUE_ACTIVE = ("#2a78d8", "#1a5bb0", "#123f7a")
RED = ("#ff7a6b", "#d8392e", "#9b2219")
PLAYER = {"Red": "#e53935", "Blue": "#1e88e5", "Yellow": "#fdd835", "Green": "#43a047"}
PLAYER_ORDER = ["Red", "Blue", "Yellow", "Green"]
LIGHT_PLATES = {"Yellow"}  # name plates with dark text (the match screen's namePlateTextColour)
WHITE = (1, 1, 1, 1)


def px(v, s):
    return max(1, int(round(v * s)))


def glossy(path, w, h, radius, colors, outline_w):
    top, bottom, line = (hex_color(c) for c in colors)
    c = Canvas(w, h)
    c.shape(rounded_rect(0, 0, w, h, radius), line)
    c.shape(rounded_rect(outline_w, outline_w, w - 2 * outline_w, h - 2 * outline_w, max(1, radius - outline_w)),
            vertical_gradient(top, bottom, 0, h))
    # soft highlight over the upper half
    c.shape(rounded_rect(outline_w * 2, outline_w * 1.5, w - 4 * outline_w, h * 0.42, max(1, radius - outline_w * 2)),
            (1, 1, 1, 0.18))
    c.save(path)
    return c


def plain_panel(path, w, h, radius, fill, line=None, line_w=0):
    c = Canvas(w, h)
    if line:
        c.shape(rounded_rect(0, 0, w, h, radius), line)
        c.shape(rounded_rect(line_w, line_w, w - 2 * line_w, h - 2 * line_w, max(1, radius - line_w)), fill)
    else:
        c.shape(rounded_rect(0, 0, w, h, radius), fill)
    c.save(path)


def pawn(c, cx, base, height, color):
    """A Ludo pawn standing on `base`, `height` tall, white outlined."""
    head_r = height * 0.2
    body_w = height * 0.34
    head = circle(cx, base - height + head_r, head_r)
    body = capsule(cx, base - height * 0.5, cx, base - height * 0.2, body_w * 0.55)
    foot = rounded_rect(cx - body_w, base - height * 0.2, body_w * 2, height * 0.2, height * 0.08)
    shape = union(head, body, foot)
    c.shape(inset(shape, -max(1.0, height * 0.06)), WHITE)
    c.shape(shape, hex_color(color))


def players_picture(path, n, s):
    w, h = px(128, s), px(48, s)
    c = glossy(path, w, h, px(12, s), BLUE, px(2, s))
    ph = h * 0.62
    gap = w / (n + 1)
    for i in range(n):
        pawn(c, gap * (i + 1), h * 0.82, ph, PLAYER[PLAYER_ORDER[i]])
    c.save(path)


def checkbox(path, size, on, s):
    c = Canvas(size, size)
    r = size * 0.22
    if on:
        c.shape(rounded_rect(0, 0, size, size, r), hex_color("#2e7d32"))
        c.shape(rounded_rect(px(2, s), px(2, s), size - 2 * px(2, s), size - 2 * px(2, s), r * 0.8),
                vertical_gradient(hex_color("#66d46c"), hex_color("#38a03e"), 0, size))
        t = size * 0.09
        c.shape(union(capsule(size * 0.26, size * 0.52, size * 0.43, size * 0.7, t),
                      capsule(size * 0.43, size * 0.7, size * 0.76, size * 0.3, t)), WHITE)
    else:
        c.shape(rounded_rect(0, 0, size, size, r), hex_color("#8a8f99"))
        c.shape(rounded_rect(px(2, s), px(2, s), size - 2 * px(2, s), size - 2 * px(2, s), r * 0.8),
                vertical_gradient(hex_color("#ffffff"), hex_color("#e3e6ea"), 0, size))
    c.save(path)


def slider_track(path, w, h, bar_h, top, bottom, line):
    c = Canvas(w, h)
    y = (h - bar_h) / 2
    c.shape(rounded_rect(0, y, w, bar_h, bar_h / 2), hex_color(line))
    c.shape(rounded_rect(1.5, y + 1.5, w - 3, bar_h - 3, bar_h / 2 - 1.5),
            vertical_gradient(hex_color(top), hex_color(bottom), y, y + bar_h))
    c.save(path)


def thumb(path, size, ring_color):
    c = Canvas(size, size)
    r = size / 2
    c.shape(circle(r, r + size * 0.04, r - 1), (0, 0, 0, 0.25))  # shadow
    c.shape(circle(r, r, r - size * 0.06), hex_color(ring_color))
    c.shape(circle(r, r, r - size * 0.18), vertical_gradient(hex_color("#ffffff"), hex_color("#e8ecf2"), 0, size))
    c.save(path)


def onoff_track(path, w, h, s):
    c = Canvas(w, h)
    c.shape(rounded_rect(0, 0, w, h, h / 2), hex_color("#3d4452"))
    c.shape(rounded_rect(px(2, s), px(2, s), w - 2 * px(2, s), h - 2 * px(2, s), h / 2 - px(2, s)),
            vertical_gradient(hex_color("#5b6475"), hex_color("#7b8496"), 0, h))
    # "on" mark at the left (shown when the thumb sits right), "off" ring at the right
    c.shape(capsule(h * 0.5, h * 0.32, h * 0.5, h * 0.68, px(2.5, s)), hex_color("#7CFC8a"))
    c.shape(ring(w - h * 0.5, h * 0.5, h * 0.16, px(3, s)), hex_color("#c9ced8"))
    c.save(path)


def dot(path, size, color):
    c = Canvas(size, size)
    c.shape(circle(size / 2, size / 2, size * 0.32), hex_color(color))
    c.save(path)


def xbutton(path, size, s):
    c = Canvas(size, size)
    r = size / 2
    c.shape(circle(r, r, r - 0.5), hex_color("#9b2219"))
    c.shape(circle(r, r, r - px(2, s)), vertical_gradient(hex_color("#ff7a6b"), hex_color("#d8392e"), 0, size))
    k, t = size * 0.2, size * 0.07
    c.shape(union(capsule(r - k, r - k, r + k, r + k, t), capsule(r - k, r + k, r + k, r - k, t)), WHITE)
    c.save(path)


def pause_button(path, size):
    c = Canvas(size, size)
    r = size / 2
    c.shape(circle(r, r, r - 0.5), hex_color("#17529f"))
    c.shape(circle(r, r, r - size * 0.06), vertical_gradient(hex_color("#5db2ff"), hex_color("#2170d6"), 0, size))
    bw, bh = size * 0.075, size * 0.2
    c.shape(union(capsule(r - size * 0.12, r - bh, r - size * 0.12, r + bh, bw),
                  capsule(r + size * 0.12, r - bh, r + size * 0.12, r + bh, bw)), WHITE)
    c.save(path)


def chat_bubble(path, color):
    w, h = 768, 384
    c = Canvas(w, h)
    base = hex_color(color)
    light = mix(base, (1, 1, 1, 1), 0.82)
    body = rounded_rect(24, 24, w - 48, h - 110, 70)
    shape = union(body, capsule(190, h - 120, 110, h - 52, 24))
    c.shape(inset(shape, -10), base)
    c.shape(shape, vertical_gradient((1, 1, 1, 1), light, 24, h - 86))
    c.save(path)


def share_icon(path):
    n = 128
    c = Canvas(n, n)
    pts = [(92, 28), (34, 64), (92, 100)]
    c.shape(union(capsule(*pts[0], *pts[1], 6), capsule(*pts[1], *pts[2], 6)), WHITE)
    for x, y in pts:
        c.shape(circle(x, y, 17), WHITE)
    c.save(path)


def name_plate(path, color, light):
    """The plate under the name of the colour in turn. A light plate (yellow)
    carries dark text, the others white text: each is shaded so that its text
    keeps a contrast of at least 4.5:1 over the whole plate."""
    w, h = 400, 70
    c = Canvas(w, h)
    base = hex_color(color)
    c.shape(rounded_rect(0, 0, w, h, 30), (1, 1, 1, 1))
    if light:
        top, bottom, gloss = mix(base, (1, 1, 1, 1), 0.25), mix(base, (0, 0, 0, 1), 0.25), 0.16
    else:
        top, bottom, gloss = mix(base, (0, 0, 0, 1), 0.3), mix(base, (0, 0, 0, 1), 0.5), 0.06
    c.shape(rounded_rect(5, 5, w - 10, h - 10, 26), vertical_gradient(top, bottom, 5, h - 5))
    c.shape(rounded_rect(12, 9, w - 24, h * 0.36, 18), (1, 1, 1, gloss))
    c.save(path)


def logo(path):
    w, h = 1024, 256
    c = Canvas(w, h)
    t = 30  # stroke half width
    top, bottom = 50, 206
    mid = (top + bottom) / 2
    letters = []
    # L
    x = 90
    letters.append(("Red", union(capsule(x, top, x, bottom, t), capsule(x, bottom, x + 110, bottom, t))))
    # U
    x = 300
    rr = 70
    letters.append(("Blue", union(capsule(x, top, x, bottom - rr, t), capsule(x + 2 * rr, top, x + 2 * rr, bottom - rr, t),
                                  arc(x + rr, bottom - rr, rr, 2 * t, lambda dx, dy: dy >= 0))))
    # D
    x = 548
    rd = (bottom - top) / 2
    letters.append(("Yellow", union(capsule(x, top, x, bottom, t), capsule(x, top, x + 40, top, t),
                                    capsule(x, bottom, x + 40, bottom, t),
                                    arc(x + 40, mid, rd, 2 * t, lambda dx, dy: dx >= 0))))
    # O
    x = 876
    letters.append(("Green", ring(x, mid, rd, 2 * t)))
    for name, f in letters:
        col = hex_color(PLAYER[name])
        c.shape(lambda px_, py_, f=f: f(px_ - 6, py_ - 8) - 12, (0, 0, 0, 0.28))  # drop shadow
        c.shape(inset(f, -12), WHITE)
        c.shape(f, vertical_gradient(mix(col, (1, 1, 1, 1), 0.3), mix(col, (0, 0, 0, 1), 0.15), top - t, bottom + t))
    c.save(path)


def pictures(tag, s):
    d = os.path.join(ROOT, "GUI_Images" + tag)
    os.makedirs(d, exist_ok=True)
    p = lambda n: os.path.join(d, n + ".png")  # noqa: E731
    b = px(48, s)
    glossy(p("button"), b, b, px(12, s), BLUE, px(2, s))
    glossy(p("button_hover"), b, b, px(12, s), BLUE_HOVER, px(2, s))
    glossy(p("button_active"), b, b, px(12, s), BLUE_ACTIVE, px(2, s))
    glossy(p("alert"), b, b, px(12, s), RED, px(2, s))
    glossy(p("alert_active"), b, b, px(12, s), ("#d8392e", "#b02a21", "#7a1a12"), px(2, s))
    plain_panel(p("box"), px(32, s), px(32, s), px(8, s), (0.05, 0.07, 0.12, 0.72))
    plain_panel(p("popup"), px(96, s), px(96, s), px(22, s), hex_color("#fff8e7"), hex_color("#f5b700"), px(4, s))
    plain_panel(p("textfield"), px(32, s), px(32, s), px(8, s), WHITE, hex_color("#9aa3b0"), px(2, s))
    plain_panel(p("textfield_focus"), px(32, s), px(32, s), px(8, s), WHITE, hex_color("#2170d6"), px(3, s))
    checkbox(p("toggle_off"), px(26, s), False, s)
    checkbox(p("toggle_on"), px(26, s), True, s)
    slider_track(p("slider_track"), px(64, s), px(42, s), px(16, s), "#cfd6e0", "#eef1f5", "#7b8496")
    onoff_track(p("onoff_track"), px(121, s), px(41, s), s)
    thumb(p("thumb_blue"), px(36, s), "#2170d6")
    thumb(p("thumb_orange"), px(36, s), "#f08a00")
    thumb(p("onoff_thumb"), px(37, s), "#c9ced8")
    dot(p("dot_off"), px(13, s), "#9aa3b0")
    dot(p("dot_on"), px(13, s), "#ffffff")
    xbutton(p("xbutton"), px(30, s), s)
    pause_button(p("PauseButton"), px(70, s))
    for n in range(1, 5):
        players_picture(p("players%d" % n), n, s)


def state(bg, text="#ffffff"):
    return {"background": bg, "textColor": text}


def skin(tag, s):
    img = "GUI/GUI_Images" + tag + "/"
    f = lambda v: int(round(v * s))  # noqa: E731
    e = lambda *v: [f(x) for x in v]  # noqa: E731
    button_states = {"normal": state(img + "button"), "hover": state(img + "button_hover"),
                     "active": state(img + "button_active"), "onNormal": state(img + "button_active")}
    styles = {
        "box": {"normal": state(img + "box"), "border": f(10), "padding": f(6), "margin": f(4),
                "alignment": "UpperCenter", "fontSize": f(15), "wordWrap": True},
        "button": dict(button_states, border=f(16), padding=e(10, 10, 6, 6), margin=f(4), fontSize=f(16),
                       bold=True, alignment="MiddleCenter", stretchWidth=True),
        "label": {"normal": state("#00000000"), "padding": f(2), "margin": f(4), "fontSize": f(15),
                  "alignment": "MiddleCenter", "wordWrap": True, "stretchWidth": True},
        "toggle": {"normal": state(img + "toggle_off"), "onNormal": state(img + "toggle_on"), "checkSize": f(26),
                   "padding": e(34, 4, 2, 2), "margin": f(4), "fontSize": f(16), "alignment": "MiddleLeft"},
        "window": {"normal": state(img + "popup", "#333333"), "border": f(32), "padding": e(18, 18, 16, 16),
                   "fontSize": f(18), "bold": True, "alignment": "UpperCenter", "wordWrap": True},
        "textField": {"normal": state(img + "textfield", "#222222"),
                      "focused": state(img + "textfield_focus", "#222222"), "border": f(10),
                      "padding": e(10, 10, 6, 6), "margin": f(4), "fontSize": f(18), "alignment": "MiddleLeft",
                      "clipping": True, "stretchWidth": True},
        "textArea": {"basedOn": "textField", "alignment": "UpperLeft", "wordWrap": True},
        "horizontalSlider": {"normal": state(img + "slider_track"), "border": e(21, 21, 0, 0), "margin": f(4),
                             "stretchWidth": True},
        "horizontalSliderThumb": {"normal": state(img + "thumb_blue"), "fixedWidth": f(36), "fixedHeight": f(36)},
        "verticalScrollbar": {"normal": state("#00000026"), "fixedWidth": f(8)},
        "verticalScrollbarThumb": {"normal": state("#ffffff99"), "radius": f(4)},
        "AlertRed": {"basedOn": "button", "normal": state(img + "alert"), "hover": state(img + "alert"),
                     "active": state(img + "alert_active"), "padding": f(4)},
        "ButtonTiny": {"basedOn": "label", "fontSize": f(13), "alignment": "UpperLeft"},
        "xButton": {"normal": state(img + "xbutton"), "active": state(img + "xbutton"), "alignment": "MiddleCenter"},
        "Chat": {"basedOn": "label", "normal": state("#00000000", "#222222"), "fontSize": f(16),
                 "alignment": "MiddleCenter"},
        "PopupWindow": {"basedOn": "window"},
        "musicSlider": {"basedOn": "horizontalSlider"},
        "musicSliderThumb": {"basedOn": "horizontalSliderThumb"},
        "soundSliderThumb": {"basedOn": "horizontalSliderThumb", "normal": state(img + "thumb_orange")},
        "onOffSlider": {"normal": state(img + "onoff_track"), "border": e(20, 20, 0, 0)},
        "onOffSliderThumb": {"normal": state(img + "onoff_thumb"), "fixedWidth": f(37), "fixedHeight": f(37)},
        "SliderLabel": {"basedOn": "label", "fontSize": f(16), "alignment": "MiddleLeft", "wordWrap": False},
        "TextFieldWithX": {"basedOn": "textArea"},
        "Dot": {"normal": state(img + "dot_off"), "onNormal": state(img + "dot_on")},
        "Rating": {"basedOn": "label", "normal": state("#00000000", "#ffd54f"), "fontSize": f(20), "bold": True},
    }
    for n in range(1, 5):
        pic = img + "players%d" % n
        styles["Players%d" % n] = {"basedOn": "button", "normal": state(pic), "hover": state(pic),
                                   "active": state(img + "button_active"), "border": 0}
    with open(os.path.join(ROOT, tag + ".json"), "w") as fh:
        json.dump({"name": tag, "fontSize": f(16), "styles": styles}, fh, indent=1, sort_keys=True)
        fh.write("\n")


def main():
    os.makedirs(ROOT, exist_ok=True)
    for tag, s in SCALES.items():
        pictures(tag, s)
        skin(tag, s)
    for name, color in PLAYER.items():
        chat_bubble(os.path.join(ROOT, "ChatBubble%s.png" % name), color)
        name_plate(os.path.join(ROOT, "NamePlate%s.png" % name), color, name in LIGHT_PLATES)
    share_icon(os.path.join(ROOT, "ShareIcon.png"))
    logo(os.path.join(ROOT, "logo.png"))


if __name__ == "__main__":
    main()
