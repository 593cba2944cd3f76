#include "Shapes.h"

#include "BoxArms.h"
#include "CellLine.h"

#include <algorithm>
#include <unordered_map>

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

namespace {

// The cells of a stroke that keeps to the border of a block, as a frame and
// a straight line do, each kept at its place along the border: a small store,
// read in the stroke's order, however large the grid.
class BorderCells {
public:
    BorderCells(nfo::CellBounds box, std::vector<std::uint16_t> &codes) : m_box(box), m_codes(codes)
    {
        m_width = box.lastCol - box.firstCol + 1;
        m_height = box.lastRow - box.firstRow + 1;
        // Left all zero by the last stroke's takeCells.
        const std::size_t places = std::size_t(2 * (m_width + m_height));
        if (m_codes.size() != places)
            m_codes.assign(places, 0);
    }
    std::uint8_t codeAt(const nfo::Grid &grid, nfo::Cell c) const
    {
        const std::ptrdiff_t at = placeOf(c);
        return at >= 0 && m_codes[std::size_t(at)] ? std::uint8_t(m_codes[std::size_t(at)] - 1) : grid.at(c);
    }
    // The pen's step from a to b over an empty b, when a already shows the
    // straight line: b takes it, and a keeps it. False, and nothing put, otherwise.
    bool runsOn(const nfo::Grid &grid, nfo::Cell a, nfo::Cell b, std::uint8_t straight)
    {
        // a was the last step's b: its place is the one remembered.
        if (m_codes[std::size_t(placeOf(a))] != straight + 1)
            return false;
        const std::ptrdiff_t at = placeOf(b);
        if (m_codes[std::size_t(at)] || nfo::ArmsOf(grid.at(b)))
            return false;
        m_codes[std::size_t(at)] = std::uint16_t(straight + 1);
        return true;
    }
    bool holds(const nfo::Grid &, nfo::Cell c) const
    {
        const std::ptrdiff_t at = placeOf(c);
        return at >= 0 && m_codes[std::size_t(at)];
    }
    void put(const nfo::Grid &grid, nfo::Cell c, std::uint8_t code)
    {
        if (grid.contains(c))
            m_codes[std::size_t(placeOf(c))] = std::uint16_t(code + 1);
    }
    // The cells put, in the order of the border, leaving the store empty for the next stroke.
    void takeCells(CellCodes &out)
    {
        const nfo::CellBounds &b = m_box;
        auto take = [&](std::ptrdiff_t at, nfo::Cell c) {
            if (std::uint16_t &code = m_codes[std::size_t(at)]) {
                out.push_back({c, std::uint8_t(code - 1)});
                code = 0;
            }
        };
        for (int col = b.firstCol; col <= b.lastCol; ++col) {
            take(col - b.firstCol, {b.firstRow, col});
            if (m_height > 1)
                take(m_width + col - b.firstCol, {b.lastRow, col});
        }
        for (int row = b.firstRow + 1; row < b.lastRow; ++row) {
            take(2 * m_width + row - b.firstRow, {row, b.firstCol});
            if (m_width > 1)
                take(2 * m_width + m_height + row - b.firstRow, {row, b.lastCol});
        }
    }

private:
    // Top row, bottom row, then the left and right columns between them; -1 off the border.
    std::ptrdiff_t placeOf(nfo::Cell c) const
    {
        if (c == m_asked)
            return m_place;
        m_asked = c;
        m_place = -1;
        const nfo::CellBounds &b = m_box;
        if (!b.contains(c))
            return m_place;
        if (c.row == b.firstRow)
            m_place = c.col - b.firstCol;
        else if (c.row == b.lastRow)
            m_place = m_width + c.col - b.firstCol;
        else if (c.col == b.firstCol)
            m_place = 2 * m_width + c.row - b.firstRow;
        else if (c.col == b.lastCol)
            m_place = 2 * m_width + m_height + c.row - b.firstRow;
        return m_place;
    }

