#include "Shapes.h"

#include "BoxArms.h"
#include "CellLine.h"

#include <algorithm>

namespace shapes {

using nfo::Cell;

nfo::CellBounds Span(const nfo::Grid &grid, Cell a, Cell b)
{
    return nfo::Span(grid.clamp(a), grid.clamp(b));
}

CellCodes Line(const nfo::Grid &grid, Cell a, Cell b, std::uint8_t code)
{
    // The walker leaves out the cell it starts from.
    CellCodes out;
    if (grid.contains(a) && a != b)
        out.push_back({a, code});
    nfo::ForEachCellOnLine(a, b, grid.bounds(), [&](Cell c) { out.push_back({c, code}); });
    return out;
}

namespace {

// Corners, then the horizontal and the vertical line.
struct FrameGlyphs {
    std::uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

constexpr FrameGlyphs Single{218, 191, 192, 217, 196, 179}; // ┌ ┐ └ ┘ ─ │
constexpr FrameGlyphs Double{201, 187, 200, 188, 205, 186}; // ╔ ╗ ╚ ╝ ═ ║

FrameGlyphs FrameFor(std::uint8_t code)
{
    const auto arms = nfo::ArmsOf(code);
    if (!arms)
        return {code, code, code, code, code, code};
    const bool isDouble = arms->up == nfo::Weight::Double || arms->down == nfo::Weight::Double
                          || arms->left == nfo::Weight::Double || arms->right == nfo::Weight::Double;
    return isDouble ? Double : Single;
}

CellCodes Outline(nfo::CellBounds s, const FrameGlyphs &g)
{
    CellCodes out;
    if (s.firstRow == s.lastRow) {
        for (int c = s.firstCol; c <= s.lastCol; ++c)
            out.push_back({{s.firstRow, c}, g.horizontal});
        return out;
    }
    if (s.firstCol == s.lastCol) {
        for (int r = s.firstRow; r <= s.lastRow; ++r)
            out.push_back({{r, s.firstCol}, g.vertical});
        return out;
    }
    out.push_back({{s.firstRow, s.firstCol}, g.topLeft});
    out.push_back({{s.firstRow, s.lastCol}, g.topRight});
    out.push_back({{s.lastRow, s.firstCol}, g.bottomLeft});
    out.push_back({{s.lastRow, s.lastCol}, g.bottomRight});
    // Side by side, each side in order: neighbours follow one another.
    for (int row : {s.firstRow, s.lastRow})
        for (int c = s.firstCol + 1; c < s.lastCol; ++c)
            out.push_back({{row, c}, g.horizontal});
    for (int col : {s.firstCol, s.lastCol})
        for (int r = s.firstRow + 1; r < s.lastRow; ++r)
            out.push_back({{r, col}, g.vertical});
    return out;
}

} // namespace

CellCodes Rectangle(const nfo::Grid &grid, Cell a, Cell b, std::uint8_t code, bool filled)
{
    const nfo::CellBounds s = Span(grid, a, b);
    if (!filled)
        return Outline(s, {code, code, code, code, code, code});
    CellCodes out;
    for (int r = s.firstRow; r <= s.lastRow; ++r)
        for (int c = s.firstCol; c <= s.lastCol; ++c)
            out.push_back({{r, c}, code});
    return out;
}

CellCodes Frame(const nfo::Grid &grid, Cell a, Cell b, std::uint8_t code)
{
    return Outline(Span(grid, a, b), FrameFor(code));
}

std::vector<Cell> FillRegion(const nfo::Grid &grid, Cell start, bool eightWay)
{
    if (!grid.contains(start))
        return {};
    // Run by run along the rows: a fill may take every cell, and a run is found
    // with no more than a look at each cell and its neighbours above and below.
    const int W = grid.width(), H = grid.height();
    const std::uint8_t *g = grid.data();
    const std::uint8_t code = grid.at(start);
    // The cells that may still be taken: those of the start's code, each
    // cleared once it is. One look answers whether a cell is open.
    std::vector<std::uint8_t> open(grid.size());
    for (std::size_t j = 0; j < open.size(); ++j)
        open[j] = g[j] == code;
    const auto rowOf = [&](int r) { return open.data() + std::size_t(r) * std::size_t(W); };
    std::vector<Cell> region, seeds{start};
    while (!seeds.empty()) {
        const Cell seed = seeds.back();
        seeds.pop_back();
        const int r = seed.row;
        std::uint8_t *row = rowOf(r);
        if (!row[seed.col])
            continue;
        int left = seed.col, right = seed.col;
        while (left > 0 && row[left - 1])
            --left;
        while (right < W - 1 && row[right + 1])
            ++right;
        for (int c = left; c <= right; ++c) {
            row[c] = 0;
            region.push_back({r, c});
        }
        // One seed for each run of open cells beside this one, above and below.
        const int from = eightWay ? std::max(0, left - 1) : left;
        const int to = eightWay ? std::min(W - 1, right + 1) : right;
        for (const int nr : {r - 1, r + 1}) {
            if (nr < 0 || nr >= H)
                continue;
            const std::uint8_t *beside = rowOf(nr);
            for (int c = from; c <= to; ++c)
                if (beside[c] && (c == from || !beside[c - 1]))
                    seeds.push_back({nr, c});
        }
    }
    return region;
}

CellCodes Centred(const nfo::Grid &grid, nfo::CellBounds block)
{
    const nfo::CellBounds b = grid.clip(block);
    CellCodes out;
    for (int row = b.firstRow; !b.empty() && row <= b.lastRow; ++row) {
        const nfo::GridRow cells = grid[std::size_t(row)];
        int first = b.firstCol, last = b.lastCol;
        while (first <= last && nfo::IsBlank(cells[std::size_t(first)]))
            ++first;
        while (last >= first && nfo::IsBlank(cells[std::size_t(last)]))
            --last;
        if (first > last)
            continue;
        const int to = b.firstCol + (b.lastCol - b.firstCol + 1 - (last - first + 1)) / 2;
        if (to == first)
            continue;
        for (int col = b.firstCol; col <= b.lastCol; ++col) {
            const int from = col - to + first;
            const std::uint8_t code = from >= first && from <= last ? cells[std::size_t(from)] : nfo::BlankChar;
            if (code != cells[std::size_t(col)])
                out.push_back({{row, col}, code});
        }
    }
    return out;
}

CellCodes JoinedStroke(const nfo::Grid &grid, std::span<const nfo::Cell> corners, std::uint8_t code,
                       nfo::LineWeights weights)
{
    if (corners.empty() || !grid.contains(corners.front()))
        return {};
    nfo::Edit edit;
    const nfo::Cell start = corners.front();
    // As the pen's press: the glyph itself first, then each step joins two cells.
    edit.put(grid, start, code);
    nfo::JoiningPen pen;
    pen.start(start, grid.at(start), weights);
    for (const nfo::Cell &corner : corners.subspan(1))
        pen.extendTo(grid, corner, edit);
    CellCodes out;
    std::vector<int> slot(grid.size(), -1);
    for (const nfo::CellEdit &e : edit.cells()) {
        int &i = slot[std::size_t(grid.index(e.cell))];
        if (i < 0) {
            i = int(out.size());
            out.push_back({e.cell, e.after});
        } else {
            out[std::size_t(i)].code = e.after;
        }
    }
    return out;
}

} // namespace shapes
