#include "Drawing.h"

#include <algorithm>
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
void RedrawTiled(const Grid &grid, CellBounds block, QImage &canvas, const GlyphAtlas &atlas, int w, int h)
{
    const int width = W ? W : w;
    const qsizetype bpl = canvas.bytesPerLine();
    uchar *bits = canvas.bits();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // A row's glyphs are looked up once, a chunk of columns at a time.
    constexpr int Chunk = 256;
    const std::uint32_t *glyphs[Chunk];
    for (int r = block.firstRow; r <= block.lastRow; ++r) {
        const Grid::ConstRow cells = grid[std::size_t(r)];
        for (int first = block.firstCol; first <= block.lastCol; first += Chunk) {
            const int cols = std::min(Chunk, block.lastCol - first + 1);
            for (int c = 0; c < cols; ++c)
                glyphs[c] = atlas.glyph(cells[std::size_t(first + c)]);
            for (int line = 0; line < h; ++line) {
                auto *dst = reinterpret_cast<std::uint32_t *>(bits + (static_cast<qsizetype>(r) * h + line) * bpl)
                            + static_cast<qsizetype>(first) * width;
                const std::size_t off = static_cast<std::size_t>(line) * width;
                for (int c = 0; c < cols; ++c, dst += width)
                    std::memcpy(dst, glyphs[c] + off, W ? W * 4 : rowBytes);
            }
        }
    }
}

} // namespace

void RedrawGrid(const Grid &grid, QImage &canvas, const GlyphAtlas &atlas, CellSize cs)
{
    RedrawCells(grid, grid.bounds(), canvas, atlas, cs);
}

QRect RedrawCells(const Grid &grid, CellBounds block, QImage &canvas, const GlyphAtlas &atlas, CellSize cs)
{
    block = grid.clip(block);
    if (block.empty())
        return {};
    const PixelPoint size = CanvasSize(cs, grid.width(), grid.height());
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
            changed |= atlas.blit(canvas, at.x, at.y, grid.at({r, c}));
        }
    return changed;
}

} // namespace nfo
