#pragma once

#include <QImage>
#include <QSize>

#include <algorithm>
#include <functional>
#include <vector>

namespace nfo {

// A picture's pixels, a band of lines at a time, so that a large one is never
// in memory whole: band(first, count) gives an RGB32 image whose lines are
// the picture's lines first to first + count - 1.
struct PictureLines {
    QSize size;
    std::function<QImage(int first, int count)> band;
    // When known beforehand: every colour that the picture can hold, so that
    // an encoder need not look at every pixel first.
    std::vector<QRgb> colours;

    // How many lines make a band of about 4 MB.
    int bandLines() const { return std::max(1, (4 << 20) / std::max(1, size.width() * 4)); }
};

// The lines of an image in memory, shown where they are.
inline PictureLines LinesOf(const QImage &source)
{
    const QImage image = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    return {image.size(), [image](int first, int count) {
                return QImage(image.constScanLine(first), image.width(), count, image.bytesPerLine(),
                              QImage::Format_RGB32);
            },
            {}};
}

// The picture scaled up pixel for pixel, as the zoomed view shows it.
inline PictureLines Zoomed(PictureLines picture, int factor)
{
    if (factor <= 1)
        return picture;
    const QSize size = picture.size * factor;
    auto band = [source = std::move(picture.band), factor, width = size.width()](int first, int count) {
        const int from = first / factor;
        const QImage lines = source(from, (first + count - 1) / factor - from + 1);
        QImage out(width, count, QImage::Format_RGB32);
        for (int y = 0; y < count; ++y) {
            auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
            if (y > 0 && (first + y) % factor != 0) {
                std::copy_n(reinterpret_cast<const QRgb *>(out.constScanLine(y - 1)), width, to);
                continue;
            }
            const auto *in = reinterpret_cast<const QRgb *>(lines.constScanLine((first + y) / factor - from));
            for (int x = 0; x < lines.width(); ++x)
                to = std::fill_n(to, factor, in[x]);
        }
        return out;
    };
    return {size, std::move(band), std::move(picture.colours)};
}

} // namespace nfo
