#include "CanvasController.h"

#include "CanvasRenderer.h"
#include "Document.h"
#include "Mirror.h"

#include <QPainter>

#include <algorithm>

CanvasController::CanvasController(nfo::Document &document, nfo::CanvasRenderer &renderer, ImageView *view,
                                   QObject *parent)
    : QObject(parent), m_document(document), m_renderer(renderer), m_view(view)
{
    view->setOverlay(this);
}

ToolContext CanvasController::context() const
{
    return {m_document.Cells(), m_current, m_joining && !m_halfBlocks, m_renderer.overhang(), m_document.openStep(), 1,
            m_document.textFormat().has_value(), m_shading, m_halfBlocks};
}

ToolContext CanvasController::keyContext() const
{
    // A page is the rows the frame shows of the canvas; only the keys need it.
    ToolContext c = context();
    // The first maximum keeps the divisor above zero, the second gives a page of at least one row.
    // With cells 16 high at zoom 2 and 400 pixels in view, a page is 400 / 32 = 12 rows.
    const int rowHeight = std::max(1, m_renderer.cellSize().height * m_view->zoom());
    c.rowsInView = std::max(1, m_view->visibleRegion().boundingRect().height() / rowHeight);
    return c;
}

void CanvasController::apply()
{
    ToolResult &r = m_result;
    if (r.endsStepBefore)
        m_document.endStep();
    if (!r.edit.empty() && mirrors())
        addMirrored(r.edit);
    if (!r.edit.empty())
        m_document.apply(r.edit, r.kind);
    if (r.flip)
        m_document.flip(r.flip->first, r.flip->second);
    if (r.fill && r.fill->half)
        fillHalves(*r.fill);
    else if (r.fill && m_mirror)
        fillMirrored(*r.fill);
    else if (r.fill)
        m_document.fill(r.fill->start, r.fill->eightWay, r.fill->code, nfo::StepKind::Fill);
    for (const auto &[cell, code] : r.beyond)
        m_renderer.drawBeyond(cell, code);
    const int width = m_document.Cells().width();
    for (const nfo::CellBounds &b : r.overlay) {
        m_view->showPart(m_renderer.cellRect(b));
        if (mirrors())
            m_view->showPart(m_renderer.cellRect({b.firstRow, b.lastRow, width - 1 - b.lastCol, width - 1 - b.firstCol}));
    }
    const auto dropped = r.droppedBeyond;
    const bool addsRow = r.addsRow, endsAfter = r.endsStepAfter;
    const nfo::StepKind kind = r.kind;
    r.clear();
    // A new size lays the canvas out again, which hands the tools' results
    // back here: this one is done with first.
    if (addsRow)
        m_document.addRow(kind);
    if (endsAfter)
        m_document.endStep();
    if (m_pending != m_select.hasFloating()) {
        m_pending = !m_pending;
        emit pendingChanged(m_pending);
    }
    if (dropped)
        emit this->dropped(*dropped);
}

void CanvasController::press(MouseButton button, ShiftState shift, nfo::Cell cell, bool lower)
{
    // The right button picks a cell's code: never during a gesture, nor where it would type.
    if (button == MouseButton::mbRight) {
        if (!m_held && m_tool != ToolKind::Text && m_document.Cells().contains(cell))
            emit picked(cell, m_document.Cells().at(cell));
        return;
    }
    const ToolContext c = context();
    Tool &tool = active();
    const CellEvent e{cell, button, shift, lower};
    const std::uint8_t heldBit = m_held == MouseButton::mbLeft ? ShiftState::ssLeft : ShiftState::ssMiddle;
    if (m_held && !(shift.value & heldBit)) {
        // The release of the gesture's button went astray, to a dialog say.
        m_held.reset();
        tool.cancel(c, m_result);
    }
    if (!m_held) {
        m_held = button;
        tool.press(c, e, m_result);
    } else {
        tool.secondPress(c, e, m_result);
    }
    apply();
    showCaret();
}

void CanvasController::move(ShiftState shift, nfo::Cell cell, bool lower)
{
    active().move(context(), {cell, MouseButton::mbLeft, shift, lower}, m_result);
    apply();
}

void CanvasController::release(MouseButton button, ShiftState shift, nfo::Cell cell, bool lower)
{
    if (button == MouseButton::mbRight)
        return;
    const CellEvent e{cell, button, shift, lower};
    if (m_held == button) {
        m_held.reset();
        active().release(context(), e, m_result);
    } else {
        active().secondRelease(context(), e, m_result);
    }
    apply();
}

void CanvasController::endStroke()
{
    m_held.reset();
    active().cancel(context(), m_result);
    apply();
}

