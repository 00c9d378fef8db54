#!/usr/bin/env python3
"""Draws the application icon: a white bell ringing on a rounded teal square, a wave on
each side. Writes assets/icons/corvane.svg and PNG copies at 48 and 256 pixels from the
same shapes, so they match. Python's standard library only.
"""

import math
import os
import struct
import zlib

SIZE = 256  # the drawing's units
TILE = (16, 16, 224, 224, 48)  # x, y, width, height, corner radius
TILE_COLOUR = (0x1E, 0x6F, 0x86)
INK = (0xFF, 0xFF, 0xFF)
DOME = (128, 96, 42)  # centre x, y and radius of the bell's crown
# Each side of the bell: a curve from the crown's edge, bending out to the rim.
SIDE_CONTROL = (174, 150)
SIDE_END = (196, 170)
RIM = (54, 164, 148, 20, 10)  # x, y, width, height, corner radius
CLAPPER = (128, 197, 15)
KNOB = (128, 50, 10)
WAVE_CENTRE = (128, 120)
WAVE_RADIUS = 90
WAVE_WIDTH = 12
WAVE_ANGLES = (math.radians(40), math.radians(70))  # from straight up, each side

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "icons")


def mirror(point):
    return (SIZE - point[0], point[1])


def wave_ends(side):
    cx, cy = WAVE_CENTRE
    return [(cx + side * WAVE_RADIUS * math.sin(a), cy - WAVE_RADIUS * math.cos(a)) for a in WAVE_ANGLES]


def svg():
    x, y, w, h, r = TILE
    dx, dy, dr = DOME
    rx, ry, rw, rh, rr = RIM
    hexcolour = "#%02X%02X%02X" % TILE_COLOUR
    (qx, qy), (ex, ey) = SIDE_CONTROL, SIDE_END
    (lqx, lqy), (lex, ley) = mirror(SIDE_CONTROL), mirror(SIDE_END)
    body = (f"M {dx - dr} {dy} A {dr} {dr} 0 0 1 {dx + dr} {dy} Q {qx} {qy} {ex} {ey} "
            f"L {lex} {ley} Q {lqx} {lqy} {dx - dr} {dy} Z")
    lines = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">',
             f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="{hexcolour}"/>',
             f'  <circle cx="{KNOB[0]}" cy="{KNOB[1]}" r="{KNOB[2]}" fill="#FFFFFF"/>',
             f'  <path d="{body}" fill="#FFFFFF"/>',
             f'  <rect x="{rx}" y="{ry}" width="{rw}" height="{rh}" rx="{rr}" fill="#FFFFFF"/>',
             f'  <circle cx="{CLAPPER[0]}" cy="{CLAPPER[1]}" r="{CLAPPER[2]}" fill="#FFFFFF"/>']
    for side, sweep in ((1, 1), (-1, 0)):
        (x1, y1), (x2, y2) = wave_ends(side)
        lines.append(f'  <path d="M {x1:.2f} {y1:.2f} A {WAVE_RADIUS} {WAVE_RADIUS} 0 0 {sweep} {x2:.2f} {y2:.2f}" '
                     f'fill="none" stroke="#FFFFFF" stroke-width="{WAVE_WIDTH}" stroke-linecap="round"/>')
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def body_outline():
    dx, dy, dr = DOME
    points = [(dx - dr * math.cos(math.pi * k / 40), dy - dr * math.sin(math.pi * k / 40)) for k in range(41)]
    start = points[-1]
    for k in range(1, 21):
        t = k / 20
        points.append(tuple((1 - t) ** 2 * a + 2 * (1 - t) * t * b + t * t * c
                            for a, b, c in zip(start, SIDE_CONTROL, SIDE_END)))
    left = [mirror(p) for p in points[41:]]
    return points + left[::-1]


BODY = body_outline()


def in_polygon(px, py, polygon):
    inside = False
    for (x1, y1), (x2, y2) in zip(polygon, polygon[1:] + polygon[:1]):
        if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside


def in_rounded(px, py, rect):
    x, y, w, h, r = rect
    if not (x <= px <= x + w and y <= py <= y + h):
        return False
    nx = min(max(px, x + r), x + w - r)
    ny = min(max(py, y + r), y + h - r)
    return (px - nx) ** 2 + (py - ny) ** 2 <= r * r


def in_tile(px, py):
    return in_rounded(px, py, TILE)


def in_circle(px, py, circle):
    cx, cy, r = circle
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def in_ink(px, py):
    if in_circle(px, py, KNOB) or in_circle(px, py, CLAPPER) or in_rounded(px, py, RIM):
        return True
    if in_polygon(px, py, BODY):
        return True
    cx, cy = WAVE_CENTRE
    half = WAVE_WIDTH / 2
    distance = math.hypot(px - cx, py - cy)
    angle = abs(math.atan2(px - cx, cy - py))  # 0 straight up
    if abs(distance - WAVE_RADIUS) <= half and WAVE_ANGLES[0] <= angle <= WAVE_ANGLES[1]:
        return True
    return any((px - ex) ** 2 + (py - ey) ** 2 <= half * half for side in (1, -1) for ex, ey in wave_ends(side))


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
