#!/usr/bin/env python3
"""Whether the window answers while whole-picture work runs on a 999 x 10,000
NFO, under a private Xvfb: each piece of work is started by real keys and
clicks, and the pointer is moved between two cells while it runs, each move
timed until the status bar shows the cell under the pointer. Against the same
moves with no work.

usage: answers.py EDITOR PROBE GLYPHREF FONTFILE [ROUNDS]"""
import os
import random
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import test_e2e  # noqa: E402
import xshot  # noqa: E402

# Each piece of work, its keys and clicks (CELL is the canvas cell the pointer
# starts from), how long its moves go on, in ms, and what the cell of row 2,
# column 2 shows after it, from the picture's lines (none: as before): away
# from the edges, where the selection's outline is drawn.
WORK = [
    ("no work", [], 1000, None),
    # Shades and letters are their own mirror images.
    ("flip of the whole picture", ["key:x"], 1000, lambda art: art[2][-3]),
    ("undo of the flip", ["key:ctrl+z"], 1000, lambda art: art[2][2]),
    ("Select all + Copy", ["key:ctrl+a", "key:ctrl+c"], 1000, None),
    # A blank picture, for the fill to take every cell.
    ("Select all + Delete", ["key:Delete"], 1000, lambda art: 32),
    ("fill of the whole picture", ["key:f", "click:CELL"], 1000, lambda art: 176),
    ("undo of the fill", ["key:ctrl+z"], 1000, lambda art: 32),
    ("PNG export", ["key:Return"], 4000, None),
]


def tall_nfo(path):
    # Shades and letters at random under a double line, as the long exports' test has it.
    rng = random.Random(37)
    glyphs = b"\xb0\xb1\xb2\xdbnfopaint" + b" " * 8
    art = [bytes([0xC9]) + bytes([0xCD]) * 997 + bytes([0xBB])]
    art += [bytes(rng.choices(glyphs, k=999)) for _ in range(1, 10000)]
    with open(path, "wb") as f:
        f.write(b"".join(line + b"\r\n" for line in art))
    return art


def one_round(d, editor, ref, probe, work, art):
    nfo = os.path.join(work, "largest.nfo")
    png = os.path.join(work, f"answers-{random.randrange(1 << 30)}.png")
    ed = test_e2e.Editor(d, editor, ref, args=[nfo])
    try:
        ed.locate_by_corner(0xC9)
        _, wx, wy, ww, wh = next(t for t in xshot.toplevels(d.name) if t[0] in d.main_ids and t[3] >= 600)
        # The status bar's first label shows the cell under the pointer.
        watched = (wx + 2, wy + wh - 22, 180, 18)
        # Cells from row 4 on; the pointer starts in row 3.
        first = ed.at(2 * 10 + 5, 4 * 18 + 9)
        start = f"{first[0]},{first[1] - 18}"
        results = {}
        for name, steps, ms, shows in WORK:
            if name == "PNG export":
                # Its name typed, the dialog's Return is left to the probe.
                before = test_e2e.open_by_shortcut(ed, "ctrl+e", "export picture")
                test_e2e.wait_for(test_e2e.dialog_up(d, before), "the export's dialog")
                test_e2e.type_into_dialog(d, png)
            else:
                ed.focus()
            steps = [s.replace("CELL", start) for s in steps]
            out = subprocess.run([probe, *map(str, watched), *map(str, first), str(ms), *steps], env=d.env(),
                                 capture_output=True, text=True, timeout=120)
            if out.returncode != 0:
                raise RuntimeError(f"probe failed on {name}: {out.stderr.strip()}")
            values = out.stdout.split()
            results[name] = dict(zip(values[::2], map(float, values[1::2])))
            if shows:
                test_e2e.wait_for(lambda: ed.cell_shows(d.shot(), 2, 2, shows(art)), f"{name}, done")
        test_e2e.wait_for(lambda: os.path.exists(png), "the exported picture", timeout=60)
        return results
    finally:
        ed.close()


def main():
    editor, probe, glyphref, font = sys.argv[1:5]
    rounds = int(sys.argv[5]) if len(sys.argv) > 5 else 3
    ref = test_e2e.load_reference(glyphref, font)
    work = tempfile.mkdtemp(prefix="nfopaint-answers-")
    art = tall_nfo(os.path.join(work, "largest.nfo"))
    d = test_e2e.Display(work)
    runs = []
    try:
        for _ in range(rounds):
            runs.append(one_round(d, editor, ref, probe, work, art))
    finally:
        d.stop()
    # The longest wait of any round, and the median of the rounds' medians.
    for name, *_ in WORK:
        longest = max(r[name]["max_us"] for r in runs)
        median = statistics.median(r[name]["median_us"] for r in runs)
        moves = min(int(r[name]["moves"]) for r in runs)
        print(f"{name}\t{longest:.0f}\t{median:.0f}\t{moves}")


if __name__ == "__main__":
    main()
