#include "Drawing.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace nfo {

QRect PaintCell(int x, int y, Pixels canvas, std::uint8_t code, const GlyphAtlas &atlas, CellSize cs)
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
void RedrawTiled(const Grid &grid, CellBounds block, Pixels canvas, const GlyphAtlas &atlas, int w, int h,
                 QPoint origin)
{
    const int width = W ? W : w;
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
                std::uint32_t *dst = canvas.line(r * h + line - origin.y())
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

void RedrawGrid(const Grid &grid, Pixels canvas, const GlyphAtlas &atlas, CellSize cs)
{
    RedrawCells(grid, grid.bounds(), canvas, atlas, cs);
}

QRect RedrawCells(const Grid &grid, CellBounds block, Pixels canvas, const GlyphAtlas &atlas, CellSize cs,
                  QPoint origin)
{
    block = grid.clip(block);
    if (block.empty() || !cs.valid())
        return {};
    const QRect image(origin, QSize(canvas.width, canvas.height));
    const bool tiles = atlas.fixedWidth() == cs.width && atlas.height() == cs.height;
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

int Widest(const GlyphAtlas &atlas)
{
    int widest = 0;
    for (int c = 0; c < 256; ++c)
        widest = std::max(widest, atlas.width(static_cast<std::uint8_t>(c)));
    return widest;
}

Cell Reach(const GlyphAtlas &atlas, CellSize cs, int widest)
{
    auto beyond = [](int glyph, int cell) { return cell > 0 ? std::max(0, (glyph - 1) / cell) : 0; };
    return {beyond(atlas.height(), cs.height), beyond(widest, cs.width)};
}

namespace {

// Lines of a grid's picture as bits, where its glyphs tile the cells and are
// of two colours: each cell's part of a line is its glyph's row, appended.
void TiledBits(const Grid &grid, const GlyphAtlas &atlas, CellSize cs, int first, int count, std::uint8_t *out,
               std::size_t rowBytes)
{
    const int w = cs.width, h = cs.height;
    for (int y = first; y < first + count; ++y, out += rowBytes) {
        const Grid::ConstRow cells = grid[std::size_t(y / h)];
        const int line = y % h;
        std::uint8_t *to = out;
        if (w == 8) {
            for (int c = 0; c < grid.width(); ++c)
                *to++ = std::uint8_t(atlas.bitRows(cells[std::size_t(c)])[line] >> 24);
            continue;
        }
        // Bits gather at the top of a word and go out a byte at a time.
        std::uint64_t pending = 0;
        int held = 0;
        for (int c = 0; c < grid.width(); ++c) {
            pending |= std::uint64_t(atlas.bitRows(cells[std::size_t(c)])[line] >> (32 - w)) << (64 - w - held);
            held += w;
            for (; held >= 8; held -= 8, pending <<= 8)
                *to++ = std::uint8_t(pending >> 56);
        }
        if (held > 0)
            *to = std::uint8_t(pending >> 56);
    }
}

} // namespace

PictureLines PictureOf(std::shared_ptr<const Grid> shared, std::shared_ptr<const GlyphAtlas> atlas, CellSize cs)
{
    const Grid &grid = *shared;
    const PixelPoint size = CanvasSize(cs, grid.width(), grid.height());
    // The paper, and the colours of the glyphs that the picture uses.
    std::vector<QRgb> colours{0xFFFFFFFFu};
    std::array<bool, 256> used{};
    for (std::size_t i = 0; atlas && i < grid.size(); ++i)
        used[grid.data()[i]] = true;
    for (int code = 0; code < 256; ++code)
        if (used[std::size_t(code)]) {
            const std::uint32_t *px = atlas->glyph(std::uint8_t(code));
            for (int i = 0; i < atlas->width(std::uint8_t(code)) * atlas->height() && colours.size() <= 256; ++i)
                if (std::find(colours.begin(), colours.end(), px[i] | 0xFF000000u) == colours.end())
                    colours.push_back(px[i] | 0xFF000000u);
        }
    if (colours.size() > 256)
        colours.clear();
    const Cell reach = atlas ? Reach(*atlas, cs, Widest(*atlas)) : Cell{};
    PictureLines picture{QSize(size.x, size.y), [shared, atlas, cs, reach, width = size.x](int first, int count) {
                             const Grid &grid = *shared;
                             PixelBand band(width, count);
                             Pixels pixels = band.pixels();
                             std::fill_n(pixels.bits, std::size_t(width) * std::size_t(count), 0xFFFFFFFFu);
                             if (!atlas)
                                 return band;
                             const Cell top = CellOfPoint(0, first, cs);
                             const Cell bottom = CellOfPoint(0, first + count - 1, cs);
                             RedrawCells(grid, {top.row - reach.row, bottom.row, 0, grid.width() - 1}, pixels,
                                         *atlas, cs, QPoint(0, first));
                             return band;
                         },
                         colours,
                         {}};
    // Glyphs of ink on white paper that fill their cells exactly: the lines
    // need no pixels. Of one colour, no glyph in use has ink.
    if (atlas && atlas->bitRows(0) && (atlas->paper() | 0xFF000000u) == 0xFFFFFFFFu
        && (colours.size() == 1 || (colours.size() == 2 && colours[1] == (atlas->ink() | 0xFF000000u)))
        && atlas->fixedWidth() == cs.width && atlas->height() == cs.height && cs.width <= 32)
        picture.bits = [shared, atlas, cs](int first, int count, std::uint8_t *out, std::size_t rowBytes) {
            TiledBits(*shared, *atlas, cs, first, count, out, rowBytes);
        };
    return picture;
}

} // namespace nfo
