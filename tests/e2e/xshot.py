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


class Image:
    """RGB pixels, 3 bytes each, row by row."""

    def __init__(self, width, height, data=None):
        self.width, self.height = width, height
        self.data = data if data is not None else bytearray(width * height * 3)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.data[i], self.data[i + 1], self.data[i + 2]

    def paste(self, other, x0, y0):
        for dy in range(other.height):
            y = y0 + dy
            if not 0 <= y < self.height:
                continue
            lo, hi = max(0, x0), min(self.width, x0 + other.width)
            if lo >= hi:
                continue
            src = (dy * other.width + (lo - x0)) * 3
            dst = (y * self.width + lo) * 3
            self.data[dst:dst + (hi - lo) * 3] = other.data[src:src + (hi - lo) * 3]

    def crop(self, x, y, w, h):
        out = Image(w, h)
        out.paste(self, -x, -y)
        return out

    def save_png(self, path):
        raw = b"".join(b"\0" + bytes(self.data[y * self.width * 3:(y + 1) * self.width * 3])
                       for y in range(self.height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def _env(display):
    return {"DISPLAY": display, "PATH": "/usr/bin:/bin"}


def xwd(args, display, attempts=1):
    for attempt in range(attempts):
        done = subprocess.run(["xwd", "-silent", *args], capture_output=True, env=_env(display))
        if done.returncode == 0:
            break
        if attempt == attempts - 1:
            raise RuntimeError(f"xwd {' '.join(args)}: {done.stderr.decode(errors='replace').strip()}")
    data = done.stdout
    (hsize, _v, _fmt, depth, width, height, _xoff, order, _unit, _bitorder, _pad, bpp, bpl,
     _vclass, rmask, gmask, bmask, _bits, _cmapent, ncolors) = struct.unpack(">20I", data[:80])
    if bpp not in (24, 32) or depth != 24:
        raise RuntimeError(f"unsupported xwd depth {depth}/{bpp}")
    step = bpp // 8
    pixels = memoryview(data)[hsize + ncolors * 12:]

    def offset(mask):
        shift = (mask & -mask).bit_length() - 1
        return shift // 8 if order == 0 else step - 1 - shift // 8
    r, g, b = offset(rmask), offset(gmask), offset(bmask)
    img = Image(width, height)
    for y in range(height):
        line = pixels[y * bpl:y * bpl + width * step]
        out = y * width * 3
        img.data[out:out + width * 3:3] = line[r::step]
        img.data[out + 1:out + width * 3:3] = line[g::step]
        img.data[out + 2:out + width * 3:3] = line[b::step]
    return img


def toplevels(display):
    out = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True,
                         check=True, env=_env(display)).stdout
    result = []
    for wid, w, h, x, y in re.findall(r"^\s+(0x[0-9a-f]+) .*?\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+", out, re.M):
        if int(w) > 4 and int(h) > 4:
            result.append((wid, int(x), int(y), int(w), int(h)))
    # xwininfo lists the children from the top of the stack down.
    return list(reversed(result))


def mapped(display, wid):
    info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True, env=_env(display)).stdout
    return "IsViewable" in info


def screenshot(display):
    # A window that maps or unmaps mid-capture can make xwd fail; that passes.
    shot = xwd(["-root"], display, attempts=5)
    for wid, x0, y0, _w, _h in toplevels(display):
        if not mapped(display, wid):
            continue
        try:
            shot.paste(xwd(["-id", wid], display), x0, y0)
        except RuntimeError:
            continue
    return shot


if __name__ == "__main__":
    display, path = sys.argv[1], sys.argv[2]
    img = screenshot(display)
    if len(sys.argv) > 3:
        img = img.crop(*(int(v) for v in sys.argv[3].split(",")))
    img.save_png(path)
