"""A tiny RGBA canvas that draws anti-aliased shapes from signed distances
and writes PNG files with zlib (Python 3 standard library only)."""
import math
import struct
import zlib


def write_png(path, width, height, rgba):
    """rgba: bytes-like of width*height*4 values, rows top to bottom."""
    raw = bytearray()
    stride = width * 4
    for y in range(height):
        raw.append(0)  # filter: none
        raw += rgba[y * stride:(y + 1) * stride]

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def hex_color(h, a=1.0):
    h = h.lstrip("#")
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, a)


def mix(c0, c1, t):
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [0.0] * (w * h * 4)  # premultiplied RGBA

    def shape(self, sdf, color, box=None):
        """Fills where sdf(x, y) < 0 (pixel centres), with a one-pixel soft
        edge. `color` is an RGBA tuple or a function (x, y) -> RGBA."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0) - 1), max(0, int(y0) - 1)
        x1, y1 = min(self.w, int(math.ceil(x1)) + 1), min(self.h, int(math.ceil(y1)) + 1)
        px = self.px
        const = not callable(color)
        for y in range(y0, y1):
            cy = y + 0.5
            for x in range(x0, x1):
                cx = x + 0.5
                d = sdf(cx, cy)
                cov = 0.5 - d
                if cov <= 0:
                    continue
                if cov > 1:
                    cov = 1
                r, g, b, a = color if const else color(cx, cy)
                a *= cov
                i = (y * self.w + x) * 4
                k = 1 - a
                px[i] = r * a + px[i] * k
                px[i + 1] = g * a + px[i + 1] * k
                px[i + 2] = b * a + px[i + 2] * k
                px[i + 3] = a + px[i + 3] * k

    def save(self, path):
        out = bytearray(self.w * self.h * 4)
        px = self.px
        for i in range(0, len(px), 4):
            a = px[i + 3]
            if a > 0:
                for j in range(3):
                    out[i + j] = max(0, min(255, int(round(px[i + j] / a * 255))))
                out[i + 3] = max(0, min(255, int(round(a * 255))))
        write_png(path, self.w, self.h, out)


# --- signed distance functions (negative inside)

def rounded_rect(x, y, w, h, r):
    cx, cy, hx, hy = x + w / 2, y + h / 2, w / 2 - r, h / 2 - r

    def f(px, py):
        qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
        ox, oy = max(qx, 0), max(qy, 0)
        return math.hypot(ox, oy) + min(max(qx, qy), 0) - r
    return f


def circle(cx, cy, r):
    return lambda px, py: math.hypot(px - cx, py - cy) - r


def capsule(ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1e-9

    def f(px, py):
        t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / ll))
        return math.hypot(px - ax - t * dx, py - ay - t * dy) - r
    return f


def ring(cx, cy, r, width):
    return lambda px, py: abs(math.hypot(px - cx, py - cy) - r) - width / 2


def arc(cx, cy, r, width, keep):
    """A ring limited to where keep(dx, dy) holds (round caps not drawn)."""
    def f(px, py):
        if not keep(px - cx, py - cy):
            return 1e9
        return abs(math.hypot(px - cx, py - cy) - r) - width / 2
    return f


def union(*fs):
    return lambda px, py: min(f(px, py) for f in fs)


def subtract(a, b):
    return lambda px, py: max(a(px, py), -b(px, py))


def inset(f, d):
    return lambda px, py: f(px, py) + d


def vertical_gradient(top, bottom, y0, y1):
    def c(px, py):
        t = max(0.0, min(1.0, (py - y0) / max(1e-6, y1 - y0)))
        return mix(top, bottom, t)
    return c
