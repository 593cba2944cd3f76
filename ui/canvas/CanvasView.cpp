#include "CanvasView.h"

#include "CanvasController.h"
#include "CanvasRenderer.h"
#include "ImageView.h"
#include "UFrame1.h"

#include <QScrollBar>

#include <algorithm>
#include <vector>

CanvasView::CanvasView(TFrame1 &frame, const nfo::CanvasRenderer &renderer, CanvasController &canvas, QObject *parent)
    : QObject(parent), m_frame(frame), m_renderer(renderer), m_canvas(canvas)
{
}

int CanvasView::zoom() const
{
    return m_frame.img->zoom();
}

void CanvasView::setZoom(int factor)
{
    factor = std::clamp(factor, 1, MaxZoom);
    // A stroke does not go on at another size; a floating block stays afloat.
    m_canvas.endStroke();
    m_frame.img->setZoom(factor);
    // fitSteps reads the zoom back from the image, so it has to follow setZoom.
    fitSteps();
    emit zoomChanged(factor);
}

void CanvasView::zoomAbout(int steps, QPoint at)
{
    const int before = zoom(), after = std::clamp(before + steps, 1, MaxZoom);
    if (after == before)
        return;
    const QPoint shown(m_frame.horizontalScrollBar()->value() + at.x(), m_frame.verticalScrollBar()->value() + at.y());
    setZoom(after);
    // Scrolled to 100 with the pointer at 50, the pixel shown is 150; going from zoom 1 to 2 moves
    // it to 300, which is put back under 50.
    m_frame.keepUnder(shown * after / before, at);
}

void CanvasView::zoomAboutMiddle(int steps)
{
    zoomAbout(steps, m_frame.viewport()->rect().center());
}

void CanvasView::fitSteps()
{
    const int factor = zoom();
    for (QScrollBar *bar : {m_frame.horizontalScrollBar(), m_frame.verticalScrollBar()})
        bar->setSingleStep(8 * factor);
    const nfo::CellSize cell = m_renderer.cellSize();
    m_frame.setCellPixels(QSize(cell.width, cell.height) * factor);
}

void CanvasView::fitCanvas(const nfo::Grid &cells)
{
    const nfo::PixelPoint size = nfo::CanvasSize(m_renderer.cellSize(), cells.width(), cells.height());
    m_frame.img->setCanvasSize(QSize(size.x, size.y));
}

void CanvasView::showGuides(bool column80, bool dizBox, bool axis)
{
    const nfo::CellSize cell = m_renderer.cellSize();
    const int height = m_frame.img->height() / std::max(1, zoom());
    std::vector<QLine> lines;
    // On the last pixels of column 80 and of the box, so that they show on a picture of just that size.
    if (column80)
        lines.emplace_back(80 * cell.width - 1, 0, 80 * cell.width - 1, height - 1);
    if (dizBox) {
        const int right = 45 * cell.width - 1, bottom = 10 * cell.height - 1;
        lines.emplace_back(right, 0, right, bottom);
        lines.emplace_back(0, bottom, right, bottom);
    }
    // Between the two middle columns, or through the middle one.
    if (axis) {
        const int x = m_frame.img->width() / std::max(1, zoom()) / 2;
        lines.emplace_back(x, 0, x, height - 1);
    }
    m_frame.img->setGuides(std::move(lines));
}

void CanvasView::follow(const QRect &cell)
{
    const int factor = zoom();
    const QRect shown(cell.topLeft() * factor, cell.size() * factor);
    // Margins of two and a half cells, measured from the cell's centre, ask for two whole
    // neighbours in view on each side.
    m_frame.ensureVisible(shown.center().x(), shown.center().y(), shown.width() * 5 / 2, shown.height() * 5 / 2);
}

void CanvasView::showTopLeft()
{
    m_frame.keepUnder({0, 0}, {0, 0});
}
