#!/usr/bin/env python3
"""Writes the Unicode names of the 256 code page 437 glyphs, in the order of
the code page's table, as a C++ header.

usage: make_char_names.py CP437_H OUTPUT_H"""
import re
import sys
import unicodedata


def main():
    source, target = sys.argv[1], sys.argv[2]
    text = open(source, encoding="utf-8").read()
    table = text[text.index("Cp437ToUnicodeTable = {"):text.index("};")]
    points = [int(h, 16) for h in re.findall(r"0x([0-9A-F]{4})", table)]
    if len(points) != 256:
        raise SystemExit(f"{source}: {len(points)} code points, not 256")
    names = [unicodedata.name(chr(p), "NULL" if p == 0 else f"U+{p:04X}") for p in points]
    with open(target, "w", encoding="utf-8") as out:
        out.write("// Made by make_char_names.py from Cp437.h: the glyphs' Unicode names.\n#pragma once\n\n")
        out.write("inline constexpr const char *Cp437Names[256] = {\n")
        for name in names:
            out.write(f'    "{name}",\n')
        out.write("};\n")


if __name__ == "__main__":
    main()
