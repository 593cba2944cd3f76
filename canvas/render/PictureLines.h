#pragma once

#include "Pixels.h"

#include <QRgb>
#include <QSize>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

class QImage;

namespace nfo {

// A picture's pixels, a band of lines at a time, so that a large one is never
// in memory whole: band(first, count) gives RGB32 pixels whose lines are the
// picture's lines first to first + count - 1.
struct PictureLines {
    QSize size;
    std::function<PixelBand(int first, int count)> band;
    // When known beforehand: every colour that the picture can hold, so that
    // an encoder need not look at every pixel first.
    std::vector<QRgb> colours;
    // When the picture is of two colours, colours[0] and colours[1]: lines
    // first to first + count - 1 as bits, set where colours[1] is, the
    // leftmost pixel in a byte's top bit, each line `rowBytes` long. Made
    // straight from the glyphs, with no pixels in between.
    std::function<void(int first, int count, std::uint8_t *bits, std::size_t rowBytes)> bits;

    // How many lines make a band of about 4 MB.
    int bandLines() const { return std::max(1, (4 << 20) / std::max(1, size.width() * 4)); }
};

// Told before each band how many of the picture's lines are written; false
// stops the write, which then fails and leaves its target as it was.
using Progress = std::function<bool(int linesDone)>;

// The lines of an image in memory, shown where they are.
PictureLines LinesOf(const QImage &image);

// The picture scaled up pixel for pixel, as the zoomed view shows it.
inline PictureLines Zoomed(PictureLines picture, int factor)
{
    if (factor <= 1)
        return picture;
    const QSize size = picture.size * factor;
    auto band = [source = std::move(picture.band), factor, width = size.width()](int first, int count) {
        const int from = first / factor;
        const PixelBand lines = source(from, (first + count - 1) / factor - from + 1);
        PixelBand out(width, count);
        Pixels to = out.pixels();
        for (int y = 0; y < count; ++y) {
            std::uint32_t *row = to.line(y);
            if (y > 0 && (first + y) % factor != 0) {
                std::copy_n(to.line(y - 1), width, row);
                continue;
            }
            const std::uint32_t *in = lines.line((first + y) / factor - from);
            for (int x = 0; x < lines.width(); ++x)
                row = std::fill_n(row, factor, in[x]);
        }
        return out;
    };
    return {size, std::move(band), std::move(picture.colours), {}};
}

} // namespace nfo
