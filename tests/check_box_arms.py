#!/usr/bin/env python3
"""Checks the glyph facts of the box drawing against the Unicode character
names, read from Python's own unicodedata: an independent source.
- the arms table of the 40 box glyphs;
- the glyph the joining takes for every set of arms that has a glyph of its
  own (any other set is the nearest glyph, which tst_joining lists as data);
- the mirror images of all 256 codes: the character whose name has left and
  right (or up and down) swapped, where code page 437 has it.

usage: check_box_arms.py TST_JOINING"""
import os
import subprocess
import sys
import unicodedata

DIRECTIONS = {"UP": ["up"], "DOWN": ["down"], "LEFT": ["left"], "RIGHT": ["right"],
              "VERTICAL": ["up", "down"], "HORIZONTAL": ["left", "right"]}
WEIGHTS = {"LIGHT": 1, "SINGLE": 1, "DOUBLE": 2}
SIDES = ("up", "down", "left", "right")

# Word pairs that a mirror image swaps in a character's name.
HORIZONTAL_WORDS = [("LEFT", "RIGHT"), ("LEFTWARDS", "RIGHTWARDS"), ("LEFT-POINTING", "RIGHT-POINTING"),
                    ("LESS-THAN", "GREATER-THAN")]
VERTICAL_WORDS = [("UP", "DOWN"), ("UPWARDS", "DOWNWARDS"), ("UP-POINTING", "DOWN-POINTING"),
                  ("UPPER", "LOWER"), ("TOP", "BOTTOM")]
# Names that differ by more than a swapped word.
HORIZONTAL_NAMES = [("SOLIDUS", "REVERSE SOLIDUS"), ("NOT SIGN", "REVERSED NOT SIGN")]


def cp437_char(code):
    if code < 32 or code == 127:
        return "\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"[code] if code < 32 else "⌂"
    return bytes([code]).decode("cp437")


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


def swapped(name, words, names=()):
    for a, b in names:
        if name == a:
            return b
        if name == b:
            return a
    table = {a: b for a, b in words} | {b: a for a, b in words}
    return " ".join(table.get(w, w) for w in name.split(" "))


def mirror(code, words, names=()):
    ch = cp437_char(code)
    name = unicodedata.name(ch, "")
    other = swapped(name, words, names) if name else ""
    if not other or other == name:
        return code
    try:
        target = unicodedata.lookup(other)
    except KeyError:
        return code
    for c in range(256):
        if cp437_char(c) == target:
            return c
    return code


def main():
    out = subprocess.run([sys.argv[1], "dumpArms"], env={**os.environ, "NFOPAINT_DUMP_ARMS": "1"},
                         capture_output=True, text=True, check=True).stdout
    lines = [line.split() for line in out.splitlines()]
    rows = [line for line in lines if line and line[0].isdigit()]
    joins = [line[1:] for line in lines if line and line[0] == "J"]
    mirrors = [line[1:] for line in lines if line and line[0] == "M"]
    bad = 0
    for code, point, up, down, left, right in rows:
        name = unicodedata.name(chr(int(point, 16)))
        want = arms_from_name(name)
        got = {d: int(w) for d, w in zip(SIDES, (up, down, left, right)) if int(w)}
        if want != got:
            print(f"code {code} U+{point} {name}: the table has {got}, the name says {want}")
            bad += 1
    if len(rows) != 40:
        print(f"expected 40 rows, got {len(rows)}")
        bad += 1

    # Every box character of code page 437, by the arms its name gives.
    by_arms = {}
    for code in range(256):
        name = unicodedata.name(cp437_char(code), "")
        if name.startswith("BOX DRAWINGS "):
            by_arms[tuple(arms_from_name(name).get(d, 0) for d in SIDES)] = code
    exact = 0
    for *arms, single, double in joins:
        key = tuple(int(a) for a in arms)
        want = 32 if key == (0, 0, 0, 0) else by_arms.get(key)
        if want is None:
            continue
        exact += 1
        for weight, got in (("single", single), ("double", double)):
            if int(got) != want:
                print(f"arms {key} drawn in {weight}: the joining takes {got}, the names say {want}")
                bad += 1
    if len(joins) != 81 or exact != 41:
        print(f"expected 81 sets of arms, 41 of them with a glyph of their own; got {len(joins)} and {exact}")
        bad += 1

    for code, h, v in mirrors:
        code = int(code)
        want = (mirror(code, HORIZONTAL_WORDS, HORIZONTAL_NAMES), mirror(code, VERTICAL_WORDS))
        if (int(h), int(v)) != want:
            print(f"code {code} {unicodedata.name(cp437_char(code), '?')}: mirrored to {h} and {v}, "
                  f"the names say {want[0]} and {want[1]}")
            bad += 1
    if len(mirrors) != 256:
        print(f"expected 256 mirror rows, got {len(mirrors)}")
        bad += 1
    print(f"{len(rows)} box glyphs, {len(joins)} sets of arms and {len(mirrors)} mirrors checked, {bad} wrong")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
