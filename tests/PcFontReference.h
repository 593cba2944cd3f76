#pragma once

#include "Cp437.h"

#include <QFile>
#include <QImage>
#include <QStringList>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

// A PC font's glyph as FreeType draws its fonts-pc file in monochrome at one
// pixel a hundred units, read independently of our font code.
class ReferencePcFont {
public:
    explicit ReferencePcFont(const QString &file)
    {
        ok = FT_Init_FreeType(&m_lib) == 0 && FT_New_Face(m_lib, QFile::encodeName(file).constData(), 0, &m_face) == 0
             && FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(m_face->units_per_EM / 100)) == 0;
    }
    ~ReferencePcFont()
    {
        if (m_face)
            FT_Done_Face(m_face);
        FT_Done_FreeType(m_lib);
    }
    // The glyph's cell as rows of '1' and '0'.
    QStringList cell(std::uint8_t code, int width, int height)
    {
        FT_Load_Char(m_face, nfo::Cp437ToUnicode(code), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
        const FT_GlyphSlot g = m_face->glyph;
        const int ascender = int(m_face->size->metrics.ascender >> 6);
        QStringList rows;
        for (int y = 0; y < height; ++y) {
            QString row;
            for (int x = 0; x < width; ++x) {
                const int bx = x - g->bitmap_left, by = y - (ascender - g->bitmap_top);
                const bool on = bx >= 0 && by >= 0 && bx < int(g->bitmap.width) && by < int(g->bitmap.rows)
                                && ((g->bitmap.buffer[by * g->bitmap.pitch + bx / 8] >> (7 - bx % 8)) & 1);
                row += on ? '1' : '0';
            }
            rows << row;
        }
        return rows;
    }
    bool ok = false;

private:
    FT_Library m_lib = nullptr;
    FT_Face m_face = nullptr;
};

// A cell of a picture as rows of '1' where it is black and '0' elsewhere.
inline QStringList ImageCell(const QImage &image, int x0, int y0, int width, int height)
{
    QStringList rows;
    for (int y = 0; y < height; ++y) {
        QString row;
        for (int x = 0; x < width; ++x)
            row += (image.pixel(x0 + x, y0 + y) & 0xFFFFFF) == 0 ? '1' : '0';
        rows << row;
    }
    return rows;
}
