#include "JoiningPen.h"

#include "CellLine.h"

#include <cstdlib>

namespace nfo {

std::optional<LineWeights> LineWeightsOf(std::uint8_t code)
{
    const auto arms = ArmsOf(code);
    if (!arms)
        return std::nullopt;
    const Weight h = arms->left != Weight::None ? arms->left : arms->right;
    const Weight v = arms->up != Weight::None ? arms->up : arms->down;
    return LineWeights{h != Weight::None ? h : v, v != Weight::None ? v : h};
}

Arms ConnectedArms(const Grid &grid, const Edit &edit, Cell at, std::optional<std::uint8_t> code)
{
    Arms arms = ArmsOf(code.value_or(edit.codeAt(grid, at))).value_or(Arms{});
    auto meets = [&](Cell n, Weight Arms::*opposite) {
        if (!grid.contains(n))
            return false;
        const auto other = ArmsOf(edit.codeAt(grid, n));
        return other && (*other).*opposite != Weight::None;
    };
    if (!meets({at.row - 1, at.col}, &Arms::down))
        arms.up = Weight::None;
    if (!meets({at.row + 1, at.col}, &Arms::up))
        arms.down = Weight::None;
    if (!meets({at.row, at.col - 1}, &Arms::right))
        arms.left = Weight::None;
    if (!meets({at.row, at.col + 1}, &Arms::left))
        arms.right = Weight::None;
    return arms;
}

void JoinCells(const Grid &grid, Cell a, Cell b, LineWeights weights, Edit &edit, std::optional<std::uint8_t> aCode)
{
    if (!grid.contains(a) || !grid.contains(b))
        return;
    const bool horizontal = a.row == b.row;
    const Weight w = horizontal ? weights.horizontal : weights.vertical;
    Arms armsA = ConnectedArms(grid, edit, a, aCode);
    Arms armsB = ConnectedArms(grid, edit, b);
    Weight Arms::*towardB = horizontal ? (b.col > a.col ? &Arms::right : &Arms::left)
                                       : (b.row > a.row ? &Arms::down : &Arms::up);
    Weight Arms::*towardA = horizontal ? (b.col > a.col ? &Arms::left : &Arms::right)
                                       : (b.row > a.row ? &Arms::up : &Arms::down);
    armsA.*towardB = w;
    armsB.*towardA = w;
    edit.put(grid, a, GlyphForArms(armsA, w));
    edit.put(grid, b, GlyphForArms(armsB, w));
}

void EraseJoined(const Grid &grid, Cell at, Edit &edit)
{
    if (!grid.contains(at))
        return;
    edit.put(grid, at, BlankChar);
    struct Side {
        Cell cell;
        Weight Arms::*toErased;
    };
    for (const Side &s : {Side{{at.row - 1, at.col}, &Arms::down}, Side{{at.row + 1, at.col}, &Arms::up},
                          Side{{at.row, at.col - 1}, &Arms::right}, Side{{at.row, at.col + 1}, &Arms::left}}) {
        if (!grid.contains(s.cell))
            continue;
        auto arms = ArmsOf(edit.codeAt(grid, s.cell));
        if (!arms || (*arms).*s.toErased == Weight::None)
            continue;
        const Weight gone = (*arms).*s.toErased;
        (*arms).*s.toErased = Weight::None;
        edit.put(grid, s.cell, GlyphForArms(*arms, gone));
    }
}

void JoiningPen::start(Cell at, std::uint8_t before, LineWeights weights)
{
    m_last = at;
    m_start = at;
    m_startBefore = before;
    m_startUntouched = true;
    m_weights = weights;
}

void JoiningPen::extendTo(const Grid &grid, Cell to, Edit &edit)
{
    if (!m_last)
        return;
    const Cell from = *m_last;
    const bool colsFirst = std::llabs(static_cast<long long>(to.col) - from.col)
                           >= std::llabs(static_cast<long long>(to.row) - from.row);
    auto step = [&](Cell a, Cell b) {
        if (!grid.contains(a) || !grid.contains(b))
            return;
        // The press put the current glyph on the first cell; its arms are those it had before.
        const bool fromStart = m_startUntouched && a == m_start;
        m_startUntouched = false;
        JoinCells(grid, a, b, m_weights, edit, fromStart ? std::optional(m_startBefore) : std::nullopt);
    };
    Cell prev = from;
    ForEachCellOnLine(from, to, {-1, grid.height(), -1, grid.width()}, [&](Cell c) {
        const int dr = c.row - prev.row, dc = c.col - prev.col;
        if (std::abs(dr) <= 1 && std::abs(dc) <= 1) {
            if (dr != 0 && dc != 0) {
                const Cell corner = colsFirst ? Cell{prev.row, c.col} : Cell{c.row, prev.col};
                step(prev, corner);
                prev = corner;
            }
            step(prev, c);
        }
        prev = c;
    });
    m_last = to;
}

} // namespace nfo
