#!/usr/bin/env python3
"""Draws the program's icon, a double box-drawing frame around the three shades
and a full block, as SVG and as PNG at the sizes given; both come from the
same 16 x 16 cell drawing, so they agree. Only the standard library is used."""
import struct
import sys
import zlib

# The drawing on a 16 x 16 grid: the frame's two lines, then four bars inside.
FRAME = [(1, 1, 14, 14), (3, 3, 10, 10)]          # rectangles drawn as 1-unit lines: x, y, w, h
BARS = [(4.75, 0.25), (6.25, 0.5), (7.75, 0.75), (9.25, 1.0)]  # x of a 1 x 6 bar at y 5, and its darkness


def ink(u, v, size):
    """Whether the pixel at (u, v) of a size x size icon is black."""
    s = size / 16.0
    x, y = (u + 0.5) / s, (v + 0.5) / s
    for fx, fy, fw, fh in FRAME:
        on_x = fx <= x < fx + fw and (fy <= y < fy + 1 or fy + fh - 1 <= y < fy + fh)
        on_y = fy <= y < fy + fh and (fx <= x < fx + 1 or fx + fw - 1 <= x < fx + fw)
        if on_x or on_y:
            return True
    for bx, dark in BARS:
        if bx <= x < bx + 1 and 5 <= y < 11:
            if dark >= 1.0:
                return True
            # The shades as the font draws them: a regular pattern of dots.
            step = max(1, round(s / 4))
            i, j = u // step, v // step
            if dark == 0.25:
                return i % 2 == 0 and j % 2 == 0
            if dark == 0.5:
                return (i + j) % 2 == 0
            return not (i % 2 == 1 and j % 2 == 1)
    return False


def png(size):
    rows = b""
    for v in range(size):
        row = bytearray([0])  # no filter
        for u in range(size):
            row += b"\x00\x00\x00\xff" if ink(u, v, size) else b"\xff\xff\xff\xff"
        rows += bytes(row)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def svg():
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 16 16">',
             '<defs>',
             '<pattern id="light" width="0.5" height="0.5" patternUnits="userSpaceOnUse">'
             '<rect width="0.25" height="0.25"/></pattern>',
             '<pattern id="medium" width="0.5" height="0.5" patternUnits="userSpaceOnUse">'
             '<rect width="0.25" height="0.25"/><rect x="0.25" y="0.25" width="0.25" height="0.25"/></pattern>',
             '<pattern id="dark" width="0.5" height="0.5" patternUnits="userSpaceOnUse">'
             '<rect width="0.5" height="0.25"/><rect width="0.25" height="0.5"/></pattern>',
             '</defs>',
             '<rect width="16" height="16" fill="#fff"/>']
    for fx, fy, fw, fh in FRAME:
        parts.append(f'<rect x="{fx + 0.5}" y="{fy + 0.5}" width="{fw - 1}" height="{fh - 1}" '
                     'fill="none" stroke="#000" stroke-width="1"/>')
    fills = {0.25: "url(#light)", 0.5: "url(#medium)", 0.75: "url(#dark)", 1.0: "#000"}
    for bx, dark in BARS:
        parts.append(f'<rect x="{bx}" y="5" width="1" height="6" fill="{fills[dark]}"/>')
    parts.append('</svg>')
    return "\n".join(parts) + "\n"


if __name__ == "__main__":
    out = sys.argv[1]
    with open(f"{out}/nfopaint.svg", "w") as f:
        f.write(svg())
    for size in (int(s) for s in sys.argv[2:]):
        with open(f"{out}/nfopaint-{size}.png", "wb") as f:
            f.write(png(size))
