#include "Shapes.h"

#include "BoxArms.h"
#include "CellLine.h"

#include <algorithm>
#include <array>

namespace shapes {

using nfo::Cell;

nfo::CellBounds Span(Cell a, Cell b)
{
    auto clampRow = [](int r) { return std::clamp(r, 0, nfo::GridRows - 1); };
    auto clampCol = [](int c) { return std::clamp(c, 0, nfo::GridCols - 1); };
    return {clampRow(std::min(a.row, b.row)), clampRow(std::max(a.row, b.row)), clampCol(std::min(a.col, b.col)),
            clampCol(std::max(a.col, b.col))};
}

CellCodes Line(Cell a, Cell b, std::uint8_t code)
{
    // The walker leaves out the cell it starts from.
    CellCodes out;
    if (nfo::InGrid(a) && a != b)
        out.push_back({a, code});
    nfo::ForEachCellOnLine(a, b, {0, nfo::GridRows - 1, 0, nfo::GridCols - 1},
                           [&](Cell c) { out.push_back({c, code}); });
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
    for (int c = s.firstCol + 1; c < s.lastCol; ++c) {
        out.push_back({{s.firstRow, c}, g.horizontal});
        out.push_back({{s.lastRow, c}, g.horizontal});
    }
    for (int r = s.firstRow + 1; r < s.lastRow; ++r) {
        out.push_back({{r, s.firstCol}, g.vertical});
        out.push_back({{r, s.lastCol}, g.vertical});
    }
    return out;
}

} // namespace

CellCodes Rectangle(Cell a, Cell b, std::uint8_t code, bool filled)
{
    const nfo::CellBounds s = Span(a, b);
    if (!filled)
        return Outline(s, {code, code, code, code, code, code});
    CellCodes out;
    for (int r = s.firstRow; r <= s.lastRow; ++r)
        for (int c = s.firstCol; c <= s.lastCol; ++c)
            out.push_back({{r, c}, code});
    return out;
}

CellCodes Frame(Cell a, Cell b, std::uint8_t code)
{
    return Outline(Span(a, b), FrameFor(code));
}

std::vector<Cell> FillRegion(const nfo::Grid &grid, Cell start, bool eightWay)
{
    std::vector<Cell> region;
    if (!nfo::InGrid(start))
        return region;
    const std::uint8_t code = grid[std::size_t(start.row)][std::size_t(start.col)];
    std::array<bool, nfo::GridBytes> seen{};
    std::vector<Cell> todo{start};
    seen[std::size_t(start.row * nfo::GridCols + start.col)] = true;
    while (!todo.empty()) {
        const Cell c = todo.back();
        todo.pop_back();
        region.push_back(c);
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                if ((dr == 0 && dc == 0) || (!eightWay && dr != 0 && dc != 0))
                    continue;
                const Cell n{c.row + dr, c.col + dc};
                if (!nfo::InGrid(n))
                    continue;
                const std::size_t i = std::size_t(n.row * nfo::GridCols + n.col);
                if (seen[i] || grid[std::size_t(n.row)][std::size_t(n.col)] != code)
                    continue;
                seen[i] = true;
                todo.push_back(n);
            }
    }
    return region;
}

} // namespace shapes
