#pragma once

#include <QLatin1String>
#include <QObject>

#include <cstdio>
#include <cstdlib>

// A component of the window, found by its designed name.
template<typename T>
T *Part(const QObject &window, const char *name)
{
    T *part = window.findChild<T *>(QLatin1String(name));
    if (!part) {
        std::fprintf(stderr, "the window has no %s\n", name);
        std::abort();
    }
    return part;
}
