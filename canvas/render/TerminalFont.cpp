#include "TerminalFont.h"

#include "Cp437.h"
#include "EmbeddedFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace nfo {

struct TerminalFont::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Face()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

namespace {

[[noreturn]] void Fail(const char *what, FT_Error error)
{
    throw std::runtime_error(std::string("Cannot load the Terminal font: ") + what + " (FreeType error "
                             + std::to_string(error) + ")");
}

} // namespace

int TerminalFont::RequestedPixelSize(double points, double dpi)
{
    return static_cast<int>(std::lround(points * dpi / 72.0));
}

int TerminalFont::NearestStrike(int requestedPixels, std::span<const int> strikeHeights)
{
    int best = -1;
    for (int i = 0; i < static_cast<int>(strikeHeights.size()); ++i) {
        if (best < 0)
            best = i;
        const int d = std::abs(strikeHeights[i] - requestedPixels);
        const int bestD = std::abs(strikeHeights[best] - requestedPixels);
        if (d < bestD || (d == bestD && strikeHeights[i] < strikeHeights[best]))
            best = i;
    }
    return best;
}

TerminalFont::TerminalFont(int requestedPixels, bool bold)
    : m_face(std::make_unique<Face>()), m_bold(bold)
{
    if (FT_Error e = FT_Init_FreeType(&m_face->library))
        Fail("init", e);
    const auto data = EmbeddedTerminusFont();
    if (FT_Error e = FT_New_Memory_Face(m_face->library, data.data(), static_cast<FT_Long>(data.size()), 0,
                                        &m_face->face))
        Fail("face", e);
    FT_Face f = m_face->face;
    if (f->num_fixed_sizes <= 0)
        Fail("no bitmap strikes", 0);
    for (int i = 0; i < f->num_fixed_sizes; ++i)
        m_strikes.push_back(f->available_sizes[i].height);
    const int strike = NearestStrike(requestedPixels, m_strikes);
    if (FT_Error e = FT_Select_Size(f, strike))
        Fail("strike", e);
    m_height = static_cast<int>(f->size->metrics.height >> 6);
    m_ascender = static_cast<int>(f->size->metrics.ascender >> 6);
}

TerminalFont::~TerminalFont() = default;

namespace {

FT_UInt GlyphIndex(FT_Face f, std::uint8_t code)
{
    return FT_Get_Char_Index(f, Cp437ToUnicode(code));
}

} // namespace

TerminalFont::Colours::Colours(std::uint32_t ink, std::uint32_t paper) : ink(ink), paper(paper)
{
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            bytes[b][i] = (b >> (7 - i)) & 1 ? ink : paper;
}

int TerminalFont::render(std::uint8_t code, std::vector<std::uint32_t> &pixels, const Colours &colours) const
{
    FT_Face f = m_face->face;
    if (FT_Load_Glyph(f, GlyphIndex(f, code), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
        return 0;
    FT_GlyphSlot slot = f->glyph;
    const int w = static_cast<int>(slot->advance.x >> 6) + (m_bold ? 1 : 0);
    const std::size_t first = pixels.size(), size = static_cast<std::size_t>(w) * m_height;
    // Eight pixels of slack, for whole-byte copies that run past a row's end.
    pixels.resize(first + size + 8);
    if (m_bold && FT_GlyphSlot_Own_Bitmap(slot) == 0)
        FT_Bitmap_Embolden(m_face->library, &slot->bitmap, 64, 0);
    const FT_Bitmap &bm = slot->bitmap;
    const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
    // The part of the bitmap that falls inside the cell.
    const int x0 = std::clamp(slot->bitmap_left, 0, w);
    const int x1 = std::max(x0, std::min(w, slot->bitmap_left + int(bm.width)));
    const bool whole = mono && x0 == slot->bitmap_left && x1 == x0 + int(bm.width);
    const int top = m_ascender - slot->bitmap_top;
    // Row by row, left to right: what a whole-byte copy spills past a row's
    // end is written over by what comes after.
    for (int y = 0; y < m_height; ++y) {
        std::uint32_t *out = pixels.data() + first + static_cast<std::size_t>(y) * w;
        const int r = y - top;
        if (r < 0 || r >= int(bm.rows)) {
            std::fill_n(out, w, colours.paper);
            continue;
        }
        const unsigned char *row = bm.buffer + static_cast<long>(r) * bm.pitch;
        std::fill_n(out, x0, colours.paper);
        if (whole) {
            // Eight pixels a byte; the last byte's spare bits are cleared.
            for (int x = x0, b = 0; x < x1; x += 8, ++b) {
                const unsigned bits = x1 - x >= 8 ? row[b] : row[b] & (0xFF00u >> (x1 - x));
                std::memcpy(out + x, colours.bytes[bits & 0xFF].data(), sizeof colours.bytes[0]);
            }
        } else {
            for (int x = x0; x < x1; ++x) {
                const unsigned c = unsigned(x - slot->bitmap_left);
                const bool ink = mono ? (row[c >> 3] >> (7 - (c & 7))) & 1 : row[c] >= 128;
                out[x] = ink ? colours.ink : colours.paper;
            }
        }
        std::fill(out + x1, out + w, colours.paper);
    }
    pixels.resize(first + size);
    return w;
}

} // namespace nfo
