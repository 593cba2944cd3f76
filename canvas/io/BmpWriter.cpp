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

void Put32(char *&p, std::uint32_t v)
{
    Put16(p, std::uint16_t(v & 0xFFFF));
    Put16(p, std::uint16_t(v >> 16));
}

constexpr std::uint32_t HeaderBytes = 14 + 40;

QImage AsRgb32(const QImage &source)
{
    return source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
}

void PutHeader(char *p, const QImage &image)
{
    constexpr std::uint32_t headerBytes = HeaderBytes;
    const std::uint32_t rowBytes = std::uint32_t(image.width()) * 4;
    const std::uint32_t pixelBytes = rowBytes * std::uint32_t(image.height());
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
}

// RGB32 in memory is B, G, R, 0xFF: already the bitmap's pixel order, so the
// rows only need reversing.
template<typename EachRow>
void BottomUpRows(const QImage &image, EachRow each)
{
    const std::size_t rowBytes = std::size_t(image.width()) * 4;
    for (int y = image.height() - 1; y >= 0; --y)
        each(reinterpret_cast<const char *>(image.constScanLine(y)), rowBytes);
}

} // namespace

QByteArray EncodeBmp(const QImage &source)
{
    const QImage image = AsRgb32(source);
    QByteArray out(qsizetype(HeaderBytes + image.width() * 4LL * image.height()), Qt::Uninitialized);
    PutHeader(out.data(), image);
    char *p = out.data() + HeaderBytes;
    BottomUpRows(image, [&](const char *row, std::size_t n) {
        std::memcpy(p, row, n);
        p += n;
    });
    return out;
}

std::optional<FileError> SaveBmp(const QString &path, const QImage &source)
{
    // Written from the image's own rows: no copy of the frame.
    const QImage image = AsRgb32(source);
    char header[HeaderBytes];
    PutHeader(header, image);
    std::vector<QByteArrayView> pieces{QByteArrayView(header, HeaderBytes)};
    pieces.reserve(std::size_t(image.height()) + 1);
    BottomUpRows(image, [&](const char *row, std::size_t n) { pieces.emplace_back(row, qsizetype(n)); });
    return WriteFileAtomically(path, pieces);
}

} // namespace nfo
