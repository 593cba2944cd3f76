#include "GlyphAtlas.h"

#include "Cp437.h"
#include "TerminalFont.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <type_traits>

namespace nfo {

template<typename MakeGlyph>
void GlyphAtlas::build(int height, QRgb ink, QRgb paper, MakeGlyph makeGlyph)
{
    m_height = height;
    m_ink = ink;
    std::vector<std::uint8_t> mask;
    bool fixed = true;
    for (int c = 0; c < 256; ++c) {
        // The glyph's ink, one byte per pixel, width x height.
        const int w = makeGlyph(static_cast<std::uint8_t>(c), mask);
        m_offset[c] = static_cast<std::uint32_t>(m_pixels.size());
        m_width[c] = w;
        fixed = fixed && w == m_width[0];
        if (m_pixels.empty())
            m_pixels.reserve(std::size_t(256) * w * height);
        const std::size_t n = std::size_t(w) * height;
        m_pixels.resize(m_offset[c] + n);
        std::uint32_t *out = m_pixels.data() + m_offset[c];
        for (std::size_t i = 0; i < n; ++i)
            out[i] = mask[i] ? ink : paper;
    }
    m_fixedWidth = fixed ? m_width[0] : 0;
}

GlyphAtlas GlyphAtlas::FromTerminal(const TerminalFont &font, QRgb ink, QRgb paper, GlyphEffects effects)
{
    const int height = font.height();
    const int underlineRow = std::min(font.ascender() + 1, height - 1);
    const int strikeRow = font.ascender() / 2 + 1;
    // First every glyph's rows as bits, which stay in the cache while FreeType
    // works; then the pixels, in one pass.
    std::vector<std::uint32_t, UnzeroedAllocator<std::uint32_t>> rows(std::size_t(256) * height);
    GlyphAtlas atlas;
    atlas.m_height = height;
    atlas.m_ink = ink;
    std::size_t total = 0;
    bool fixed = true;
    for (int c = 0; c < 256; ++c) {
        std::uint32_t *glyph = rows.data() + std::size_t(c) * height;
        const int w = font.renderRows(static_cast<std::uint8_t>(c), glyph);
        const std::uint32_t cell = w > 0 ? ~0u << (32 - w) : 0u;
        if (effects.underline)
            glyph[underlineRow] = cell;
        if (effects.strikeOut)
            glyph[strikeRow] = cell;
        atlas.m_width[c] = w;
        fixed = fixed && w == atlas.m_width[0];
        atlas.m_offset[c] = static_cast<std::uint32_t>(total);
        total += std::size_t(w) * height;
    }
    // Each byte of bits as its eight pixels, put together from its two halves.
    std::array<std::array<std::uint32_t, 4>, 16> halves;
    for (int n = 0; n < 16; ++n)
        for (int i = 0; i < 4; ++i)
            halves[n][i] = (n >> (3 - i)) & 1 ? ink : paper;
    std::array<std::array<std::uint32_t, 8>, 256> pixels;
    for (int b = 0; b < 256; ++b) {
        std::memcpy(pixels[b].data(), halves[b >> 4].data(), sizeof halves[0]);
        std::memcpy(pixels[b].data() + 4, halves[b & 15].data(), sizeof halves[0]);
    }
    // Eight pixels of slack: a row's last byte may write past its end, onto
    // the next row, which is written after it.
    atlas.m_pixels.resize(total + 8);
    for (int c = 0; c < 256; ++c) {
        const int w = atlas.m_width[c];
        std::uint32_t *out = atlas.m_pixels.data() + atlas.m_offset[c];
        const std::uint32_t *glyph = rows.data() + std::size_t(c) * height;
        if (w <= 16) {
            // Every strike of the terminal face: one or two bytes a row.
            // Of the second byte, no more than the glyph reaches: two, four or
            // all eight of its pixels.
            const int second = w <= 8 ? 0 : w <= 10 ? 2 : w <= 12 ? 4 : 8;
            for (int y = 0; y < height; ++y, out += w) {
                std::memcpy(out, pixels[glyph[y] >> 24].data(), 8 * sizeof(std::uint32_t));
                const std::uint32_t *next = pixels[(glyph[y] >> 16) & 0xFF].data();
                if (second == 8)
                    std::memcpy(out + 8, next, 8 * sizeof(std::uint32_t));
                else if (second == 4)
                    std::memcpy(out + 8, next, 4 * sizeof(std::uint32_t));
                else if (second == 2)
                    std::memcpy(out + 8, next, 2 * sizeof(std::uint32_t));
            }
            continue;
        }
        for (int y = 0; y < height; ++y, out += w)
            for (int x = 0; x < w; x += 8)
                std::memcpy(out + x, pixels[(glyph[y] << x) >> 24].data(), sizeof pixels[0]);
    }
    atlas.m_pixels.resize(total);
    atlas.m_fixedWidth = fixed ? atlas.m_width[0] : 0;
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
    atlas.build(height, ink, paper, [&](std::uint8_t c, std::vector<std::uint8_t> &mask) {
        mask.assign(std::size_t(widths[c]) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < widths[c]; ++x) {
                const int g = qGray(images[c].pixel(x, y));
                mask[std::size_t(y) * widths[c] + x] = std::abs(g - inkLevel) < std::abs(g - paperLevel);
            }
        return widths[c];
    });
    return atlas;
}

QRect GlyphAtlas::blit(QImage &image, int x, int y, std::uint8_t code) const
{
    const int w = m_width[code];
    const long long x0 = std::max<long long>(x, 0);
    const long long y0 = std::max<long long>(y, 0);
    const long long x1 = std::min<long long>(static_cast<long long>(x) + w, image.width());
    const long long y1 = std::min<long long>(static_cast<long long>(y) + m_height, image.height());
    if (x0 >= x1 || y0 >= y1)
        return {};
    const qsizetype bpl = image.bytesPerLine();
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
    static std::map<int, std::weak_ptr<const GlyphAtlas>> cache;
    if (auto atlas = cache[requestedPixels].lock())
        return atlas;
    auto atlas = std::make_shared<const GlyphAtlas>(GlyphAtlas::FromTerminal(TerminalFont(requestedPixels)));
    cache[requestedPixels] = atlas;
    return atlas;
}

} // namespace nfo
