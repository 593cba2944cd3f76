#pragma once

#include "Grid.h"
#include "JoiningPen.h"

#include <cstdint>
#include <span>
#include <vector>

// The cells that the drawing tools write, worked out from cells alone.
namespace shapes {

struct CellCode {
    nfo::Cell cell;
    std::uint8_t code;
    friend bool operator==(const CellCode &, const CellCode &) = default;
};
using CellCodes = std::vector<CellCode>;

// A cell with one half lit or dark, in half blocks: blank, ▀, ▄ or █. Any
// other glyph counts as dark in both halves.
std::uint8_t WithHalf(std::uint8_t code, bool lower, bool lit);
// Half blocks: the cells of pixels (two rows a cell) lit or darkened, each
// cell once with both its halves, in the order first reached.
CellCodes HalfPixels(const nfo::Grid &grid, std::span<const nfo::Cell> pixels, bool lit);
// The pixels of a line or a rectangle (outline, or filled) on the pixel grid.
std::vector<nfo::Cell> PixelLine(const nfo::Grid &grid, nfo::Cell a, nfo::Cell b);
std::vector<nfo::Cell> PixelRectangle(const nfo::Grid &grid, nfo::Cell a, nfo::Cell b, bool filled);

// The cells of a `width` x `height` grid connected to `start`, 4- or
// 8-way, through cells for which `alike` holds; `start` first.
template<typename Alike>
std::vector<nfo::Cell> Connected(int width, int height, nfo::Cell start, bool eightWay, Alike alike)
{
    std::vector<bool> seen(std::size_t(width) * std::size_t(height), false);
    std::vector<nfo::Cell> todo{start}, found;
    seen[std::size_t(start.row) * std::size_t(width) + std::size_t(start.col)] = true;
    while (!todo.empty()) {
        const nfo::Cell c = todo.back();
        todo.pop_back();
        found.push_back(c);
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const nfo::Cell n{c.row + dr, c.col + dc};
                if ((dr == 0 && dc == 0) || (!eightWay && dr != 0 && dc != 0) || n.row < 0 || n.row >= height
                    || n.col < 0 || n.col >= width)
                    continue;
                const std::size_t i = std::size_t(n.row) * std::size_t(width) + std::size_t(n.col);
                if (!seen[i] && alike(n)) {
                    seen[i] = true;
                    todo.push_back(n);
                }
            }
    }
    return found;
}
// Fills on the grid itself, for a step made of several: the cells alike
// around `start` get `code`; or, in half blocks (two pixel rows a cell),
// the pixels alike around the pixel `start` get `lit`.
void FillAlike(nfo::Grid &grid, nfo::Cell start, bool eightWay, std::uint8_t code);
void FillHalves(nfo::Grid &grid, nfo::Cell start, bool eightWay, bool lit);

// The corners as a block, whichever way round they were given, cut to the grid.
nfo::CellBounds Span(const nfo::Grid &grid, nfo::Cell a, nfo::Cell b);

// The gapless line between two cells of the grid: the cells a fast pen drag paints.
CellCodes Line(const nfo::Grid &grid, nfo::Cell a, nfo::Cell b, std::uint8_t code);
CellCodes Rectangle(const nfo::Grid &grid, nfo::Cell a, nfo::Cell b, std::uint8_t code, bool filled);
// The outline in the frame glyphs of the line weight of `code`: single for a
// box glyph with single arms only, double for one with a double arm, and the
// glyph itself for any other. One cell high or wide, it is a straight line.
CellCodes Frame(const nfo::Grid &grid, nfo::Cell a, nfo::Cell b, std::uint8_t code);
// The cells that the joining pen writes on a stroke through `corners` in
// turn, in the given weights: the shape's own glyphs merged with the box
// lines it crosses and ends on, each cell once, with its last code.
// Worked in by the joined strokes, kept from one call to the next so that
// a preview allocates nothing.
struct JoinScratch {
    nfo::Edit edit;
    std::vector<std::uint16_t> border;
};
void JoinedStroke(const nfo::Grid &grid, std::span<const nfo::Cell> corners, std::uint8_t code,
                  nfo::LineWeights weights, JoinScratch &scratch, CellCodes &out);

// Each row of a block with its characters centred between its first and
// last column: the blanks before and after balanced, the odd one after.
// Only the cells that change.
CellCodes Centred(const nfo::Grid &grid, nfo::CellBounds block);


} // namespace shapes
