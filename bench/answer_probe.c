/* Whether the window answers while long work runs: starts the work with real
 * keys and clicks through XTest, then moves the pointer from cell to cell of
 * the canvas for a while, each move as soon as the last was answered, and
 * times how long each waits until the status bar's pixels change. Each move
 * goes to a cell not shown for a while, so that whatever else changes the
 * status bar, the cell it shows next is never the one it shows already.
 *
 * usage: answer_probe RX RY RW RH X0 Y0 MS [key:KEYS | click:X,Y]...
 * RX RY RW RH: the part of the screen that shows the pointer's cell.
 * X0 Y0: the first of 50 x 10 cells of 10 x 18 pixels to move over; the
 * pointer starts one row above it. KEYS: as "ctrl+a" or "Return". Prints the
 * longest wait and the median in microseconds, and how many moves were made
 * in MS milliseconds. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "probe_common.h"
#include <X11/keysym.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { CellW = 10, CellH = 18 };

static void press_keys(Display *d, const char *keys)
{
    char copy[128];
    snprintf(copy, sizeof copy, "%s", keys);
    KeyCode held[4];
    int n = 0;
    for (char *part = strtok(copy, "+"); part; part = strtok(NULL, "+")) {
        const char *name = !strcmp(part, "ctrl") ? "Control_L" : !strcmp(part, "shift") ? "Shift_L"
                           : !strcmp(part, "alt")  ? "Alt_L"
                                                   : part;
        const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(name));
        if (code && n < 4) {
            held[n++] = code;
            XTestFakeKeyEvent(d, code, True, 0);
        }
    }
    while (n-- > 0)
        XTestFakeKeyEvent(d, held[n], False, 0);
}

int main(int argc, char **argv)
{
    if (argc < 8) {
        fprintf(stderr, "usage: %s RX RY RW RH X0 Y0 MS [key:KEYS | click:X,Y]...\n", argv[0]);
        return 2;
    }
    const int rx = atoi(argv[1]), ry = atoi(argv[2]), rw = atoi(argv[3]), rh = atoi(argv[4]);
    const int x0 = atoi(argv[5]), y0 = atoi(argv[6]);
    const double span = atof(argv[7]) * 1e3;
    Display *d = XOpenDisplay(NULL);
    int ev, er, maj, min;
    if (!d || !XTestQueryExtension(d, &ev, &er, &maj, &min) || rw <= 0 || rh <= 0) {
        fprintf(stderr, "no X display with XTest, or no part of the screen to watch\n");
        return 1;
    }
    const Window root = DefaultRootWindow(d);
    /* The pointer at its start, and the status bar showing it, before the
     * work: still for a tenth of a second, six times the status bar's wait. */
    XTestFakeMotionEvent(d, -1, x0, y0 - CellH, 0);
    XSync(d, False);
    XImage *last = XGetImage(d, root, rx, ry, (unsigned)rw, (unsigned)rh, AllPlanes, ZPixmap);
    for (double still = now_us(), began = still; now_us() - still < 1e5 && now_us() - began < 5e6;) {
        XImage *shown = XGetImage(d, root, rx, ry, (unsigned)rw, (unsigned)rh, AllPlanes, ZPixmap);
        if (!same(last, shown, rw, rh))
            still = now_us();
        XDestroyImage(last);
        last = shown;
    }
    XDestroyImage(last);
    for (int i = 8; i < argc; ++i) {
        int x, y;
        if (!strncmp(argv[i], "key:", 4))
            press_keys(d, argv[i] + 4);
        else if (sscanf(argv[i], "click:%d,%d", &x, &y) == 2) {
            XTestFakeMotionEvent(d, -1, x, y, 0);
            XTestFakeButtonEvent(d, 1, True, 0);
            XTestFakeButtonEvent(d, 1, False, 0);
            XTestFakeMotionEvent(d, -1, x0, y0 - CellH, 0);
        }
    }
    XSync(d, False);
    const double start = now_us();
    size_t cap = 1024, n = 0;
    double *waits = malloc(cap * sizeof *waits);
    for (int k = 0; now_us() - start < span; ++k) {
        XImage *before = XGetImage(d, root, rx, ry, (unsigned)rw, (unsigned)rh, AllPlanes, ZPixmap);
        const double sent = now_us();
        XTestFakeMotionEvent(d, -1, x0 + k % 50 * CellW, y0 + k / 50 % 10 * CellH, 0);
        XFlush(d);
        double took = 10e6;
        while (now_us() - sent < 10e6) {
            XImage *shown = XGetImage(d, root, rx, ry, (unsigned)rw, (unsigned)rh, AllPlanes, ZPixmap);
            const int changed = !same(before, shown, rw, rh);
            XDestroyImage(shown);
            if (changed) {
                took = now_us() - sent;
                break;
            }
        }
        XDestroyImage(before);
        if (n == cap)
            waits = realloc(waits, (cap *= 2) * sizeof *waits);
        waits[n++] = took;
    }
    double longest = 0;
    for (size_t i = 0; i < n; ++i)
        longest = waits[i] > longest ? waits[i] : longest;
    qsort(waits, n, sizeof *waits, cmp);
    printf("max_us %.1f median_us %.1f moves %zu\n", longest, waits[n / 2], n);
    free(waits);
    XCloseDisplay(d);
    return 0;
}
