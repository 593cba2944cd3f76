"""A private Xvfb on a free display, for the real-window suite and the benchmarks."""
import os
import subprocess


def start_xvfb(*extra):
    """Starts Xvfb and returns the process and its display name, once it is ready.

    -noreset: by default the server resets when its last client leaves, and
    drops any client that connected during the reset, so a program started
    just as the one before it quit would fail to open the display."""
    read, write = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                             "-noreset", *extra], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number:
        proc.kill()
        proc.wait()
        raise RuntimeError("Xvfb did not start")
    return proc, ":" + number


def stop_xvfb(proc):
    proc.terminate()
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
