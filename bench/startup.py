#!/usr/bin/env python3
"""Start-up to first paint and resident memory: the editor's probe against a
bare QMainWindow, in turn, under a private Xvfb; the probe again with a grid
file named on its command line; and, in the same turns, a window of Qt's
widgets alone, of the kinds the editor shows.

usage: startup.py PROBE MINIMAL WIDGETS [PAIRS]"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from xserver import start_xvfb, stop_xvfb  # noqa: E402


def once(binary, env, *args):
    start = time.monotonic_ns()
    out = subprocess.run([binary, *args], env=env, capture_output=True, text=True, timeout=30).stdout
    values = dict(line.split() for line in out.splitlines() if line.strip())
    return (int(values["first_paint_ns"]) - start) / 1e6, int(values["rss_kb"]) / 1024


def main():
    probe, minimal, widgets = sys.argv[1], sys.argv[2], sys.argv[3]
    pairs = int(sys.argv[4]) if len(sys.argv) > 4 else 15
    xvfb, display = start_xvfb()
    runtime = tempfile.mkdtemp()
    os.chmod(runtime, 0o700)
    env = {"DISPLAY": display, "XDG_RUNTIME_DIR": runtime, "HOME": runtime, "PATH": "/usr/bin:/bin"}
    grid = os.path.join(runtime, "start.vkl")
    with open(grid, "wb") as f:
        f.write(bytes(176 + i % 48 for i in range(4000)))
    # A 10,000-line NFO: what opening one adds to the resident memory.
    tall = os.path.join(runtime, "tall.nfo")
    with open(tall, "wb") as f:
        f.write(b"".join(bytes((176 + (r * 7 + c) % 48) if (r + c) % 4 == 0 else 32 for c in range(79)) + b"\r\n"
                         for r in range(10000)))
    try:
        once(probe, env), once(minimal, env), once(widgets, env), once(probe, env, grid)  # warm the caches
        a, b, c, t, w = [], [], [], [], []
        for _ in range(pairs):
            a.append(once(probe, env))
            b.append(once(minimal, env))
            c.append(once(probe, env, grid))
            t.append(once(probe, env, tall))
            w.append(once(widgets, env))
    finally:
        stop_xvfb(xvfb)
    ratios = [x[0] / y[0] for x, y in zip(a, b)]
    med = statistics.median
    q1, _, q3 = statistics.quantiles(ratios, n=4)
    print(f"startup_ms {med(x[0] for x in a):.1f} minimal_ms {med(y[0] for y in b):.1f} "
          f"ratio {med(ratios):.2f} ratio_q1 {q1:.2f} ratio_q3 {q3:.2f} rss_mb {med(x[1] for x in a):.1f} minimal_rss_mb {med(y[1] for y in b):.1f} "
          f"with_file_ms {med(z[0] for z in c):.1f} tall_rss_added_mb {med(x[1] - y[1] for x, y in zip(t, a)):.1f} "
          f"widgets_ms {med(v[0] for v in w):.1f} widgets_ratio {med(x[0] / v[0] for x, v in zip(a, w)):.2f} "
          f"widgets_rss_mb {med(v[1] for v in w):.1f}")


if __name__ == "__main__":
    main()
