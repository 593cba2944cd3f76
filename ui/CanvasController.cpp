#include "CanvasController.h"

#include "CellLine.h"
#include "Document.h"
#include "Drawing.h"
#include "GlyphAtlas.h"
#include "ImageView.h"
#include "UMain.h"

#include <QFont>
#include <QRegion>

#include <algorithm>

CanvasController::CanvasController(nfo::Document &document, ImageView *canvas, QObject *parent)
    : QObject(parent), m_document(document), m_canvas(canvas), m_pen(document), m_text(document)
{
    m_showText = [this](nfo::Cell c) { m_canvas->update(showCell(c)); };
    connect(&document, &nfo::Document::cellsChanged, this, &CanvasController::showCells);
}

nfo::CellSize CanvasController::cellSize() const
{
    return {UMain::CellWidth, UMain::CellHeight};
}

void CanvasController::setAtlas(std::shared_ptr<const nfo::GlyphAtlas> atlas)
{
    m_atlas = std::move(atlas);
    // How many cells beyond the grid a stroke must still draw: a glyph wider
    // than the cell reaches back onto the canvas.
    int widest = 0;
    for (int c = 0; c < 256; ++c)
        widest = std::max(widest, m_atlas->width(static_cast<std::uint8_t>(c)));
    const nfo::CellSize cs = cellSize();
    m_strokeMargin = 1 + std::max(widest / std::max(1, cs.width), m_atlas->height() / std::max(1, cs.height));
}

const nfo::GlyphAtlas &CanvasController::drawingAtlas()
{
    // Until the canvas is given its font, it draws in the default one.
    if (!m_atlas)
        setAtlas(std::make_shared<const nfo::GlyphAtlas>(nfo::GlyphAtlas::FromQFont(QFont())));
    return *m_atlas;
}

QRect CanvasController::draw(int X, int Y, ImageView *image, std::uint8_t code)
{
    return nfo::PaintCell(X, Y, image->picture(), code, drawingAtlas(), cellSize());
}

void CanvasController::redrawAll()
{
    nfo::RedrawGrid(m_document.grid(), m_canvas->picture(), drawingAtlas(), cellSize());
    m_canvas->update();
}

QRect CanvasController::paintAndStore(nfo::Cell cell, std::uint8_t code, nfo::StepKind kind)
{
    const nfo::PixelPoint at = nfo::CellOrigin(cell, cellSize());
    const QRect changed = draw(at.x, at.y, m_canvas, code);
    m_document.set(cell, code, kind);
    return changed;
}

void CanvasController::endStroke()
{
    m_strokeCell.reset();
    m_pen.stop();
    m_document.endStep();
}

void CanvasController::setJoining(bool on)
{
    endStroke();
    m_joining = on;
}

void CanvasController::setTextMode(bool on)
{
    endStroke();
    m_textMode = on;
    if (!on)
        m_text.removeCaret();
    showCaret();
}

void CanvasController::showCaret()
{
    const auto caret = m_text.caret();
    const nfo::CellSize cs = cellSize();
    if (!caret) {
        m_canvas->setCaret({});
        return;
    }
    const nfo::PixelPoint at = nfo::CellOrigin(*caret, cs);
    m_canvas->setCaret(QRect(at.x, at.y, cs.width, cs.height));
}

std::optional<nfo::LineWeights> CanvasController::joiningWeights() const
{
    return m_joining ? nfo::LineWeightsOf(UMain::CurrentChar) : std::nullopt;
}

QRect CanvasController::showCell(nfo::Cell cell)
{
    const nfo::PixelPoint at = nfo::CellOrigin(cell, cellSize());
    return draw(at.x, at.y, m_canvas, m_document.grid()[cell.row][cell.col]);
}

