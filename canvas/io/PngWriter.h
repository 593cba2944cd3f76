#pragma once

#include "FileIo.h"

#include <QByteArray>
#include <QImage>

namespace nfo {

// The picture as PNG in its smallest faithful form: 1 bit per pixel when it
// holds two colours, indexed when it holds up to 256, else 24-bit colour.
// Decoded, its pixels are the image's.
QByteArray EncodePng(const QImage &image);
std::optional<FileError> SavePng(const QString &path, const QImage &image);

} // namespace nfo
