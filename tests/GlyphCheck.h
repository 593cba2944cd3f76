#pragma once

#include "GlyphAtlas.h"

#include <QImage>

// Whether the canvas shows exactly the atlas glyph of `code` with its top-left
// corner at (x0, y0); pixels outside the canvas never match.
inline bool CellShowsGlyph(const QImage &canvas, int x0, int y0, const nfo::GlyphAtlas &atlas, std::uint8_t code)
{
    if (x0 < 0 || y0 < 0 || x0 + atlas.width(code) > canvas.width() || y0 + atlas.height() > canvas.height())
        return false;
    for (int y = 0; y < atlas.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(canvas.constScanLine(y0 + y)) + x0;
        const std::uint32_t *glyph = atlas.glyph(code) + y * atlas.width(code);
        for (int x = 0; x < atlas.width(code); ++x)
            if (line[x] != glyph[x])
                return false;
    }
    return true;
}
