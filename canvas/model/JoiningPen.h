#pragma once

#include "BoxArms.h"
#include "CellGeometry.h"
#include "History.h"

#include <functional>
#include <optional>

namespace nfo {

class Document;

// The weights a stroke draws in: horizontal steps take the glyph's horizontal
// arms' weight, vertical steps its vertical arms'; a glyph with arms on one
// axis only gives that weight to both.
struct LineWeights {
    Weight horizontal = Weight::Single, vertical = Weight::Single;
};
std::optional<LineWeights> LineWeightsOf(std::uint8_t code);

// A pen that joins box lines: each step of a stroke adds an arm to the two
// cells it joins, merged with the arms they already have, and shows each cell
// as the glyph of its arms. Erasing takes the arm that pointed at the erased
// cell from each neighbour. It writes cells through the document only.
class JoiningPen {
public:
    using Changed = std::function<void(Cell)>;

    explicit JoiningPen(Document &document) : m_document(document) {}

    // Starts a stroke at `at`, which held `before` until the press put the
    // current glyph there.
    void start(Cell at, std::uint8_t before, LineWeights weights);
    // Draws on to `to` along a 4-connected path: a diagonal jump goes first
    // along the axis that moved more.
    void extendTo(Cell to, const Changed &changed);
    bool started() const { return m_last.has_value(); }
    void stop() { m_last.reset(); }

    // Blanks `at` and takes from each neighbour the arm that pointed at it.
    void erase(Cell at, const Changed &changed);

    // The arms of a cell's glyph that meet an arm of the neighbour they point at.
    Arms connectedArms(Cell at, std::optional<std::uint8_t> code = std::nullopt) const;

private:
    void step(Cell a, Cell b, const Changed &changed);

    Document &m_document;
    std::optional<Cell> m_last;
    Cell m_start;
    std::uint8_t m_startBefore = 32;
    bool m_startUntouched = false;
    LineWeights m_weights;
};

} // namespace nfo
