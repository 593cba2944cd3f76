#include "Drawing.h"

#include <cstring>

namespace nfo {

QImage NewCanvas(CellSize cs)
{
    const PixelPoint size = CanvasSize(cs);
    QImage canvas(size.x, size.y, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    return canvas;
}

QRect PaintCell(int x, int y, QImage &canvas, std::uint8_t code, const GlyphAtlas &atlas, CellSize cs)
{
    const PixelPoint at = SnappedOrigin(x, y, cs);
    return atlas.blit(canvas, at.x, at.y, code);
}

namespace {

// Glyphs that tile the grid exactly, on a canvas that holds it: one pass per
// scanline, so the writes run straight through the frame.
template<int W>
void RedrawTiled(const Grid &grid, QImage &canvas, const GlyphAtlas &atlas, int w, int h)
{
    const int width = W ? W : w;
    const qsizetype bpl = canvas.bytesPerLine();
    uchar *bits = canvas.bits();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int r = 0; r < GridRows; ++r) {
        const GridRow &cells = grid[r];
        const std::uint32_t *glyphs[GridCols];
        for (int c = 0; c < GridCols; ++c)
            glyphs[c] = atlas.glyph(cells[c]);
        for (int line = 0; line < h; ++line) {
            auto *dst = reinterpret_cast<std::uint32_t *>(bits + (static_cast<qsizetype>(r) * h + line) * bpl);
            const std::size_t off = static_cast<std::size_t>(line) * width;
            for (int c = 0; c < GridCols; ++c, dst += width)
                std::memcpy(dst, glyphs[c] + off, W ? W * 4 : rowBytes);
        }
    }
}

} // namespace

void RedrawGrid(const Grid &grid, QImage &canvas, const GlyphAtlas &atlas, CellSize cs)
{
    const PixelPoint size = CanvasSize(cs);
    const bool tiles = atlas.fixedWidth() == cs.width && atlas.height() == cs.height && cs.width > 0
                       && cs.height > 0 && canvas.width() >= size.x && canvas.height() >= size.y
                       && canvas.format() == QImage::Format_RGB32;
    if (tiles) {
        switch (cs.width) {
        case 8: return RedrawTiled<8>(grid, canvas, atlas, cs.width, cs.height);
        case 10: return RedrawTiled<10>(grid, canvas, atlas, cs.width, cs.height);
        default: return RedrawTiled<0>(grid, canvas, atlas, cs.width, cs.height);
        }
    }
    // Glyphs of another size overlap or leave gaps; keep the row-major order.
    for (int r = 0; r < GridRows; ++r)
        for (int c = 0; c < GridCols; ++c) {
            const PixelPoint at = CellOrigin({r, c}, cs);
            atlas.blit(canvas, at.x, at.y, grid[r][c]);
        }
}

} // namespace nfo
