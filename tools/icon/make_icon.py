#!/usr/bin/env python3
"""Draws the application icon: a rounded teal square with a dot sending three white waves
upwards (a page going out). Writes assets/icons/corvane.svg and PNG copies at 48 and 256
pixels from the same shapes, so they match. Python's standard library only.
"""

import math
import os
import struct
import zlib

SIZE = 256  # the drawing's units
TILE = (16, 16, 224, 224, 48)  # x, y, width, height, corner radius
TILE_COLOUR = (0x1E, 0x6F, 0x86)
INK = (0xFF, 0xFF, 0xFF)
DOT = (128, 176, 20)  # centre x, y, radius
WAVES = (52, 84, 116)  # radii around the dot
WAVE_WIDTH = 16
WAVE_HALF_ANGLE = math.radians(46)  # each side of straight up

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "icons")


def wave_ends(radius):
    cx, cy, _ = DOT
    dx, dy = radius * math.sin(WAVE_HALF_ANGLE), radius * math.cos(WAVE_HALF_ANGLE)
    return (cx - dx, cy - dy), (cx + dx, cy - dy)


def svg():
    x, y, w, h, r = TILE
    cx, cy, dr = DOT
    hexcolour = "#%02X%02X%02X" % TILE_COLOUR
    lines = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">',
             f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="{hexcolour}"/>',
             f'  <circle cx="{cx}" cy="{cy}" r="{dr}" fill="#FFFFFF"/>']
    for radius in WAVES:
        (x1, y1), (x2, y2) = wave_ends(radius)
        lines.append(f'  <path d="M {x1:.2f} {y1:.2f} A {radius} {radius} 0 0 1 {x2:.2f} {y2:.2f}" fill="none" '
                     f'stroke="#FFFFFF" stroke-width="{WAVE_WIDTH}" stroke-linecap="round"/>')
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def in_tile(px, py):
    x, y, w, h, r = TILE
    if not (x <= px <= x + w and y <= py <= y + h):
        return False
    nx = min(max(px, x + r), x + w - r)
    ny = min(max(py, y + r), y + h - r)
    return (px - nx) ** 2 + (py - ny) ** 2 <= r * r


def in_ink(px, py):
    cx, cy, dr = DOT
    if (px - cx) ** 2 + (py - cy) ** 2 <= dr * dr:
        return True
    half = WAVE_WIDTH / 2
    distance = math.hypot(px - cx, py - cy)
    angle = math.atan2(px - cx, cy - py)  # 0 straight up
    for radius in WAVES:
        if abs(distance - radius) <= half and abs(angle) <= WAVE_HALF_ANGLE:
            return True
        for ex, ey in wave_ends(radius):
            if (px - ex) ** 2 + (py - ey) ** 2 <= half * half:
                return True
    return False


def png(pixels):
    scale = SIZE / pixels
    grid = 4
    rows = []
    for j in range(pixels):
        row = bytearray([0])
        for i in range(pixels):
            tile = ink = 0
            for sj in range(grid):
                for si in range(grid):
                    px = (i + (si + 0.5) / grid) * scale
                    py = (j + (sj + 0.5) / grid) * scale
                    if in_tile(px, py):
                        tile += 1
                        ink += in_ink(px, py)
            alpha = tile / grid**2
            mix = ink / tile if tile else 0.0
            colour = [round(c * (1 - mix) + k * mix) for c, k in zip(TILE_COLOUR, INK)]
            row += bytes(colour + [round(alpha * 255)])
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", pixels, pixels, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) +
            chunk(b"IEND", b""))


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "corvane.svg"), "w") as f:
        f.write(svg())
    for pixels in (48, 256):
        with open(os.path.join(OUT, f"corvane-{pixels}.png"), "wb") as f:
            f.write(png(pixels))


if __name__ == "__main__":
    main()
