#pragma once

#include "Pixels.h"

#include <QRgb>

#include <array>
#include <cstdint>
#include <memory>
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

} // namespace nfo

#include <memory>

namespace nfo {

// The Terminal stand-in's atlas for a requested pixel height, built on first
// request and shared by everything that draws in that font.
std::shared_ptr<const GlyphAtlas> SharedTerminalAtlas(int requestedPixels);

} // namespace nfo