void CanvasController::layDownPending()
{
    m_held.reset();
    active().finish(context(), m_result);
    apply();
    // A pasted block may float under another tool. The apply() above has already written that
    // tool's work, so the block is laid over it.
    if (m_tool != ToolKind::Select) {
        m_select.finish(context(), m_result);
        apply();
    }
}

void CanvasController::fitToPicture()
{
    m_held.reset();
    active().cancel(context(), m_result);
    // A new size ends no step: the one that made it, still open, goes on.
    m_result.endsStepBefore = false;
    const nfo::Grid &grid = m_document.Cells();
    if (const auto s = m_select.selection()) {
        const nfo::CellBounds kept = grid.clip(*s);
        m_select.setSelection(kept.empty() ? std::nullopt : std::optional(kept), m_result);
    }
    if (const auto caret = m_text.caret(); caret && !grid.contains(*caret))
        m_text.removeCaret(m_result);
    apply();
    showCaret();
}

bool CanvasController::cancel()
{
    // One call undoes one thing: the Select tool is asked only if the active tool had nothing to
    // give up, and not a second time when it is the active one.
    bool dropped = active().escape(context(), m_result);
    if (!dropped && m_tool != ToolKind::Select)
        dropped = m_select.escape(context(), m_result);
    apply();
    return dropped;
}

bool CanvasController::drop()
{
    if (!m_select.hasFloating())
        return false;
    m_select.finish(context(), m_result);
    apply();
    return true;
}

void CanvasController::setJoining(bool on)
{
    // The stroke ends before the flag changes, because context() hands the flag to the tool and a
    // stroke must not be half joined.
    endStroke();
    m_joining = on;
}

void CanvasController::setTool(ToolKind tool)
{
    // endStroke has to run while m_tool still names the old tool, since active() looks the tool up
    // by it.
    endStroke();
    m_select.finish(context(), m_result);
    if (tool != ToolKind::Text)
        m_text.removeCaret(m_result);
    if (tool != ToolKind::Select)
        m_select.setSelection(std::nullopt, m_result);
    apply();
    m_tool = tool;
    showCaret();
    emit toolChanged(tool);
}

void CanvasController::cellSizeChanged()
{
    showCaret();
}

void CanvasController::showCaret()
{
    const auto caret = m_text.caret();
    const QRect cell = caret ? m_renderer.cellRect({caret->row, caret->row, caret->col, caret->col}) : QRect();
    m_view->setCaret(cell);
    if (caret)
        emit caretMoved(cell);
    else
        emit caretRemoved();
}

nfo::CellBounds CanvasController::selectionOrAll() const
{
    return m_select.selection().value_or(m_document.Cells().bounds());
}

void CanvasController::setOver(bool over)
{
    m_select.setOver(over, m_result);
    apply();
}

bool CanvasController::nudge(int rows, int cols)
{
    if (m_tool != ToolKind::Select || m_held)
        return false;
    const bool moved = m_select.nudge(context(), rows, cols, m_result);
    apply();
    return moved;
}

void CanvasController::undo()
{
    stepThroughHistory(true);
}

void CanvasController::redo()
{
    stepThroughHistory(false);
}

void CanvasController::stepThroughHistory(bool back)
{
    endStroke();
    // The kind is read before the step is taken, because afterwards undoKind and redoKind speak of
    // the next one. With a fill and then a move recorded, undoKind says Move now and Fill after
    // the undo.
    const bool move = back ? m_document.canUndo() && m_document.undoKind() == nfo::StepKind::Move
                           : m_document.canRedo() && m_document.redoKind() == nfo::StepKind::Move;
    back ? m_document.undo() : m_document.redo();
    if (move)
        m_select.moveUndone(back, m_result);
    apply();
}

std::optional<nfo::LineEdit> CanvasController::editLines(LinesOp op)
{
    const nfo::Grid &grid = m_document.Cells();
    // Where the line or column goes, and the rows a column spans.
    nfo::Cell at;
    int first = 0, last = grid.height() - 1;
    if (textMode() && m_text.caret()) {
        at = *m_text.caret();
    } else if (m_tool == ToolKind::Select && !m_select.hasFloating() && m_select.selection()) {
        const nfo::CellBounds s = *m_select.selection();
        at = {s.firstRow, s.firstCol};
        first = s.firstRow;
        last = s.lastRow;
    } else {
        return std::nullopt;
    }
    // The document makes the change itself here, without m_result or apply(), so a stroke must be
    // over by now.
    endStroke();
    switch (op) {
    case LinesOp::InsertLine: return m_document.insertLine(at.row);
    case LinesOp::DeleteLine: return m_document.deleteLine(at.row);
    case LinesOp::InsertColumn: return m_document.insertColumn(at.col, first, last);
    case LinesOp::DeleteColumn: return m_document.deleteColumn(at.col, first, last);
    }
    return std::nullopt;
}

