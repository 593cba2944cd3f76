#include "PngWriter.h"

#include <QBuffer>
#include <QHash>
#include <QImageWriter>

namespace nfo {

namespace {

// The image's colours in order of first sight, or none when there are more than `most`.
QList<QRgb> Palette(const QImage &image, int most)
{
    QList<QRgb> colours;
    QHash<QRgb, int> seen;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QRgb last = ~line[0];
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x] | 0xFF000000u;
            if (c == last)
                continue;
            last = c;
            if (!seen.contains(c)) {
                if (colours.size() == most)
                    return {};
                seen.insert(c, int(colours.size()));
                colours << c;
            }
        }
    }
    return colours;
}

QImage Indexed(const QImage &image, const QList<QRgb> &colours)
{
    const bool mono = colours.size() <= 2;
    QImage out(image.size(), mono ? QImage::Format_Mono : QImage::Format_Indexed8);
    out.setColorTable(colours);
    out.fill(0);
    QHash<QRgb, int> index;
    for (int i = 0; i < colours.size(); ++i)
        index.insert(colours[i], i);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uchar *dst = out.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const int i = index.value(line[x] | 0xFF000000u);
            if (!mono)
                dst[x] = uchar(i);
            else if (i)
                dst[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    return out;
}

} // namespace

QByteArray EncodePng(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const QList<QRgb> colours = Palette(image, 256);
    const QImage written = colours.isEmpty() ? image.convertToFormat(QImage::Format_RGB888) : Indexed(image, colours);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(9);
    if (!writer.write(written))
        return {};
    return bytes;
}

std::optional<FileError> SavePng(const QString &path, const QImage &image)
{
    const QByteArray bytes = EncodePng(image);
    if (bytes.isEmpty())
        return FileError{FileError::Kind::Write, QStringLiteral("The picture could not be encoded as PNG")};
    return WriteFileAtomically(path, bytes);
}

} // namespace nfo
