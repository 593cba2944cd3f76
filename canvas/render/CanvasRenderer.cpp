#include "CanvasRenderer.h"

#include "Drawing.h"

#include <QFont>

#include <algorithm>
#include <array>

namespace nfo {

CanvasRenderer::CanvasRenderer(const Grid &grid, Surface &surface, QObject *parent)
    : QObject(parent), m_grid(grid), m_surface(surface)
{
}

void CanvasRenderer::setAtlas(std::shared_ptr<const GlyphAtlas> atlas)
{
    m_atlas = std::move(atlas);
    // A glyph wider or taller than the cell reaches back onto the canvas from beyond it.
    const int widest = Widest(*m_atlas);
    m_overhang = 1 + std::max(widest / std::max(1, m_cellSize.width), m_atlas->height() / std::max(1, m_cellSize.height));
    m_reach = Reach(*m_atlas, m_cellSize, widest);
    emit atlasChanged(m_atlas);
}

const GlyphAtlas *CanvasRenderer::drawingAtlas()
{
    if (!m_cellSize.valid())
        return nullptr;
    // A canvas that was never given its font draws in the default one.
    if (!m_atlas)
        setAtlas(std::make_shared<const GlyphAtlas>(GlyphAtlas::FromQFont(QFont())));
    return m_atlas.get();
}

QRect CanvasRenderer::cellRect(CellBounds b) const
{
    const PixelPoint at = CellOrigin({b.firstRow, b.firstCol}, m_cellSize);
    return QRect(at.x, at.y, (b.lastCol - b.firstCol + 1) * m_cellSize.width,
                 (b.lastRow - b.firstRow + 1) * m_cellSize.height);
}

CellBounds CanvasRenderer::cellsIn(const QRect &r) const
{
    const Cell first = CellOfPoint(r.left(), r.top(), m_cellSize);
    const Cell last = CellOfPoint(r.right(), r.bottom(), m_cellSize);
    return {first.row, last.row, first.col, last.col};
}

QRect CanvasRenderer::paintCell(int x, int y, QImage &image, std::uint8_t code)
{
    const GlyphAtlas *atlas = drawingAtlas();
    return atlas ? PaintCell(x, y, image, code, *atlas, m_cellSize) : QRect();
}

void CanvasRenderer::drawBeyond(Cell cell, std::uint8_t code)
{
    const GlyphAtlas *atlas = drawingAtlas();
    if (!atlas)
        return;
    const PixelPoint at = CellOrigin(cell, m_cellSize);
    QImage &canvas = m_surface.picture();
    const QPoint o = m_surface.pictureOrigin();
    if (const QRect changed = atlas->blit(canvas, at.x - o.x(), at.y - o.y(), code); !changed.isEmpty())
        emit damaged(changed.translated(o));
}

CellBounds CanvasRenderer::cellsOnSurface()
{
    const QImage &canvas = m_surface.picture();
    const CellBounds seen = cellsIn(QRect(m_surface.pictureOrigin(), canvas.size()));
    return m_grid.clip({seen.firstRow - m_reach.row, seen.lastRow, seen.firstCol - m_reach.col, seen.lastCol});
}

void CanvasRenderer::redrawAll()
{
    const GlyphAtlas *atlas = drawingAtlas();
    if (!atlas)
        return;
    QImage &canvas = m_surface.picture();
    const QPoint o = m_surface.pictureOrigin();
    if (o.isNull() && canvas.width() >= m_grid.width() * m_cellSize.width
        && canvas.height() >= m_grid.height() * m_cellSize.height)
        RedrawGrid(m_grid, canvas, *atlas, m_cellSize);
    else
        RedrawCells(m_grid, cellsOnSurface(), canvas, *atlas, m_cellSize, o);
    emit damaged(canvas.rect().translated(o));
}

void CanvasRenderer::cover(const QRect &pixels)
{
    const GlyphAtlas *atlas = drawingAtlas();
    if (!atlas)
        return;
    if (m_surface.holds(pixels))
        return;
    // The whole cells under it: what a repaint of the view must draw anyway.
    m_surface.placeBand(cellRect(cellsIn(pixels)));
    QImage &band = m_surface.picture();
    // Glyphs that do not fill their cells leave the paper showing.
    if (atlas->fixedWidth() != m_cellSize.width || atlas->height() != m_cellSize.height)
        band.fill(Qt::white);
    RedrawCells(m_grid, cellsOnSurface(), band, *atlas, m_cellSize, m_surface.pictureOrigin());
}

PictureLines CanvasRenderer::pictureSnapshot() const
{
    return PictureOf(std::make_shared<const Grid>(m_grid), m_atlas, m_cellSize);
}

void CanvasRenderer::drawCells(const std::vector<CellRun> &cells)
{
    const GlyphAtlas *atlas = drawingAtlas();
    if (!atlas || cells.empty())
        return;
    QImage &canvas = m_surface.picture();
    const QPoint o = m_surface.pictureOrigin();
    CellBounds box{m_grid.height(), -1, m_grid.width(), -1};
    std::size_t count = 0;
    for (const CellRun &run : cells) {
        const Cell first = m_grid.cellOf(run.index), last = m_grid.cellOf(run.index + run.count - 1);
        const bool oneRow = first.row == last.row;
        box = {std::min(box.firstRow, first.row), std::max(box.lastRow, last.row),
               std::min(box.firstCol, oneRow ? first.col : 0),
               std::max(box.lastCol, oneRow ? last.col : m_grid.width() - 1)};
        count += std::size_t(run.count);
    }
    // Of a large canvas, only the cells in view are drawn now; the others when they come into view.
    const CellBounds shown = cellsOnSurface();
    box = {std::max(box.firstRow, shown.firstRow), std::min(box.lastRow, shown.lastRow),
           std::max(box.firstCol, shown.firstCol), std::min(box.lastCol, shown.lastCol)};
    if (box.empty())
        return;
    const auto area = std::size_t(box.lastRow - box.firstRow + 1) * std::size_t(box.lastCol - box.firstCol + 1);
    // A change that fills much of its block is drawn row by row, in one pass:
    // redrawing an unchanged cell is cheaper than asking to repaint it apart.
    if (count > 2 && count * 4 >= area) {
        emit damaged(RedrawCells(m_grid, box, canvas, *atlas, m_cellSize, o).translated(o));
        return;
    }
    // Cells in the order written; neighbours along a row go out as one rectangle.
    QRect run;
    for (const CellRun &cellRun : cells)
        for (int i = cellRun.index; i < cellRun.index + cellRun.count; ++i) {
            const PixelPoint at = CellOrigin(m_grid.cellOf(i), m_cellSize);
            const QRect cell = atlas->blit(canvas, at.x - o.x(), at.y - o.y(), m_grid.data()[i]).translated(o);
            if (!run.isEmpty() && cell.top() == run.top() && cell.height() == run.height()
                && (cell.left() == run.right() + 1 || cell.right() + 1 == run.left())) {
                run |= cell;
                continue;
            }
            if (!run.isEmpty())
                emit damaged(run);
            run = cell;
        }
    if (!run.isEmpty())
        emit damaged(run);
}

} // namespace nfo
