#!/usr/bin/env python3
"""The converter against ansilove, each timed in turn with the other in this
run, over the real files of the fixtures: the corpus as an archive tree in one
call, one small file and the median file alone, the CPU time per file, the
largest picture, the PNG bytes of every file, and the peak memory. Prints the
rows of the performance table and a note on the files whose PNG is larger.

usage: convert.py NFOPAINT FIXTURES [REPETITIONS]"""
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

SMALL_BYTES = 344
# GD refuses a picture of more than INT_MAX bytes: at 1,000 columns ansilove
# draws at most some 4,000 lines, so the picture it is timed on has 2,000.
LARGEST_LINES, ANSILOVE_LINES, COLUMNS = 10000, 2000, 999


def real_files(folder):
    return sorted(os.path.join(root, f) for root, _, names in os.walk(folder) for f in names
                  if f != "README.md")


def run(command):
    """Wall time in ms, CPU time in ms and peak resident memory in MB of one process."""
    start = time.monotonic_ns()
    proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = (time.monotonic_ns() - start) / 1e6
    return elapsed, (usage.ru_utime + usage.ru_stime) * 1e3, usage.ru_maxrss / 1024, os.waitstatus_to_exitcode(status)


def checked(command):
    wall, cpu, peak, code = run(command)
    if code != 0:
        raise SystemExit(f"failed ({code}): {' '.join(command[:6])} ...")
    return wall, cpu, peak


def ansilove(source, target, columns=None):
    return run(["ansilove", "-q"] + (["-c", str(columns)] if columns else []) + ["-o", target, source])


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)


def png_height(path):
    with open(path, "rb") as f:
        return struct.unpack(">I", f.read(24)[20:24])[0]


def wide_text(sources, lines):
    """Lines of 999 columns put together from the real files' own lines."""
    pieces = []
    for f in sources:
        data = open(f, "rb").read().split(b"\x1aSAUCE")[0]
        pieces += [l.rstrip(b"\r").ljust(80)[:80] for l in data.split(b"\n")
                   if not any(c < 32 for c in l.rstrip(b"\r"))]
    out, i = bytearray(), 0
    for _ in range(lines):
        row = bytearray()
        while len(row) < COLUMNS:
            row += pieces[i % len(pieces)]
            i += 7
        out += row[:COLUMNS] + b"\r\n"
    return bytes(out)


def photograph(path, width=1920, height=1080):
    """A picture with a photograph's make-up: smooth shading, a round shape
    with a soft gradient, and noise in every pixel, as a colour PNG."""
    import math
    import random
    import zlib
    rng = random.Random(7)
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            v = 128 + 60 * math.sin(x / 97) * math.cos(y / 53) + 40 * math.sin((x + y) / 31)
            if (x - 1300) ** 2 + (y - 500) ** 2 < 300 ** 2:
                v = 60 + (x - 1300) / 8
            n = rng.randint(-12, 12)
            rows += bytes(max(0, min(255, int(c))) for c in (v + n, v * 0.9 + n, v * 0.7 + 20 + n))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def in_turn(reps, ours, theirs):
    """Medians of each, and the median of the ratios of calls made moments apart."""
    a, b = [], []
    for i in range(reps):
        for first in ((ours, a), (theirs, b)) if i % 2 == 0 else ((theirs, b), (ours, a)):
            first[1].append(first[0]())
    return statistics.median(a), statistics.median(b), statistics.median(x / y for x, y in zip(a, b))


def row(label, measured, floor_label, floor, ratio, goal, spread="-"):
    met = "-" if goal is None else "yes" if ratio <= goal else "no"
    print(f"| {label} | {measured} | {spread} | {floor_label} | {floor} | {'-' if ratio is None else f'{ratio:.2f}'} | "
          f"{'-' if goal is None else f'<= {goal:g}'} | {met} |")


