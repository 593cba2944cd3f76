/*
 * Reads the line weights of a glyph, erases a cell together with the arms that pointed at it, and
 * sets up a stroke. The grid is only read, with changes going into the edit; extendTo does nothing
 * until start has set the last cell.
 */
#include "JoiningPen.h"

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

void EraseJoined(const Grid &grid, Cell at, Edit &edit)
{
    if (!grid.contains(at))
        return;
    edit.put(grid, at, BlankChar);
    struct Side {
        Cell cell;
        Weight Arms::*toErased;
    };
    // Each neighbour is paired with its arm facing `at`: the cell above loses its down arm.
    for (const Side &s : {Side{{at.row - 1, at.col}, &Arms::down}, Side{{at.row + 1, at.col}, &Arms::up},
                          Side{{at.row, at.col - 1}, &Arms::right}, Side{{at.row, at.col + 1}, &Arms::left}}) {
        if (!grid.contains(s.cell))
            continue;
        auto arms = ArmsOf(edit.codeAt(grid, s.cell));
        if (!arms || (*arms).*s.toErased == Weight::None)
            continue;
        // Saved before the arm is cleared, as GlyphForArms takes this weight beside the remaining
        // arms.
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
    // Makes the first step inside the grid join from `before`; later steps read the cell's current
    // code.
    m_startUntouched = true;
    m_weights = weights;
}

} // namespace nfo
