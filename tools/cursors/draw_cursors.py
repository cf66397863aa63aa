#!/usr/bin/env python3
"""Draws the view cursor pictures (resources/Cursors, resources/Icons/lock_cursor_mac.png).

Plain Python, no imaging library: shapes are filled by 4x4 supersampled point-in-shape
tests and written as RGBA PNG files. Run from the repository root; the output is
committed, so the build does not run this.
"""
import math
import struct
import zlib

SS = 4  # samples per pixel along each axis


def png(path, width, height, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def inside_polygon(x, y, poly):
    result = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def render(width, height, layers):
    """layers: list of (test(x, y) -> bool, (r, g, b)); later layers paint over earlier ones."""
    pixels = [0] * (width * height * 4)
    for py in range(height):
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    x = px + (sx + 0.5) / SS
                    y = py + (sy + 0.5) / SS
                    colour = None
                    for test, rgb in layers:
                        if test(x, y):
                            colour = rgb
                    if colour:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = SS * SS
            if acc[3]:
                i = (py * width + px) * 4
                pixels[i:i + 4] = [int(acc[0] / acc[3]), int(acc[1] / acc[3]), int(acc[2] / acc[3]),
                                   int(255 * acc[3] / n)]
    return pixels


def double_arrow(length, head, shaft):
    """A double-headed arrow along x, centred on the origin."""
    h = length / 2
    return [(-h, 0), (-h + head, -head * 0.8), (-h + head, -shaft), (h - head, -shaft), (h - head, -head * 0.8),
            (h, 0), (h - head, head * 0.8), (h - head, shaft), (-h + head, shaft), (-h + head, head * 0.8)]


def transform(poly, angle, cx, cy):
    c, s = math.cos(angle), math.sin(angle)
    return [(cx + x * c - y * s, cy + x * s + y * c) for x, y in poly]


def grown(poly, by):
    """The polygon pushed outwards from its centre by about by pixels (the outline)."""
    mx = sum(p[0] for p in poly) / len(poly)
    my = sum(p[1] for p in poly) / len(poly)
    out = []
    for x, y in poly:
        d = math.hypot(x - mx, y - my) or 1.0
        out.append((x + (x - mx) / d * by, y + (y - my) / d * by))
    return out


def arrow_cursor(path, angle):
    inner = transform(double_arrow(24, 7, 1.6), angle, 16, 16)
    outer = transform(double_arrow(27.5, 9, 3.2), angle, 16, 16)
    pixels = render(32, 32, [(lambda x, y: inside_polygon(x, y, outer), (255, 255, 255)),
                             (lambda x, y: inside_polygon(x, y, inner), (0, 0, 0))])
    png(path, 32, 32, pixels)


def rotate_cursor(path):
    cx, cy, r = 16, 19, 9.5

    def ring(width):
        def test(x, y):
            d = math.hypot(x - cx, y - cy)
            a = math.degrees(math.atan2(y - cy, x - cx))
            return abs(d - r) <= width and not (-120 < a < -60)
        return test

    def head(grow):
        tip = (cx + 1 + grow, cy - r)
        poly = [(cx - 6 - grow, cy - r - 6 - grow), tip, (cx - 6 - grow, cy - r + 6 + grow)]
        return lambda x, y: inside_polygon(x, y, poly)

    pixels = render(32, 36, [(ring(3.2), (255, 255, 255)), (head(1.8), (255, 255, 255)),
                             (ring(1.6), (0, 0, 0)), (head(0), (0, 0, 0))])
    png(path, 32, 36, pixels)


def lock_cursor(path):
    def body(grow):
        return lambda x, y: 2 - grow <= x <= 14 + grow and 9 - grow <= y <= 19 + grow

    def shackle(width):
        def test(x, y):
            if y > 9:
                return False
            d = math.hypot(x - 8, y - 7)
            return abs(d - 4) <= width or (abs(x - 4) <= width or abs(x - 12) <= width) and 7 <= y <= 9
        return test

    pixels = render(16, 20, [(body(1), (255, 255, 255)), (shackle(2), (255, 255, 255)),
                             (body(0), (0, 0, 0)), (shackle(1), (0, 0, 0))])
    png(path, 16, 20, pixels)


if __name__ == "__main__":
    arrow_cursor("resources/Cursors/size_hor_mac.png", 0.0)
    arrow_cursor("resources/Cursors/size_ver_mac.png", math.pi / 2)
    arrow_cursor("resources/Cursors/size_bdiag_mac.png", -math.pi / 4)
    arrow_cursor("resources/Cursors/size_fdiag_mac.png", math.pi / 4)
    rotate_cursor("resources/Cursors/rotate_mac.png")
    lock_cursor("resources/Icons/lock_cursor_mac.png")
