#pragma once

#include "FileIo.h"
#include "PictureLines.h"

#include <QByteArray>

class QImage;

namespace nfo {

// A 32 bpp BI_RGB bitmap with the 54-byte header, rows bottom first, written
// a band at a time; a picture past the format's 4 GB is refused.
std::optional<FileError> WriteBmp(const PictureLines &picture, const ByteSink &sink, const Progress &progress = {});
QByteArray EncodeBmp(const QImage &image);
std::optional<FileError> SaveBmp(const QString &path, const PictureLines &picture, const Progress &progress = {});
inline std::optional<FileError> SaveBmp(const QString &path, const QImage &image)
{
    return SaveBmp(path, LinesOf(image));
}

// Whether the format's 32-bit sizes can hold a bitmap of this size.
bool FitsBmp(QSize size);

} // namespace nfo
