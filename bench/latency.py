#!/usr/bin/env python3
"""Press-to-screen latency: real presses under a private Xvfb, on the editor's
canvas and on a plain widget that only fills the pressed cell.

usage: latency.py EDITOR WIDGET PROBE GLYPHREF FONTFILE [PRESSES]"""
import os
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


def main():
    editor, widget, probe_bin, glyphref, font = sys.argv[1:6]
    presses = int(sys.argv[6]) if len(sys.argv) > 6 else 200
    work = tempfile.mkdtemp(prefix="nfopaint-latency-")
    d = test_e2e.Display(work)
    try:
        ed = test_e2e.Editor(d, editor, test_e2e.load_reference(glyphref, font))
        d.xdo("mousemove", ed.rule_x0 + 200, ed.rule_y - 60)
        ed.locate_canvas()
        # Fresh cells, below the one that located the canvas.
        x0, y0 = ed.at(0, 5 * 18)
        editor_figures = probe(probe_bin, d, x0, y0, presses)
        ed.close()

        plain = subprocess.Popen([widget], env=d.env(), stdout=subprocess.PIPE, text=True)
        try:
            _, wx, wy = plain.stdout.readline().split()
            floor = probe(probe_bin, d, int(wx), int(wy) + 5 * 18, presses)
        finally:
            plain.kill()
            plain.wait()
    finally:
        d.stop()
    print(f"editor_median_us {editor_figures['median_us']} editor_p90_us {editor_figures['p90_us']} "
          f"floor_median_us {floor['median_us']} floor_p90_us {floor['p90_us']}")


if __name__ == "__main__":
    main()
