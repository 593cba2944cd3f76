#!/usr/bin/env python3
"""The converter against a loop of ansilove over the same few hundred real
text files: the whole batch in one call, one file alone, the PNG bytes, and
the peak memory for a batch and one four times its size.

usage: convert.py NFOPAINT FIXTURES [REPETITIONS]"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

FILES = 322


def batch(fixtures, folder, count):
    """Copies of the real NFOs and text screens, cycled to `count` files."""
    sources = sorted(os.path.join(root, f) for root, _, names in os.walk(fixtures) for f in names
                     if f.endswith((".nfo", ".txt")))
    os.makedirs(folder)
    files = []
    for i in range(count):
        src = sources[i % len(sources)]
        dst = os.path.join(folder, f"{i:04d}-{os.path.basename(src)}")
        shutil.copyfile(src, dst)
        files.append(dst)
    return files


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)


def timed(command):
    """Wall time in ms and peak resident memory in MB of one process."""
    start = time.monotonic_ns()
    proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = (time.monotonic_ns() - start) / 1e6
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"failed: {command[:4]}...")
    return elapsed, usage.ru_maxrss / 1024


def ansilove_loop(files, out):
    start = time.monotonic_ns()
    for f in files:
        subprocess.run(["ansilove", "-q", "-o", os.path.join(out, os.path.basename(f) + ".png"), f],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return (time.monotonic_ns() - start) / 1e6


def folder_bytes(folder):
    return {f: os.path.getsize(os.path.join(folder, f)) for f in os.listdir(folder)}


def main():
    nfopaint, fixtures = sys.argv[1], sys.argv[2]
    reps = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    work = tempfile.mkdtemp()
    try:
        files = batch(fixtures, os.path.join(work, "in"), FILES)
        ours, theirs = os.path.join(work, "ours"), os.path.join(work, "theirs")
        convert = [nfopaint, "--convert-to", "png", "--quiet", "--outdir", ours]
        a, b, c, one, one_theirs = [], [], [], [], []
        for _ in range(reps):
            fresh(ours)
            a.append(timed(convert + files)[0])
            fresh(theirs)
            b.append(ansilove_loop(files, theirs))
            fresh(ours)
            c.append(timed(convert[:1] + ["--jobs", "1"] + convert[1:] + files)[0])
            fresh(ours)
            one.append(timed(convert + files[:1])[0])
            fresh(theirs)
            one_theirs.append(ansilove_loop(files[:1], theirs))
        # The last full batch of each, for the bytes.
        fresh(ours)
        timed(convert + files)
        fresh(theirs)
        ansilove_loop(files, theirs)
        mine, yours = folder_bytes(ours), folder_bytes(theirs)
        pairs = [(mine[os.path.splitext(os.path.basename(f))[0] + ".png"], yours[os.path.basename(f) + ".png"])
                 for f in files]
        larger = sorted({os.path.basename(f)[5:] for f, (m, y) in zip(files, pairs) if m > y})
        # Peak memory for the batch and for four times as many files.
        fresh(ours)
        peak = timed(convert + files)[1]
        more = batch(fixtures, os.path.join(work, "more"), 4 * FILES)
        fresh(ours)
        peak4 = timed(convert + more)[1]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    med = statistics.median
    ratios = [x / y for x, y in zip(a, b)]
    print(f"files {FILES} batch_ms {med(a):.1f} batch_min {min(a):.1f} batch_max {max(a):.1f} "
          f"ansilove_ms {med(b):.1f} ansilove_min {min(b):.1f} ansilove_max {max(b):.1f} ratio {med(ratios):.3f} "
          f"jobs1_ms {med(c):.1f} one_ms {med(one):.2f} one_ansilove_ms {med(one_theirs):.2f} "
          f"ours_bytes {sum(m for m, _ in pairs)} ansilove_bytes {sum(y for _, y in pairs)} "
          f"larger {','.join(larger) or '-'} peak_mb {peak:.1f} peak4_mb {peak4:.1f}")


if __name__ == "__main__":
    main()
