/*
 * Streams a picture as a 32-bit bitmap: a 54-byte header, then the pixel rows from the bottom up.
 * The size is checked first because the header's fields are 32 bits wide. Rows go to the sink as
 * views into each band, so the whole picture is never gathered here.
 */
#include "BmpWriter.h"

#include <cstring>
#include <vector>

namespace nfo {

namespace {

void Put16(char *&p, std::uint16_t v)
{
    *p++ = char(v & 0xFF);
    *p++ = char(v >> 8);
}

// Low half first, so 54 is stored as 36 00 00 00 in hex.
void Put32(char *&p, std::uint32_t v)
{
    Put16(p, std::uint16_t(v & 0xFFFF));
    Put16(p, std::uint16_t(v >> 16));
}

constexpr std::uint32_t HeaderBytes = 14 + 40;

// Needs HeaderBytes of room and a size that passed FitsBmp, or the 32-bit products wrap. A 640 by
// 800 picture has 2560-byte rows, which need no padding, and a file size of 2048054.
void PutHeader(char *p, QSize size)
{
    constexpr std::uint32_t headerBytes = HeaderBytes;
    const std::uint32_t rowBytes = std::uint32_t(size.width()) * 4;
    const std::uint32_t pixelBytes = rowBytes * std::uint32_t(size.height());
    *p++ = 'B';
    *p++ = 'M';
    Put32(p, headerBytes + pixelBytes);
    Put16(p, 0);
    Put16(p, 0);
    Put32(p, headerBytes);
    Put32(p, 40);
    Put32(p, std::uint32_t(size.width()));
    // A positive height tells readers that the bottom row comes first.
    Put32(p, std::uint32_t(size.height()));
    Put16(p, 1);  // planes
    Put16(p, 32); // bits per pixel
    Put32(p, 0);  // BI_RGB
    Put32(p, pixelBytes);
    Put32(p, 0);
    Put32(p, 0);
    Put32(p, 0);
    Put32(p, 0);
}

FileError TooLarge(QSize size)
{
    return {FileError::Kind::Write,
            QStringLiteral("A BMP file holds at most 4 GB, and this picture would take %1 bytes; PNG has no such limit")
                .arg(HeaderBytes + qint64(size.width()) * 4 * size.height())};
}

} // namespace

bool FitsBmp(QSize size)
{
    // Widened before multiplying, so the product cannot wrap in 32 bits: 32768 by 32768 takes
    // 4294967296 bytes of pixels alone and is refused.
    return HeaderBytes + std::uint64_t(size.width()) * 4 * std::uint64_t(size.height()) <= 0xFFFFFFFFu;
}

std::optional<FileError> WriteBmp(const PictureLines &picture, const ByteSink &write, const Progress &progress)
{
    if (!FitsBmp(picture.size))
        return TooLarge(picture.size);
    char header[HeaderBytes];
    PutHeader(header, picture.size);
    const QByteArrayView head(header, HeaderBytes);
    if (auto error = write(std::span(&head, 1)))
        return error;
    // Bottom first, a band at a time, each written from its own rows. RGB32
    // in memory is B, G, R, 0xFF: already the bitmap's pixel order.
    const int step = picture.bandLines();
    const qsizetype rowBytes = qsizetype(picture.size.width()) * 4;
    std::vector<QByteArrayView> rows;
    // With 50 lines and a step of 16 the bands start at 34, 18, 2 and 0, the last being 2 lines
    // high. Progress hears the lines already written: 0, 16, 32, 48.
    for (int end = picture.size.height(); end > 0; end -= step) {
        const int first = std::max(0, end - step);
        if (progress && !progress(picture.size.height() - end))
            return FileError::Stopped();
        // The views in rows point into this band, so it must live until write returns.
        const PixelBand band = picture.band(first, end - first);
        rows.clear();
        for (int y = end - first - 1; y >= 0; --y)
            rows.emplace_back(reinterpret_cast<const char *>(band.line(y)), rowBytes);
        if (auto error = write(rows))
            return error;
    }
    return std::nullopt;
}

std::optional<FileError> SaveBmp(const QString &path, const PictureLines &picture, const Progress &progress)
{
    // Refused before a temporary file is made for it.
    if (!FitsBmp(picture.size))
        return TooLarge(picture.size);
    // Capturing by reference works because the producer runs before this call returns.
    return WriteFileAtomically(path, [&](const ByteSink &write) { return WriteBmp(picture, write, progress); });
}

} // namespace nfo
