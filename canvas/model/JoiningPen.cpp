#include "JoiningPen.h"

#include "CellLine.h"
#include "Document.h"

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

namespace {

std::uint8_t CodeAt(const Grid &g, Cell c)
{
    return g[c.row][c.col];
}

} // namespace

Arms JoiningPen::connectedArms(Cell at, std::optional<std::uint8_t> code) const
{
    const Grid &g = m_document.grid();
    Arms arms = ArmsOf(code.value_or(CodeAt(g, at))).value_or(Arms{});
    auto meets = [&](Cell n, Weight Arms::*opposite) {
        if (!InGrid(n))
            return false;
        const auto other = ArmsOf(CodeAt(g, n));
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

void JoiningPen::start(Cell at, std::uint8_t before, LineWeights weights)
{
    m_last = at;
    m_start = at;
    m_startBefore = before;
    m_startUntouched = true;
    m_weights = weights;
}

void JoiningPen::step(Cell a, Cell b, const Changed &changed)
{
    if (!InGrid(a) || !InGrid(b))
        return;
    const bool horizontal = a.row == b.row;
    const Weight w = horizontal ? m_weights.horizontal : m_weights.vertical;
    // The press put the current glyph on the first cell; its arms are those it had before.
    const bool fromStart = m_startUntouched && a == m_start;
    m_startUntouched = false;
    Arms armsA = connectedArms(a, fromStart ? std::optional(m_startBefore) : std::nullopt);
    Arms armsB = connectedArms(b);
    Weight Arms::*towardB = horizontal ? (b.col > a.col ? &Arms::right : &Arms::left)
                                       : (b.row > a.row ? &Arms::down : &Arms::up);
    Weight Arms::*towardA = horizontal ? (b.col > a.col ? &Arms::left : &Arms::right)
                                       : (b.row > a.row ? &Arms::up : &Arms::down);
    armsA.*towardB = w;
    armsB.*towardA = w;
    for (auto [cell, arms] : {std::pair{a, armsA}, std::pair{b, armsB}}) {
        m_document.set(cell, GlyphForArms(arms, w), StepKind::Paint);
        changed(cell);
    }
}

void JoiningPen::extendTo(Cell to, const Changed &changed)
{
    if (!m_last)
        return;
    const Cell from = *m_last;
    const bool colsFirst = std::llabs(static_cast<long long>(to.col) - from.col)
                           >= std::llabs(static_cast<long long>(to.row) - from.row);
    Cell prev = from;
    ForEachCellOnLine(from, to, {-1, GridRows, -1, GridCols}, [&](Cell c) {
        const int dr = c.row - prev.row, dc = c.col - prev.col;
        if (std::abs(dr) <= 1 && std::abs(dc) <= 1) {
            if (dr != 0 && dc != 0) {
                const Cell corner = colsFirst ? Cell{prev.row, c.col} : Cell{c.row, prev.col};
                step(prev, corner, changed);
                prev = corner;
            }
            step(prev, c, changed);
        }
        prev = c;
    });
    m_last = to;
}

void JoiningPen::erase(Cell at, const Changed &changed)
{
    if (!InGrid(at))
        return;
    m_document.set(at, BlankChar, StepKind::Blank);
    changed(at);
    const Grid &g = m_document.grid();
    struct Side {
        Cell cell;
        Weight Arms::*toErased;
    };
    for (const Side &s : {Side{{at.row - 1, at.col}, &Arms::down}, Side{{at.row + 1, at.col}, &Arms::up},
                          Side{{at.row, at.col - 1}, &Arms::right}, Side{{at.row, at.col + 1}, &Arms::left}}) {
        if (!InGrid(s.cell))
            continue;
        auto arms = ArmsOf(CodeAt(g, s.cell));
        if (!arms || (*arms).*s.toErased == Weight::None)
            continue;
        const Weight gone = (*arms).*s.toErased;
        (*arms).*s.toErased = Weight::None;
        m_document.set(s.cell, GlyphForArms(*arms, gone), StepKind::Blank);
        changed(s.cell);
    }
}

} // namespace nfo
