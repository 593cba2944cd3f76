#!/usr/bin/env python3
"""End-to-end: the built editor in a real X server, driven only by X input
events (xdotool), read only through screenshots and the files it writes.

usage: test_e2e.py EDITOR GLYPHREF FONTFILE SLOWWRITE_SO"""
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xserver  # noqa: E402
import xshot  # noqa: E402

BLACK, WHITE, BLUE = (0, 0, 0), (255, 255, 255), (0, 0, 255)
SELECTION = (160, 160, 164)


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


# Generous limits: a cold, 2-core or sanitizer machine is slow, and a poll
# costs nothing when things are fast.
FIRST_WINDOW = 60.0
DIALOG = 20.0
DISPLAY_NAME = None
# The frame's visible part of the canvas, in pixels, as the start measured it.
VIEWPORT = None


def on_screen():
    """What is on the screen, for a failure message: the mapped windows."""
    try:
        return ", ".join(f"{w} {ww}x{hh} at {x},{y}" for w, x, y, ww, hh in xshot.toplevels(DISPLAY_NAME)
                         if xshot.mapped(DISPLAY_NAME, w))
    except Exception as e:  # the server itself may be gone
        return f"(no screen: {e})"


def wait_for(predicate, what, timeout=DIALOG):
    """Polls until predicate() returns something truthy; no fixed sleeps."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"timed out after {timeout:g} s waiting for {what}; on the screen: {on_screen()}")
        time.sleep(0.02)


class Display:
    def __init__(self, workdir):
        global DISPLAY_NAME
        try:
            self.xvfb, self.name = xserver.start_xvfb("-wr")
        except RuntimeError as e:
            raise Failure(str(e))
        DISPLAY_NAME = self.name
        self.home = os.path.join(workdir, "home")
        self.runtime = os.path.join(workdir, "runtime")
        os.makedirs(self.home)
        os.makedirs(self.runtime, mode=0o700)

    def env(self, **extra):
        # A session bus that is not there, as on a desktop whose bus has gone:
        # with none named at all, D-Bus forks to look for dbus-launch from a
        # thread of the editor's, and under AddressSanitizer the child can
        # deadlock on the allocator's lock that another thread held at the fork.
        env = {"DISPLAY": self.name, "HOME": self.home, "XDG_RUNTIME_DIR": self.runtime,
               "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8",
               "DBUS_SESSION_BUS_ADDRESS": f"unix:path={self.runtime}/no-bus"}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        if "LD_PRELOAD" in extra:
            # A sanitizer build insists on coming first among the preloads.
            env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
        env.update(extra)
        return env

    def xdo(self, *args):
        subprocess.run(["xdotool", *[str(a) for a in args]], check=True, env=self.env())

    def shot(self):
        return xshot.screenshot(self.name)

    def stop(self):
        xserver.stop_xvfb(self.xvfb)


def load_reference(glyphref, font, strike=18):
    """Each printable glyph's bitmap from the font file: Terminus's strike, or
    with strike 0 an IBM PC font at one pixel a hundred units."""
    # Text glyphs by Python's own code page 437 table, beside the palette's.
    text = [f"{c}:{ord(bytes([c]).decode('cp437')):x}" for c in list(range(33, 127)) + list(range(128, 176))
            + list(range(224, 256))]
    out = subprocess.run([glyphref, font, str(strike), *text], capture_output=True, text=True, check=True).stdout
    ref = {}
    for line in out.splitlines():
        code, w, h, bits = line.split()
        ref[int(code)] = (int(w), int(h), bits)
    w, h, _ = ref[65]
    ref[32] = (w, h, "0" * (w * h))
    return ref


class Editor:
    """One running editor, located on the screen by looking."""

    def __init__(self, display, binary, ref, args=(), **env):
        self.d, self.ref = display, ref
        # What the editor says goes to a file, so that a window that never comes can be explained.
        self.errors = tempfile.TemporaryFile()
        # Each editor keeps its recovery journal apart, unless told to share one:
        # an editor the tests kill leaves its journal, for the next start to offer.
        env.setdefault("XDG_STATE_HOME", tempfile.mkdtemp(prefix="state-", dir=display.home))
        # And what the last one remembered (its place, its zoom) stays with it.
        env.setdefault("XDG_CONFIG_HOME", tempfile.mkdtemp(prefix="config-", dir=display.home))
        self.proc = subprocess.Popen([binary, *args], env=display.env(**env), stdout=subprocess.DEVNULL,
                                     stderr=self.errors)
        try:
            shot = wait_for(lambda: self._rule(self.d.shot()) or not self.alive(), "the main window",
                            timeout=FIRST_WINDOW)
            if not self.alive():
                raise Failure("the editor quit before its window came")
        except Failure as failure:
            self.errors.seek(0)
            said = self.errors.read().decode(errors="replace").strip().splitlines()[-20:]
            state = "running" if self.proc.poll() is None else f"exited with {self.proc.returncode}"
            raise Failure(f"{failure}; the editor {state}, saying: " + " | ".join(said)) from None
        display.main_ids = {w for w, *_ in xshot.toplevels(display.name) if xshot.mapped(display.name, w)}
        self.rule_x0, self.rule_x1, self.rule_y = shot
        self.cell = (10, 18)
        self.origin = None

    def alive(self):
        return self.proc.poll() is None

    # -- locating ----------------------------------------------------------
    @staticmethod
    def _black_run(img, y):
        best, start = (0, 0), None
        for x in range(img.width + 1):
            black = x < img.width and img.pixel(x, y) == BLACK
            if black and start is None:
                start = x
            elif not black and start is not None:
                if x - start > best[1] - best[0]:
                    best = (start, x)
                start = None
        return best

    def _rule(self, img):
        for y in range(img.height - 4):
            x0, x1 = self._black_run(img, y)
            if x1 - x0 >= 400:
                return x0, x1, y
        return None

    def locate_canvas(self):
        """Paints one light shade and finds its exact place: the canvas origin."""
        self.shade_probe = (self.rule_x0 + 40, self.rule_y + 60)
        self.d.xdo("mousemove", *self.shade_probe, "click", "1")
        w, h, bits = self.ref[176]

        def find():
            img = self.d.shot()
            px, py = self.shade_probe
            for oy in range(-h, 1):
                for ox in range(-w, 1):
                    if self._matches(img, px + ox, py + oy, 176):
                        return px + ox, py + oy
            return None
        cx, cy = wait_for(find, "the first painted cell")
        # The cell lies on the grid: step back to the canvas's top-left corner.
        near_x, near_y = self.rule_x0 + 3, self.rule_y + 4
        self.origin = (cx - ((cx - near_x) // w) * w, cy - ((cy - near_y) // h) * h)
        while self.origin[0] - w >= near_x:
            self.origin = (self.origin[0] - w, self.origin[1])
        while self.origin[1] - h >= near_y:
            self.origin = (self.origin[0], self.origin[1] - h)
        return ((cx - self.origin[0]) // w, (cy - self.origin[1]) // h)

    def _matches(self, img, x0, y0, code, margin=0):
        w, h, bits = self.ref[code]
        for y in range(margin, h - margin):
            for x in range(margin, w - margin):
                want = BLACK if bits[y * w + x] == "1" else WHITE
                if img.pixel(x0 + x, y0 + y) != want:
                    return False
        return True

    def locate_by_corner(self, code, col=0):
        """The canvas origin, from the glyph a file put in the top row's cell `col`."""
        w, h, _ = self.ref[code]
        near_x, near_y = self.rule_x0 + 3 + col * w, self.rule_y + 4

        def find():
            img = self.d.shot()
            for oy in range(h):
                for ox in range(w):
                    if self._matches(img, near_x + ox, near_y + oy, code):
                        return near_x + ox - col * w, near_y + oy
            return None
        self.origin = wait_for(find, f"glyph {code} in the top row's cell {col}")

    def row_at(self, img, text, col=0):
        """The screen y where the cells from column `col` on show `text`, or None."""
        codes = text.encode("cp437")
        for y in range(self.rule_y + 2, self.rule_y + 520):
            if all(self.shows_at(img, self.origin[0] + (col + i) * 10, y, c) for i, c in enumerate(codes)):
                return y
        return None

    def shows_at(self, img, x0, y0, code, zoom=1):
        """The glyph drawn with its top-left pixel at x0, y0, each pixel zoom x zoom."""
        w, h, bits = self.ref[code]
        return all(img.pixel(x0 + x, y0 + y) == (BLACK if bits[(y // zoom) * w + x // zoom] == "1" else WHITE)
                   for y in range(h * zoom) for x in range(w * zoom))

    def cell_shows(self, img, col, row, code, margin=0):
        """The glyph in the cell; with a margin, inside an outline drawn on the cell's edge."""
        return self._matches(img, self.origin[0] + col * 10, self.origin[1] + row * 18, code, margin)

    def at(self, x, y):
        """Screen position of canvas point (x, y)."""
        return self.origin[0] + x, self.origin[1] + y

    def arrows(self, img):
        """The arrow parts of the three drop-down buttons: each button is 70 px
        wide from the toolbar's left, its picture (the checked glyph, or the
        palette's own) on the left and the arrow in its last 15 px."""
        band = range(max(0, self.rule_y - 36), self.rule_y)
        mid = (band.start + band.stop) // 2
        result = []
        for left in (0, 70, 140):
            for x in range(self.rule_x0 + left + 55, self.rule_x0 + left + 70):
                if any(sum(img.pixel(x, y)) < 300 for y in range(mid - 4, mid + 5)):
                    result.append((x + 2, mid))
                    break
        check(len(result) == 3, f"three arrows, found {result}")
        return result

    def popup(self, img):
        """The open palette: its blue gutter's left, top and bottom."""
        for y in range(self.rule_y, img.height):
            for x in range(self.rule_x0, self.rule_x0 + 400):
                if img.pixel(x, y) == BLUE and img.pixel(x + 1, y) == BLUE:
                    bottom = y
                    while bottom + 1 < img.height and img.pixel(x, bottom + 1) in (BLUE, SELECTION):
                        bottom += 1
                    return x, y, bottom
        return None

    def open_palette(self, index):
        arrow = self.arrows(self.d.shot())[index]
        self.d.xdo("mousemove", *arrow, "click", "1")
        return wait_for(lambda: self.popup(self.d.shot()), f"palette {index}")

    def focus(self):
        """Gives the main window the keyboard, as a window manager would on a
        click: with none running, X leaves the focus on the last closed dialog."""
        px, py = self.rule_x1 - 10, self.rule_y - 18
        window = next(str(int(wid, 16)) for wid, x, y, w, h in xshot.toplevels(self.d.name)
                      if x <= px < x + w and y <= py < y + h and xshot.mapped(self.d.name, wid))
        self.d.xdo("windowfocus", "--sync", window)

    def pointer_away(self):
        """The pointer off the canvas, on the toolbar: over the canvas, a paste goes to the pointer."""
        self.d.xdo("mousemove", self.rule_x1 - 10, self.rule_y - 18)

    def key(self, keys, focus=True):
        if focus:
            self.focus()
        self.d.xdo("key", keys)

    def close(self):
        if self.alive():
            self.proc.kill()
            self.proc.wait()


def focused(d):
    return subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True, env=d.env()).stdout.strip()


def type_into_dialog(d, path):
    """Types into the dialog that is up, once it has the keyboard; returns the dialog's window."""
    new = wait_for(lambda: [w for w, x, y, ww, hh in xshot.toplevels(d.name)
                            if ww > 300 and hh > 200 and xshot.mapped(d.name, w) and w not in d.main_ids], "a dialog")
    window = str(int(new[0], 16))
    if focused(d) != window:
        d.xdo("windowfocus", "--sync", window)
    wait_for(lambda: focused(d) == window, "the dialog's keyboard focus")
    d.xdo("type", "--delay", "2", path)
    return new[0], window


def type_path(d, path):
    """Types into the dialog that is up, and takes the name with Return."""
    dialog, window = type_into_dialog(d, path)
    # A Return that comes while the name box's completion list is open only
    # closes the list, as it would for a user; the user presses it again.
    for attempt in range(3):
        d.xdo("key", "Return")
        try:
            wait_for(lambda: dialog not in mapped_ids(d), "the dialog to take the name", timeout=DIALOG / 4)
            return
        except Failure:
            if focused(d) != window:
                return


def type_path_then_box(d, before, path, keys, what):
    """Types a path into the dialog that came up since `before`, waits until
    that dialog has closed, and only then answers the box that its path
    brings up. Answered any sooner, the box looked for may be the closing
    dialog: the keys go to it, and the moment between its going and the box's
    coming looks as if the box had been answered."""
    dialog = wait_for(dialog_up(d, before), f"{what}: the dialog")
    type_path(d, path)
    wait_for(lambda: not (mapped_ids(d) & dialog), f"{what}: the dialog to close")
    answer_box(d, before, keys, what)


def save_through_dialog(ed, keys, path, what):
    """Opens a save dialog by its shortcut, types the path, and returns the
    bytes of the file once it stands complete and the dialog has gone."""
    before = open_by_shortcut(ed, keys, what)
    type_path(ed.d, path)
    data = wait_for(lambda: os.path.exists(path) and os.path.getsize(path) > 0 and open(path, "rb").read(),
                    f"{what}: {path}")
    wait_for(lambda: mapped_ids(ed.d) <= before, f"{what}: the dialog to close")
    return data


def mapped_ids(d):
    return {w[0] for w in xshot.toplevels(d.name) if xshot.mapped(d.name, w[0])}


def dialog_up(d, before):
    """A window is mapped that was not when `before` was taken."""
    return lambda: mapped_ids(d) - before


def open_by_shortcut(ed, keys, what):
    """Presses the shortcut until a new window is up: with no window manager
    the keyboard focus may still be on its way back from the last dialog."""
    n = mapped_ids(ed.d)
    for attempt in range(3):
        ed.key(keys, focus=attempt == 0)
        try:
            wait_for(dialog_up(ed.d, n), what, timeout=DIALOG / 3)
            return n
        except Failure:
            if attempt == 2:
                raise Failure(f"{what}: windows {xshot.toplevels(ed.d.name)}, before {sorted(n)}, "
                              f"focus {subprocess.run(['xdotool', 'getwindowfocus'], capture_output=True, text=True, env=ed.d.env()).stdout.strip()}")


def windows(d):
    return mapped_ids(d)


def answer_box(d, before, keys, what, gone=None):
    """Answers the window that has come up since `before` with keys, once it has
    the keyboard: with no window manager the focus may still be on a window
    that has closed. `gone` says when the answer has been taken."""
    gone = gone or (lambda: windows(d) <= before)

    def box():
        # Boxes are made anew, so the newest window is the box: a file dialog
        # still closing is an older one, and a completion list is a thin strip.
        up = [int(w, 16) for w, x, y, ww, hh in xshot.toplevels(d.name)
              if hh > 50 and w not in before and xshot.mapped(d.name, w)]
        return str(max(up)) if up else None

    def focus_on(window):
        if focused(d) != window:
            # The window may not take the focus until it is viewable: try again.
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=d.env(),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return focused(d) == window
    for attempt in range(4):
        window = wait_for(box, what)
        try:
            wait_for(lambda: focus_on(window), f"{what}: the keyboard focus", timeout=DIALOG / 4)
        except Failure:
            pass  # the keys go where X sends them; the next attempt looks again
        d.xdo("key", *keys)
        try:
            wait_for(gone, f"{what} answered", timeout=DIALOG / 3)
            return
        except Failure:
            if attempt == 3:
                raise


T0 = time.monotonic()
# The program that prints a font file's glyphs, as run() is given it.
GLYPHREF = None


def _try(attempt):
    """The attempt's result, or None where it failed: for a poll that acts each time."""
    try:
        return attempt()
    except Failure:
        return None


def step(name):
    print(f"[{time.monotonic() - T0:6.1f} s] {name}", flush=True)


def load_file(ed, path):
    """Loads a grid file through the open dialog; the picture must be unmodified."""
    n = open_by_shortcut(ed, "ctrl+o", "open dialog")
    type_path(ed.d, path)
    wait_for(lambda: windows(ed.d) <= n, "open dialog closed")


def mouse_reach(d, ed, work, vh):
    """Where the mouse reaches the canvas: a table of presses, buttons and paths,
    against the cells stored and shown afterwards."""
    save_through_dialog(ed, "ctrl+s", os.path.join(work, "reach-probe.vkl"), "save")
    full = os.path.join(work, "blocks.vkl")
    with open(full, "wb") as f:
        f.write(bytes([219]) * 4000)
    load_file(ed, full)
    wait_for(lambda: ed.cell_shows(d.shot(), 0, 0, 219), "the grid of blocks")
    last_seen = (vh - 2) // 18
    blank = set()

    # A middle drag from the canvas down past the frame blanks only what is seen.
    # Each step waits for its effect: X would merge moves sent at once.
    d.xdo("mousemove", *ed.at(55, 10 * 18 + 5), "mousedown", "2", "mousemove", *ed.at(55, vh - 2))
    wait_for(lambda: ed.cell_shows(d.shot(), 5, vh // 18 - 1, 32), "the middle drag down to the frame's edge")
    d.xdo("mousemove", *ed.at(55, vh + 400))
    d.xdo("mousemove", *ed.at(56, 2000))
    d.xdo("mouseup", "2")
    blank |= {(r, 5) for r in range(10, last_seen + 1)}
    # A middle press on the black bar, dragged into the canvas, blanks the cells crossed there.
    bar_x = ed.rule_x0 + 1
    d.xdo("mousemove", bar_x, ed.at(0, 12 * 18 + 9)[1], "mousedown", "2", "mousemove", *ed.at(25, 12 * 18 + 9))
    wait_for(lambda: ed.cell_shows(d.shot(), 2, 12, 32), "the drag from the bar reaching the canvas")
    d.xdo("mousemove", *ed.at(205, 12 * 18 + 9), "mouseup", "2")
    blank |= {(12, c) for c in range(2, 21)}
    # A middle press on the canvas, a left press on the toolbar, the middle
    # released, and a drag back over the canvas: only the middle press blanks.
    d.xdo("mousemove", *ed.at(305, 20 * 18 + 9), "mousedown", "2")
    wait_for(lambda: ed.cell_shows(d.shot(), 30, 20, 32), "the middle press")
    d.xdo("mousemove", ed.rule_x0 + 450, ed.rule_y - 18, "mousedown", "1", "mouseup", "2")
    d.xdo("mousemove", *ed.at(305, 22 * 18 + 9))
    d.xdo("mousemove", *ed.at(505, 22 * 18 + 9))
    d.xdo("mouseup", "1")
    blank.add((20, 30))

    def shows_all(img):
        return all(ed.cell_shows(img, c, r, 32 if (r, c) in blank else 219)
                   for r in range(vh // 18) for c in range(60) if (r, c) in blank or c % 5 == 0 or r in (12, 22))
    wait_for(lambda: shows_all(d.shot()), "the cells of the mouse-reach table on the screen")

    # Down and PageDown after a middle click on the canvas scroll nothing.
    d.xdo("mousemove", *ed.at(405, 30), "click", "2")
    blank.add((1, 40))
    wait_for(lambda: ed.cell_shows(d.shot(), 40, 1, 32), "the middle click")
    before = d.shot()
    d.xdo("key", "Down", "Next", "Down")
    d.xdo("mousemove", *ed.at(415, 30), "click", "2")  # a marker: the keys have been handled
    blank.add((1, 41))
    after = wait_for(lambda: (lambda s: ed.cell_shows(s, 41, 1, 32) and s)(d.shot()), "marker after the keys")
    for yy in range(ed.origin[1], ed.origin[1] + vh, 3):
        for xx in range(ed.origin[0], ed.origin[0] + 400, 3):
            if before.pixel(xx, yy) != after.pixel(xx, yy):
                raise Failure(f"the keys scrolled the frame: {xx},{yy} changed")

    # A middle click on a pm2 item picks nothing and leaves the palette open.
    gx, gy, _ = ed.open_palette(1)
    d.xdo("mousemove", gx + 30, gy + 7 * 18 + 9, "click", "2")
    d.xdo("mousemove", gx + 31, gy + 7 * 18 + 9)
    check(ed.popup(d.shot()), "a middle click closed pm2")
    d.xdo("key", "Escape")
    wait_for(lambda: not ed.popup(d.shot()), "pm2 closed by Escape")
    d.xdo("mousemove", *ed.at(25, 30 * 18 + 5 if 30 * 18 + 5 < vh else 40), "click", "1")
    target = (30, 2) if 30 * 18 + 5 < vh else (2, 2)
    wait_for(lambda: ed.cell_shows(d.shot(), target[1], target[0], 176), "the current character is still 176")
    blank.discard(target)

    data = save_through_dialog(ed, "ctrl+shift+s", os.path.join(work, "reach.vkl"), "save as after the mouse table")
    expected = bytearray([219]) * 4000
    for r, c in blank:
        expected[r * 80 + c] = 32
    expected[target[0] * 80 + target[1]] = 176
    for i in range(4000):
        if data[i] != expected[i]:
            raise Failure(f"mouse reach: cell {i // 80},{i % 80} holds {data[i]}, not {expected[i]}")
    ed.close()


def joining_frame(d, ed, work):
    """The joining pen in the real window: a frame of double horizontals and
    single verticals, with a dividing row, in two strokes."""
    save_through_dialog(ed, "ctrl+s", os.path.join(work, "join-probe.vkl"), "save")
    ed.open_palette(2)
    for _ in range(29):
        d.xdo("key", "Down")
    d.xdo("key", "Return")  # the 29th and last item, N2161: ╪
    wait_for(lambda: not ed.popup(d.shot()), "pm3 closed by the pick")
    ed.key("j")

    def at(r, c):
        return ed.at(c * 10 + 5, r * 18 + 9)

    top, bottom, left, right = 14, 18, 2, 12
    d.xdo("mousemove", *at(top, left), "mousedown", "1")
    # One corner at a time, each shown before the next: X merges moves sent at once.
    for r, c in ((top, right), (bottom, right), (bottom, left), (top, left)):
        d.xdo("mousemove", *at(r, c))
        wait_for(lambda: not ed.cell_shows(d.shot(), c, r, 32), f"the frame reaching {r},{c}")
    d.xdo("mouseup", "1")
    d.xdo("mousemove", *at(16, left), "mousedown", "1")
    d.xdo("mousemove", *at(16, right))
    d.xdo("mouseup", "1")
    rows = {14: "╒═════════╕", 15: "│         │", 16: "╞═════════╡", 17: "│         │", 18: "╘═════════╛"}
    expected = bytearray(b" " * 4000)
    for r, text in rows.items():
        for i, ch in enumerate(text.encode("cp437")):
            expected[r * 80 + left + i] = ch

    def frame_shown():
        img = d.shot()
        return all(ed.cell_shows(img, c, r, expected[r * 80 + c]) for r in rows for c in range(left, right + 1))
    wait_for(frame_shown, "the joined frame on the screen, cell by cell")
    data = save_through_dialog(ed, "ctrl+shift+s", os.path.join(work, "frame.vkl"), "save the frame")
    probe = bytearray(data)
    for i in range(4000):
        if not (14 <= i // 80 <= 18 and left <= i % 80 <= right):
            probe[i] = 32  # the cell that located the canvas
    check(bytes(probe) == bytes(expected), "the saved frame")
    ed.close()


def find_picker(d, ed):
    """The picker's table on the screen, found by its full block (code 219,
    row 13, column 11): the top-left of the glyph of code 0."""
    w, h, _ = ed.ref[219]
    img = d.shot()
    for y in range(ed.rule_y - 40, min(img.height - h, ed.rule_y + 460)):
        for x in range(ed.rule_x1 + 1, min(img.width - w, ed.rule_x1 + 300)):
            if img.pixel(x, y) == BLACK and img.pixel(x - 1, y) != BLACK and img.pixel(x, y - 1) != BLACK \
                    and ed._matches(img, x, y, 219):
                return x - 11 * 14, y - 13 * 22
    raise Failure("the picker's full block")


def artists_kit(d, ed, work):
    """Picks from the picker, a joined box frame over a double line, a paste
    laid over, and typing at the last column, each seen on the screen."""
    def at(r, c):
        return ed.at(c * 10 + 5, r * 18 + 9)

    def shown(cells, margin=0):
        img = d.shot()
        return all(ed.cell_shows(img, c, r, code, margin) for (r, c), code in cells.items())

    px, py = find_picker(d, ed)

    def pick(code):
        d.xdo("mousemove", px + code % 16 * 14 + 5, py + code // 16 * 22 + 9, "click", "1")

    # A letter that no palette holds, picked and painted.
    pick(ord("A"))
    d.xdo("mousemove", *at(2, 2), "click", "1")
    wait_for(lambda: shown({(2, 2): ord("A")}), "the picked letter painted")
    # A double line drawn with the joining pen, then a single box frame over it.
    pick(205)
    ed.key("j")
    d.xdo("mousemove", *at(8, 1), "mousedown", "1")
    d.xdo("mousemove", *at(8, 20))
    wait_for(lambda: not ed.cell_shows(d.shot(), 20, 8, 32), "the double line drawn")
    d.xdo("mouseup", "1")
    pick(196)
    ed.key("b")
    d.xdo("mousemove", *at(6, 5), "mousedown", "1", "mousemove", *at(11, 12), "mouseup", "1")
    wait_for(lambda: shown({(6, 5): 218, (6, 12): 191, (8, 5): 216, (8, 12): 216, (8, 8): 205, (11, 5): 192,
                            (11, 12): 217, (8, 1): 205, (8, 20): 205}), "the frame joined where it crosses the line")
    ed.key("j")
    # "a b" typed, copied and laid over a row of full blocks: its blank keeps the block.
    ed.key("t")
    d.xdo("mousemove", *at(20, 1), "click", "1")
    d.xdo("key", "a", "space", "b")
    ed.key("Escape", focus=False)
    pick(219)
    ed.key("p")
    d.xdo("mousemove", *at(22, 10), "mousedown", "1", "mousemove", *at(22, 12), "mouseup", "1")
    wait_for(lambda: shown({(20, 1): ord("a"), (20, 3): ord("b"), (22, 11): 219}), "the word and the blocks")
    ed.key("s")
    d.xdo("mousemove", *at(20, 1), "mousedown", "1", "mousemove", *at(20, 3), "mouseup", "1")
    ed.key("ctrl+c")
    ed.key("o")
    d.xdo("mousemove", *at(22, 10))
    ed.key("ctrl+v")
    ed.key("Return")
    # Inside the selection's outline, which stays on the laid-down block.
    wait_for(lambda: shown({(22, 10): ord("a"), (22, 11): 219, (22, 12): ord("b")}, margin=1),
             "the paste laid over the blocks")
    # Typing at the last column writes one letter there, and no more: the
    # window widened first, so that the frame shows every column.
    wid = next(t[0] for t in xshot.toplevels(d.name) if t[3] >= 600 and xshot.mapped(d.name, t[0]))
    d.xdo("windowsize", wid, "1240", "700")
    ed.key("t")
    d.xdo("mousemove", *at(24, 78), "click", "1")
    d.xdo("key", "x", "y", "z", "Escape")
    # Escape takes the caret away, which is drawn over the cell.
    wait_for(lambda: shown({(24, 78): ord("x"), (24, 79): ord("y")}), "typing stopped at the last column")
    data = save_through_dialog(ed, "ctrl+s", os.path.join(work, "kit.vkl"), "save the kit")
    check(data[24 * 80 + 79] == ord("y") and data[22 * 80 + 11] == 219 and data[8 * 80 + 5] == 216,
          "the kit's cells in the file")
    ed.close()


NFO_LINE = "║{:50}║"
NFO_LINES = ["╔" + "═" * 50 + "╗",
             NFO_LINE.format("  ▄▄▄  ▄▄▄▄ ▄▄▄▄   ▄▄▄▄   ▄▄▄  ▄ ▄▄  ▄ ▄▄▄▄▄"),
             NFO_LINE.format("  █  █ █▄▄  █  █   █▄▄▀  █▄▄█ █ █ █ █   █"),
             NFO_LINE.format("  █  █ █    █▄▄█   █    █   █ █ █  ██   █"),
             "╟" + "─" * 50 + "╢",
             NFO_LINE.format(" Release ....: nfopaint 0.1"),
             NFO_LINE.format(" Date .......: 2026-12-21      Size ...: 4000 B"),
             NFO_LINE.format(" ░░▒▒▓▓██ Crédits: the team ██▓▓▒▒░░"),
             "╚" + "═" * 50 + "╝"]


def text_round_trip(d, ed, work):
    """A real-looking NFO imported, a word typed with the Text tool, and the
    picture exported as code page 437 text."""
    save_through_dialog(ed, "ctrl+s", os.path.join(work, "text-probe.vkl"), "save")
    nfo = os.path.join(work, "release.nfo")
    # Three blank lines at the end: they are lines of the picture, which is
    # as tall as the file.
    body = "".join(line + "\r\n" for line in NFO_LINES + ["", "", ""]).encode("cp437")
    sauce = b"SAUCE00" + b"nfopaint release".ljust(35) + b" " * 40 + b"20261221" + (999999).to_bytes(4, "little")
    sauce += bytes([1, 0]) + bytes(8) + bytes([0, 0]) + bytes(22)
    with open(nfo, "wb") as f:
        f.write(body + b"\x1a" + sauce)
    n = open_by_shortcut(ed, "ctrl+i", "import dialog")
    type_path(d, nfo)
    wait_for(lambda: windows(d) <= n, "import dialog closed")
    grid = [bytearray(b" " * 80) for _ in range(len(NFO_LINES) + 3)]
    for r, line in enumerate(NFO_LINES):
        grid[r][:len(line)] = line.encode("cp437")

    def shows(rows, caret=None):
        img = d.shot()
        return all(ed.cell_shows(img, c, r, grid[r][c]) != ((r, c) == caret) for r in rows for c in range(60))
    wait_for(lambda: shows(range(len(NFO_LINES) + 2)), "the imported NFO on the screen, cell by cell")
    # The Text tool by its key; then a click puts the caret, and the letters,
    # shortcut letters among them, are typed.
    ed.key("t")
    word, row, col = "Typed with the Text tool", 10, 4
    d.xdo("mousemove", *ed.at(col * 10 + 4, row * 18 + 9), "click", "1")
    d.xdo("type", "--delay", "20", word)
    grid[row][col:col + len(word)] = word.encode("cp437")
    # The caret stands after the word, drawn over the blank cell there.
    caret = (row, col + len(word))
    wait_for(lambda: shows(range(len(NFO_LINES) + 2), caret), "the typed word and the caret on the screen")
    ed.key("Escape", focus=False)
    wait_for(lambda: shows(range(len(NFO_LINES) + 2)), "the caret gone with the Text tool")
    out = os.path.join(work, "exported.nfo")
    data = save_through_dialog(ed, "ctrl+shift+e", out, "export text")
    expected = b"".join(bytes(r).rstrip(b" ") + b"\r\n" for r in grid[:row + 1])
    check(data == expected, f"the exported NFO: {data[-80:]!r}")
    ed.close()


def drawing_tools(d, ed, work):
    """The tools in the real window: a box frame, a half block, a fill, then the
    block selected, copied, pasted, dragged away, laid down and flipped."""
    save_through_dialog(ed, "ctrl+s", os.path.join(work, "tools-probe.vkl"), "save")
    grid = bytearray(b" " * 4000)
    probe = ((ed.shade_probe[1] - ed.origin[1]) // 18, (ed.shade_probe[0] - ed.origin[0]) // 10)
    grid[probe[0] * 80 + probe[1]] = 176

    def at(r, c):
        return ed.at(c * 10 + 5, r * 18 + 9)

    def shows(cells):
        img = d.shot()
        return all(ed.cell_shows(img, c, r, grid[r * 80 + c]) for r, c in cells)

    def block(top, left, rows, cols):
        return [(r, c) for r in range(top, top + rows) for c in range(left, left + cols)]

    # ─ from the single-line palette, and the box frame tool by its key.
    ed.open_palette(1)
    for _ in range(8):
        d.xdo("key", "Down")
    d.xdo("key", "Return")
    wait_for(lambda: not ed.popup(d.shot()), "pm2 closed by the pick")
    ed.key("b")
    d.xdo("mousemove", *at(5, 5), "mousedown", "1", "mousemove", *at(7, 9), "mousemove", *at(9, 15), "mouseup", "1")
    for c in range(5, 16):
        grid[5 * 80 + c] = grid[9 * 80 + c] = 196
    for r in range(5, 10):
        grid[r * 80 + 5] = grid[r * 80 + 15] = 179
    grid[5 * 80 + 5], grid[5 * 80 + 15], grid[9 * 80 + 5], grid[9 * 80 + 15] = 218, 191, 192, 217
    frame = block(5, 5, 5, 11)
    wait_for(lambda: shows(frame), "the box frame")
    # A left half block with the pen, then the rest of the inside filled with the light shade.
    ed.key("p")
    ed.key("ctrl+6")
    d.xdo("mousemove", *at(6, 6), "click", "1")
    grid[6 * 80 + 6] = 221
    wait_for(lambda: shows([(6, 6)]), "the half block")
    ed.key("f")
    ed.key("ctrl+1")
    d.xdo("mousemove", *at(7, 10), "click", "1")
    for r, c in block(6, 6, 3, 9):
        if grid[r * 80 + c] == 32:
            grid[r * 80 + c] = 176
    wait_for(lambda: shows(frame), "the filled inside")
    # Selected and copied; Escape clears the selection, and the paste floats at the top left.
    ed.key("s")
    d.xdo("mousemove", *at(5, 5), "mousedown", "1", "mousemove", *at(7, 10), "mousemove", *at(9, 15), "mouseup", "1")
    ed.key("ctrl+c")
    ed.key("Escape")
    ed.pointer_away()
    ed.key("ctrl+v")
    copy = [grid[r * 80 + c] for r, c in frame]
    # Inside the outline drawn on its edge.
    wait_for(lambda: all(ed.cell_shows(s, c, r, copy[r * 11 + c]) for s in [d.shot()] for r, c in block(1, 1, 3, 9)),
             "the floating paste at the top left")
    d.xdo("mousemove", *at(1, 1), "mousedown", "1", "mousemove", *at(12, 22), "mousemove", *at(21, 41),
          "mouseup", "1")
    ed.key("Return")
    pasted = block(20, 40, 5, 11)
    for i, (r, c) in enumerate(pasted):
        grid[r * 80 + c] = copy[i]
    # It stays selected: its outline lies on its edge cells.
    wait_for(lambda: shows(block(21, 41, 3, 9) + frame + [probe]), "the copy laid down, and the top left as it was")
    # X flips the selection, glyphs mirrored; Escape then clears the selection.
    ed.key("x")
    rows = [bytes(grid[r * 80 + 40:r * 80 + 51]) for r in range(20, 25)]
    mirror = {221: 222, 222: 221, 218: 191, 191: 218, 192: 217, 217: 192}  # ▌▐ ┌┐ └┘
    for k, row in enumerate(rows):
        for c in range(11):
            grid[(20 + k) * 80 + 40 + c] = mirror.get(row[10 - c], row[10 - c])
    wait_for(lambda: shows(block(21, 41, 3, 9)), "the flipped copy, its half block on the other side")
    ed.key("Escape")
    wait_for(lambda: shows(pasted), "the flipped copy without the selection's outline")
    check(grid[21 * 80 + 49] == 222, "the half block mirrored")
    data = save_through_dialog(ed, "ctrl+shift+s", os.path.join(work, "tools.vkl"), "save the tools' work")
    diff = [i for i in range(4000) if data[i] != grid[i]]
    check(not diff, f"the saved cells: first differences at {[(i // 80, i % 80) for i in diff[:5]]}")
    ed.close()


def pending_work(d, ed, work):
    """Work that is not yet in the document: a floating paste is saved where it
    lies, quitting with one asks, a zoom leaves it floating, and a right click
    during a left drag neither commits nor ends it."""
    path = os.path.join(work, "pending.vkl")
    save_through_dialog(ed, "ctrl+s", path, "save")

    def at(r, c):
        return ed.at(c * 10 + 5, r * 18 + 9)

    def shows(cells, code, margin=0):
        img = d.shot()
        return all(ed.cell_shows(img, c, r, code, margin) for r, c in cells)

    def floats(cells):
        """A floating block shows inside the selection's outline on its edge."""
        return shows(cells, 219, margin=1)

    def saved(predicate, what):
        """Ctrl+S writes to the file's own name at once; polls until it holds the change."""
        ed.key("ctrl+s")
        return wait_for(lambda: (lambda b: len(b) == 4000 and predicate(b) and b)(open(path, "rb").read()), what)

    # Two full blocks selected and copied, then pasted and dragged, still floating.
    ed.key("ctrl+4")
    for c in (10, 11):
        d.xdo("mousemove", *at(5, c), "click", "1")
    wait_for(lambda: shows([(5, 10), (5, 11)], 219), "the two blocks")
    ed.key("s")
    d.xdo("mousemove", *at(5, 10), "mousedown", "1", "mousemove", *at(5, 11), "mouseup", "1")
    ed.key("ctrl+c")
    ed.key("Escape")
    ed.pointer_away()
    ed.key("ctrl+v")
    wait_for(lambda: floats([(0, 0), (0, 1)]), "the paste floating at the top left")
    d.xdo("mousemove", *at(0, 0), "mousedown", "1", "mousemove", *at(6, 12), "mousemove", *at(10, 20),
          "mouseup", "1")
    wait_for(lambda: floats([(10, 20), (10, 21)]) and shows([(0, 0)], 32), "the paste dragged, floating")
    data = saved(lambda b: b[10 * 80 + 20] == 219, "the floating paste in the saved file")
    check(data[10 * 80 + 21] == 219 and data[0] == 32, "the paste saved where it lay")

    # Only a floating paste unsaved: quitting asks, and Cancel keeps the window.
    ed.key("Escape")
    ed.pointer_away()
    ed.key("ctrl+v")
    wait_for(lambda: floats([(0, 0), (0, 1)]), "a second paste floating")
    n = open_by_shortcut(ed, "ctrl+q", "the unsaved-changes prompt for a floating paste")
    answer_box(d, n, ["Escape"], "the prompt for the floating paste, cancelled")
    check(ed.alive(), "Cancel kept the window with its paste")

    # Zooming leaves a floating paste floating: Escape still throws it away.
    ed.key("Escape")
    ed.pointer_away()
    ed.key("ctrl+v")
    d.xdo("mousemove", *at(0, 0), "mousedown", "1", "mousemove", *at(15, 30), "mouseup", "1")
    wait_for(lambda: floats([(15, 30), (15, 31)]), "a third paste dragged away")
    ed.key("ctrl+equal")
    ed.key("ctrl+0", focus=False)
    wait_for(lambda: floats([(15, 30), (15, 31)]) and shows([(0, 0)], 219), "the paste at 1x again")
    ed.key("Escape", focus=False)
    wait_for(lambda: shows([(15, 30), (15, 31)], 32), "the paste thrown away after the zoom")
    data = saved(lambda b: b[0] == 219, "the second paste, laid down by the prompt, saved")
    check(data[15 * 80 + 30] == 32, "the thrown-away paste is not in the file")

    # A right click during a left rectangle drag: nothing is written, and the drag goes on.
    ed.key("r")
    d.xdo("mousemove", *at(20, 5), "mousedown", "1", "mousemove", *at(22, 10), "click", "3",
          "mousemove", *at(24, 15), "mouseup", "1")
    wait_for(lambda: shows([(20, 5), (24, 15), (20, 15), (24, 5)], 219), "the rectangle to the drag's end")
    data = saved(lambda b: b[24 * 80 + 15] == 219, "the rectangle saved")
    check(data[22 * 80 + 10] == 32 and data[22 * 80 + 5] == 219, "only the whole drag's rectangle was written")
    ed.close()


FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "nfo")


def text_grid(data):
    """A text file's lines as rows of codes: every run of CRs before an LF ends one line."""
    rows = [line.rstrip(b"\r") for line in data.split(b"\n")]
    if rows and rows[-1] == b"":
        rows.pop()
    return rows


def saved_text(rows, end):
    """What a save writes: trailing blanks and blank rows left out, every row ended."""
    rows = [r.rstrip(b" ") for r in rows]
    while rows and rows[-1] == b"":
        rows.pop()
    return b"".join(r + end for r in rows)


def one_cell_changed(before, after):
    """The one cell where two pictures' rows differ, as (row, col, code); None otherwise."""
    cells = []
    for r in range(max(len(before), len(after))):
        a = before[r] if r < len(before) else b""
        b = after[r] if r < len(after) else b""
        for c in range(max(len(a), len(b))):
            x = a[c] if c < len(a) else 32
            y = b[c] if c < len(b) else 32
            if x != y:
                cells.append((r, c, y))
    return cells[0] if len(cells) == 1 else None


def own_lines(data):
    """A text file's lines, each with its own line end: LF, a run of CRs and an
    LF, or a lone CR; the last may have none."""
    lines, start, i = [], 0, 0
    while i < len(data):
        c = data[i:i + 1]
        if c == b"\n":
            lines.append(data[start:i + 1])
            start = i = i + 1
        elif c == b"\r":
            j = i
            while data[j:j + 1] == b"\r":
                j += 1
            if data[j:j + 1] == b"\n":
                lines.append(data[start:j + 1])
                start = i = j + 1
            else:
                lines.append(data[start:i + 1])
                start = i = i + 1
        else:
            i += 1
    if start < len(data):
        lines.append(data[start:])
    return lines


def only_one_line_differs(original, saved):
    """Every line of the save but one is the original's, byte for byte."""
    a, b = own_lines(original), own_lines(saved)
    if len(a) != len(b):
        return False
    return sum(x != y for x, y in zip(a, b)) == 1


def replaced(path, inode):
    """The file at `path` is no longer the one with `inode`: a save has put a new one there."""
    return lambda: os.path.exists(path) and os.stat(path).st_ino != inode


def png_chunks(data):
    """Width, height, bit depth, colour type, palette and the compressed rows of a PNG."""
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "a PNG signature")
    at, idat, palette = 8, [], None
    while at < len(data):
        n, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + n]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, n, 3)]
        elif kind == b"IDAT":
            idat.append(body)
        at += 12 + n
    return width, height, depth, colour, palette, b"".join(idat)


def read_png(data):
    """Width, height and the RGB rows of a PNG with a palette or in RGB, rows unfiltered or filtered."""
    import zlib
    width, height, depth, colour, palette, idat = png_chunks(data)
    raw = zlib.decompress(idat)
    per_pixel = 3 if colour == 2 else 1
    stride = (width * depth * per_pixel + 7) // 8
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        check(f in (0, 2), f"row filter {f}")
        if f == 2:
            line = bytearray((line[i] + prev[i]) & 0xFF for i in range(stride))
        prev = line
        if colour == 2:
            rows.append([tuple(line[3 * x:3 * x + 3]) for x in range(width)])
        else:
            per_byte = 8 // depth
            rows.append([palette[(line[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & ((1 << depth) - 1)]
                         for x in range(width)])
    return width, height, rows


def whole_nfos(d, binary, ref, work, editors):
    """NFOs taller and wider than 80 x 50 open whole from the command line: a cell
    painted at the far end is in the file that Ctrl+S writes back as text, a PNG
    export has every row, and Load of an .nfo opens it as text."""
    for name, far, end in (("backlash.nfo", "down", b"\n"), ("sggg-full-rpk.nfo", "right", b"\r\n")):
        path = os.path.join(work, name)
        shutil.copy(os.path.join(FIXTURES, name), path)
        rows = text_grid(open(path, "rb").read())
        ed = Editor(d, binary, ref, args=[path])
        editors.append(ed)
        wid, wx, wy, ww, wh = next(t for t in xshot.toplevels(d.name) if t[3] >= 600 and xshot.mapped(d.name, t[0]))
        # The frame ends where the rule above it does: the picker lies to its right.
        vbar_x, hbar_y = ed.rule_x1 - 7, wy + wh - 28
        # Drag the scroll bar's thumb to its far end, then paint the cell at the far corner in view.
        if far == "down":
            d.xdo("mousemove", vbar_x, ed.rule_y + 24, "mousedown", "1", "mousemove", vbar_x, ed.rule_y + 300,
                  "mousemove", vbar_x, 1022, "mouseup", "1")
            target = (ed.rule_x0 + 60, hbar_y - 24)
        else:
            d.xdo("mousemove", ed.rule_x0 + 27, hbar_y, "mousedown", "1", "mousemove", ed.rule_x0 + 300, hbar_y,
                  "mousemove", 1278, hbar_y, "mouseup", "1")
            target = (vbar_x - 20, ed.rule_y + 30)
        wait_for(screen_settled(d, ed), f"{name}: the view still after the drag")
        d.xdo("mousemove", *target, "click", "1")
        original = open(path, "rb").read()
        ed.key("ctrl+s")
        wait_for(lambda: open(path, "rb").read() != original, f"{name} saved back")
        data = open(path, "rb").read()
        changed = one_cell_changed(text_grid(original), text_grid(data))
        check(changed is not None and changed[2] == 176, f"{name}: one cell painted, {changed}")
        check(changed[0] >= 100 if far == "down" else changed[1] >= 80, f"{name}: painted at the far end, {changed}")
        check(only_one_line_differs(original, data), f"{name}: every other line byte for byte as it was")
        if far == "down":
            png = save_through_dialog(ed, "ctrl+e", os.path.join(work, "tall.png"), "export of the tall NFO")
            width, height, pixels = read_png(png)
            check((width, height) == (800, len(rows) * 18), f"the PNG holds every row: {width} x {height}")
            grid = text_grid(data)
            for row in range(len(rows)):
                line = grid[row] if row < len(grid) else b""
                for col in range(80):
                    code = line[col] if col < len(line) else 32
                    w, h, bits = ref[code] if code in ref else ref[32]
                    if code not in ref:
                        continue
                    for y in range(h):
                        for x in range(w):
                            want = BLACK if bits[y * w + x] == "1" else WHITE
                            if pixels[row * 18 + y][col * 10 + x] != want:
                                raise Failure(f"the PNG's cell {col}, {row} is not glyph {code}")
            # Load of an NFO opens it as text; Ctrl+S writes it back as text, never as grid bytes.
            other = os.path.join(work, "crcrcrlf.nfo")
            shutil.copy(os.path.join(FIXTURES, "hlg-ddk2.nfo"), other)
            before = open_by_shortcut(ed, "ctrl+o", "load of an NFO")
            type_path(d, other)
            wait_for(lambda: mapped_ids(d) <= before, "the load dialog to close")
            first = open(other, "rb").read()
            inode = os.stat(other).st_ino
            ed.key("ctrl+s")
            wait_for(replaced(other, inode), "the loaded NFO saved")
            check(open(other, "rb").read() == first, "the loaded NFO saved unchanged, byte for byte, as text")
        ed.close()


def screen_rows(ed, img, first, count, width):
    """The canvas's rows on the screen, counted from the top of the frame, `width` pixels of each."""
    x0, y0 = ed.rule_x0 + 3, ed.rule_y + 4
    return [bytes(img.crop(x0, y0 + 18 * r, width, 18).data) for r in range(first, first + count)]


def view_moves(d, binary, ref, work, editors):
    """A 10,000-line file: a wheel notch scrolls three rows, the view moves
    while the thumb is dragged, before the button is let go."""
    path = os.path.join(work, "tall.nfo")
    with open(path, "wb") as f:
        for i in range(10000):
            f.write(f"{i:05d} ".encode() + bytes([176 + i % 3]) * (i % 40) + b"\r\n")
    ed = Editor(d, binary, ref, args=[path])
    editors.append(ed)
    x0, y0 = ed.rule_x0 + 3, ed.rule_y + 4

    def rows(img, first, count):
        return screen_rows(ed, img, first, count, 300)

    def settled():
        # Two shots alike, with the first row's number drawn: the window is painted.
        a = d.shot()
        b = d.shot()
        return rows(a, 0, 13) == rows(b, 0, 13) and any(v < 128 for v in rows(b, 0, 1)[0]) and b
    before = wait_for(settled, "the tall file drawn")
    d.xdo("mousemove", x0 + 100, y0 + 100, "click", "5")
    # Row by row, from the second row in view: the first can differ in its top pixel line.
    wait_for(lambda: rows(d.shot(), 1, 10) == rows(before, 4, 10), "one wheel notch down: three rows")
    # The thumb, dragged halfway down and held: the view is there already.
    vbar_x = ed.rule_x1 - 7
    top = d.shot()
    d.xdo("mousemove", vbar_x, y0 + 20, "mousedown", "1", "mousemove", vbar_x, y0 + 120, "mousemove", vbar_x, y0 + 200)
    wait_for(lambda: rows(d.shot(), 0, 3) != rows(top, 0, 3), "the view moved while the thumb is held")
    d.xdo("mouseup", "1")
    # The Text tool's keys: Ctrl+Home shows the first row at the top, Ctrl+End brings the last into view.
    ed.key("t")
    d.xdo("mousemove", x0 + 100, y0 + 100, "click", "1")
    ed.key("ctrl+Home", focus=False)
    ed.locate_by_corner(ord("0"), col=1)  # the caret stands on the first
    wait_for(lambda: ed.row_at(d.shot(), "0000", col=1) == ed.origin[1], "Ctrl+Home: row 0 at the top")
    ed.key("ctrl+End", focus=False)
    wait_for(lambda: ed.row_at(d.shot(), "09999") is not None, "Ctrl+End: the last row in view")
    # Another file opened starts at its top-left, not where the last one was.
    other = os.path.join(work, "other.nfo")
    with open(other, "wb") as f:
        f.write(b"".join(f"X{i:04d}\r\n".encode() for i in range(3000)))
    before = open_by_shortcut(ed, "ctrl+o", "load of another tall file")
    type_path(d, other)
    wait_for(lambda: mapped_ids(d) <= before, "the load dialog to close")
    wait_for(lambda: ed.row_at(d.shot(), "0000", col=1) == ed.origin[1], "the opened file shown from its first row")
    # Ctrl+wheel over the picture's top-left pixel zooms about it: row 0 at twice its size, where it was.
    d.xdo("mousemove", *ed.origin, "keydown", "ctrl", "click", "4", "keyup", "ctrl")
    wait_for(lambda: ed.shows_at(d.shot(), ed.origin[0] + 20, ed.origin[1], ord("0"), 2), "Ctrl+wheel: zoomed to 2x")
    ed.close()


def working_through_an_nfo(d, binary, ref, work, editors):
    """A real NFO: Alt+Up at a row in its middle moves every row below it down
    by one, and Ctrl+Z puts them back. A word centred inside its frame by
    Alt+C; the FILE_ID.DIZ guide over the canvas, never in the export."""
    path = os.path.join(work, "lines.nfo")
    shutil.copy(os.path.join(FIXTURES, "backlash.nfo"), path)
    ed = Editor(d, binary, ref, args=[path])
    editors.append(ed)
    x0, y0 = ed.rule_x0 + 3, ed.rule_y + 4

    def rows(img, first, count):
        return screen_rows(ed, img, first, count, 640)

    def settled():
        a, b = d.shot(), d.shot()
        return rows(a, 0, 24) == rows(b, 0, 24) and b
    ed.key("t")
    d.xdo("mousemove", x0 + 5 * 10 + 5, y0 + 10 * 18 + 9, "click", "1")
    before = wait_for(settled, "the NFO drawn, the caret at row 10")
    check(len(set(rows(before, 10, 12))) > 6, "rows 10 to 21 of the NFO differ from each other")
    ed.key("alt+Up", focus=False)
    # Row 10 holds the caret, which stays on the new blank row, and its outline
    # reaches into the row below: the rows after those two are compared.
    wait_for(lambda: rows(d.shot(), 13, 10) == rows(before, 12, 10), "Alt+Up: every row below moved down by one")
    ed.key("ctrl+z", focus=False)
    wait_for(lambda: rows(d.shot(), 0, 24) == rows(before, 0, 24), "Ctrl+Z: the rows back where they were")
    ed.close()

    inner = 20
    framed = os.path.join(work, "framed.nfo")
    lines = ["╔" + "═" * inner + "╗", "║ WORD" + " " * (inner - 5) + "║", "╚" + "═" * inner + "╝"]
    with open(framed, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("cp437"))
    ed = Editor(d, binary, ref, args=[framed])
    editors.append(ed)
    ed.locate_by_corner(0xC9)
    ed.key("t")
    d.xdo("mousemove", *ed.at(3 * 10 + 5, 18 + 9), "click", "1")
    ed.key("alt+c", focus=False)
    centred = ("║" + " " * 8 + "WORD" + " " * 8 + "║").encode("cp437")
    wait_for(lambda: all(ed.cell_shows(img, c, 1, code) for img in [d.shot()] for c, code in enumerate(centred)
                         if c != 3), "Alt+C: the word centred inside the frame")
    ed.key("Escape", focus=False)
    # The FILE_ID.DIZ box: its right edge after column 45, over the blank cells there.
    ed.key("alt+v")
    ed.key("d", focus=False)
    edge = ed.origin[0] + 45 * 10

    def guide_shown(img):
        return any(img.pixel(x, y) != WHITE for x in (edge - 1, edge) for y in range(ed.origin[1], ed.origin[1] + 54))
    wait_for(lambda: guide_shown(d.shot()), "the FILE_ID.DIZ guide over the canvas")
    png = save_through_dialog(ed, "ctrl+e", os.path.join(work, "framed.png"), "export with the guides on")
    width, height, pixels = read_png(png)
    check((width, height) == (800, 3 * 18), f"the PNG of the 3-line NFO: {width} x {height}")
    check(all(pixels[y][x] == WHITE for y in range(height) for x in range(440, 460)),
          "no guide in the exported picture")
    ed.close()


def png_top_rows(data, count):
    """The first rows of a PNG of one bit a pixel, as lists of colours, with
    no more inflated than they need: all of a 10,000 x 180,000 one is 225 MB."""
    import zlib
    width, height, depth, colour, palette, idat = png_chunks(data)
    check(depth == 1 and colour == 3, f"a PNG of two colours, depth {depth}, colour type {colour}")
    stride = (width + 7) // 8
    raw = zlib.decompressobj().decompress(idat, count * (stride + 1))
    return width, height, [[palette[raw[y * (stride + 1) + 1 + x // 8] >> (7 - x % 8) & 1] for x in range(width)]
                           for y in range(count)]


def long_exports(d, binary, ref, work, editors):
    """The PNG export of a 1,000 x 10,000 NFO runs while the window goes on:
    its progress shows with a Cancel button, and Cancel leaves the old file as
    it was with nothing beside it; an export left to run to its end while a
    stroke is painted holds the picture as it was when it began."""
    # Shades and letters at random under a double line: slow enough to
    # compress that the export runs for seconds.
    rng = random.Random(37)
    glyphs = b"\xb0\xb1\xb2\xdbnfopaint" + b" " * 8
    art = [bytes([0xC9]) + bytes([0xCD]) * 997 + bytes([0xBB])]
    art += [bytes(rng.choices(glyphs, k=999)) for r in range(1, 10000)]
    nfo = os.path.join(work, "largest.nfo")
    with open(nfo, "wb") as f:
        f.write(b"".join(line + b"\r\n" for line in art))
    folder = os.path.join(work, "exports")
    os.makedirs(folder)
    old_png = os.path.join(folder, "largest.png")
    with open(old_png, "wb") as f:
        f.write(b"the old picture")
    ed = Editor(d, binary, ref, args=[nfo])
    editors.append(ed)
    ed.locate_by_corner(0xC9)
    main = next(t for t in xshot.toplevels(d.name) if t[0] in d.main_ids and t[3] >= 600)
    _, wx, wy, ww, wh = main

    def status_bar(img):
        return [[img.pixel(x, y) for x in range(wx + ww // 2, wx + ww)] for y in range(wy + wh - 26, wy + wh)]
    ed.pointer_away()
    quiet = status_bar(d.shot())

    def cancel_button():
        # The panel comes at the right end: its last columns unlike the quiet
        # status bar's are the Cancel button's.
        now = status_bar(d.shot())
        changed = [(x, y) for y, row in enumerate(now) for x, px in enumerate(row) if px != quiet[y][x]]
        if not changed:
            return None
        right = max(x for x, _ in changed)
        if right < ww // 2 - 40:
            return None  # the note has changed, the panel is not up yet
        ys = [y for x, y in changed if x >= right - 20]
        return wx + ww // 2 + right - 12, wy + wh - 26 + (min(ys) + max(ys)) // 2
    before = open_by_shortcut(ed, "ctrl+e", "export picture")
    type_path_then_box(d, before, old_png, ["alt+r"], "replace the old picture")
    button = wait_for(cancel_button, "the export's progress and its Cancel button", timeout=FIRST_WINDOW)
    d.xdo("mousemove", *button, "click", "1")
    bx, by = button[0] - wx - ww // 2, button[1] - (wy + wh - 26)

    def button_gone():
        # Where the button was, the status bar is as it was before.
        now = status_bar(d.shot())
        return all(now[y][x] == quiet[y][x] for y in range(by - 4, by + 5) for x in range(bx - 30, bx + 10))
    wait_for(lambda: button_gone() or not ed.alive(), "the progress gone after Cancel", timeout=FIRST_WINDOW)
    check(ed.alive(), "the editor runs on after Cancel")
    check(open(old_png, "rb").read() == b"the old picture", "Cancel leaves the old file as it was")
    check(sorted(os.listdir(folder)) == ["largest.png"], f"nothing beside it: {os.listdir(folder)}")

    # Left to run while a stroke of full blocks goes over the top row's double line.
    new_png = os.path.join(folder, "during.png")
    before = open_by_shortcut(ed, "ctrl+e", "export picture again")
    type_path(d, new_png)
    wait_for(lambda: mapped_ids(d) <= before, "the export dialog gone")
    ed.key("ctrl+4")
    d.xdo("mousemove", *ed.at(15, 9), "mousedown", "1")
    for c in range(2, 8):
        d.xdo("mousemove", *ed.at(c * 10 + 5, 9))
    d.xdo("mouseup", "1")
    wait_for(lambda: all(ed.cell_shows(img, c, 0, 0xDB) for img in [d.shot()] for c in range(1, 8)),
             "the stroke shown while the export runs")
    check(not os.path.exists(new_png), "the stroke was shown before the export ended")
    data = wait_for(lambda: os.path.exists(new_png) and open(new_png, "rb").read(), "the export's end",
                    timeout=10 * FIRST_WINDOW)
    width, height, rows = png_top_rows(data, 18)
    check((width, height) == (9990, 180000), f"the PNG of 999 x 10,000 cells: {width} x {height}")
    w, h, bits = ref[0xCD]
    for c in range(1, 8):
        check(all(rows[y][c * 10 + x] == (BLACK if bits[y * w + x] == "1" else WHITE) for y in range(h) for x in range(w)),
              f"the PNG's top row, cell {c}: the double line as the export began")
    ed.close()


def journal_settled(state):
    """The one journal in the state folder, once two looks at it a moment apart agree."""
    folder = os.path.join(state, "nfopaint")
    last = [None]

    def look():
        files = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
        now = [(f, os.path.getsize(os.path.join(folder, f))) for f in files]
        same = len(now) == 1 and now == last[0]
        last[0] = now
        return same
    wait_for(look, "the journal written")


def killed(ed):
    ed.proc.send_signal(signal.SIGKILL)
    ed.proc.wait()


def start_and_recover(d, binary, ref, editors, state, what, origin):
    """A start after a kill: the recovery question, answered with its default,
    Recover. The window comes where the last one was, its canvas at `origin`."""
    ed = Editor(d, binary, ref, XDG_STATE_HOME=state)
    editors.append(ed)
    ed.origin = origin
    main = {w for w, x, y, ww, hh in xshot.toplevels(d.name) if hh > 400}
    answer_box(d, main, ["Return"], what, gone=lambda: windows(d) <= main)
    ed.pointer_away()
    return ed


def crash_recovery(d, binary, ref, work, editors):
    """SIGKILL with unsaved work in a new picture and in an opened NFO; the next
    start asks, and Recover gives the picture of the last step cell for cell,
    unsaved, its steps undoable. Then kills at random moments of storms of
    strokes: each recovered picture is the one after some finished step,
    never a mix, and no step that was on the screen a moment before the kill is missing."""
    for case in ("new picture", "NFO"):
        state = os.path.join(work, "state " + case)
        args = []
        if case == "NFO":
            path = os.path.join(work, "recover.nfo")
            shutil.copy(os.path.join(FIXTURES, "backlash.nfo"), path)
            args = [path]
        ed = Editor(d, binary, ref, args=args, XDG_STATE_HOME=state)
        editors.append(ed)
        d.xdo("mousemove", ed.rule_x0 + 200, ed.rule_y - 60)
        ed.locate_canvas()
        cells = [(12, c) for c in range(3, 9)]
        for r, c in cells:
            d.xdo("mousemove", *ed.at(c * 10 + 5, r * 18 + 9), "mousedown", "1", "mouseup", "1")
        # One stroke across a row: its own step, the last.
        d.xdo("mousemove", *ed.at(3 * 10 + 5, 14 * 18 + 9), "mousedown", "1", "mousemove", *ed.at(60, 14 * 18 + 9),
              "mousemove", *ed.at(95, 14 * 18 + 9), "mouseup", "1")
        wait_for(lambda: all(ed.cell_shows(img, c, r, 176) for img in [d.shot()]
                             for r, c in cells + [(14, c) for c in range(3, 10)]), f"{case}: the strokes")
        ed.pointer_away()
        canvas = (ed.rule_x0 + 3, ed.rule_y + 4, 600, 400)
        before = bytes(d.shot().crop(*canvas).data)
        journal_settled(state)
        killed(ed)
        ed = start_and_recover(d, binary, ref, editors, state, f"{case}: the recovery question", ed.origin)
        wait_for(lambda: bytes(d.shot().crop(*canvas).data) == before, f"{case}: the recovered picture, cell for cell")
        # Ctrl+Z takes the last stroke back, to what the picture held there.
        original = text_grid(open(path, "rb").read()) if case == "NFO" else []
        under = original[14][5] if len(original) > 14 and len(original[14]) > 5 else 32
        ed.key("ctrl+z")
        wait_for(lambda: ed.cell_shows(d.shot(), 5, 14, under) and ed.cell_shows(d.shot(), 5, 12, 176),
                 f"{case}: Ctrl+Z walks back through the recovered steps")
        # Unsaved: closing asks first.
        n = windows(d)
        ed.key("ctrl+q")
        wait_for(dialog_up(d, n), f"{case}: the question about unsaved changes")
        answer_box(d, n, ["Escape"], f"{case}: closing cancelled")
        check(ed.alive(), f"{case}: the recovered picture counts as unsaved")
        killed(ed)

    # Storms of strokes, undos, redos and saves on a grid file, killed at a
    # random moment: the recovered picture is the one after some finished
    # step, under the file's name. Every other storm is paused before the
    # kill until the journal stands still: then the recovered picture is the
    # one that was on the screen.
    rng = random.Random(int(os.environ.get("NFOPAINT_E2E_SEED", "7")))
    storm_cells = [(r, c) for r in range(2, 16) for c in range(8, 58, 2)]
    for cycle in range(20):
        state = os.path.join(work, f"storm state {cycle}")
        path = os.path.join(work, f"storm {cycle}.vkl")
        with open(path, "wb") as f:
            f.write(b" " * 4000)
        ed = Editor(d, binary, ref, args=[path], XDG_STATE_HOME=state)
        editors.append(ed)
        d.xdo("mousemove", ed.rule_x0 + 200, ed.rule_y - 60)
        probe = ed.locate_canvas()[::-1]
        order = storm_cells[:]
        rng.shuffle(order)
        order = order[:rng.randrange(60, len(order))]
        # The pictures the history can hold, as the cells painted: one after each command.
        done, undone = [probe], []
        pictures = {frozenset(done)}
        commands = []
        for r, c in order:
            roll = rng.random()
            if roll < 0.15:
                # Undos, a save among them now and then, and redos: walks back past a save and forward again.
                for _ in range(rng.randrange(1, 4)):
                    if done:
                        commands += ["key", "ctrl+z"]
                        undone.append(done.pop())
                        pictures.add(frozenset(done))
                if rng.random() < 0.5:
                    commands += ["key", "ctrl+s"]
                for _ in range(rng.randrange(0, 3)):
                    if undone:
                        commands += ["key", "ctrl+y"]
                        done.append(undone.pop())
                        pictures.add(frozenset(done))
            elif roll < 0.2:
                commands += ["key", "ctrl+s"]
            # A few milliseconds apart, so that the kill comes in the middle of the storm.
            commands += ["mousemove", *ed.at(c * 10 + 5, r * 18 + 9), "mousedown", "1", "mouseup", "1", "sleep", "0.004"]
            done.append((r, c))
            undone = []
            pictures.add(frozenset(done))
        ed.focus()
        sender = subprocess.Popen(["xdotool", *[str(a) for a in commands]], env=d.env())
        time.sleep(rng.uniform(0.05, 1.0))  # a random moment of the storm
        paused = cycle % 2 == 1
        if paused:
            sender.send_signal(signal.SIGSTOP)
            # A press it stopped after is let go, as a user would: the step still
            # open would reach the journal only within its two seconds.
            release_all(d)
            folder_settled(state)
            shown = wait_for(screen_settled(d, ed), f"storm {cycle}: the screen still")
        else:
            shown = d.shot()
        killed(ed)
        sender.kill()
        sender.wait()
        release_all(d)
        cells = storm_cells + [probe]
        if journal_holds_steps(os.path.join(state, "nfopaint")):
            ed = start_and_recover(d, binary, ref, editors, state, f"storm {cycle}: the recovery question", ed.origin)
        else:
            # Killed right after a save, before a step reached the journal:
            # nothing is offered, and the file holds the picture.
            origin = ed.origin
            ed = Editor(d, binary, ref, args=[path], XDG_STATE_HOME=state)
            editors.append(ed)
            ed.origin = origin
            ed.pointer_away()
        img = wait_for(screen_settled(d, ed), f"storm {cycle}: the recovered picture drawn")
        painted = frozenset(cell for cell in cells if ed.cell_shows(img, cell[1], cell[0], 176))
        seen = frozenset(cell for cell in cells if ed.cell_shows(shown, cell[1], cell[0], 176))
        nearest = min(pictures, key=lambda p: len(p ^ painted))
        check(painted in pictures, f"storm {cycle}: a picture after a finished step, not a mix: "
              f"{sorted(painted)}; on the screen before the kill, besides: {sorted(seen - painted)}, "
              f"not: {sorted(painted - seen)}; the nearest picture lacks {sorted(painted - nearest)} and has "
              f"{sorted(nearest - painted)} besides; the storm: {commands}")
        if paused:
            check(painted == seen, f"storm {cycle}: the picture that was on the screen")
        # Under its file's name: Ctrl+S writes it there, asking nothing.
        want = bytearray(b" " * 4000)
        for r, c in painted:
            want[r * 80 + c] = 176
        ed.key("ctrl+s")
        wait_for(lambda: open(path, "rb").read() == bytes(want), f"storm {cycle}: the recovered picture saved to its file")
        print(f"  kill {cycle}: {len(painted)} cells recovered{' (paused)' if paused else ''}", flush=True)
        killed(ed)


def journal_holds_steps(folder):
    """Whether a journal left in `folder` holds a step after its start, by its
    records' framing: one that holds none is taken away without a question."""
    for name in os.listdir(folder) if os.path.isdir(folder) else []:
        data = open(os.path.join(folder, name), "rb").read()
        at, kinds = 8, []
        while at + 9 <= len(data):
            length = struct.unpack_from("<I", data, at)[0]
            if at + 9 + length > len(data):
                break
            kinds.append((data[at + 4], length))
            at += 9 + length
        # Steps, undos and redos count; a step still open counts while nothing has come after it.
        steps = any(kind in (2, 3, 4) for kind, _ in kinds[1:])
        still_open = len(kinds) > 1 and kinds[-1][0] == 5 and kinds[-1][1] > 0
        if kinds and kinds[0][0] == 1 and (steps or still_open):
            return True
    return False


def release_all(d):
    """A sender stopped between a press and its release leaves the key or
    button held in the server: let go of every one the storms press."""
    d.xdo("keyup", "ctrl", "keyup", "z", "keyup", "y", "keyup", "s", "mouseup", "1")


def folder_settled(state):
    """The journals' folder, once two looks at it a moment apart agree: what
    the editor did has been written, whether or not a journal is left."""
    folder = os.path.join(state, "nfopaint")
    last = [None]

    def look():
        files = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
        now = [(f, os.path.getsize(os.path.join(folder, f))) for f in files]
        same = now == last[0]
        last[0] = now
        time.sleep(0.1)  # the writer's idle wait, between the two looks
        return same
    wait_for(look, "the journals' folder still")


def screen_settled(d, ed):
    """A predicate: the canvas's part of the screen, once two shots agree."""
    def settled():
        a, b = d.shot(), d.shot()
        box = (ed.rule_x0, ed.rule_y, 620, 320)
        return bytes(a.crop(*box).data) == bytes(b.crop(*box).data) and b
    return settled


def lossless_saves(d, binary, ref, work, editors):
    """Real files opened, one cell painted, Ctrl+S: only that line differs; Ctrl+Z
    and Ctrl+S again: the file as it was, byte for byte. A file changed on
    disk, or made read-only, is not replaced before a question."""
    corpus = os.path.join(FIXTURES, "..", "corpus")
    files = [os.path.join(FIXTURES, n) for n in ("backlash.nfo", "hlg-ddk2.nfo", "pns-wb2k.nfo")] + \
        [os.path.join(corpus, n) for n in ("Ostila__CrackAirParrot-2.1.0.0/README.nfo",
                                           "KenDB3__syncWXremix/FILE_ID.DIZ")]
    for i, source in enumerate(files):
        path = os.path.join(work, f"keep{i}-" + os.path.basename(source))
        shutil.copyfile(source, path)
        original = open(path, "rb").read()
        ed = Editor(d, binary, ref, args=[path])
        editors.append(ed)
        name = os.path.basename(source)
        # Cell (1, 1) of the canvas, as the rules place it.
        d.xdo("mousemove", ed.rule_x0 + 3 + 15, ed.rule_y + 4 + 27, "click", "1")
        inode = os.stat(path).st_ino
        ed.key("ctrl+s")
        wait_for(replaced(path, inode), f"{name} saved")
        data = open(path, "rb").read()
        if not name.startswith("pns-wb2k"):
            check(only_one_line_differs(original, data), f"{name}: only the painted line differs")
        else:
            check(data[:83] == original[:83] and data != original, f"{name}: saved inside its MacBinary header")
        inode = os.stat(path).st_ino
        ed.key("ctrl+z")
        ed.key("ctrl+s", focus=False)
        wait_for(replaced(path, inode), f"{name} saved again")
        check(open(path, "rb").read() == original, f"{name}: painted back, the file as it was")
        ed.close()

    for change in ("rewritten", "read-only"):
        path = os.path.join(work, f"asked-{change}.nfo")
        shutil.copyfile(os.path.join(FIXTURES, "backlash.nfo"), path)
        ed = Editor(d, binary, ref, args=[path])
        editors.append(ed)
        d.xdo("mousemove", ed.rule_x0 + 3 + 15, ed.rule_y + 4 + 27, "click", "1")
        if change == "rewritten":
            with open(path, "wb") as f:
                f.write(b"written by someone else\r\n")
        else:
            os.chmod(path, 0o444)
        held = open(path, "rb").read()
        before = open_by_shortcut(ed, "ctrl+s", f"the question before replacing a {change} file")
        # Cancel is the default: Return keeps the file.
        answer_box(d, before, ["Return"], f"the {change} file's question")
        # A stroke after the answer shows once the window has done with the save it was asked about.
        spot = (ed.rule_x0 + 3 + 35, ed.rule_y + 4 + 45)
        area = (spot[0] - 15, spot[1] - 20, 30, 40)
        unpainted = bytes(d.shot().crop(*area).data)
        d.xdo("mousemove", *spot, "click", "1")
        wait_for(lambda: bytes(d.shot().crop(*area).data) != unpainted, f"a stroke after the {change} file's question")
        check(open(path, "rb").read() == held, f"the {change} file was not replaced")
        check(ed.alive(), "the editor goes on")
        ed.close()


def shrink_with_a_redo_waiting(d, binary, ref, work, editors):
    """A flip of 1,000 x 5,000 cells undone, then a new size of 80 x 50, a cell
    painted, and two undos: the picture is the file again, and no box came."""
    path = os.path.join(work, "abab.nfo")
    with open(path, "wb") as f:
        f.write(b"ab" * 500 + b"\r\n")
        f.write((b"ab" * 500 + b"\r\n") * 4999)
    original = open(path, "rb").read()
    ed = Editor(d, binary, ref, args=[path])
    editors.append(ed)
    ed.key("x")
    ed.key("ctrl+z", focus=False)
    before = open_by_shortcut(ed, "ctrl+alt+r", "the size dialog")
    d.xdo("key", "ctrl+a")
    d.xdo("type", "80")
    d.xdo("key", "Tab", "ctrl+a")
    d.xdo("type", "50")
    d.xdo("key", "Return")
    # The question about the cells a smaller picture removes: Change size.
    wait_for(lambda: len(mapped_ids(d) - before) > 0, "the question about the removed cells")
    answer_box(d, before, ["alt+c"], "the question about the removed cells")
    d.xdo("mousemove", ed.rule_x0 + 3 + 15, ed.rule_y + 4 + 27, "click", "1")
    ed.key("ctrl+z")
    ed.key("ctrl+z", focus=False)
    # The save comes after the undos; a box from them would have kept it from the window.
    inode = os.stat(path).st_ino
    ed.key("ctrl+s")
    wait_for(lambda: replaced(path, inode)() or not ed.alive(), "the picture saved after the undos")
    check(ed.alive(), "the editor survived the undos")
    check(len(mapped_ids(d) - before) == 0, "no error box")
    check(open(path, "rb").read() == original, "the undos gave back the 1,000 x 5,000 picture, cell for cell")
    ed.close()


def desktop_program(d, binary, ref, work, editors):
    """Started with a file named on the command line, then zoomed to 2x and
    painted: the screen shows each glyph at twice its size, the file is as at 1x."""
    nfo = os.path.join(work, "start here.nfo")
    with open(nfo, "wb") as f:
        f.write("╔══╗ ▓▒░█\r\n╚══╝\r\n".encode("cp437") + b"\r\n" * 6)  # 8 lines: the picture's rows
    ed = Editor(d, binary, ref, args=[nfo])
    editors.append(ed)
    d.xdo("mousemove", ed.rule_x0 + 200, ed.rule_y - 60)
    ed.locate_canvas()
    expected = {(0, c): ch for c, ch in enumerate("╔══╗ ▓▒░█".encode("cp437"))}
    expected.update({(1, c): ch for c, ch in enumerate("╚══╝".encode("cp437"))})
    wait_for(lambda: all(ed.cell_shows(s, c, r, code) for s in [d.shot()] for (r, c), code in expected.items()),
             "the file named on the command line, on the screen")
    # At 2x each picture pixel is 2 x 2 screen pixels; a click lands on the cell under it.
    # Ctrl+wheel over the top-left pixel zooms about it, so the picture stays where it starts.
    d.xdo("mousemove", *ed.origin, "keydown", "ctrl", "click", "4", "keyup", "ctrl")

    def shows_at_2x(img, col, row, code):
        return ed.shows_at(img, ed.origin[0] + col * 20, ed.origin[1] + row * 36, code, 2)
    wait_for(lambda: shows_at_2x(d.shot(), 5, 0, 178), "the picture at twice its size")
    ed.key("ctrl+4")
    d.xdo("mousemove", *ed.at(2 * (12 * 10 + 5), 2 * (5 * 18 + 9)), "click", "1")
    wait_for(lambda: shows_at_2x(d.shot(), 12, 5, 219), "a cell painted at 2x")
    # The text file is the picture's file: Ctrl+S writes it back as text, asking nothing.
    original = open(nfo, "rb").read()
    ed.key("ctrl+s")
    wait_for(lambda: open(nfo, "rb").read() != original, "the NFO saved back as itself at 2x")
    lines = open(nfo, "rb").read().split(b"\r\n")
    check(lines[0] == "╔══╗ ▓▒░█".encode("cp437") and lines[1] == "╚══╝".encode("cp437")
          and lines[5][12] == 219 and lines[-1] == b"", "the cells saved at 2x, as text")
    ed.close()
    # A name this system cannot encode gets the error box, and the editor starts blank.
    odd = os.path.join(work.encode(), b"caf\xe9.vkl")
    with open(odd, "wb") as f:
        f.write(b"\xdb" * 10)
    ed = Editor(d, binary, ref, args=[odd])
    editors.append(ed)
    # The box may be up before the window is found: only the main window counts as there before.
    main = {w for w, x, y, ww, hh in xshot.toplevels(d.name) if hh > 400}
    answer_box(d, main, ["Return"], "the error box for a name that is not UTF-8", gone=lambda: windows(d) <= main)
    check(ed.alive(), "the editor goes on after the error box")
    ed.close()


def read_label(ed, img, x, y, zoom):
    """The number of the "R0000" label whose cell holds screen point (x, y),
    on a picture whose rows are labels six cells apart, with the label's top
    on the screen; None when none is found."""
    w, h = 10 * zoom, 18 * zoom
    digits = [ord(str(n)) for n in range(10)]
    for y0 in range(y - h + 1, y + 1):
        for x0 in range(x - 6 * w, x + 1):
            if not ed.shows_at(img, x0, y0, ord("R"), zoom):
                continue
            number = ""
            for k in range(1, 5):
                found = [n for n, code in enumerate(digits) if ed.shows_at(img, x0 + k * w, y0, code, zoom)]
                if not found:
                    break
                number += str(found[0])
            if len(number) == 4:
                return int(number), y0
    return None


def caret_centring_and_zoom(d, binary, ref, work, editors):
    """At zoom 2, 3 and 4 on a 100-column NFO scrolled sideways, typed cells
    show their glyphs whole once the caret has moved on, and Alt+C centres
    the words between the | borders; Ctrl++ and Ctrl+0 keep the row in the
    middle of the view."""
    wide = os.path.join(work, "wide.nfo")
    with open(wide, "wb") as f:
        f.write((b"|" + b" " * 98 + b"|\r\n") * 20)
    word = b"UNSAVED WORK"
    for zoom in (2, 3, 4):
        ed = Editor(d, binary, ref, args=[wide])
        editors.append(ed)
        ed.locate_by_corner(ord("|"))
        # About the top-left pixel, which stays where it was.
        for _ in range(zoom - 1):
            d.xdo("mousemove", *ed.origin, "keydown", "ctrl", "click", "4", "keyup", "ctrl")
        wait_for(lambda: ed.shows_at(d.shot(), *ed.origin, ord("|"), zoom), f"zoom {zoom}")
        cw, ch = 10 * zoom, 18 * zoom
        ed.key("t")
        d.xdo("mousemove", ed.origin[0] + 10 * cw + 5, ed.origin[1] + 3 * ch + 5, "click", "1")
        d.xdo("type", "--delay", "20", word.decode())

        def row_shows(img, row, first, text, caret=None):
            """Every cell of the row in view but the caret's shows its glyph, `text` from column
            `first` in its frame of bars; the view's scroll is found from where the text's last
            glyph stands. The view is not scrolled down."""
            last = first + len(text) - 1
            y = ed.origin[1] + row * ch
            xs = [x for x in range(ed.origin[0], ed.origin[0] + VIEWPORT[0] - cw)
                  if ed.shows_at(img, x, y, text[-1], zoom)]
            if not xs:
                return False
            scroll = ed.origin[0] + last * cw - xs[-1]
            cells = bytearray(b"|" + b" " * 98 + b"|")
            cells[first:last + 1] = text
            return all(ed.shows_at(img, ed.origin[0] + col * cw - scroll, y, cells[col], zoom) for col in range(100)
                       if col != caret and ed.origin[0] <= ed.origin[0] + col * cw - scroll
                       and ed.origin[0] + (col + 1) * cw - scroll <= ed.origin[0] + VIEWPORT[0])
        # The caret has moved on past the word, which has scrolled the view sideways.
        wait_for(lambda: row_shows(d.shot(), 3, 10, word, caret=10 + len(word)), f"zoom {zoom}: the typed cells, whole")
        ed.key("alt+c", focus=False)
        centred = 1 + (98 - len(word)) // 2
        # Up a row, and along it to just past the centred word, which the view follows.
        ed.key("Up", focus=False)
        d.xdo("key", "--repeat", str(centred + len(word) + 1 - (10 + len(word))), "--delay", "5", "Right")
        wait_for(lambda: row_shows(d.shot(), 3, centred, word), f"zoom {zoom}: Alt+C between the | borders")
        ed.close()

    tall = os.path.join(work, "labels.nfo")
    with open(tall, "wb") as f:
        f.write(b"".join((b"R%04d " % i) * 13 + b"\r\n" for i in range(1000)))
    ed = Editor(d, binary, ref, args=[tall])
    editors.append(ed)
    ed.locate_by_corner(ord("R"))
    # Down a few hundred rows with the wheel, the pointer off the picture's middle.
    for _ in range(40):
        d.xdo("mousemove", ed.origin[0] + 50, ed.origin[1] + 50, "click", "5")
    ed.pointer_away()
    middle = (ed.origin[0] + VIEWPORT[0] // 2, ed.origin[1] + VIEWPORT[1] // 2)

    def canvas_y(zoom):
        """The picture's row and pixel, unzoomed, at the middle of the view."""
        def seen():
            img = wait_for(screen_settled(d, ed), "the view still")
            found = read_label(ed, img, *middle, zoom)
            return found and found[0] * 18 + (middle[1] - found[1]) / zoom
        return wait_for(seen, f"a label at the middle of the view at zoom {zoom}")
    before = canvas_y(1)
    check(before > 100 * 18, f"scrolled down: {before / 18:.0f} rows")
    ed.key("ctrl+equal")
    at2 = canvas_y(2)
    check(abs(at2 - before) <= 9, f"Ctrl++ about the middle: row {before / 18:.1f} there before, {at2 / 18:.1f} after")
    ed.key("ctrl+0")
    at1 = canvas_y(1)
    check(abs(at1 - before) <= 9, f"Ctrl+0 about the middle: row {before / 18:.1f} there before, {at1 / 18:.1f} after")
    ed.close()


def recovery_of_names_and_typing(d, binary, ref, work, editors):
    """A new picture saved as text, drawn on, killed: it comes back under its
    name and Ctrl+S writes there. A run of typing still open at the kill
    comes back too."""
    state = os.path.join(work, "state saved as")
    ed = Editor(d, binary, ref, XDG_STATE_HOME=state)
    editors.append(ed)
    d.xdo("mousemove", ed.rule_x0 + 200, ed.rule_y - 60)
    ed.locate_canvas()
    target = os.path.join(work, "new.diz")
    save_through_dialog(ed, "ctrl+shift+s", target, "Save as new.diz")
    d.xdo("mousemove", *ed.at(20 * 10 + 5, 5 * 18 + 9), "click", "1")
    wait_for(lambda: ed.cell_shows(d.shot(), 20, 5, 176), "a stroke after the save")
    ed.pointer_away()
    journal_settled(state)
    killed(ed)
    ed = start_and_recover(d, binary, ref, editors, state, "the saved-as picture's recovery question", ed.origin)
    wait_for(lambda: ed.cell_shows(d.shot(), 20, 5, 176), "the stroke after the save, recovered")
    saved = open(target, "rb").read()
    before = mapped_ids(d)
    ed.key("ctrl+s")
    wait_for(lambda: open(target, "rb").read() != saved, "Ctrl+S writes new.diz")
    check(mapped_ids(d) <= before, "Ctrl+S asked for no name")
    check(text_grid(open(target, "rb").read())[5][20] == 176, "new.diz holds the recovered stroke")
    ed.close()

    state = os.path.join(work, "state typing")
    ed = Editor(d, binary, ref, XDG_STATE_HOME=state)
    editors.append(ed)
    d.xdo("mousemove", ed.rule_x0 + 200, ed.rule_y - 60)
    ed.locate_canvas()
    journal_settled(state)
    folder = os.path.join(state, "nfopaint")
    size = sum(os.path.getsize(os.path.join(folder, f)) for f in os.listdir(folder))
    ed.key("t")
    d.xdo("mousemove", *ed.at(4 * 10 + 5, 8 * 18 + 9), "click", "1")
    d.xdo("type", "HELLO")
    wait_for(lambda: all(ed.cell_shows(d.shot(), 4 + i, 8, ord(ch)) for i, ch in enumerate("HELLO")), "HELLO typed")
    # The run is still open; it reaches the journal within two seconds.
    wait_for(lambda: sum(os.path.getsize(os.path.join(folder, f)) for f in os.listdir(folder)) > size,
             "the open run of typing in the journal")
    journal_settled(state)
    killed(ed)
    ed = start_and_recover(d, binary, ref, editors, state, "the typing's recovery question", ed.origin)
    wait_for(lambda: all(ed.cell_shows(d.shot(), 4 + i, 8, ord(ch)) for i, ch in enumerate("HELLO")),
             "the typing, recovered")
    ed.close()


def pc_font(d, binary, ref, work, editors):
    """View > Font > IBM VGA (Alt+V, F, V) on a loaded NFO: the VGA's glyphs,
    as FreeType draws its fonts-pc file, at zoom 1 and 2; Export picture
    writes the converter's bytes for --font vga; a click at 2x lands in the
    cell under the pointer; after a restart the window shows VGA again."""
    vga = load_reference(GLYPHREF, "/usr/share/fonts/pc/Px_IBM_VGA8.ttf", strike=0)
    check(vga[65][:2] == (8, 16), f"the VGA font's cell: {vga[65][:2]}")
    nfo = os.path.join(work, "in vga.nfo")
    lines = ["╔══╗ VGA ▓▒░█", "╚══╝ 8 x 16"]
    with open(nfo, "wb") as f:
        f.write("\r\n".join(lines).encode("cp437") + b"\r\n" * 7)
    expected = {(r, c): code for r, line in enumerate(lines) for c, code in enumerate(line.encode("cp437"))}
    config = tempfile.mkdtemp(prefix="config-", dir=d.home)

    def shows(img, zoom):
        return all(img.pixel(ed.origin[0] + (c * 8 + x) * zoom + dx, ed.origin[1] + (r * 16 + y) * zoom + dy)
                   == (BLACK if vga[code][2][y * 8 + x] == "1" else WHITE)
                   for (r, c), code in expected.items() for y in range(16) for x in range(8)
                   for dy in range(zoom) for dx in range(zoom))
    ed = Editor(d, binary, ref, args=[nfo], XDG_CONFIG_HOME=config)
    editors.append(ed)
    ed.pointer_away()
    ed.locate_by_corner(0xC9)
    ed.key("alt+v")
    ed.key("f", focus=False)
    ed.key("v", focus=False)
    wait_for(lambda: shows(d.shot(), 1), "the NFO in the VGA font at 1x")
    png = save_through_dialog(ed, "ctrl+e", os.path.join(work, "window vga.png"), "export in VGA")
    converted = os.path.join(work, "converted vga.png")
    subprocess.run([binary, "--convert-to", "png", "--font", "vga", "-o", converted, nfo], check=True,
                   env=d.env())
    check(png == open(converted, "rb").read(), "the window's VGA export is the converter's")
    width, height, _ = read_png(png)
    check((width, height) == (80 * 8, 8 * 16), f"the VGA picture's size: {width} x {height}")
    # Ctrl+wheel over the top-left pixel zooms about it, so the picture stays where it starts.
    d.xdo("mousemove", *ed.origin, "keydown", "ctrl", "click", "4", "keyup", "ctrl")
    wait_for(lambda: shows(d.shot(), 2), "the NFO in the VGA font at 2x")
    ed.key("ctrl+4")
    d.xdo("mousemove", *ed.at(2 * (12 * 8 + 4), 2 * (5 * 16 + 8)), "click", "1")
    expected[(5, 12)] = 219
    wait_for(lambda: shows(d.shot(), 2), "a full block painted at 2x in the cell under the pointer")
    ed.key("ctrl+s")
    wait_for(lambda: open(nfo, "rb").read().split(b"\r\n")[5][12:13] == b"\xdb", "the NFO saved")
    ed.key("ctrl+q")
    wait_for(lambda: not ed.alive(), "the editor closed, remembering its font")
    origin = ed.origin
    ed = Editor(d, binary, ref, args=[nfo], XDG_CONFIG_HOME=config)
    editors.append(ed)
    ed.origin = origin  # the window comes back where it was
    ed.pointer_away()
    wait_for(lambda: shows(d.shot(), 2), "the VGA font and the zoom again after a restart")
    ed.close()


def lettering(d, binary, ref, work, editors):
    """Tools > Lettering (Ctrl+Shift+L): "NFO" typed, Return, Enter: figlet's
    standard letters at the top-left, as one step that Ctrl+Z takes back;
    then a TheDraw face of the user's font folder, chosen in the filtered
    list, draws as the command line draws it."""
    data = tempfile.mkdtemp(prefix="data-", dir=d.home)
    os.makedirs(os.path.join(data, "nfopaint", "fonts"))
    shutil.copy(os.path.join(FIXTURES, "..", "tdf", "udm1x.tdf"), os.path.join(data, "nfopaint", "fonts"))
    ed = Editor(d, binary, ref, XDG_DATA_HOME=data)
    editors.append(ed)
    d.xdo("mousemove", ed.rule_x0 + 200, ed.rule_y - 60)
    ed.locate_canvas()
    ed.key("ctrl+z")  # the probe's cell
    wait_for(lambda: ed.cell_shows(d.shot(), *[(ed.shade_probe[0] - ed.origin[0]) // 10,
                                              (ed.shade_probe[1] - ed.origin[1]) // 18], 32), "the probe undone")
    standard = subprocess.run(["figlet", "-w", "10000", "-f", "standard", "NFO"], capture_output=True,
                              text=True, check=True).stdout.rstrip("\n").split("\n")
    expected = {(r, c): ord(ch) for r, line in enumerate(standard) for c, ch in enumerate(line.rstrip())}

    def shows(cells):
        img = d.shot()
        return all(ed.cell_shows(img, c, r, code, margin=1) for (r, c), code in cells.items())

    def letter_through_dialog(keys):
        before = open_by_shortcut(ed, "ctrl+shift+l", "the lettering dialog")
        for k in keys:
            if k.startswith("type:"):
                d.xdo("type", "--delay", "20", k[5:])
            else:
                d.xdo("key", k)
        wait_for(lambda: mapped_ids(d) <= before, "the lettering dialog closed")
        ed.key("Return")
    letter_through_dialog(["type:NFO", "Return"])
    wait_for(lambda: shows(expected), "figlet's standard NFO at the top-left")
    ed.key("ctrl+z")
    wait_for(lambda: shows({cell: 32 for cell in expected}), "the lettering taken back by one undo")

    # A face of a TheDraw collection in the user's folder, found through the filter.
    letter_through_dialog(["type:NFO", "Tab", "type:udm1x", "Tab", "Home", "Return"])
    said = subprocess.run([binary, "--lettering", "udm1x:1", "NFO"], capture_output=True, check=True,
                          env=d.env(XDG_DATA_HOME=data)).stdout.decode().rstrip("\n").split("\n")
    face = {(r, c): ch.encode("cp437")[0] for r, line in enumerate(said) for c, ch in enumerate(line.rstrip())}
    check(len(face) > 20, f"the command line's lettering in udm1x: {said}")
    wait_for(lambda: shows(face), "the TheDraw face drawn as the command line draws it")
    ed.close()


def find_replace_and_lines(d, binary, ref, work, editors):
    """On a real NFO of 1,137 lines: Ctrl+F finds a date and brings it into
    view, and F3 goes round the matches of a word; Ctrl+G 901 shows line 901
    at the top; Replace all of a word, then Ctrl+Z, saves back the file as it
    was."""
    source = os.path.join(FIXTURES, "..", "corpus", "dccdihoarder__DC-scene-NFO", "e-sof.nfo")
    nfo = os.path.join(work, "e-sof.nfo")
    shutil.copy(source, nfo)
    original = open(nfo, "rb").read()
    # Its lines as the editor reads them: the converter's code page 437 text of it, LF-ended.
    lines = subprocess.run([binary, "--convert-to", "nfo", "--eol", "lf", "-o", "-", nfo], capture_output=True,
                           check=True, env=d.env()).stdout.split(b"\n")
    ed = Editor(d, binary, ref, args=[nfo])
    editors.append(ed)
    ed.pointer_away()
    ed.locate_by_corner(ord("|"), 6)

    def text_at(img, x0, y0, text):
        return all(ed._matches(img, x0 + i * 10, y0, code, margin=2) for i, code in enumerate(text))

    def find_on_screen(text):
        img = d.shot()
        first = text[0]
        for y in range(ed.origin[1], ed.origin[1] + 440):
            for x in range(ed.origin[0], ed.origin[0] + 640):
                if ed._matches(img, x, y, first, margin=2) and text_at(img, x, y, text):
                    return x, y
        return None
    ed.key("ctrl+f")
    d.xdo("type", "--delay", "20", "01/06/01")
    wait_for(lambda: find_on_screen(b"01/06/01"), "the date brought into view")
    # "tutorial" is on two lines, far apart: from the view's place the later one, then F3 goes round.
    d.xdo("key", "ctrl+a")
    d.xdo("type", "--delay", "20", "tutorial")
    wait_for(lambda: find_on_screen(b"Self-Boot Tutorial"), "the later tutorial, after the date")
    ed.key("F3", focus=False)
    wait_for(lambda: find_on_screen(b"Game Tutorial"), "F3 round to the first tutorial")
    ed.key("F3", focus=False)
    wait_for(lambda: find_on_screen(b"Self-Boot Tutorial"), "F3 on to the later one again")
    ed.key("Escape", focus=False)

    # Go to line 901: at the top of the view, from its first column.
    before = open_by_shortcut(ed, "ctrl+g", "the Go to line box")
    d.xdo("key", "ctrl+a")
    d.xdo("type", "--delay", "20", "901")
    d.xdo("key", "Return")
    wait_for(lambda: mapped_ids(d) <= before, "the Go to line box closed")
    expected = lines[900]
    check(expected.strip() != b"", f"line 901 of the fixture has text: {expected!r}")
    wait_for(lambda: (lambda img: all(ed._matches(img, ed.origin[0] + c * 10, ed.origin[1], code)
                                      for c, code in enumerate(expected[:40])))(d.shot()),
             "line 901 at the top of the view")

    # Replace all of "Sega", then one undo: the file saves back byte for byte.
    ed.key("ctrl+h")
    d.xdo("type", "--delay", "20", "Sega")
    d.xdo("key", "Tab")
    d.xdo("type", "--delay", "20", "SEGA")
    d.xdo("key", "alt+a")

    def saved(predicate, what):
        # A button's mnemonic clicks it a moment later: Ctrl+S until the file holds it.
        def attempt():
            ed.key("ctrl+s", focus=False)
            return wait_for(lambda: predicate(open(nfo, "rb").read()), what, timeout=2)
        return wait_for(lambda: _try(attempt), what)
    saved(lambda data: data.count(b"SEGA") >= 54, "every Sega replaced and saved")
    ed.key("Escape", focus=False)
    ed.key("ctrl+z")
    saved(lambda data: data == original, "one undo, saved: the file as it was")
    ed.close()


def mirrored_rectangle(d, ed):
    """Tools > Mirror (M): one rectangle drag draws it and its mirror about
    the centre column; one Ctrl+Z takes both away."""
    ed.key("ctrl+4")
    ed.key("m")
    ed.key("r")

    def at(r, c):
        return ed.at(c * 10 + 5, r * 18 + 9)
    d.xdo("mousemove", *at(20, 3), "mousedown", "1", "mousemove", *at(22, 8), "mouseup", "1")
    corners = [(20, 3), (22, 8), (20, 8), (22, 3)]
    mirrored = [(r, 79 - c) for r, c in corners]
    # The right-hand half lies past the view: seen from the left, it is checked in the saved file below.
    wait_for(lambda: all(ed.cell_shows(d.shot(), c, r, 219) for r, c in corners), "the rectangle drawn")
    path = os.path.join(tempfile.mkdtemp(dir=d.home), "mirror.vkl")
    data = save_through_dialog(ed, "ctrl+s", path, "the mirrored rectangle saved")
    check(all(data[r * 80 + c] == 219 for r, c in corners + mirrored), "the rectangle and its mirror in the file")
    ed.key("ctrl+z")
    wait_for(lambda: all(ed.cell_shows(d.shot(), c, r, 32) for r, c in corners), "one undo took the rectangle away")
    ed.key("ctrl+s")
    wait_for(lambda: all(open(path, "rb").read()[r * 80 + c] == 32 for r, c in corners + mirrored),
             "both halves gone from the file after one undo")
    ed.close()


def write_png(path, width, height, dark):
    """A grey-scale PNG, black where dark(x, y) says, white elsewhere."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes(0 if dark(x, y) else 255 for x in range(width)) for y in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def pictures_and_brushes(d, ed, work):
    """File > Import picture (Ctrl+Shift+I): black rectangles on white come in
    floating as blocks, and Enter lays them down; View > Reference picture
    (Ctrl+Shift+R) shows a picture lightened under blank cells, never in an
    export, and Ctrl+R hides it; Half blocks (H) and Shading (G) at a click."""
    ed.key("ctrl+z")  # the probe's cell
    wait_for(lambda: ed.cell_shows(d.shot(), *[(ed.shade_probe[0] - ed.origin[0]) // 10,
                                              (ed.shade_probe[1] - ed.origin[1]) // 18], 32), "the probe undone")
    rects = os.path.join(work, "rectangles.png")
    write_png(rects, 200, 180, lambda x, y: (20 <= x < 60 and 36 <= y < 99) or (100 <= x < 140 and 135 <= y < 144))
    before = open_by_shortcut(ed, "ctrl+shift+i", "the picture's file dialog")
    type_path(d, rects)
    wait_for(dialog_up(d, before), "the import dialog")
    d.xdo("key", "Return")
    wait_for(lambda: mapped_ids(d) <= before, "the import dialog closed")
    ed.key("Return")
    blocks = {(r, c): 219 for r in (2, 3, 4) for c in range(2, 6)}
    blocks.update({(5, c): 223 for c in range(2, 6)})
    blocks.update({(7, c): 220 for c in range(10, 14)})
    blocks.update({(1, 3): 32, (6, 3): 32, (8, 11): 32})
    wait_for(lambda: (lambda img: all(ed.cell_shows(img, c, r, code) for (r, c), code in blocks.items()))(d.shot()),
             "the rectangles laid down as blocks")

    # The reference picture: black at 50 % under the blank cells, the blocks' ink as it is.
    dark = os.path.join(work, "dark.png")
    write_png(dark, 400, 300, lambda x, y: True)
    before = open_by_shortcut(ed, "ctrl+shift+r", "the reference picture's file dialog")
    type_path(d, dark)
    wait_for(lambda: mapped_ids(d) <= before, "the reference picture's dialog closed")
    blank = ed.at(30 * 10 + 5, 10 * 18 + 9)
    ink = ed.at(3 * 10 + 5, 3 * 18 + 9)
    wait_for(lambda: (lambda img: 100 <= img.pixel(*blank)[0] <= 160 and img.pixel(*ink) == BLACK)(d.shot()),
             "the reference picture under a blank cell, lightened, and the ink black")
    shown = save_through_dialog(ed, "ctrl+e", os.path.join(work, "with-reference.png"),
                                "the export with the reference picture shown")
    ed.key("ctrl+r")
    wait_for(lambda: d.shot().pixel(*blank) == WHITE, "Ctrl+R hides the reference picture")
    hidden = save_through_dialog(ed, "ctrl+e", os.path.join(work, "without-reference.png"),
                                 "the export with the reference picture hidden")
    check(shown == hidden, "the reference picture is in neither export")

    # Half blocks: the top half lit, then the bottom; the middle button darkens the top.
    ed.key("h")
    top, bottom = ed.at(30 * 10 + 5, 20 * 18 + 3), ed.at(30 * 10 + 5, 20 * 18 + 14)
    d.xdo("mousemove", *top, "click", "1")
    wait_for(lambda: ed.cell_shows(d.shot(), 30, 20, 223), "the top half lit: \u2580")
    d.xdo("mousemove", *bottom, "click", "1")
    wait_for(lambda: ed.cell_shows(d.shot(), 30, 20, 219), "then the bottom half: \u2588")
    d.xdo("mousemove", *top, "click", "2")
    wait_for(lambda: ed.cell_shows(d.shot(), 30, 20, 220), "the middle button on the top half: \u2584")
    ed.key("h")

    # Shading: four clicks step blank to the full block; the middle button steps back.
    ed.key("g")
    cell = ed.at(40 * 10 + 5, 20 * 18 + 9)
    for code in (176, 177, 178, 219):
        d.xdo("mousemove", *cell, "click", "1")
        wait_for(lambda: ed.cell_shows(d.shot(), 40, 20, code), f"shaded to {code}")
    d.xdo("mousemove", *cell, "click", "2")
    wait_for(lambda: ed.cell_shows(d.shot(), 40, 20, 178), "the middle button a shade back")
    ed.key("g")
    ed.close()


def run(binary, glyphref, font, slow_so):
    global GLYPHREF
    GLYPHREF = glyphref
    work = tempfile.mkdtemp(prefix="nfopaint-e2e-")
    d = Display(work)
    ref = load_reference(glyphref, font)
    editors = []

    def new_editor(**env):
        """A fresh editor, its canvas located by painting one cell."""
        ed = Editor(d, binary, ref, **env)
        editors.append(ed)
        d.xdo("mousemove", ed.rule_x0 + 200, ed.rule_y - 60)  # out of the way, over the menu bar
        ed.locate_canvas()
        return ed

    try:
        ed = Editor(d, binary, ref)
        editors.append(ed)
        img = d.shot()
        step("start-up")
        # The window's class is the one its desktop entry names, so that docks match the two.
        desktop = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "desktop",
                                    "io.github.nfopaint.desktop")).read()
        wm_class = next(line.split("=", 1)[1] for line in desktop.splitlines() if line.startswith("StartupWMClass="))
        main = next(t[0] for t in xshot.toplevels(d.name) if t[3] >= 600 and xshot.mapped(d.name, t[0]))
        said = subprocess.run(["xprop", "-id", main, "WM_CLASS"], capture_output=True, text=True, env=d.env()).stdout
        check(said.strip().endswith(f'"{wm_class}"'), f"the window's class: {said.strip()}")
        # 1. Start-up.
        x0, x1, y = ed.rule_x0, ed.rule_x1, ed.rule_y
        for dy in range(4):
            check(ed._black_run(img, y + dy)[1] - ed._black_run(img, y + dy)[0] >= 400, "rule 4 px")
        check(img.pixel((x0 + x1) // 2, y + 4) != BLACK, "rule exactly 4 px")
        for dx in range(3):
            check(img.pixel(x0 + dx, y + 100) == BLACK, "bar 3 px")
        check(img.pixel(x0 + 3, y + 100) != BLACK, "bar exactly 3 px")
        d.xdo("mousemove", x0 + 200, y - 60)  # out of the way, over the menu bar
        col, row = ed.locate_canvas()
        check((col, row) == ((ed.shade_probe[0] - ed.origin[0]) // 10, (ed.shade_probe[1] - ed.origin[1]) // 18),
              f"probe cell {col},{row}")
        check(0 <= ed.origin[0] - (x0 + 3) <= 2 and 0 <= ed.origin[1] - (y + 4) <= 2, f"canvas at {ed.origin}")
        img = d.shot()
        # The rest of the visible canvas is white, and both scroll bars stand beside it.
        vw, vh = 0, 0
        while img.pixel(ed.origin[0] + vw, ed.origin[1] + 200) == WHITE:
            vw += 1
        while img.pixel(ed.origin[0] + 200, ed.origin[1] + vh) == WHITE:
            vh += 1
        check(600 < vw < 800 and 400 < vh < 900, f"visible canvas {vw}x{vh}")
        global VIEWPORT
        VIEWPORT = (vw, vh)
        for yy in range(ed.origin[1], ed.origin[1] + vh):
            for xx in range(ed.origin[0], ed.origin[0] + vw):
                if not (col * 10 <= xx - ed.origin[0] < col * 10 + 10 and row * 18 <= yy - ed.origin[1] < row * 18 + 18):
                    if img.pixel(xx, yy) != WHITE:
                        raise Failure(f"canvas not white at {xx},{yy}")
        check(img.pixel(ed.origin[0] + vw + 5, ed.origin[1] + vh // 2) != WHITE, "vertical scroll bar")
        check(img.pixel(ed.origin[0] + vw // 2, ed.origin[1] + vh + 5) != WHITE, "horizontal scroll bar")

        step("clicks")
        # 2. Clicks.
        d.xdo("mousemove", *ed.at(25, 40), "click", "1")
        wait_for(lambda: ed.cell_shows(d.shot(), 2, 2, 176), "light shade at (2,2)")
        # The right button picks the cell's code over the full block chosen
        # since, and changes no cell: a left click after it paints the pick.
        ed.key("ctrl+4")
        before = d.shot()
        d.xdo("click", "3")
        d.xdo("mousemove", *ed.at(105, 40), "click", "1")
        after = wait_for(lambda: (lambda s: ed.cell_shows(s, 10, 2, 176) and s)(d.shot()), "the picked shade painted")
        # Only the status bar's texts may change beside the canvas.
        cx, cy = ed.at(100, 36)
        for yy in range(ed.origin[1], ed.origin[1] + vh):
            for xx in range(ed.origin[0], ed.origin[0] + vw):
                if not (cx <= xx < cx + 10 and cy <= yy < cy + 18) and before.pixel(xx, yy) != after.pixel(xx, yy):
                    raise Failure(f"right click changed the canvas at {xx},{yy}")
        d.xdo("mousemove", *ed.at(25, 40), "click", "2")
        wait_for(lambda: ed.cell_shows(d.shot(), 2, 2, 32), "middle click blanks")

        step("drag")
        # 3. A fast left drag across row 6 in three moves.
        d.xdo("mousemove", *ed.at(5, 6 * 18 + 5), "mousedown", "1", "mousemove", *ed.at(205, 6 * 18 + 5),
              "mousemove", *ed.at(405, 6 * 18 + 5), "mouseup", "1")
        wait_for(lambda: all(ed.cell_shows(s, c, 6, 176) for s in [d.shot()] for c in range(41)), "gapless drag")

        step("undo and redo")
        # The drag is one step: Ctrl+Z takes all of it back, both redo keys bring it back.
        def row6(code):
            return lambda: all(ed.cell_shows(s, c, 6, code) for s in [d.shot()] for c in range(41))
        ed.key("ctrl+z")
        wait_for(row6(32), "the drag undone")
        check(ed.cell_shows(d.shot(), 10, 2, 176), "undo took only the drag")
        ed.key("ctrl+shift+z")
        wait_for(row6(176), "the drag redone with Ctrl+Shift+Z")
        ed.key("ctrl+z")
        wait_for(row6(32), "the drag undone again")
        ed.key("ctrl+y")
        wait_for(row6(176), "the drag redone with Ctrl+Y")

        step("palettes")
        # 4. Palettes.
        for i in range(3):
            ed.open_palette(i)
            d.xdo("key", "Escape")
            wait_for(lambda: not ed.popup(d.shot()), "palette closed")
        gx, gy, _ = ed.open_palette(1)
        d.xdo("mousemove", gx + 30, gy + 7 * 18 + 9, "click", "1")  # N1961
        wait_for(lambda: not ed.popup(d.shot()), "pm2 closed by the pick")
        d.xdo("mousemove", *ed.at(25, 8 * 18 + 5), "click", "1")
        wait_for(lambda: ed.cell_shows(d.shot(), 2, 8, 196), "single line from pm2")
        ed.open_palette(2)
        for _ in range(18):
            d.xdo("key", "Down")
        d.xdo("key", "Return")  # the 18th item, N2052
        wait_for(lambda: not ed.popup(d.shot()), "pm3 closed by the pick")
        d.xdo("mousemove", *ed.at(35, 8 * 18 + 5), "click", "1")
        wait_for(lambda: ed.cell_shows(d.shot(), 3, 8, 205), "double line from pm3")
        ed.key("ctrl+4")
        d.xdo("mousemove", *ed.at(45, 8 * 18 + 5), "click", "1")
        wait_for(lambda: ed.cell_shows(d.shot(), 4, 8, 219), "full block from Ctrl+4")

        step("files")
        # 5. Files.
        saved = os.path.join(work, "pic")
        data = save_through_dialog(ed, "ctrl+s", saved + ".vkl", "save")
        expected = bytearray(b" " * 4000)
        expected[row * 80 + col] = 176
        expected[2 * 80 + 10] = 176
        for c in range(41):
            expected[6 * 80 + c] = 176
        expected[8 * 80 + 2], expected[8 * 80 + 3], expected[8 * 80 + 4] = 196, 205, 219
        check(data == bytes(expected), "saved bytes")
        fixture = os.path.join(work, "hundred.vkl")
        with open(fixture, "wb") as f:
            f.write(bytes([178]) * 100)
        n = open_by_shortcut(ed, "ctrl+o", "open dialog")
        type_path(d, fixture)
        wait_for(lambda: all(ed.cell_shows(s, c, r, 178) for s in [d.shot()] for r, c in [(0, 0), (0, 40), (1, 19)])
                 and ed.cell_shows(d.shot(), 20, 1, 32), "loaded fixture")
        picture = os.path.join(work, "shot")
        n = open_by_shortcut(ed, "ctrl+e", "export dialog")
        # The dialog offers hundred.png, the PNG filter chosen: the typed extension decides.
        type_path(d, picture + ".bmp")
        bmp = wait_for(lambda: os.path.exists(picture + ".bmp") and os.path.getsize(picture + ".bmp") == 2880054
                       and open(picture + ".bmp", "rb").read(), "exported picture")
        wait_for(lambda: windows(d) <= n, "export dialog closed")
        head = struct.unpack("<2sIHHIIiiHHIIiiII", bmp[:54])
        check(head == (b"BM", 2880054, 0, 0, 54, 40, 800, 900, 1, 32, 0, 2880000, 0, 0, 0, 0), f"BMP header {head}")
        img = d.shot()
        for yy in range(0, vh, 7):
            for xx in range(0, vw, 3):
                i = 54 + ((899 - yy) * 800 + xx) * 4
                if (bmp[i + 2], bmp[i + 1], bmp[i]) != img.pixel(ed.origin[0] + xx, ed.origin[1] + yy):
                    raise Failure(f"exported pixel {xx},{yy} differs from the screen")

        step("unsaved changes")
        # 6. Unsaved changes.
        d.xdo("mousemove", *ed.at(55, 20 * 18 + 5), "click", "1")
        wait_for(lambda: ed.cell_shows(d.shot(), 5, 20, 219), "a change")
        n = open_by_shortcut(ed, "ctrl+q", "unsaved-changes prompt")
        answer_box(d, n, ["Escape"], "the unsaved-changes prompt, cancelled")
        check(ed.alive(), "Cancel kept the window")

        step("bad load")
        # 7. A bad load: a FIFO gives the error box at once, and the editor goes on.
        fifo = os.path.join(work, "fifo")
        os.mkfifo(fifo)
        n = open_by_shortcut(ed, "ctrl+o", "open dialog for the fifo")
        # The picture is modified, so the prompt comes first; Cancel keeps it all.
        answer_box(d, n, ["Escape"], "the prompt before the load, cancelled")
        check(ed.alive(), "editor alive after the cancelled load")

        # Discard on close ends the program.
        n = open_by_shortcut(ed, "ctrl+q", "prompt again")
        answer_box(d, n, ["Tab", "space"], "Discard, which closes the editor", gone=lambda: not ed.alive())
        check(open(saved + ".vkl", "rb").read() == bytes(expected), "Discard saved nothing")

        # 7 again, on a fresh editor with nothing to save.
        ed = new_editor()
        # The probe modified the picture: save it so that no prompt comes first.
        save_through_dialog(ed, "ctrl+s", os.path.join(work, "probe.vkl"), "save")
        n = open_by_shortcut(ed, "ctrl+o", "open dialog")
        # A load that blocked on the FIFO would never show the box.
        type_path_then_box(d, n, fifo, ["Return"], "the error box for the FIFO")
        d.xdo("mousemove", *ed.at(65, 10 * 18 + 5), "click", "1")
        wait_for(lambda: ed.cell_shows(d.shot(), 6, 10, 176), "painting after the bad load")
        # A name with markup for a FIFO that has no writer: the box shows it as
        # text, where reading it as rich text would open the FIFO and freeze.
        save_through_dialog(ed, "ctrl+shift+s", os.path.join(work, "probe2.vkl"), "save")
        n = open_by_shortcut(ed, "ctrl+o", "open dialog for the marked-up name")
        type_path_then_box(d, n, f"/nonexistent/<img src={fifo}>.vkl", ["Return"],
                           "the error box for the marked-up name")
        d.xdo("mousemove", *ed.at(75, 10 * 18 + 5), "click", "1")
        wait_for(lambda: ed.cell_shows(d.shot(), 7, 10, 176), "painting after the marked-up name")
        ed.close()

        step("joining pen")
        joining_frame(d, new_editor(), work)

        step("text")
        text_round_trip(d, new_editor(), work)

        step("drawing tools")
        drawing_tools(d, new_editor(), work)

        step("pending work")
        pending_work(d, new_editor(), work)

        step("artist's kit")
        artists_kit(d, new_editor(), work)

        # The parts that start their own editors.
        for name, part in (("command line and zoom", desktop_program), ("whole NFOs", whole_nfos),
                           ("the view moves", view_moves), ("working through an NFO", working_through_an_nfo),
                           ("crash recovery", crash_recovery), ("lossless saves", lossless_saves),
                           ("a shrink with a redo waiting", shrink_with_a_redo_waiting),
                           ("long exports", long_exports), ("caret, centring and zoom", caret_centring_and_zoom),
                           ("recovery of names and typing", recovery_of_names_and_typing),
                           ("the PC's own font", pc_font), ("lettering", lettering),
                           ("find, replace and lines", find_replace_and_lines)):
            step(name)
            part(d, binary, ref, work, editors)

        step("mirror")
        mirrored_rectangle(d, new_editor())

        step("pictures into glyphs and the brushes")
        pictures_and_brushes(d, new_editor(), work)

        step("mouse reach")
        mouse_reach(d, new_editor(), work, vh)

        step("kill during save")
        # Kill during save: the file is the old picture or the new one, and nothing else is left.
        slow_dir = os.path.join(work, "slow")
        os.makedirs(slow_dir)
        trigger, mark = os.path.join(work, "trigger"), os.path.join(work, "mark")
        ed = new_editor(LD_PRELOAD=slow_so, NFOPAINT_SLOW_DIR=slow_dir, NFOPAINT_SLOW_TRIGGER=trigger,
                        NFOPAINT_SLOW_MARK=mark)
        target = os.path.join(slow_dir, "kill.vkl")
        old = save_through_dialog(ed, "ctrl+s", target, "first save")
        d.xdo("mousemove", *ed.at(75, 75), "click", "1")
        wait_for(lambda: ed.cell_shows(d.shot(), 7, 4, 176), "second change")
        open(trigger, "w").close()
        ed.key("ctrl+s")
        wait_for(lambda: os.path.exists(mark), "the save to start writing")
        ed.proc.send_signal(signal.SIGKILL)
        ed.proc.wait()
        after = open(target, "rb").read()
        check(after == old, "the old picture survives a kill mid-save")
        check(sorted(os.listdir(slow_dir)) == ["kill.vkl"], f"stray files {os.listdir(slow_dir)}")
        os.remove(trigger)

        step("storm")
        # A random storm of real input, then a save that matches the screen.
        ed = new_editor()
        arrows = ed.arrows(d.shot())
        rng = random.Random(int(os.environ.get("NFOPAINT_E2E_SEED", "7")))
        commands = []
        for _ in range(2000):
            kind = rng.random()
            x, y = ed.at(rng.randrange(0, vw - 10), rng.randrange(0, vh - 10))
            if kind < 0.45:
                mods = rng.choice([[], [], ["shift"], ["ctrl"], ["alt"]])
                b = rng.choice([1, 1, 2, 3])
                # mousedown/mouseup: "click" waits 100 ms after every click.
                commands += [["mousemove", x, y]] + [["keydown", m] for m in mods] + \
                            [["mousedown", b], ["mouseup", b]] + [["keyup", m] for m in mods]
            elif kind < 0.9:
                button = rng.choice([1, 1, 2])
                x2, y2 = ed.at(rng.randrange(0, vw - 10), rng.randrange(0, vh - 10))
                commands += [["mousemove", x, y], ["mousedown", button], ["mousemove", (x + x2) // 2, (y + y2) // 2],
                             ["mousemove", x2, y2], ["mouseup", button]]
            elif kind < 0.95:
                commands += [["mousemove", *rng.choice(arrows)], ["mousedown", 1], ["mouseup", 1], ["key", "Escape"]]
            else:
                # The tools, and what acts on a selection or the history.
                commands += [["key", rng.choice(["p", "l", "r", "b", "f", "s", "Escape", "Return", "Delete", "x", "y",
                                                 "ctrl+z", "ctrl+y", "ctrl+c", "ctrl+x", "ctrl+v"])]]
        step("storm: sending")
        for i in range(0, len(commands), 200):
            batch = []
            for c in commands[i:i + 200]:
                batch += [str(a) for a in c]
            d.xdo(*batch)
        check(ed.alive(), "editor survived the storm")
        # An Escape may have come before its palette opened; close any still open.
        wait_for(lambda: not ed.popup(d.shot()) or d.xdo("key", "Escape"), "no palette open after the storm")
        # A floating block is thrown away and the selection cleared, so that nothing lies over the cells.
        ed.key("Escape")
        ed.key("Escape", focus=False)
        ed.key("p", focus=False)
        step("storm: saving")
        data = save_through_dialog(ed, "ctrl+s", os.path.join(work, "storm.vkl"), "save after the storm")
        img = d.shot()
        for r in range(vh // 18):
            for c in range(vw // 10):
                if not ed.cell_shows(img, c, r, data[r * 80 + c]):
                    raise Failure(f"cell {r},{c} does not show saved byte {data[r * 80 + c]}")
        ed.close()
        return 0
    except Failure as e:
        print(f"FAIL: {e}", file=sys.stderr)
        # Into the test's own output folder, where ctest runs it.
        picture = os.path.abspath("e2e-failure.png")
        try:
            d.shot().save_png(picture)
            print(f"the screen at the failure: {picture}", file=sys.stderr)
        except Exception as shot_error:
            print(f"no screenshot: {shot_error}", file=sys.stderr)
        traceback.print_exc()
        return 1
    finally:
        for ed in editors:
            ed.close()
        d.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    start = time.monotonic()
    rc = run(*sys.argv[1:5])
    print(f"e2e {'passed' if rc == 0 else 'failed'} in {time.monotonic() - start:.1f} s")
    sys.exit(rc)