    nfo::CellBounds m_box;
    int m_width, m_height;
    std::vector<std::uint16_t> &m_codes;
    // The last cell asked about: a stroke asks about each cell twice in a row.
    mutable nfo::Cell m_asked{-1, -1};
    mutable std::ptrdiff_t m_place = -1;
};

nfo::CellBounds Clipped(nfo::CellBounds b, const nfo::Grid &grid)
{
    return {std::max(b.firstRow, 0), std::min(b.lastRow, grid.height() - 1), std::max(b.firstCol, 0),
            std::min(b.lastCol, grid.width() - 1)};
}

// Whether each leg from corner to corner runs along the border of their block.
bool KeepsToBorder(std::span<const nfo::Cell> corners, nfo::CellBounds box)
{
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const nfo::Cell a = corners[i - 1], b = corners[i];
        const bool alongRow = a.row == b.row && (a.row == box.firstRow || a.row == box.lastRow);
        const bool alongCol = a.col == b.col && (a.col == box.firstCol || a.col == box.lastCol);
        if (a == b || (!alongRow && !alongCol))
            return false;
    }
    return true;
}

// The joining pen's stroke through the corners, written into `cells`.
template<typename Cells>
void Join(const nfo::Grid &grid, std::span<const nfo::Cell> corners, std::uint8_t code, nfo::LineWeights weights,
          Cells &cells)
{
    const nfo::Cell start = corners.front();
    // As the pen's press: the glyph itself first, then each step joins two cells.
    cells.put(grid, start, code);
    nfo::JoiningPen pen;
    pen.start(start, grid.at(start), weights);
    for (const nfo::Cell &corner : corners.subspan(1))
        pen.extendTo(grid, corner, cells);
}

// The same along a border, leg by leg, as the pen steps; a run over empty
// cells only carries the straight line on, without asking each cell's
// neighbours what the pen would find there anyway.
void JoinAlongBorder(const nfo::Grid &grid, std::span<const nfo::Cell> corners, std::uint8_t code,
                     nfo::LineWeights weights, BorderCells &cells)
{
    const nfo::Cell start = corners.front();
    cells.put(grid, start, code);
    bool first = true;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const nfo::Cell from = corners[i - 1], to = corners[i];
        const int dr = (to.row > from.row) - (to.row < from.row), dc = (to.col > from.col) - (to.col < from.col);
        const nfo::Weight w = dr == 0 ? weights.horizontal : weights.vertical;
        const std::uint8_t straight = dr == 0 ? (w == nfo::Weight::Double ? 205 : 196)
                                              : (w == nfo::Weight::Double ? 186 : 179);
        for (nfo::Cell a = from; a != to; a = {a.row + dr, a.col + dc}) {
            const nfo::Cell b{a.row + dr, a.col + dc};
            if (!grid.contains(a) || !grid.contains(b))
                continue;
            // Down a column each cell is a row from the last: fetched ahead, the reads do not wait one by one.
            if (const nfo::Cell ahead{b.row + 16 * dr, b.col}; dr != 0 && grid.contains(ahead))
                __builtin_prefetch(grid.data() + grid.index(ahead));
            const bool fromStart = first && a == start;
            first = false;
            if (!fromStart && cells.runsOn(grid, a, b, straight))
                continue;
            nfo::JoinCells(grid, a, b, weights, cells, fromStart ? std::optional(grid.at(start)) : std::nullopt);
        }
    }
}

} // namespace

void JoinedStroke(const nfo::Grid &grid, std::span<const nfo::Cell> corners, std::uint8_t code,
                  nfo::LineWeights weights, JoinScratch &scratch, CellCodes &out)
{
    out.clear();
    if (corners.empty() || !grid.contains(corners.front()))
        return;
    nfo::CellBounds box{corners.front().row, corners.front().row, corners.front().col, corners.front().col};
    for (const nfo::Cell &c : corners)
        box = {std::min(box.firstRow, c.row), std::max(box.lastRow, c.row), std::min(box.firstCol, c.col),
               std::max(box.lastCol, c.col)};
    if (KeepsToBorder(corners, box)) {
        // Only its cells in the grid are written, and those lie on the border of its part in the grid.
        BorderCells cells(Clipped(box, grid), scratch.border);
        JoinAlongBorder(grid, corners, code, weights, cells);
        cells.takeCells(out);
        return;
    }
    nfo::Edit &edit = scratch.edit;
    edit.clear();
    Join(grid, corners, code, weights, edit);
    edit.forEachLast(grid, [&](nfo::Cell cell, std::uint8_t last) { out.push_back({cell, last}); });
    edit.clear();
}

