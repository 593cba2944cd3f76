#pragma once

#include "CellGeometry.h"
#include "GlyphAtlas.h"
#include "Grid.h"
#include "PictureLines.h"
#include "Pixels.h"

#include <QRect>

#include <memory>

class QImage;

namespace nfo {

// Draws the glyph at the snapped origin of (x, y); returns the rectangle changed.
QRect PaintCell(int x, int y, Pixels canvas, std::uint8_t code, const GlyphAtlas &atlas, CellSize cs);

// Draws every cell, blank ones too, row by row.
void RedrawGrid(const Grid &grid, Pixels canvas, const GlyphAtlas &atlas, CellSize cs);

// Draws the cells of a block of the grid, row by row, on an image whose
// top-left is the canvas pixel `origin`; returns the rectangle of the image changed.
QRect RedrawCells(const Grid &grid, CellBounds block, Pixels canvas, const GlyphAtlas &atlas, CellSize cs,
                  QPoint origin = {});

// The widest glyph's width.
int Widest(const GlyphAtlas &atlas);
// How many cells above and to the left hold glyphs that reach into a cell: none when they tile.
Cell Reach(const GlyphAtlas &atlas, CellSize cs, int widest);

// The whole picture of a grid drawn in a font, a band at a time, as the
// canvas shows it; the grid must outlive it, unless it is shared with it.
PictureLines PictureOf(std::shared_ptr<const Grid> grid, std::shared_ptr<const GlyphAtlas> atlas, CellSize cs);
inline PictureLines PictureOf(const Grid &grid, std::shared_ptr<const GlyphAtlas> atlas, CellSize cs)
{
    return PictureOf(std::shared_ptr<const Grid>(std::shared_ptr<const Grid>(), &grid), std::move(atlas), cs);
}

// The same on the window's images, which are RGB32.
QImage NewCanvas(CellSize cs); // white, a new picture's size in pixels
QRect PaintCell(int x, int y, QImage &canvas, std::uint8_t code, const GlyphAtlas &atlas, CellSize cs);
void RedrawGrid(const Grid &grid, QImage &canvas, const GlyphAtlas &atlas, CellSize cs);
// The cells as the atlas draws them, at its own cell size: a dialog's preview.
QImage GridImage(const Grid &grid, const GlyphAtlas &atlas);
QRect RedrawCells(const Grid &grid, CellBounds block, QImage &canvas, const GlyphAtlas &atlas, CellSize cs,
                  QPoint origin = {});
Pixels PixelsOf(QImage &image);

} // namespace nfo
