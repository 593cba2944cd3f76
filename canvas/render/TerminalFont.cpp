#include "TerminalFont.h"

#include "Cp437.h"
#include "EmbeddedFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_SYNTHESIS_H

#include <algorithm>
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

TerminalFont::TerminalFont(const std::string &outlineFile) : m_face(std::make_unique<Face>())
{
    const auto fail = [&](const char *what, FT_Error error) {
        throw std::runtime_error("Cannot read the font \"" + outlineFile + "\": " + what + " (FreeType error "
                                 + std::to_string(error) + ")");
    };
    if (FT_Error e = FT_Init_FreeType(&m_face->library))
        fail("init", e);
    if (FT_Error e = FT_New_Face(m_face->library, outlineFile.c_str(), 0, &m_face->face))
        fail("it is not a font FreeType reads", e);
    FT_Face f = m_face->face;
    // One pixel a hundred units: a font of another grid would not land on whole pixels.
    if (!FT_IS_SCALABLE(f) || f->units_per_EM % 100 != 0 || f->ascender % 100 != 0 || f->descender % 100 != 0)
        fail("it is not drawn on a grid of 100 units a pixel", 0);
    if (FT_Error e = FT_Set_Pixel_Sizes(f, 0, FT_UInt(f->units_per_EM / 100)))
        fail("size", e);
    m_ascender = f->ascender / 100;
    m_height = (f->ascender - f->descender) / 100;
    if (m_height < 1 || m_height > 64)
        fail("its cell is not of a text mode's size", 0);
}

TerminalFont::~TerminalFont() = default;

namespace {

FT_UInt GlyphIndex(FT_Face f, std::uint8_t code)
{
    return FT_Get_Char_Index(f, Cp437ToUnicode(code));
}

} // namespace

int TerminalFont::renderRows(std::uint8_t code, std::uint32_t *rows) const
{
    FT_Face f = m_face->face;
    if (FT_Load_Glyph(f, GlyphIndex(f, code), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) {
        std::fill_n(rows, m_height, 0u);
        return 0;
    }
    FT_GlyphSlot slot = f->glyph;
    const int w = std::min(MaxWidth, static_cast<int>(slot->advance.x >> 6) + (m_bold ? 1 : 0));
    if (m_bold && FT_GlyphSlot_Own_Bitmap(slot) == 0)
        FT_Bitmap_Embolden(m_face->library, &slot->bitmap, 64, 0);
    const FT_Bitmap &bm = slot->bitmap;
    const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
    const int left = slot->bitmap_left, width = int(bm.width);
    // The cell's pixels, leftmost in the top bit; the bitmap is clipped to them.
    const std::uint32_t cell = w > 0 ? ~0u << (32 - w) : 0u;
    const int top = m_ascender - slot->bitmap_top;
    // The bitmap's rows that land in the cell. Members are read once: a store
    // through `rows` could alias them as far as the compiler knows.
    const int height = m_height;
    const int first = std::max(0, -top), last = std::min(int(bm.rows), height - top);
    // The cell's rows above and below the bitmap are blank.
    std::fill(rows, rows + std::min(height, top + first), 0u);
    std::fill(rows + std::max(0, top + last), rows + height, 0u);
    const unsigned char *row = bm.buffer + static_cast<long>(first) * bm.pitch;
    if (mono && width > 0 && width <= 16 && left > -16 && left < 48) {
        // Every strike of the terminal face: at most 16 pixels, in one or two
        // bytes, moved so that pixel 0 lands on bit 31 - left.
        const std::uint32_t inWidth = 0xFFFFu << (16 - width) & 0xFFFFu;
        const int up = std::max(0, 16 - left), down = std::max(0, left - 16);
        const auto place = [=](std::uint32_t bits) { return (bits & inWidth) << up >> down & cell; };
        const int n = last - first, pitch = bm.pitch;
        std::uint32_t *__restrict out = rows + top + first;
        const unsigned char *__restrict in = row;
        if (width > 8 && pitch == 2) {
            // The usual case, two bytes a row with nothing between: a loop the
            // compiler can do eight rows at a time.
            for (int r = 0; r < n; ++r)
                out[r] = place(std::uint32_t(in[2 * r]) << 8 | in[2 * r + 1]);
        } else {
            for (int r = 0; r < n; ++r, in += pitch)
                out[r] = place(std::uint32_t(in[0]) << 8 | (width > 8 ? in[1] : 0u));
        }
        return w;
    }
    const int bytes = std::min(8, (width + 7) / 8);
    const std::uint64_t inWidth = width >= 64 ? ~0ull : width > 0 ? ~0ull << (64 - width) : 0;
    for (int r = first; r < last; ++r, row += bm.pitch) {
        std::uint64_t bits = 0;
        if (mono) {
            // Up to 64 pixels of the bitmap's row, big-endian.
            for (int b = 0; b < bytes; ++b)
                bits |= std::uint64_t(row[b]) << (56 - 8 * b);
        } else {
            for (int x = 0; x < std::min(64, width); ++x)
                if (row[x] >= 128)
                    bits |= 1ull << (63 - x);
        }
        bits &= inWidth;
        // Moved to the cell's column 0 and cut to its width.
        const std::uint64_t placed = left >= 0 ? (left < 64 ? bits >> left : 0) : (-left < 64 ? bits << -left : 0);
        rows[top + r] = std::uint32_t(placed >> 32) & cell;
    }
    return w;
}

} // namespace nfo
