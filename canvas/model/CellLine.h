#pragma once

#include "Grid.h"

#include <algorithm>
#include <cstdlib>

namespace nfo {

// Visits the cells of the Bresenham line from `from` to `to` in order, leaving
// out `from` itself unless the line is that one cell, and skipping cells outside
// `bounds` without walking them, so a line far off the grid costs nothing.
template<typename Visit>
void ForEachCellOnLine(Cell from, Cell to, CellBounds bounds, Visit visit)
{
    const long long dc = static_cast<long long>(to.col) - from.col;
    const long long dr = static_cast<long long>(to.row) - from.row;
    const long long n = std::max(std::llabs(dc), std::llabs(dr));
    if (n == 0) {
        if (to.row >= bounds.firstRow && to.row <= bounds.lastRow && to.col >= bounds.firstCol
            && to.col <= bounds.lastCol)
            visit(to);
        return;
    }
    // Step i lies on the major axis at from + i * sign; the minor axis is rounded.
    auto inBounds = [&](long long row, long long col) {
        return row >= bounds.firstRow && row <= bounds.lastRow && col >= bounds.firstCol && col <= bounds.lastCol;
    };
    if (dr == 0 || dc == 0) {
        // Along a row or a column: nothing to round.
        const int stepRow = dr > 0 ? 1 : dr < 0 ? -1 : 0, stepCol = dc > 0 ? 1 : dc < 0 ? -1 : 0;
        const long long lo = stepCol ? bounds.firstCol : bounds.firstRow, hi = stepCol ? bounds.lastCol : bounds.lastRow;
        const long long start = stepCol ? from.col : from.row, sign = stepCol + stepRow;
        const long long iFirst = std::max(sign > 0 ? lo - start : start - hi, 1LL);
        const long long iLast = std::min(sign > 0 ? hi - start : start - lo, n);
        for (long long i = iFirst; i <= iLast; ++i) {
            const long long row = from.row + i * stepRow, col = from.col + i * stepCol;
            if (inBounds(row, col))
                visit(Cell{int(row), int(col)});
        }
        return;
    }
    auto at = [&](long long i) {
        auto minor = [&](long long d) {
            const long long ad = std::llabs(d);
            // 128 bits only where the product could overflow: lines far off the grid.
            const long long q = (i < (1LL << 30) && ad < (1LL << 30))
                                    ? (2 * i * ad + n) / (2 * n)
                                    : static_cast<long long>((__int128(2) * i * ad + n) / (2 * n));
            return d < 0 ? -q : q;
        };
        return Cell{static_cast<int>(from.row + minor(dr)), static_cast<int>(from.col + minor(dc))};
    };
    // The major axis is monotonic, so its bounds give the steps worth visiting.
    const bool colMajor = std::llabs(dc) >= std::llabs(dr);
    const long long start = colMajor ? from.col : from.row;
    const long long sign = (colMajor ? dc : dr) < 0 ? -1 : 1;
    const long long lo = colMajor ? bounds.firstCol : bounds.firstRow;
    const long long hi = colMajor ? bounds.lastCol : bounds.lastRow;
    long long iFirst = sign > 0 ? lo - start : start - hi;
    long long iLast = sign > 0 ? hi - start : start - lo;
    iFirst = std::max(iFirst, 1LL);
    iLast = std::min(iLast, n);
    for (long long i = iFirst; i <= iLast; ++i) {
        const Cell c = at(i);
        if (c.row >= bounds.firstRow && c.row <= bounds.lastRow && c.col >= bounds.firstCol
            && c.col <= bounds.lastCol)
            visit(c);
    }
}

} // namespace nfo
