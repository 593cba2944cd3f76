/*
 * Builds blocks row by row from a picture's rectangle or from rows of uneven width, and makes
 * mirrored copies of them.
 */
#include "Block.h"

#include <algorithm>

Block Block::Lift(const nfo::Grid &grid, nfo::CellBounds b)
{
    Block out;
    out.cols = b.lastCol - b.firstCol + 1;
    out.rows = b.lastRow - b.firstRow + 1;
    if (out.empty())
        return {};
    out.codes.reserve(std::size_t(out.cols * out.rows));
    for (int r = b.firstRow; r <= b.lastRow; ++r)
        for (int c = b.firstCol; c <= b.lastCol; ++c)
            out.codes.push_back(grid.at({r, c}));
    return out;
}

// The widest row sets cols, and shorter rows are filled up with Clear: widths 5 and 2 give ten
// codes, the last three Clear.
Block Block::FromRows(const nfo::Grid &cells, std::span<const int> widths)
{
    Block out;
    out.rows = int(widths.size());
    for (const int width : widths)
        out.cols = std::max(out.cols, width);
    if (out.empty())
        return {};
    out.codes.assign(std::size_t(out.cols * out.rows), Clear);
    for (int r = 0; r < out.rows; ++r)
        for (int c = 0; c < widths[std::size_t(r)]; ++c)
            out.codes[std::size_t(r * out.cols + c)] = cells[std::size_t(r)][std::size_t(c)];
    return out;
}

Block Block::flipped(nfo::Axis axis) const
{
    Block out = *this;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Reads from this block and writes to the copy, so no cell is overwritten before it is
            // read.
            const int fr = axis == nfo::Axis::Vertical ? rows - 1 - r : r;
            const int fc = axis == nfo::Axis::Horizontal ? cols - 1 - c : c;
            const std::int16_t code = at(fr, fc);
            // Clear is tested before the cast, which would turn -1 into glyph 255.
            out.codes[std::size_t(r * cols + c)] = code == Clear ? Clear : nfo::Mirrored(std::uint8_t(code), axis);
        }
    return out;
}
