/* What a user feels: the time from a real button press over a cell to the
 * moment the X server holds that cell's new pixels. Presses go through XTest;
 * the cell is read back with XGetImage until it changes.
 *
 * usage: latency_probe X0 Y0 COLS ROWS N
 * Presses N fresh cells of 10 x 18 pixels, row by row from the screen point
 * (X0, Y0), and prints the median and the 90th percentile in microseconds. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "probe_common.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { CellW = 10, CellH = 18 };

int main(int argc, char **argv)
{
    if (argc != 6) {
        fprintf(stderr, "usage: %s X0 Y0 COLS ROWS N\n", argv[0]);
        return 2;
    }
    const int x0 = atoi(argv[1]), y0 = atoi(argv[2]), cols = atoi(argv[3]), rows = atoi(argv[4]), n = atoi(argv[5]);
    if (cols <= 0 || rows <= 0 || n <= 0 || n > cols * rows) {
        fprintf(stderr, "need 0 < N <= COLS * ROWS\n");
        return 2;
    }
    Display *d = XOpenDisplay(NULL);
    int ev, er, maj, min;
    if (!d || !XTestQueryExtension(d, &ev, &er, &maj, &min)) {
        fprintf(stderr, "no X display with XTest\n");
        return 1;
    }
    const Window root = DefaultRootWindow(d);
    double *times = calloc((size_t)n, sizeof *times);
    int missed = 0;
    for (int i = 0; i < n; ++i) {
        const int cx = x0 + (i % cols) * CellW, cy = y0 + (i / cols) * CellH;
        XTestFakeMotionEvent(d, -1, cx + CellW / 2, cy + CellH / 2, 0);
        XSync(d, False);
        XImage *before = XGetImage(d, root, cx, cy, CellW, CellH, AllPlanes, ZPixmap);
        const double start = now_us();
        XTestFakeButtonEvent(d, 1, True, 0);
        XFlush(d);
        double took = -1;
        while (now_us() - start < 2e6) {
            XImage *shown = XGetImage(d, root, cx, cy, CellW, CellH, AllPlanes, ZPixmap);
            const int changed = !same(before, shown, CellW, CellH);
            XDestroyImage(shown);
            if (changed) {
                took = now_us() - start;
                break;
            }
        }
        XTestFakeButtonEvent(d, 1, False, 0);
        XSync(d, False);
        XDestroyImage(before);
        if (took < 0)
            ++missed;
        times[i - missed] = took;
    }
    const int got = n - missed;
    if (got == 0) {
        fprintf(stderr, "no press changed its cell\n");
        return 1;
    }
    qsort(times, (size_t)got, sizeof *times, cmp);
    printf("median_us %.1f p90_us %.1f presses %d missed %d\n", times[got / 2], times[(got * 9) / 10], got, missed);
    free(times);
    XCloseDisplay(d);
    return missed ? 1 : 0;
}