// A step of a joining stroke: the pen's cells, or the erased cells with their neighbours.
QRect CanvasController::joinTo(nfo::Cell to, nfo::StepKind kind)
{
    QRect changed;
    auto show = [&](nfo::Cell c) { changed |= showCell(c); };
    if (kind == nfo::StepKind::Blank) {
        const nfo::Cell from = m_strokeCell.value_or(to);
        auto erase = [&](nfo::Cell c) {
            if (nfo::InGrid(c))
                m_pen.erase(c, show);
            else
                changed |= paintAndStore(c, nfo::BlankChar, kind);
        };
        const int m = m_strokeMargin;
        if (!m_strokeCell)
            erase(to);
        else
            nfo::ForEachCellOnLine(from, to, {-m, nfo::GridRows - 1 + m, -m, nfo::GridCols - 1 + m}, erase);
    } else if (!m_pen.started()) {
        // The stroke begins with this move, as with a press.
        const std::uint8_t before = nfo::InGrid(to) ? m_document.grid()[to.row][to.col] : nfo::BlankChar;
        changed |= paintAndStore(to, UMain::CurrentChar, kind);
        m_pen.start(to, before, *joiningWeights());
    } else {
        m_pen.extendTo(to, show);
    }
    m_strokeCell = to;
    return changed;
}

void CanvasController::press(MouseButton button, int X, int Y)
{
    // Any press ends the stroke before it: a second button breaks it off.
    endStroke();
    const nfo::CellSize cs = cellSize();
    if (cs.width <= 0 || cs.height <= 0 || button == MouseButton::mbRight)
        return;
    const bool paints = button == MouseButton::mbLeft;
    const nfo::Cell cell = nfo::CellOfPoint(X, Y, cs);
    if (m_textMode && paints) {
        m_text.placeCaret(cell);
        showCaret();
        return;
    }
    if (joiningWeights()) {
        m_canvas->update(joinTo(cell, paints ? nfo::StepKind::Paint : nfo::StepKind::Blank));
        return;
    }
    m_canvas->update(paintAndStore(cell, paints ? UMain::CurrentChar : nfo::BlankChar,
                                   paints ? nfo::StepKind::Paint : nfo::StepKind::Blank));
    m_strokeCell = cell;
}

void CanvasController::move(ShiftState shift, int X, int Y)
{
    nfo::StepKind kind;
    if (shift == ShiftState{ShiftState::ssLeft} && m_textMode)
        return;
    if (shift == ShiftState{ShiftState::ssLeft})
        kind = nfo::StepKind::Paint;
    else if (shift == ShiftState{ShiftState::ssMiddle})
        kind = nfo::StepKind::Blank;
    else {
        // A modifier or a second button breaks the stroke off; it starts anew.
        endStroke();
        return;
    }
    const nfo::CellSize cs = cellSize();
    if (cs.width <= 0 || cs.height <= 0)
        return;
    const nfo::Cell to = nfo::CellOfPoint(X, Y, cs);
    if (joiningWeights()) {
        m_canvas->update(joinTo(to, kind));
        return;
    }
    const std::uint8_t code = kind == nfo::StepKind::Paint ? UMain::CurrentChar : nfo::BlankChar;
    const nfo::Cell from = m_strokeCell.value_or(to);
    m_strokeCell = to;
    const int m = m_strokeMargin;
    const nfo::CellBounds bounds{-m, nfo::GridRows - 1 + m, -m, nfo::GridCols - 1 + m};
    QRect changed;
    nfo::ForEachCellOnLine(from, to, bounds, [&](nfo::Cell c) { changed |= paintAndStore(c, code, kind); });
    m_canvas->update(changed);
}

void CanvasController::release()
{
    endStroke();
}

void CanvasController::showCells(const std::vector<int> &indices)
{
    if (indices.empty())
        return;
    const nfo::CellSize cs = cellSize();
    nfo::CellBounds box{nfo::GridRows, -1, nfo::GridCols, -1};
    for (int i : indices) {
        const int r = i / nfo::GridCols, c = i % nfo::GridCols;
        box = {std::min(box.firstRow, r), std::max(box.lastRow, r), std::min(box.firstCol, c),
               std::max(box.lastCol, c)};
    }
    const auto area = std::size_t(box.lastRow - box.firstRow + 1) * std::size_t(box.lastCol - box.firstCol + 1);
    // A change that fills much of its block is drawn row by row, in one pass:
    // redrawing an unchanged cell is cheaper than adding it to a region.
    if (indices.size() * 4 >= area) {
        m_canvas->update(nfo::RedrawCells(m_document.grid(), box, m_canvas->picture(), drawingAtlas(), cs));
        return;
    }
    QRegion changed;
    for (int i : indices)
        changed += showCell({i / nfo::GridCols, i % nfo::GridCols});
    m_canvas->update(changed);
}
