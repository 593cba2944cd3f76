/* What the X probes share: a clock, the sort of their times, and a look at
 * whether a part of the screen has changed. */
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <time.h>

static double now_us(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

static int cmp(const void *a, const void *b)
{
    const double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

static int same(XImage *a, XImage *b, int w, int h)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (XGetPixel(a, x, y) != XGetPixel(b, x, y))
                return 0;
    return 1;
}
