#pragma once

#include <QByteArray>

// A SAUCE record of 128 bytes with its comment count and file size, as a
// SAUCE writer makes it.
inline QByteArray Sauce(int comments, quint32 fileSize)
{
    QByteArray s("SAUCE00");
    s += QByteArray(35, ' ') + QByteArray(20, ' ') + QByteArray(20, ' ') + QByteArray("20261221");
    for (int i = 0; i < 4; ++i)
        s += char(fileSize >> (8 * i) & 0xFF);
    s += QByteArray(104 - s.size(), '\0');
    s += char(comments);
    s += QByteArray(128 - s.size(), '\0');
    return s;
}
