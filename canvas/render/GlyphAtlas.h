#pragma once

#include "Pixels.h"

#include <QRgb>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class QFont;
class QImage;

namespace nfo {

class TerminalFont;

struct GlyphEffects {
    bool underline = false;
    bool strikeOut = false;
};

// Every code's glyph as an opaque cell (ink over paper), ready to be copied
// into an RGB32 canvas scanline by scanline. Built once per font and rebuilt whole.
class GlyphAtlas {
public:
    static GlyphAtlas FromTerminal(const TerminalFont &font, QRgb ink = 0xFF000000, QRgb paper = 0xFFFFFFFF,
                                   GlyphEffects effects = {});
    // Any other face, drawn by Qt (needs a QGuiApplication).
    static GlyphAtlas FromQFont(const QFont &font, QRgb ink = 0xFF000000, QRgb paper = 0xFFFFFFFF);

    int height() const { return m_height; }
    int width(std::uint8_t code) const { return m_width[code]; }
    // Set when every glyph has the same advance.
    int fixedWidth() const { return m_fixedWidth; }
    const std::uint32_t *glyph(std::uint8_t code) const { return m_pixels.data() + m_offset[code]; }
    // True where the glyph has ink.
    bool inkAt(std::uint8_t code, int x, int y) const { return glyph(code)[y * width(code) + x] == m_ink; }

    // Copies the glyph with its top-left corner at (x, y), clipped to the image;
    // returns the rectangle that was written (empty when nothing was).
    QRect blit(Pixels image, int x, int y, std::uint8_t code) const;
    QRect blit(QImage &image, int x, int y, std::uint8_t code) const;

    // A glyph's rows as bits, the leftmost pixel in the top bit, set where
    // the ink is; null for a face that is not drawn in two colours.
    const std::uint32_t *bitRows(std::uint8_t code) const
    {
        return m_bitRows.empty() ? nullptr : m_bitRows.data() + std::size_t(code) * std::size_t(m_height);
    }
    QRgb ink() const { return m_ink; }
    QRgb paper() const { return m_paper; }

private:
    GlyphAtlas() = default;
    template<typename MakeGlyph>
    void build(int height, QRgb ink, QRgb paper, MakeGlyph makeGlyph);

    std::vector<std::uint32_t, UnzeroedAllocator<std::uint32_t>> m_pixels;
    std::vector<std::uint32_t> m_bitRows;
    std::array<std::uint32_t, 256> m_offset{};
    std::array<int, 256> m_width{};
    int m_height = 0;
    int m_fixedWidth = 0;
    QRgb m_ink = 0;
    QRgb m_paper = 0;
};

// In the header, so that a cell's copy takes the pixels' place in registers:
// a call with them in memory costs a stack guard a cell.
inline QRect GlyphAtlas::blit(Pixels image, int x, int y, std::uint8_t code) const
{
    const int w = m_width[code];
    const long long x0 = std::max<long long>(x, 0);
    const long long y0 = std::max<long long>(y, 0);
    const long long x1 = std::min<long long>(static_cast<long long>(x) + w, image.width);
    const long long y1 = std::min<long long>(static_cast<long long>(y) + m_height, image.height);
    if (x0 >= x1 || y0 >= y1)
        return {};
    const qsizetype bpl = image.stride;
    const std::uint32_t *src = glyph(code) + (y0 - y) * w + (x0 - x);
    const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * 4;
    std::uint32_t *dst = image.bits + y0 * bpl + x0;
    // Whole rows of the usual widths are copied with a fixed size, which the
    // compiler turns into plain moves instead of a library call per row.
    auto rows = [&](auto fixedBytes) {
        for (long long r = y0; r < y1; ++r, dst += bpl, src += w)
            std::memcpy(dst, src, fixedBytes);
    };
    switch (bytes) {
    case 32: rows(std::integral_constant<std::size_t, 32>{}); break;
    case 40: rows(std::integral_constant<std::size_t, 40>{}); break;
    default: rows(bytes); break;
    }
    return QRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

} // namespace nfo

#include <memory>

namespace nfo {

// The Terminal stand-in's atlas for a requested pixel height, built on first
// request and shared by everything that draws in that font.
std::shared_ptr<const GlyphAtlas> SharedTerminalAtlas(int requestedPixels);

} // namespace nfo
