#include "Drawing.h"

#include <algorithm>
#include <cstdint>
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

// Two cells of ten pixels are 80 bytes: from a 16-byte boundary, five aligned
// 16-byte stores, where two cells apart take six, half of them split across
// cache lines.
inline void CopyPairOf10(std::uint32_t *dst, const std::uint32_t *a, const std::uint32_t *b)
{
    std::uint32_t seam[4];
    std::memcpy(seam, a + 8, 8);
    std::memcpy(seam + 2, b, 8);
    std::memcpy(dst, a, 32);
    std::memcpy(dst + 8, seam, 16);
    std::memcpy(dst + 12, b + 2, 32);
}

template<int W>
void CopyLine(std::uint32_t *dst, const std::uint32_t *const *glyphs, int cols, std::size_t off, std::size_t rowBytes)
{
    int c = 0;
    if constexpr (W == 10) {
        const auto misalign = reinterpret_cast<std::uintptr_t>(dst) % 16;
        if (misalign % 8 == 0) {
            if (misalign != 0 && cols > 0) {
                std::memcpy(dst, glyphs[0] + off, 40);
                dst += 10;
                c = 1;
            }
            for (; c + 1 < cols; c += 2, dst += 20)
                CopyPairOf10(dst, glyphs[c] + off, glyphs[c + 1] + off);
        }
    }
    for (; c < cols; ++c, dst += W ? W : rowBytes / 4)
        std::memcpy(dst, glyphs[c] + off, W ? W * 4 : rowBytes);
}

// Glyphs that tile the grid exactly, in cells that lie whole on the canvas:
// one pass per scanline, so the writes run straight through the frame.
// `origin` is the canvas pixel at the image's top-left.
template<int W>
void RedrawTiled(const Grid &grid, CellBounds block, QImage &canvas, const GlyphAtlas &atlas, int w, int h,
                 QPoint origin)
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
                auto *dst = reinterpret_cast<std::uint32_t *>(
                                bits + (static_cast<qsizetype>(r) * h + line - origin.y()) * bpl)
                            + static_cast<qsizetype>(first) * width - origin.x();
                CopyLine<W>(dst, glyphs, cols, static_cast<std::size_t>(line) * width, rowBytes);
            }
        }
    }
}

// The first cell at or after a pixel, and the last cell that ends by one.
int FirstWhole(int pixel, int size)
{
    return pixel <= 0 ? 0 : (pixel + size - 1) / size;
}
int LastWhole(int end, int size)
{
    return end / size - 1;
}

} // namespace

void RedrawGrid(const Grid &grid, QImage &canvas, const GlyphAtlas &atlas, CellSize cs)
{
    RedrawCells(grid, grid.bounds(), canvas, atlas, cs);
}

QRect RedrawCells(const Grid &grid, CellBounds block, QImage &canvas, const GlyphAtlas &atlas, CellSize cs,
                  QPoint origin)
{
    block = grid.clip(block);
    if (block.empty() || !cs.valid())
        return {};
    const QRect image(origin, canvas.size());
    const bool tiles = atlas.fixedWidth() == cs.width && atlas.height() == cs.height
                       && canvas.format() == QImage::Format_RGB32;
    if (tiles) {
        // The cells that lie whole on the image are copied a scanline at a time; those it cuts, clipped.
        const CellBounds whole{std::max(block.firstRow, FirstWhole(image.top(), cs.height)),
                               std::min(block.lastRow, LastWhole(image.top() + image.height(), cs.height)),
                               std::max(block.firstCol, FirstWhole(image.left(), cs.width)),
                               std::min(block.lastCol, LastWhole(image.left() + image.width(), cs.width))};
        if (!whole.empty()) {
            switch (cs.width) {
            case 8: RedrawTiled<8>(grid, whole, canvas, atlas, cs.width, cs.height, origin); break;
            case 10: RedrawTiled<10>(grid, whole, canvas, atlas, cs.width, cs.height, origin); break;
            default: RedrawTiled<0>(grid, whole, canvas, atlas, cs.width, cs.height, origin); break;
            }
        }
        QRect changed;
        if (whole != block)
            for (int r = block.firstRow; r <= block.lastRow; ++r)
                for (int c = block.firstCol; c <= block.lastCol; ++c)
                    if (whole.empty() || !whole.contains({r, c})) {
                        const PixelPoint at = CellOrigin({r, c}, cs);
                        changed |= atlas.blit(canvas, at.x - origin.x(), at.y - origin.y(), grid.at({r, c}));
                    }
        const PixelPoint at = CellOrigin({block.firstRow, block.firstCol}, cs);
        const QRect cells(at.x - origin.x(), at.y - origin.y(), (block.lastCol - block.firstCol + 1) * cs.width,
                          (block.lastRow - block.firstRow + 1) * cs.height);
        return (cells & canvas.rect()) | changed;
    }
    // Glyphs of another size overlap or leave gaps; keep the row-major order.
    QRect changed;
    for (int r = block.firstRow; r <= block.lastRow; ++r)
        for (int c = block.firstCol; c <= block.lastCol; ++c) {
            const PixelPoint at = CellOrigin({r, c}, cs);
            changed |= atlas.blit(canvas, at.x - origin.x(), at.y - origin.y(), grid.at({r, c}));
        }
    return changed;
}

} // namespace nfo
