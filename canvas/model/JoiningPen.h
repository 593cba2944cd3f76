#pragma once

#include "BoxArms.h"
#include "CellLine.h"
#include "Edit.h"
#include "Grid.h"

#include <cstdlib>
#include <optional>

namespace nfo {

// The weights a stroke draws in: horizontal steps take the glyph's horizontal
// arms' weight, vertical steps its vertical arms'; a glyph with arms on one
// axis only gives that weight to both.
struct LineWeights {
    Weight horizontal = Weight::Single, vertical = Weight::Single;
};
std::optional<LineWeights> LineWeightsOf(std::uint8_t code);

// What the joining reads and writes: an Edit, or any store of cells with
// its `codeAt(grid, cell)`, `holds(grid, cell)` and `put(grid, cell, code)`.

// The arms of a cell's glyph (or of `code` in its place) that meet an arm of
// the neighbour they point at, as the grid reads with `edit` written.
template<typename Cells>
Arms ConnectedArms(const Grid &grid, const Cells &edit, Cell at, std::optional<std::uint8_t> code = std::nullopt)
{
    Arms arms = ArmsOf(code.value_or(edit.codeAt(grid, at))).value_or(Arms{});
    // Only an arm the cell has asks its neighbour: most cells of a stroke have none yet.
    auto keep = [&](Weight Arms::*arm, Cell n, Weight Arms::*opposite) {
        if (arms.*arm == Weight::None)
            return;
        const auto other = grid.contains(n) ? ArmsOf(edit.codeAt(grid, n)) : std::nullopt;
        if (!other || (*other).*opposite == Weight::None)
            arms.*arm = Weight::None;
    };
    keep(&Arms::up, {at.row - 1, at.col}, &Arms::down);
    keep(&Arms::down, {at.row + 1, at.col}, &Arms::up);
    keep(&Arms::left, {at.row, at.col - 1}, &Arms::right);
    keep(&Arms::right, {at.row, at.col + 1}, &Arms::left);
    return arms;
}

// The joining step, for any tool's edit: joins two neighbouring cells with an
// arm each toward the other, in the weight of their axis, merged with the
// arms they have; `aCode` stands for a's code when given.
template<typename Cells>
void JoinCells(const Grid &grid, Cell a, Cell b, LineWeights weights, Cells &edit,
               std::optional<std::uint8_t> aCode = std::nullopt)
{
    if (!grid.contains(a) || !grid.contains(b))
        return;
    const bool horizontal = a.row == b.row;
    const Weight w = horizontal ? weights.horizontal : weights.vertical;
    // Over empty cells a straight line grows a cell at a time: b takes the
    // line, and a, whose arm toward b would only be put back, keeps it.
    const std::uint8_t straight = horizontal ? (w == Weight::Double ? 205 : 196) : (w == Weight::Double ? 186 : 179);
    if (!aCode && !edit.holds(grid, b) && !ArmsOf(grid.at(b)) && edit.codeAt(grid, a) == straight) {
        edit.put(grid, b, straight);
        return;
    }
    Arms armsA = ConnectedArms(grid, edit, a, aCode);
    Weight Arms::*towardB = horizontal ? (b.col > a.col ? &Arms::right : &Arms::left)
                                       : (b.row > a.row ? &Arms::down : &Arms::up);
    Weight Arms::*towardA = horizontal ? (b.col > a.col ? &Arms::left : &Arms::right)
                                       : (b.row > a.row ? &Arms::up : &Arms::down);
    armsA.*towardB = w;
    edit.put(grid, a, GlyphForArms(armsA, w));
    Arms armsB = ConnectedArms(grid, edit, b);
    armsB.*towardA = w;
    edit.put(grid, b, GlyphForArms(armsB, w));
}

// Blanks `at` and takes from each neighbour the arm that pointed at it.
void EraseJoined(const Grid &grid, Cell at, Edit &edit);

// A stroke that joins box lines: each step adds an arm to the two cells it
// joins. It reads the grid and puts what it changes into an edit.
class JoiningPen {
public:
    // Starts a stroke at `at`, which held `before` until the press put the
    // current glyph there.
    void start(Cell at, std::uint8_t before, LineWeights weights);
    // Draws on to `to` along a 4-connected path: a diagonal jump goes first
    // along the axis that moved more.
    template<typename Cells>
    void extendTo(const Grid &grid, Cell to, Cells &edit)
    {
        if (!m_last)
            return;
        const Cell from = *m_last;
        auto step = [&](Cell a, Cell b) {
            if (!grid.contains(a) || !grid.contains(b))
                return;
            // The press put the current glyph on the first cell; its arms are those it had before.
            const bool fromStart = m_startUntouched && a == m_start;
            m_startUntouched = false;
            JoinCells(grid, a, b, m_weights, edit, fromStart ? std::optional(m_startBefore) : std::nullopt);
        };
        WalkTo(grid, from, to, step);
        m_last = to;
    }
    bool started() const { return m_last.has_value(); }
    void stop() { m_last.reset(); }

private:
    // Each step of the 4-connected path from `from` to `to`, within the grid's reach.
    template<typename Step>
    static void WalkTo(const Grid &grid, Cell from, Cell to, Step step)
    {
        const bool colsFirst = std::llabs(static_cast<long long>(to.col) - from.col)
                               >= std::llabs(static_cast<long long>(to.row) - from.row);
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
    }

    std::optional<Cell> m_last;
    Cell m_start;
    std::uint8_t m_startBefore = 32;
    bool m_startUntouched = false;
    LineWeights m_weights;
};

} // namespace nfo
