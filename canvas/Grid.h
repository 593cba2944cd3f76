#pragma once

#include <array>
#include <cstdint>

namespace nfo {

inline constexpr int GridRows = 50;
inline constexpr int GridCols = 80;
inline constexpr std::uint8_t BlankChar = 32;
inline constexpr int GridBytes = GridRows * GridCols;

using GridRow = std::array<std::uint8_t, GridCols>;
// Addressed as grid[row][column]; the rows are contiguous, so the grid is also
// the file image in row-major order.
using Grid = std::array<GridRow, GridRows>;

inline Grid NewGrid()
{
    Grid g;
    for (auto &row : g)
        row.fill(BlankChar);
    return g;
}

} // namespace nfo
