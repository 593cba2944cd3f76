#!/usr/bin/env python3
"""Checks the code page 437 table against independent sources: Python's own
cp437 codec for 32 to 126 and 128 to 255, and the IBM PC's graphic symbols
for the control codes 1 to 31 and 127, as consoles and NFO viewers show them.
The way back, from a character to its code, is checked against the same
sources: each character of the table gives its code, the plain control
characters give themselves, and nothing else has a code.

usage: check_cp437.py TST_GEOMETRY"""
import os
import subprocess
import sys

# The IBM PC glyphs of codes 0 to 31 (0 is shown blank) and of 127.
IBM_CONTROLS = "\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
IBM_127 = "⌂"


def expected(code):
    if code < 32:
        return IBM_CONTROLS[code]
    if code == 127:
        return IBM_127
    return bytes([code]).decode("cp437")


def main():
    out = subprocess.run([sys.argv[1], "dumpCp437"], env={**os.environ, "NFOPAINT_DUMP_CP437": "1"},
                         capture_output=True, text=True, check=True).stdout
    rows = [line.split() for line in out.splitlines() if line[:1].isdigit()]
    back = {int(point, 16): int(code) for _, point, code in
            (line.split() for line in out.splitlines() if line.startswith("F "))}
    bad = 0
    want_back = {ord(c): code for code, c in ((code, expected(code)) for code in range(256))}
    for u in list(range(1, 32)) + [127]:
        want_back.setdefault(u, u)
    for u in sorted(set(back) | set(want_back)):
        if back.get(u) != want_back.get(u):
            print(f"U+{u:04X}: the table gives {back.get(u)}, the independent source {want_back.get(u)}")
            bad += 1
    for code, point in rows:
        want = expected(int(code))
        if chr(int(point, 16)) != want:
            print(f"code {code}: the table has U+{point}, the independent source U+{ord(want):04X}")
            bad += 1
    if len(rows) != 256:
        print(f"expected 256 rows, got {len(rows)}")
        bad += 1
    print(f"{len(rows)} codes and {len(back)} characters checked, {bad} wrong")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
