#pragma once

#include "FileIo.h"

#include <QByteArray>
#include <QImage>

namespace nfo {

// A 32 bpp BI_RGB bitmap with the 54-byte header, rows bottom first.
QByteArray EncodeBmp(const QImage &image);
std::optional<FileError> SaveBmp(const QString &path, const QImage &image);

} // namespace nfo
