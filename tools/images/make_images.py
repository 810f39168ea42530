#!/usr/bin/env python3
"""Draws the editor's two images into resources/: the display-mode icon (two white bars
with rounded ends) and the logo (a bi-phase coded pulse train in a ring). Pure Python, so
that the images can be made anew anywhere."""
import math
import struct
import sys
import zlib
from pathlib import Path


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a), sampled 4 x 4 per pixel for smooth edges."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(4):
                for sx in range(4):
                    r, g, b, a = pixel(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3] / 16
            colour = [round(c / acc[3]) if acc[3] else 0 for c in acc[:3]]
            rows.extend(colour + [round(alpha * 255)])

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    Path(path).write_bytes(png)


def in_rounded_bar(x, y, left, right, top, bottom):
    radius = (bottom - top) / 2
    cy = top + radius
    if left + radius <= x <= right - radius:
        return top <= y <= bottom
    cx = left + radius if x < left + radius else right - radius
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def icon(x, y):
    white = (255, 255, 255, 1.0)
    if in_rounded_bar(x, y, 2, 98, 3, 11) or in_rounded_bar(x, y, 2, 98, 28, 36):
        return white
    return (0, 0, 0, 0.0)


# The bits the logo's pulse train carries, bi-phase mark coded: a level change at every
# bit and one more in the middle of a 1.
LOGO_BITS = [0, 1, 1, 0, 1]


def logo(x, y):
    cx, cy = 30, 30
    distance = math.hypot(x - cx, y - cy)
    green = (144, 238, 144, 1.0)
    if 26 <= distance <= 29:
        return green
    if distance < 26:
        levels, level = [], 1
        for bit in LOGO_BITS:
            level = -level
            levels.append(level)
            if bit:
                level = -level
            levels.append(level)
        cell = (x - 10) / 4
        if 0 <= cell < len(levels):
            i = int(cell)
            wave_y = 30 - 7 * levels[i]
            near_level = abs(y - wave_y) <= 1.2
            near_edge = abs(x - (10 + 4 * i)) <= 0.6 and i > 0 and levels[i] != levels[i - 1] and min(wave_y, 30 - 7 * levels[i - 1]) - 0.6 <= y <= max(wave_y, 30 - 7 * levels[i - 1]) + 0.6
            if near_level or near_edge:
                return (173, 216, 230, 1.0)
        return (40, 40, 40, 1.0)
    return (0, 0, 0, 0.0)


if __name__ == "__main__":
    out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources")
    write_png(out / "clock-mode-icon.png", 100, 39, icon)
    write_png(out / "logo.png", 60, 60, logo)
