#pragma once

#include "CellGeometry.h"
#include "Drawing.h"
#include "GlyphAtlas.h"
#include "Grid.h"
#include "PictureLines.h"

#include <QImage>
#include <QObject>
#include <QRect>

#include <memory>
#include <optional>
#include <vector>

namespace nfo {

// Where the canvas's pixels live: the bitmap of the control that shows them,
// made when first asked for. Of a large canvas it holds only a band, the
// part in view: `pictureOrigin` is the canvas pixel at its top-left.
class Surface {
public:
    virtual QImage &picture() = 0;
    virtual QPoint pictureOrigin() const { return {}; }
    // Makes the bitmap hold this part of the canvas from now on: blank when
    // new, as it was when of the same size.
    virtual void placeBand(const QRect &) {}
    // Whether the bitmap is there and holds this part of the canvas.
    virtual bool holds(const QRect &) const { return true; }

protected:
    ~Surface() = default;
};

// Draws the document's cells on the canvas: each change the document reports,
// exactly its cells, and says which pixels changed so the view repaints them.
class CanvasRenderer : public QObject {
    Q_OBJECT
public:
    CanvasRenderer(const Grid &grid, Surface &surface, QObject *parent = nullptr);

    void setCellSize(CellSize cs) { m_cellSize = cs; }
    CellSize cellSize() const { return m_cellSize; }
    // The canvas's glyphs; drawing before any are given uses the default font's.
    void setAtlas(std::shared_ptr<const GlyphAtlas> atlas);
    const GlyphAtlas *atlas() const { return m_atlas.get(); }
    // How many cells beyond the grid a glyph drawn there still reaches onto the canvas.
    int overhang() const { return m_overhang; }

    // The pixels of a block of cells.
    QRect cellRect(CellBounds cells) const;
    // The cells that a rectangle of pixels touches.
    CellBounds cellsIn(const QRect &pixels) const;

    // Draws one glyph at the snapped origin of (x, y) on `image`; returns what changed.
    QRect paintCell(int x, int y, QImage &image, std::uint8_t code);
    // Draws cells that lie beyond the grid, clipped to the canvas: they are never stored.
    void drawBeyond(Cell cell, std::uint8_t code);
    void redrawAll();
    // Draws exactly these cells.
    void drawCells(const std::vector<CellRun> &cells);
    // Makes the surface hold the cells under a part of the canvas, drawn,
    // when it holds only a band that misses some of it.
    void cover(const QRect &pixels);
    // The whole picture drawn a band at a time from a copy of the grid as it
    // is now, which later edits leave alone.
    PictureLines pictureSnapshot() const;

    // Draws `codeAt(cell)` over a copy of the canvas whose top-left pixel is
    // `origin`, for every cell of the copy where it has a code.
    template<typename CodeAt>
    void composeOverlay(QImage &part, QPoint origin, CodeAt codeAt) const
    {
        if (!m_atlas || !m_cellSize.valid())
            return;
        const CellBounds cells = cellsIn(QRect(origin, part.size()));
        for (int row = cells.firstRow; row <= cells.lastRow; ++row)
            for (int col = cells.firstCol; col <= cells.lastCol; ++col)
                if (const std::optional<std::uint8_t> code = codeAt(Cell{row, col})) {
                    const PixelPoint at = CellOrigin({row, col}, m_cellSize);
                    m_atlas->blit(part, at.x - origin.x(), at.y - origin.y(), *code);
                }
    }

signals:
    void damaged(const QRect &pixels);
    // The canvas draws with other glyphs from now on.
    void atlasChanged(std::shared_ptr<const nfo::GlyphAtlas> atlas);

private:
    // The glyphs to draw with, and whether there is anything to draw on yet.
    const GlyphAtlas *drawingAtlas();
    // The cells of the grid that the surface's bitmap shows, with those
    // above and left of it whose glyphs reach onto it.
    CellBounds cellsOnSurface();

    const Grid &m_grid;
    Surface &m_surface;
    CellSize m_cellSize;
    std::shared_ptr<const GlyphAtlas> m_atlas;
    int m_overhang = 1;
    Cell m_reach;
};

} // namespace nfo
