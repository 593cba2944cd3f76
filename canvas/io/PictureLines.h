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

} // namespace nfo
