#pragma once

#include "CellGeometry.h"
#include "GlyphAtlas.h"
#include "Grid.h"

#include <QImage>
#include <QRect>

namespace nfo {

// The canvas bitmap: white, a new picture's size in pixels.
QImage NewCanvas(CellSize cs);

// Draws the glyph at the snapped origin of (x, y); returns the rectangle changed.
QRect PaintCell(int x, int y, QImage &canvas, std::uint8_t code, const GlyphAtlas &atlas, CellSize cs);

// Draws every cell, blank ones too, row by row.
void RedrawGrid(const Grid &grid, QImage &canvas, const GlyphAtlas &atlas, CellSize cs);

// Draws the cells of a block of the grid, row by row, on an image whose
// top-left is the canvas pixel `origin`; returns the rectangle of the image changed.
QRect RedrawCells(const Grid &grid, CellBounds block, QImage &canvas, const GlyphAtlas &atlas, CellSize cs,
                  QPoint origin = {});

} // namespace nfo