std::uint8_t WithHalf(std::uint8_t code, bool lower, bool lit)
{
    bool top = code == 0xDF || code == 0xDB, bottom = code == 0xDC || code == 0xDB;
    (lower ? bottom : top) = lit;
    return top && bottom ? 0xDB : top ? 0xDF : bottom ? 0xDC : nfo::BlankChar;
}

CellCodes HalfPixels(const nfo::Grid &grid, std::span<const nfo::Cell> pixels, bool lit)
{
    CellCodes out;
    std::unordered_map<int, std::size_t> at;
    for (const nfo::Cell p : pixels) {
        const nfo::Cell cell{p.row / 2, p.col};
        if (!grid.contains(cell))
            continue;
        const auto [it, isNew] = at.emplace(grid.index(cell), out.size());
        if (isNew)
            out.push_back({cell, grid.at(cell)});
        CellCode &c = out[it->second];
        c.code = WithHalf(c.code, p.row % 2 == 1, lit);
    }
    return out;
}

std::vector<nfo::Cell> PixelLine(const nfo::Grid &grid, nfo::Cell a, nfo::Cell b)
{
    std::vector<nfo::Cell> pixels;
    nfo::ForEachCellOnLine(a, b, {0, grid.height() * 2 - 1, 0, grid.width() - 1},
                           [&](nfo::Cell p) { pixels.push_back(p); });
    return pixels;
}

std::vector<nfo::Cell> PixelRectangle(const nfo::Grid &grid, nfo::Cell a, nfo::Cell b, bool filled)
{
    const int top = std::clamp(std::min(a.row, b.row), 0, grid.height() * 2 - 1);
    const int bottom = std::clamp(std::max(a.row, b.row), 0, grid.height() * 2 - 1);
    const int left = std::clamp(std::min(a.col, b.col), 0, grid.width() - 1);
    const int right = std::clamp(std::max(a.col, b.col), 0, grid.width() - 1);
    std::vector<nfo::Cell> pixels;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            if (filled || r == top || r == bottom || c == left || c == right)
                pixels.push_back({r, c});
    return pixels;
}

namespace {

// Whether a half-block pixel (two rows a cell) is lit.
bool LitAt(const nfo::Grid &grid, nfo::Cell pixel)
{
    const std::uint8_t code = grid[std::size_t(pixel.row / 2)][std::size_t(pixel.col)];
    return pixel.row % 2 ? code == 0xDC || code == 0xDB : code == 0xDF || code == 0xDB;
}

} // namespace

void FillAlike(nfo::Grid &grid, nfo::Cell start, bool eightWay, std::uint8_t code)
{
    const std::uint8_t before = grid.at(start);
    if (before == code)
        return;
    for (const nfo::Cell c :
         Connected(grid.width(), grid.height(), start, eightWay, [&](nfo::Cell c) { return grid.at(c) == before; }))
        grid.at(c) = code;
}

void FillHalves(nfo::Grid &grid, nfo::Cell start, bool eightWay, bool lit)
{
    const bool before = LitAt(grid, start);
    if (before == lit)
        return;
    const std::vector<nfo::Cell> pixels = Connected(grid.width(), grid.height() * 2, start, eightWay,
                                                    [&](nfo::Cell p) { return LitAt(grid, p) == before; });
    for (const CellCode &cell : HalfPixels(grid, pixels, lit))
        grid.at(cell.cell) = cell.code;
}

} // namespace shapes
