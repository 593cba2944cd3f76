/*
 * Builds a whole 32-bit bitmap file in memory, then hands the bytes to the atomic file writer. The
 * header goes out field by field through a cursor that each put moves forward, so the order of the
 * calls is the file layout.
 */
#include "BmpWriter.h"

#include <cstring>

namespace nfo {

namespace {

// Low byte first, whatever the host's byte order: 0x1234 goes out as 34 12.
void Put16(char *&p, std::uint16_t v)
{
    *p++ = char(v & 0xFF);
    *p++ = char(v >> 8);
}

void Put32(char *&p, std::uint32_t v)
{
    Put16(p, std::uint16_t(v & 0xFFFF));
    Put16(p, std::uint16_t(v >> 16));
}

} // namespace

QByteArray EncodeBmp(const QImage &source)
{
    const QImage image = source.format() == QImage::Format_RGB32 ? source
                                                                  : source.convertToFormat(QImage::Format_RGB32);
    constexpr std::uint32_t headerBytes = 14 + 40;
    // Four bytes a pixel keep each row a multiple of four, as the format demands, so no padding is
    // needed. A 2 x 2 image has 8-byte rows, 16 pixel bytes and 70 bytes in all.
    const std::uint32_t rowBytes = std::uint32_t(image.width()) * 4;
    const std::uint32_t pixelBytes = rowBytes * std::uint32_t(image.height());
    QByteArray out(qsizetype(headerBytes + pixelBytes), Qt::Uninitialized);
    char *p = out.data();
    *p++ = 'B';
    *p++ = 'M';
    Put32(p, headerBytes + pixelBytes);
    Put16(p, 0);
    Put16(p, 0);
    Put32(p, headerBytes);
    Put32(p, 40);
    Put32(p, std::uint32_t(image.width()));
    Put32(p, std::uint32_t(image.height()));
    Put16(p, 1);  // planes
    Put16(p, 32); // bits per pixel
    Put32(p, 0);  // BI_RGB
    Put32(p, pixelBytes);
    Put32(p, 0);
    Put32(p, 0);
    Put32(p, 0);
    Put32(p, 0);
    // RGB32 in memory is B, G, R, 0xFF: already the bitmap's pixel order.
    const uchar *bits = image.constBits();
    const qsizetype bpl = image.bytesPerLine();
    // A positive height in the header means bottom row first, hence the backward walk.
    for (int y = image.height() - 1; y >= 0; --y, p += rowBytes)
        std::memcpy(p, bits + y * bpl, rowBytes);
    return out;
}

std::optional<FileError> SaveBmp(const QString &path, const QImage &image)
{
    return WriteFileAtomically(path, EncodeBmp(image));
}

} // namespace nfo
