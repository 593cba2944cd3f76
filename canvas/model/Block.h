#pragma once

#include "Grid.h"
#include "Mirror.h"

#include <cstdint>
#include <span>
#include <vector>

// A rectangle of cells taken from the picture or the clipboard. A cell may be
// clear: pasted text leaves the cells past each line's end as they are.
struct Block {
    static constexpr std::int16_t Clear = -1;
    int cols = 0, rows = 0;
    std::vector<std::int16_t> codes; // row by row

    bool empty() const { return cols <= 0 || rows <= 0; }
    std::int16_t at(int r, int c) const { return codes[std::size_t(r * cols + c)]; }
    // Where it covers with its top-left cell at `at`.
    nfo::CellBounds placed(nfo::Cell at) const { return {at.row, at.row + rows - 1, at.col, at.col + cols - 1}; }

    static Block Lift(const nfo::Grid &grid, nfo::CellBounds bounds);
    // The cells of the first rows of a picture, each row as wide as given.
    static Block FromRows(const nfo::Grid &cells, std::span<const int> widths);
    // The cells mirrored in place, each glyph mirrored too.
    Block flipped(nfo::Axis axis) const;
};
