#include "GlyphAtlas.h"

#include "TerminalFont.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <type_traits>

namespace nfo {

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
    atlas.m_paper = paper;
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
    atlas.m_bitRows.assign(rows.begin(), rows.end());
    return atlas;
}

} // namespace nfo

namespace nfo {

std::shared_ptr<const GlyphAtlas> SharedTerminalAtlas(int requestedPixels)
{
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    static std::map<int, std::weak_ptr<const GlyphAtlas>> cache;
    // The last one made stays: the start measures the cell with it before
    // the canvas takes it, and would make it twice.
    static std::shared_ptr<const GlyphAtlas> last;
    if (auto atlas = cache[requestedPixels].lock())
        return atlas;
    last = std::make_shared<const GlyphAtlas>(GlyphAtlas::FromTerminal(TerminalFont(requestedPixels)));
    cache[requestedPixels] = last;
    return last;
}

} // namespace nfo
