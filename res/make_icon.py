#!/usr/bin/env python3
"""Draws the program icon (a survey target over a folder tab) into Halvorn.ico.

Run it again after changing the drawing; the .ico is committed beside it.
"""
import math
import struct
import sys

# The small icon's sizes at 100, 125, 150 and 200 % scaling (the tray icon,
# the title bars), then the large icon's at the same scales.
SIZES = (16, 20, 24, 32, 40, 48, 64)


def pixel(size, x, y):
    """Colour (r, g, b, a) of one pixel, drawn at any size from the same shapes."""
    u = (x + 0.5) / size
    v = (y + 0.5) / size
    # Rounded square background: deep teal.
    r = 0.16
    dx = max(abs(u - 0.5) - (0.5 - r), 0)
    dy = max(abs(v - 0.5) - (0.5 - r), 0)
    if math.hypot(dx, dy) > r - 0.5 / size:
        return (0, 0, 0, 0)
    colour = (18, 96, 112, 255)
    # Concentric target rings.
    d = math.hypot(u - 0.5, v - 0.52)
    if 0.27 < d < 0.35:
        colour = (240, 240, 232, 255)
    elif 0.13 < d < 0.20:
        colour = (240, 240, 232, 255)
    elif d <= 0.08:
        colour = (244, 140, 32, 255)
    # Cross hairs.
    if abs(u - 0.5) < 0.7 / size + 0.01 and (d > 0.09) and 0.1 < v < 0.94:
        colour = (240, 240, 232, 255)
    if abs(v - 0.52) < 0.7 / size + 0.01 and (d > 0.09) and 0.1 < u < 0.9:
        colour = (240, 240, 232, 255)
    return colour


def image(size):
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up
        row = b"".join(struct.pack("<BBBB", b, g, r, a) for (r, g, b, a) in (pixel(size, x, y) for x in range(size)))
        rows.append(row)
    xor = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    and_mask = b"\0" * (mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    return header + xor + and_mask


def main(path):
    images = [image(s) for s in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "Halvorn.ico")
