#pragma once

#include "Grid.h"

#include <climits>

namespace nfo {

struct CellSize {
    int width = 0;
    int height = 0;
    bool valid() const { return width > 0 && height > 0; }
    friend bool operator==(const CellSize &, const CellSize &) = default;
};

struct PixelPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const PixelPoint &, const PixelPoint &) = default;
};

// The floating-point quotient truncated toward zero, not floored: -5 lies in
// column 0. For cell sizes below 2^20 the double's rounding error stays far
// below the quotient's distance to the next integer, so integer division,
// which also truncates toward zero, gives the same result faster. A size of 0
// has no cells: every point is in cell 0.
constexpr int TruncDiv(int coordinate, int size)
{
    if (size > 0 && size < (1 << 20))
        return coordinate / size;
    if (size == 0)
        return 0;
    // INT_MIN / -1 is the one quotient past the int range.
    const double q = double(coordinate) / size;
    return q >= double(INT_MAX) ? INT_MAX : static_cast<int>(q);
}

constexpr Cell CellOfPoint(int x, int y, CellSize cs)
{
    return {TruncDiv(y, cs.height), TruncDiv(x, cs.width)};
}

// Computed in 64 bits and saturated, so cells far off the canvas stay representable.
constexpr PixelPoint CellOrigin(Cell c, CellSize cs)
{
    auto clamp = [](long long v) {
        constexpr long long lo = -2147483647LL - 1, hi = 2147483647LL;
        return static_cast<int>(v < lo ? lo : (v > hi ? hi : v));
    };
    return {clamp(static_cast<long long>(c.col) * cs.width),
            clamp(static_cast<long long>(c.row) * cs.height)};
}

constexpr PixelPoint SnappedOrigin(int x, int y, CellSize cs)
{
    return CellOrigin(CellOfPoint(x, y, cs), cs);
}

constexpr PixelPoint CanvasSize(CellSize cs, int cols = GridCols, int rows = GridRows)
{
    return {cols * cs.width, rows * cs.height};
}

} // namespace nfo
