/*
 * Reads and writes whole files through QFile, a file that cannot be opened giving empty bytes or
 * false.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

inline QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}
