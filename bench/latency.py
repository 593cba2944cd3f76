#!/usr/bin/env python3
"""Press-to-screen latency: real presses under a private Xvfb, on the editor's
canvas and on a plain widget that only fills the pressed cell.

usage: latency.py EDITOR WIDGET PROBE GLYPHREF FONTFILE [PRESSES [ROUNDS]]"""
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import test_e2e  # noqa: E402


def probe(binary, display, x0, y0, presses):
    cols = 40 if presses <= 200 else 60
    rows = (presses + cols - 1) // cols
    out = subprocess.run([binary, str(x0), str(y0), str(cols), str(rows), str(presses)], env=display.env(),
                         capture_output=True, text=True, timeout=300)
    if out.returncode != 0:
        raise RuntimeError(f"probe failed: {out.stderr.strip()} {out.stdout.strip()}")
    values = out.stdout.split()
    return dict(zip(values[::2], map(float, values[1::2])))


def editor_round(d, editor, ref, probe_bin, presses):
    ed = test_e2e.Editor(d, editor, ref)
    try:
        d.xdo("mousemove", ed.rule_x0 + 200, ed.rule_y - 60)
        ed.locate_canvas()
        # Fresh cells, below the one that located the canvas.
        x0, y0 = ed.at(0, 5 * 18)
        return probe(probe_bin, d, x0, y0, presses)
    finally:
        ed.close()


def floor_round(d, widget, probe_bin, presses):
    plain = subprocess.Popen([widget], env=d.env(), stdout=subprocess.PIPE, text=True)
    try:
        _, wx, wy = plain.stdout.readline().split()
        return probe(probe_bin, d, int(wx), int(wy) + 5 * 18, presses)
    finally:
        plain.kill()
        plain.wait()


def main():
    editor, widget, probe_bin, glyphref, font = sys.argv[1:6]
    presses = int(sys.argv[6]) if len(sys.argv) > 6 else 200
    rounds = int(sys.argv[7]) if len(sys.argv) > 7 else 5
    ref = test_e2e.load_reference(glyphref, font)
    work = tempfile.mkdtemp(prefix="nfopaint-latency-")
    d = test_e2e.Display(work)
    ours, floors = [], []
    try:
        # In turn, so that a drift of the machine's speed reaches both alike.
        for _ in range(rounds):
            ours.append(editor_round(d, editor, ref, probe_bin, presses))
            floors.append(floor_round(d, widget, probe_bin, presses))
    finally:
        d.stop()
    out = []
    for key in ("median_us", "p90_us"):
        ratios = sorted(e[key] / f[key] for e, f in zip(ours, floors))
        out += [f"editor_{key} {statistics.median(e[key] for e in ours)}",
                f"floor_{key} {statistics.median(f[key] for f in floors)}",
                f"ratio_{key} {statistics.median(ratios):.3f}", f"low_{key} {ratios[0]:.3f}",
                f"high_{key} {ratios[-1]:.3f}"]
    print(" ".join(out))


if __name__ == "__main__":
    main()