def main():
    nfopaint, fixtures = sys.argv[1], sys.argv[2]
    reps = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    corpus = real_files(os.path.join(fixtures, "corpus"))
    everything = real_files(fixtures)
    work = tempfile.mkdtemp()
    convert = [nfopaint, "--convert-to", "png", "-q"]
    try:
        ours, theirs = os.path.join(work, "ours"), os.path.join(work, "theirs")
        fresh(theirs)

        # The corpus as the archive tree it is, in one call, against a loop of ansilove.
        def batch():
            fresh(ours)
            return checked(convert + ["--outdir", ours] + corpus)[0]

        def loop():
            fresh(theirs)
            start = time.monotonic_ns()
            for i, f in enumerate(corpus):
                ansilove(f, os.path.join(theirs, f"{i}.png"))
            return (time.monotonic_ns() - start) / 1e6

        batch_ms, loop_ms, batch_ratio = in_turn(reps, batch, loop)
        row(f"converter, the corpus's {len(corpus)} real files as an archive tree, one call", f"{batch_ms:.0f} ms",
            "a loop of ansilove over them, in turn", f"{loop_ms:.0f} ms", batch_ratio, 0.5)

        # The corpus as one folder given, against the same files listed.
        def folder():
            fresh(ours)
            return checked(convert + ["--outdir", ours, os.path.join(fixtures, "corpus")])[0]

        folder_ms, listed_ms, folder_ratio = in_turn(reps, folder, batch)
        row("converter, the corpus as one folder given", f"{folder_ms:.0f} ms",
            "the same files listed, in turn", f"{listed_ms:.0f} ms", folder_ratio, 1.05)

        # One file alone: a small one and the median one, as artists call converters in loops.
        by_size = sorted(corpus, key=os.path.getsize)
        small = min(corpus, key=lambda f: abs(os.path.getsize(f) - SMALL_BYTES))
        median = by_size[len(by_size) // 2]
        for name, f in (("one small file", small), ("the corpus's median file", median)):
            out = os.path.join(work, "one.png")
            one, theirs_one, ratio = in_turn(
                max(30, 6 * reps), lambda: checked(convert + ["-o", out, f])[0],
                lambda: ansilove(f, os.path.join(work, "theirs-one.png"))[0])
            row(f"converter, {name} alone ({os.path.getsize(f):,} bytes)", f"{one:.1f} ms",
                "one ansilove call on it, alternated", f"{theirs_one:.1f} ms", ratio, 0.8)

        # CPU time per file on one core, the corpus in one call, against ansilove's per call.
        def cpu_ours():
            fresh(ours)
            return checked(convert + ["--jobs", "1", "--outdir", ours] + corpus)[1] / len(corpus)

        def cpu_theirs():
            return sum(ansilove(f, os.path.join(theirs, f"{i}.png"))[1] for i, f in enumerate(corpus)) / len(corpus)

        cpu, cpu_ansilove, cpu_ratio = in_turn(reps, cpu_ours, cpu_theirs)
        row("converter's CPU time per file, --jobs 1, the corpus", f"{cpu:.2f} ms",
            "ansilove's per file, in turn", f"{cpu_ansilove:.2f} ms", cpu_ratio, 0.25)

        # The same in the IBM VGA font, against Terminus, each its own call in turn.
        def cpu_font(font):
            fresh(ours)
            return checked(convert + ["--jobs", "1", "--font", font, "--outdir", ours] + corpus)[1] / len(corpus)

        vga, terminus, vga_ratio = in_turn(reps, lambda: cpu_font("vga"), lambda: cpu_font("terminus"))
        row("converter's CPU time per file, --font vga, --jobs 1, the corpus", f"{vga:.2f} ms",
            "the same with --font terminus, in turn", f"{terminus:.2f} ms", vga_ratio, 1.05)

        # The largest picture: 1,000 columns of real lines. ansilove draws at
        # most some 4,000 lines of it, so the two are timed on 2,000.
        largest, drawable = os.path.join(work, "largest.nfo"), os.path.join(work, "drawable.nfo")
        open(largest, "wb").write(wide_text(corpus, LARGEST_LINES))
        open(drawable, "wb").write(wide_text(corpus, ANSILOVE_LINES))
        big = os.path.join(work, "big.png")
        big_ms, big_theirs, big_ratio = in_turn(
            3, lambda: checked(convert + ["-o", big, drawable])[0],
            lambda: ansilove(drawable, os.path.join(work, "big-theirs.png"), 1000)[0])
        row(f"converter, a {COLUMNS:,} x {ANSILOVE_LINES:,} NFO of real lines to PNG", f"{big_ms:.0f} ms",
            "ansilove -c 1000 on it, in turn", f"{big_theirs:.0f} ms", big_ratio, 0.3)
        bytes_big, bytes_big_theirs = os.path.getsize(big), os.path.getsize(os.path.join(work, "big-theirs.png"))
        row("the same, PNG bytes", f"{bytes_big / 1e6:.2f} MB", "ansilove's", f"{bytes_big_theirs / 1e6:.2f} MB",
            bytes_big / bytes_big_theirs, 1)
        wall, _, peak = checked(convert + ["-o", big, largest])
        row(f"the same, {COLUMNS:,} x {LARGEST_LINES:,}, which ansilove cannot draw", f"{wall:.0f} ms", "-", "-",
            None, None, f"{peak:.0f} MB peak")

        # Every real file's PNG bytes against ansilove's, where it draws the same lines.
        mine = theirs_total = 0
        larger, fewer = [], []
        for f in everything:
            a, b = os.path.join(work, "a.png"), os.path.join(work, "b.png")
            checked(convert + ["-o", a, f])
            if ansilove(f, b)[3] != 0:
                continue
            x, y = os.path.getsize(a), os.path.getsize(b)
            lines, their_lines = png_height(a) // 18, png_height(b) // 16
            if x > y and their_lines < lines:
                fewer.append(f"{os.path.relpath(f, fixtures)} ({their_lines} of {lines} lines)")
                continue
            mine, theirs_total = mine + x, theirs_total + y
            if x > y:
                larger.append(f"{os.path.relpath(f, fixtures)} ({x} against {y} bytes)")
        row(f"PNG bytes of every real file, {len(everything) - len(fewer)} of {len(everything)}", f"{mine / 1e6:.2f} MB",
            f"ansilove's; larger on {len(larger)}", f"{theirs_total / 1e6:.2f} MB", mine / theirs_total, 1)

        # A photograph into blocks and shades, against chafa itself: the same
        # size (160 x 50 cells of 10 x 18), glyphs and dithering, without colour.
        photo, glyphs = os.path.join(work, "photo.png"), os.path.join(work, "photo.txt")
        photograph(photo)
        ours_photo, chafa_photo, photo_ratio = in_turn(
            max(30, 6 * reps),
            lambda: checked([nfopaint, "--convert-to", "txt", "--columns", "160", "--symbols", "blocks,shades",
                             "--dither", "none", "-o", glyphs, photo])[0],
            lambda: checked(["chafa", "--format", "symbols", "-c", "none", "--invert",
                             "--symbols", "0x2588+0x2580+0x2584+0x258c+0x2590+space", "--fill", "0x2591..0x2593",
                             "-s", "160x50", "--stretch", "--dither", "none", photo])[0])
        row("converter, a 1920 x 1080 photograph to 160 columns of blocks and shades", f"{ours_photo:.0f} ms",
            "chafa on it, the same size, glyphs and dithering, in turn", f"{chafa_photo:.0f} ms", photo_ratio, 1.2)

        # Peak memory for the corpus and for four times as many files.
        fresh(ours)
        peak = checked(convert + ["--outdir", ours] + corpus)[2]
        more = []
        for k in range(4):
            shutil.copytree(os.path.join(fixtures, "corpus"), os.path.join(work, "more", str(k)))
            more += real_files(os.path.join(work, "more", str(k)))
        fresh(ours)
        peak4 = checked(convert + ["--outdir", ours] + more)[2]
        row(f"converter's peak memory, {len(corpus)} files and 4 x as many", f"{peak:.1f} MB", "-",
            f"{peak4:.1f} MB", peak4 / peak, 1.2)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"\nFiles whose PNG is larger than ansilove's: {', '.join(larger) or 'none'}. Left out, as ansilove "
          f"stops drawing at a 0x1A: {', '.join(fewer) or 'none'}.")


if __name__ == "__main__":
    main()
