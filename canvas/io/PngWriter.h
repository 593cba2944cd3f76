#pragma once

#include "FileIo.h"
#include "PictureLines.h"

#include <QByteArray>

class QImage;

namespace nfo {

// The picture as PNG in its smallest faithful form: a palette of 1, 2, 4 or
// 8 bits a pixel when it holds up to 256 colours, else 24-bit colour.
// Decoded, its pixels are the picture's. Made a band at a time, in two
// passes when its colours are not known: the colours first, then the rows.
std::optional<FileError> WritePng(const PictureLines &picture, const ByteSink &sink, const Progress &progress = {});
// zlib's level for rows of so many bytes in all: the default, but for the
// largest pictures a faster one, which takes half the time for about 8 % more.
int PngCompressionLevel(std::size_t rowBytes);
std::optional<FileError> SavePng(const QString &path, const PictureLines &picture, const Progress &progress = {});
inline std::optional<FileError> SavePng(const QString &path, const QImage &image)
{
    return SavePng(path, LinesOf(image));
}
// The bytes of an image's PNG; empty when it cannot be made.
QByteArray EncodePng(const QImage &image);

} // namespace nfo
