/*
 * Rasterises the 256 one-byte character codes into one shared pixel array and copies them from
 * there into images. Two factories prepare the glyphs, one from a terminal font's ink bytes and
 * one by painting with Qt, and each hands build a per-pixel ink test. build lays the glyphs end to
 * end, and glyphImage and blit later find them by offset and width. A cache at the end lets
 * holders of the same requested size share one atlas.
 */
#include "GlyphAtlas.h"

#include "Cp437.h"
#include "TerminalFont.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <map>
#include <type_traits>

namespace nfo {

template<typename InkAt>
void GlyphAtlas::build(int height, const std::array<int, 256> &widths, QRgb ink, QRgb paper, InkAt inkAt)
{
    m_height = height;
    m_width = widths;
    m_ink = ink;
    std::size_t total = 0;
    for (int c = 0; c < 256; ++c) {
        // Offsets are a running sum of glyph areas, so widths may differ: if codes 0 and 1 are 8
        // and 10 wide at height 16, code 2 starts at 128 + 160 = 288.
        m_offset[c] = static_cast<std::uint32_t>(total);
        total += static_cast<std::size_t>(widths[c]) * height;
    }
    m_pixels.assign(total, paper);
    for (int c = 0; c < 256; ++c) {
        std::uint32_t *g = m_pixels.data() + m_offset[c];
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < widths[c]; ++x)
                if (inkAt(static_cast<std::uint8_t>(c), x, y))
                    g[y * widths[c] + x] = ink;
    }
    const bool fixed = std::all_of(widths.begin(), widths.end(), [&](int w) { return w == widths[0]; });
    // Zero stands for widths that differ.
    m_fixedWidth = fixed ? widths[0] : 0;
}

GlyphAtlas GlyphAtlas::FromTerminal(const TerminalFont &font, QRgb ink, QRgb paper, GlyphEffects effects)
{
    std::array<TerminalFont::Glyph, 256> glyphs;
    std::array<int, 256> widths{};
    for (int c = 0; c < 256; ++c) {
        glyphs[c] = font.render(static_cast<std::uint8_t>(c));
        widths[c] = glyphs[c].width;
    }
    // The underline sits one row below the ascender row count but stays inside the cell: ascender
    // 12 and height 16 give row 13, while ascender 15 gives row 15 instead of 16.
    const int underlineRow = std::min(font.ascender() + 1, font.height() - 1);
    const int strikeRow = font.ascender() / 2 + 1;
    GlyphAtlas atlas;
    atlas.build(font.height(), widths, ink, paper, [&](std::uint8_t c, int x, int y) {
        return glyphs[c].ink[static_cast<std::size_t>(y) * widths[c] + x] != 0
               || (effects.underline && y == underlineRow) || (effects.strikeOut && y == strikeRow);
    });
    return atlas;
}

GlyphAtlas GlyphAtlas::FromQFont(const QFont &font, QRgb ink, QRgb paper)
{
    const QFontMetrics fm(font);
    std::array<int, 256> widths{};
    std::array<QImage, 256> images;
    const int height = std::max(1, fm.height());
    for (int c = 0; c < 256; ++c) {
        const QString text(QChar(Cp437ToUnicode(static_cast<std::uint8_t>(c))));
        widths[c] = std::max(0, fm.horizontalAdvance(text));
        // A glyph without advance still gets a one-pixel image to paint on; its stored width stays
        // 0, so build never samples it.
        QImage img(std::max(1, widths[c]), height, QImage::Format_RGB32);
        img.fill(paper);
        QPainter p(&img);
        p.setFont(font);
        p.setPen(QColor::fromRgb(ink));
        p.drawText(0, fm.ascent(), text);
        images[c] = img;
    }
    GlyphAtlas atlas;
    // Qt antialiases; a pixel nearer the ink than the paper counts as ink.
    const int paperLevel = qGray(paper), inkLevel = qGray(ink);
    atlas.build(height, widths, ink, paper, [&](std::uint8_t c, int x, int y) {
        const int g = qGray(images[c].pixel(x, y));
        // A tie stays paper: with ink 255 and paper 0, level 128 becomes ink and 127 does not.
        return std::abs(g - inkLevel) < std::abs(g - paperLevel);
    });
    return atlas;
}

QImage GlyphAtlas::glyphImage(std::uint8_t code) const
{
    // The image borrows the atlas's pixels without copying them, so the atlas must outlive it.
    return QImage(reinterpret_cast<const uchar *>(glyph(code)), width(code), m_height, width(code) * 4,
                  QImage::Format_RGB32);
}

QRect GlyphAtlas::blit(QImage &image, int x, int y, std::uint8_t code) const
{
    const int w = m_width[code];
    // Clipping is done in 64 bits so that x + w cannot overflow. At x = -3 with width 8, x0 is 0
    // and x1 is 5, and the source starts 3 pixels into each row.
    const long long x0 = std::max<long long>(x, 0);
    const long long y0 = std::max<long long>(y, 0);
    const long long x1 = std::min<long long>(static_cast<long long>(x) + w, image.width());
    const long long y1 = std::min<long long>(static_cast<long long>(y) + m_height, image.height());
    if (x0 >= x1 || y0 >= y1)
        return {};
    const qsizetype bpl = image.bytesPerLine();
    // bits() detaches a shared image, so it is called only once something is sure to be drawn.
    uchar *bits = image.bits();
    const std::uint32_t *src = glyph(code) + (y0 - y) * w + (x0 - x);
    const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * 4;
    uchar *dst = bits + y0 * bpl + x0 * 4;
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

namespace nfo {

std::shared_ptr<const GlyphAtlas> SharedTerminalAtlas(int requestedPixels)
{
    // Weak entries let an atlas go with its last holder; the next request for that size finds the
    // entry expired and replaces it.
    static std::map<int, std::weak_ptr<const GlyphAtlas>> cache;
    if (auto atlas = cache[requestedPixels].lock())
        return atlas;
    auto atlas = std::make_shared<const GlyphAtlas>(GlyphAtlas::FromTerminal(TerminalFont(requestedPixels)));
    cache[requestedPixels] = atlas;
    return atlas;
}

} // namespace nfo
