#!/usr/bin/env python3
"""Screenshots of an X display, with the standard library only.

Xvfb leaves override-redirect popups (menus) out of a plain root capture, so
the root picture is overlaid with every mapped top-level window, read one by
one in stacking order."""
import re
import struct
import subprocess
import sys
import zlib


def xwd(args, display):
    data = subprocess.run(["xwd", "-silent", *args], capture_output=True, check=True,
                          env={"DISPLAY": display}).stdout
    (hsize, _v, _fmt, depth, width, height, _xoff, order, _unit, _bitorder, _pad, bpp, bpl,
     _vclass, rmask, gmask, bmask, _bits, _cmapent, ncolors) = struct.unpack(">20I", data[:80])
    if bpp not in (24, 32) or depth != 24:
        raise RuntimeError(f"unsupported xwd depth {depth}/{bpp}")
    step = bpp // 8
    pixels = data[hsize + ncolors * 12:]
    # Channel byte offsets within a pixel, from the masks and the byte order.
    def offset(mask):
        shift = (mask & -mask).bit_length() - 1
        return shift // 8 if order == 0 else step - 1 - shift // 8
    r, g, b = offset(rmask), offset(gmask), offset(bmask)
    rows = []
    for y in range(height):
        line = pixels[y * bpl:y * bpl + width * step]
        rows.append(list(zip(line[r::step], line[g::step], line[b::step])))
    return rows


def toplevels(display):
    out = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True,
                         check=True, env={"DISPLAY": display}).stdout
    ids = re.findall(r"^\s+(0x[0-9a-f]+)", out, re.M)
    result = []
    for wid in ids:
        info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True,
                              env={"DISPLAY": display}).stdout
        if "IsViewable" not in info:
            continue
        x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
        y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
        w = int(re.search(r"Width:\s+(\d+)", info).group(1))
        h = int(re.search(r"Height:\s+(\d+)", info).group(1))
        if w > 4 and h > 4:
            result.append((wid, x, y))
    # xwininfo lists the children from the top of the stack down.
    return list(reversed(result))


def screenshot(display):
    shot = xwd(["-root"], display)
    for wid, x0, y0 in toplevels(display):
        try:
            win = xwd(["-id", wid], display)
        except subprocess.CalledProcessError:
            continue
        for dy, row in enumerate(win):
            y = y0 + dy
            if 0 <= y < len(shot):
                for dx, px in enumerate(row):
                    x = x0 + dx
                    if 0 <= x < len(shot[y]):
                        shot[y][x] = px
    return shot


def save_png(rows, path, crop=None):
    if crop:
        x, y, w, h = crop
        rows = [r[x:x + w] for r in rows[y:y + h]]
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(c for px in r for c in px) for r in rows)
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    display, path = sys.argv[1], sys.argv[2]
    crop = tuple(int(v) for v in sys.argv[3].split(",")) if len(sys.argv) > 3 else None
    save_png(screenshot(display), path, crop)
