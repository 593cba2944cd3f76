#pragma once

#include "Edit.h"
#include "Grid.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace nfo {

// Where a row's cells spell a word, each match's first cell, row by row and
// left to right; matches do not overlap, and none runs over a row's end.
// Without `matchCase`, the letters A to Z match either case.
std::vector<Cell> FindAll(const Grid &grid, std::span<const std::uint8_t> word, bool matchCase);

// What replacing matches of a word would write: the rest of each row moved
// along as insert-mode typing moves it, for a replacement of another length.
struct Replacing {
    Edit edit;
    int count = 0;
    // The width the picture needs for it: more than its own where ink would
    // be pushed past its right edge.
    int width = 0;
    // The first row whose ink would go past the edge, when it cannot widen.
    std::optional<int> blockedRow;
};
// `matches` as FindAll gives them; `widen` says the picture may take the
// width it needs (a text document, up to 1,000 columns). The edit writes only
// the cells the picture has: where it needs more width, the caller widens it
// and asks again.
Replacing ReplaceMatches(const Grid &grid, std::span<const Cell> matches, int wordLength,
                         std::span<const std::uint8_t> replacement, bool widen);

} // namespace nfo
