/*
 * Draws a grid of character codes onto an image by copying glyphs from an atlas. A full redraw is
 * a block redraw over the whole grid, and a block redraw first clips to the grid, then picks one
 * of two paths. When glyphs fill their cells exactly, pixels are copied directly by scanline;
 * otherwise each glyph goes through the atlas's blit. Block redraws return the canvas rectangle
 * they touched.
 */
#include "Drawing.h"

#include <algorithm>
#include <cstring>

namespace nfo {

QImage NewCanvas(CellSize cs)
{
    const PixelPoint size = CanvasSize(cs);
    QImage canvas(size.x, size.y, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it must be filled before use.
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
void RedrawTiled(const Grid &grid, CellBounds block, QImage &canvas, const GlyphAtlas &atlas, int w, int h)
{
    // A nonzero W gives the copy below a size fixed at compile time; W of 0 falls back to the
    // run-time w.
    const int width = W ? W : w;
    const qsizetype bpl = canvas.bytesPerLine();
    uchar *bits = canvas.bits();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    const int cols = block.lastCol - block.firstCol + 1;
    for (int r = block.firstRow; r <= block.lastRow; ++r) {
        const GridRow &cells = grid[r];
        // Looked up once per grid row and reused for its h scanlines. The caller's clipping keeps
        // cols within GridCols.
        const std::uint32_t *glyphs[GridCols];
        for (int c = 0; c < cols; ++c)
            glyphs[c] = atlas.glyph(cells[block.firstCol + c]);
        for (int line = 0; line < h; ++line) {
            auto *dst = reinterpret_cast<std::uint32_t *>(bits + (static_cast<qsizetype>(r) * h + line) * bpl)
                        + static_cast<qsizetype>(block.firstCol) * width;
            const std::size_t off = static_cast<std::size_t>(line) * width;
            for (int c = 0; c < cols; ++c, dst += width)
                std::memcpy(dst, glyphs[c] + off, W ? W * 4 : rowBytes);
        }
    }
}

} // namespace

void RedrawGrid(const Grid &grid, QImage &canvas, const GlyphAtlas &atlas, CellSize cs)
{
    RedrawCells(grid, {0, GridRows - 1, 0, GridCols - 1}, canvas, atlas, cs);
}

QRect RedrawCells(const Grid &grid, CellBounds block, QImage &canvas, const GlyphAtlas &atlas, CellSize cs)
{
    block = {std::max(block.firstRow, 0), std::min(block.lastRow, GridRows - 1), std::max(block.firstCol, 0),
             std::min(block.lastCol, GridCols - 1)};
    // A block wholly outside the grid ends up with first past last after clipping, and so does a
    // reversed one.
    if (block.firstRow > block.lastRow || block.firstCol > block.lastCol)
        return {};
    const PixelPoint size = CanvasSize(cs);
    // The tiled path writes through raw pointers with no bounds checks of its own, so the canvas
    // must hold the full grid at four bytes a pixel.
    const bool tiles = atlas.fixedWidth() == cs.width && atlas.height() == cs.height && cs.width > 0
                       && cs.height > 0 && canvas.width() >= size.x && canvas.height() >= size.y
                       && canvas.format() == QImage::Format_RGB32;
    if (tiles) {
        switch (cs.width) {
        case 8: RedrawTiled<8>(grid, block, canvas, atlas, cs.width, cs.height); break;
        case 10: RedrawTiled<10>(grid, block, canvas, atlas, cs.width, cs.height); break;
        default: RedrawTiled<0>(grid, block, canvas, atlas, cs.width, cs.height); break;
        }
        const PixelPoint at = CellOrigin({block.firstRow, block.firstCol}, cs);
        return QRect(at.x, at.y, (block.lastCol - block.firstCol + 1) * cs.width,
                     (block.lastRow - block.firstRow + 1) * cs.height);
    }
    // Glyphs of another size overlap or leave gaps; keep the row-major order.
    QRect changed;
    for (int r = block.firstRow; r <= block.lastRow; ++r)
        for (int c = block.firstCol; c <= block.lastCol; ++c) {
            const PixelPoint at = CellOrigin({r, c}, cs);
            changed |= atlas.blit(canvas, at.x, at.y, grid[r][c]);
        }
    return changed;
}

} // namespace nfo
