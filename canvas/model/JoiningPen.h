#pragma once

#include "BoxArms.h"
#include "Edit.h"
#include "Grid.h"

#include <optional>

namespace nfo {

// The weights a stroke draws in: horizontal steps take the glyph's horizontal
// arms' weight, vertical steps its vertical arms'; a glyph with arms on one
// axis only gives that weight to both.
struct LineWeights {
    Weight horizontal = Weight::Single, vertical = Weight::Single;
};
std::optional<LineWeights> LineWeightsOf(std::uint8_t code);

// The arms of a cell's glyph (or of `code` in its place) that meet an arm of
// the neighbour they point at, as the grid reads with `edit` written.
Arms ConnectedArms(const Grid &grid, const Edit &edit, Cell at, std::optional<std::uint8_t> code = std::nullopt);

// The joining step, for any tool's edit: joins two neighbouring cells with an
// arm each toward the other, in the weight of their axis, merged with the
// arms they have; `aCode` stands for a's code when given.
void JoinCells(const Grid &grid, Cell a, Cell b, LineWeights weights, Edit &edit,
               std::optional<std::uint8_t> aCode = std::nullopt);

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
    void extendTo(const Grid &grid, Cell to, Edit &edit);
    bool started() const { return m_last.has_value(); }
    void stop() { m_last.reset(); }

private:
    std::optional<Cell> m_last;
    Cell m_start;
    std::uint8_t m_startBefore = 32;
    bool m_startUntouched = false;
    LineWeights m_weights;
};

} // namespace nfo
