/*
 * Works out which cells a line, rectangle, frame or fill covers, and writes to no grid. Rectangles
 * and frames take their corners through `Span`, which holds them to the grid, and get their border
 * from `Outline`; a frame first picks its glyphs with `FrameFor`. A line is cut off at the grid's
 * edge instead. `FillRegion` is the one that reads the picture, to find the cells alike around a
 * start.
 */
#include "Shapes.h"

#include "BoxArms.h"
#include "CellLine.h"

#include <algorithm>
#include <array>

namespace shapes {

using nfo::Cell;

// The cells may come in any order, and each bound is clamped by itself: (7,9) and (2,-3) give rows
// 2 to 7 and columns 0 to 9. A corner beyond the grid thus moves the side to the edge, and the
// result holds at least one cell.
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
    // The bounds given to the walker do not cover this cell, which is added by hand, so it has its
    // own grid check.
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

// One double arm is enough for the double set: 205 (═) gives ╔ and its fellows. A code without
// arms stands in all six places, so the frame is then drawn in that character.
FrameGlyphs FrameFor(std::uint8_t code)
{
    const auto arms = nfo::ArmsOf(code);
    if (!arms)
        return {code, code, code, code, code, code};
    const bool isDouble = arms->up == nfo::Weight::Double || arms->down == nfo::Weight::Double
                          || arms->left == nfo::Weight::Double || arms->right == nfo::Weight::Double;
    return isDouble ? Double : Single;
}

// Areas one row high or one column wide come first, since they have no four separate corners and
// would list cells twice. A single cell counts as a row and gets the horizontal glyph.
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

// `found` is both the queue and the result. A cell is marked as seen when it is queued, not when
// it is taken out, so it is listed only once however many neighbours reach it.
std::vector<Cell> FillRegion(const nfo::Grid &grid, Cell start, bool eightWay)
{
    if (!nfo::InGrid(start))
        return {};
    // Breadth first over row-major indices: a fill may take all 4000 cells.
    constexpr int W = nfo::GridCols, H = nfo::GridRows;
    // The rows are read as one run of bytes, so row * W + column finds any cell from here.
    const std::uint8_t *g = grid.front().data();
    std::array<bool, nfo::GridBytes> seen{};
    std::vector<std::uint16_t> found;
    found.reserve(nfo::GridBytes);
    const int first = start.row * W + start.col;
    const std::uint8_t code = g[first];
    seen[std::size_t(first)] = true;
    found.push_back(std::uint16_t(first));
    auto visit = [&](int j) {
        if (!seen[std::size_t(j)] && g[j] == code) {
            seen[std::size_t(j)] = true;
            found.push_back(std::uint16_t(j));
        }
    };
    // The loop goes by index and asks for the size each time, because `visit` appends while it
    // runs.
    for (std::size_t next = 0; next < found.size(); ++next) {
        const int i = found[next], r = i / W, c = i % W;
        // Without these tests a step left from column 0 would land on the last cell of the row
        // above, and steps from the outer rows would leave the grid.
        const bool up = r > 0, down = r < H - 1, left = c > 0, right = c < W - 1;
        if (left)
            visit(i - 1);
        if (right)
            visit(i + 1);
        if (up)
            visit(i - W);
        if (down)
            visit(i + W);
        if (eightWay) {
            if (up && left)
                visit(i - W - 1);
            if (up && right)
                visit(i - W + 1);
            if (down && left)
                visit(i + W - 1);
            if (down && right)
                visit(i + W + 1);
        }
    }
    std::vector<Cell> region;
    region.reserve(found.size());
    // The order is that of the search, with the start cell first.
    for (std::uint16_t i : found)
        region.push_back({i / W, i % W});
    return region;
}

} // namespace shapes