void CanvasController::selectAll()
{
    m_select.finish(context(), m_result);
    m_select.setSelection(m_document.Cells().bounds(), m_result);
    apply();
}

void CanvasController::blank(nfo::CellBounds bounds, nfo::StepKind kind)
{
    endStroke();
    const nfo::Grid &grid = m_document.Cells();
    const nfo::CellBounds b = grid.clip(bounds);
    for (int r = b.firstRow; r <= b.lastRow; ++r)
        m_result.edit.putRun(grid, {r, b.firstCol}, b.lastCol - b.firstCol + 1, nfo::BlankChar);
    m_result.wholeStep(kind);
    apply();
}

int CanvasController::paste(Block block, nfo::Cell at, int alreadyClipped, bool growText)
{
    endStroke();
    // Grown only with no other block floating, which would be laid down first.
    const bool grew = growText && !m_select.hasFloating() && m_document.textFormat()
                      && m_document.growTo(at.col + block.cols, at.row + block.rows, nfo::StepKind::Paste);
    const int beyond = m_select.paste(context(), std::move(block), at, alreadyClipped, m_result, grew);
    apply();
    return beyond;
}

void CanvasController::flip(nfo::Axis axis)
{
    // A block afloat may be mirrored in mid-drag: the gesture and m_held are then left as they
    // are.
    if (!m_select.hasFloating())
        endStroke();
    m_select.flip(context(), axis, m_result);
    apply();
}

nfo::Cell CanvasController::firstVisibleCell() const
{
    const QRect seen = m_view->visibleRegion().boundingRect();
    const int z = m_view->zoom();
    // The view's pixels are zoomed, the renderer's are not. At zoom 2 with cells 8 by 16, a corner
    // at (64, 96) becomes (32, 48), which is row 3, column 4. The clamp keeps the answer inside
    // the picture.
    const nfo::CellBounds cells = m_renderer.cellsIn(QRect(seen.topLeft() / z, QSize(1, 1)));
    return m_document.Cells().clamp({cells.firstRow, cells.firstCol});
}

bool CanvasController::hasCells() const
{
    return m_select.hasOverlay() || active().hasOverlay();
}

void CanvasController::compose(QImage &part, QPoint origin) const
{
    const Tool &tool = active();
    // The tool's preview, else a floating block, else the blank a move leaves behind.
    const int width = m_document.Cells().width();
    const bool mirrored = mirrors();
    m_renderer.composeOverlay(part, origin, [&](nfo::Cell c) {
        if (auto code = tool.overlayAt(c))
            return code;
        // A preview shows its mirror image too.
        if (mirrored)
            if (auto code = tool.overlayAt({c.row, width - 1 - c.col}))
                return std::optional<std::uint8_t>(nfo::Mirrored(*code, nfo::Axis::Horizontal));
        return m_select.overlayAt(c);
    });
}

void CanvasController::setMarks(std::vector<nfo::CellBounds> marks, int current)
{
    // One rectangle round all that changes: the view repaints only what it shows of it.
    QRect changed;
    for (const nfo::CellBounds &b : m_marks)
        changed |= m_renderer.cellRect(b);
    m_marks = std::move(marks);
    m_currentMark = current;
    for (const nfo::CellBounds &b : m_marks)
        changed |= m_renderer.cellRect(b);
    if (!changed.isNull())
        m_view->showPart(changed);
}

void CanvasController::paint(QPainter &painter) const
{
    // Only the marks in the part being painted: a picture may hold many thousands.
    const QRect clip = painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect() : QRect();
    for (int i = 0; i < int(m_marks.size()); ++i) {
        const QRect cells = m_renderer.cellRect(m_marks[std::size_t(i)]);
        if (!clip.isNull() && !clip.intersects(cells))
            continue;
        const bool current = i == m_currentMark;
        painter.setPen(QPen(current ? QColor(255, 120, 0) : QColor(0, 120, 255), current ? 2 : 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(current ? cells.adjusted(1, 1, -1, -1) : cells.adjusted(0, 0, -1, -1));
    }
    if (auto s = m_select.selection()) {
        // Inverted, so that it shows on any glyph, and never part of the picture.
        painter.save();
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_renderer.cellRect(*s).adjusted(0, 0, -1, -1));
        painter.restore();
    }
}
