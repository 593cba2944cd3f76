#!/usr/bin/env python3
"""Checks the arms table of the box glyphs against the Unicode character names,
read from Python's own unicodedata: an independent source.

usage: check_box_arms.py TST_JOINING"""
import os
import subprocess
import sys
import unicodedata

DIRECTIONS = {"UP": ["up"], "DOWN": ["down"], "LEFT": ["left"], "RIGHT": ["right"],
              "VERTICAL": ["up", "down"], "HORIZONTAL": ["left", "right"]}
WEIGHTS = {"LIGHT": 1, "SINGLE": 1, "DOUBLE": 2}


def arms_from_name(name):
    """'BOX DRAWINGS DOWN SINGLE AND RIGHT DOUBLE' -> {'down': 1, 'right': 2}."""
    words = name.removeprefix("BOX DRAWINGS ").split(" ")
    arms = {}
    if words[0] in ("LIGHT", "DOUBLE"):
        weight = WEIGHTS[words[0]]
        for part in " ".join(words[1:]).split(" AND "):
            for d in DIRECTIONS[part]:
                arms[d] = weight
    else:
        for part in " ".join(words).split(" AND "):
            direction, weight = part.split(" ")
            for d in DIRECTIONS[direction]:
                arms[d] = WEIGHTS[weight]
    return arms


def main():
    out = subprocess.run([sys.argv[1], "dumpArms"], env={**os.environ, "NFOPAINT_DUMP_ARMS": "1"},
                         capture_output=True, text=True, check=True).stdout
    rows = [line.split() for line in out.splitlines() if line[:1].isdigit()]
    bad = 0
    for code, point, up, down, left, right in rows:
        name = unicodedata.name(chr(int(point, 16)))
        want = arms_from_name(name)
        got = {d: int(w) for d, w in zip(("up", "down", "left", "right"), (up, down, left, right)) if int(w)}
        if want != got:
            print(f"code {code} U+{point} {name}: the table has {got}, the name says {want}")
            bad += 1
    if len(rows) != 40:
        print(f"expected 40 rows, got {len(rows)}")
        bad += 1
    print(f"{len(rows)} box glyphs checked, {bad} wrong")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
