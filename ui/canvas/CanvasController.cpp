#include "CanvasController.h"

#include "CanvasRenderer.h"
#include "Document.h"
#include "Cp437.h"
#include "BoxArms.h"
#include "Mirror.h"
#include "Shapes.h"
#include "TextCodec.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <map>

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
    const int rowHeight = std::max(1, m_renderer.cellSize().height * m_view->zoom());
    c.rowsInView = std::max(1, m_view->visibleRegion().boundingRect().height() / rowHeight);
    return c;
}

bool CanvasController::mirrors() const
{
    switch (m_tool) {
    case ToolKind::Pen:
    case ToolKind::Line:
    case ToolKind::Rectangle:
    case ToolKind::Frame:
    case ToolKind::Text: return m_mirror;
    default: return false;
    }
}

void CanvasController::addMirrored(nfo::Edit &edit) const
{
    const nfo::Grid &grid = m_document.Cells();
    std::vector<std::pair<nfo::Cell, std::uint8_t>> mirrored;
    std::map<int, std::uint8_t> written;
    edit.forEachCell([&](nfo::Cell cell, std::uint8_t code) {
        written[grid.index(cell)] = code;
        const nfo::Cell other{cell.row, grid.width() - 1 - cell.col};
        if (other.col != cell.col)
            mirrored.emplace_back(other, nfo::Mirrored(code, nfo::Axis::Horizontal));
    });
    for (auto [cell, code] : mirrored) {
        // Where the two halves meet on one cell, the joining pen joins their lines.
        const auto mine = written.find(grid.index(cell));
        if (m_joining && mine != written.end())
            if (const auto a = nfo::ArmsOf(mine->second), b = nfo::ArmsOf(code); a && b) {
                const auto most = [](nfo::Weight x, nfo::Weight y) { return std::max(x, y); };
                const nfo::Arms both{most(a->up, b->up), most(a->down, b->down), most(a->left, b->left),
                                     most(a->right, b->right)};
                const nfo::Weight drawn = std::max({a->up, a->down, a->left, a->right});
                code = nfo::GlyphForArms(both, drawn);
            }
        edit.put(grid, cell, code);
    }
}

namespace {

// The cells alike around `start` given `code`, 4- or 8-connected, on `grid` itself.
void Flood(nfo::Grid &grid, nfo::Cell start, bool eightWay, std::uint8_t code)
{
    const std::uint8_t before = grid.at(start);
    if (before == code)
        return;
    std::vector<nfo::Cell> todo{start};
    grid.at(start) = code;
    while (!todo.empty()) {
        const nfo::Cell c = todo.back();
        todo.pop_back();
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                if ((dr == 0 && dc == 0) || (!eightWay && dr != 0 && dc != 0))
                    continue;
                const nfo::Cell n{c.row + dr, c.col + dc};
                if (grid.contains(n) && grid.at(n) == before) {
                    grid.at(n) = code;
                    todo.push_back(n);
                }
            }
    }
}

} // namespace

namespace {

// Whether a half-block pixel (two rows a cell) is lit.
bool LitAt(const nfo::Grid &grid, nfo::Cell pixel)
{
    const std::uint8_t code = grid[std::size_t(pixel.row / 2)][std::size_t(pixel.col)];
    return pixel.row % 2 ? code == 0xDC || code == 0xDB : code == 0xDF || code == 0xDB;
}

// The half-block pixels of `grid` alike around `start` get `lit`.
void FloodHalves(nfo::Grid &grid, nfo::Cell start, bool eightWay, bool lit)
{
    const int W = grid.width(), H = grid.height() * 2;
    const bool before = LitAt(grid, start);
    if (before == lit)
        return;
    std::vector<bool> seen(std::size_t(W) * std::size_t(H), false);
    std::vector<nfo::Cell> todo{start}, pixels;
    seen[std::size_t(start.row) * std::size_t(W) + std::size_t(start.col)] = true;
    while (!todo.empty()) {
        const nfo::Cell p = todo.back();
        todo.pop_back();
        pixels.push_back(p);
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                if ((dr == 0 && dc == 0) || (!eightWay && dr != 0 && dc != 0))
                    continue;
                const nfo::Cell n{p.row + dr, p.col + dc};
                if (n.row < 0 || n.row >= H || n.col < 0 || n.col >= W)
                    continue;
                const std::size_t i = std::size_t(n.row) * std::size_t(W) + std::size_t(n.col);
                if (!seen[i] && LitAt(grid, n) == before) {
                    seen[i] = true;
                    todo.push_back(n);
                }
            }
    }
    for (const shapes::CellCode &cell : shapes::HalfPixels(grid, pixels, lit))
        grid.at(cell.cell) = cell.code;
}

} // namespace

void CanvasController::writeAsFill(const nfo::Grid &filled)
{
    const nfo::Grid &grid = m_document.Cells();
    nfo::Edit edit;
    for (int r = 0; r < grid.height(); ++r)
        for (int c = 0; c < grid.width(); ++c)
            if (filled[std::size_t(r)][std::size_t(c)] != grid[std::size_t(r)][std::size_t(c)])
                edit.put(grid, {r, c}, filled[std::size_t(r)][std::size_t(c)]);
    m_document.endStep();
    if (!edit.empty())
        m_document.apply(edit, nfo::StepKind::Fill);
    m_document.endStep();
}

void CanvasController::fillHalves(const ToolResult::Fill &fill)
{
    // Each cell two pixels, lit where its half block is; the pixels alike
    // around the start's take the button's state, and with Mirror those
    // around the mirrored pixel too, as one step.
    const nfo::Grid &grid = m_document.Cells();
    if (!grid.contains(fill.start))
        return;
    nfo::Grid filled = grid;
    const int row = fill.start.row * 2 + (fill.lower ? 1 : 0);
    FloodHalves(filled, {row, fill.start.col}, fill.eightWay, fill.lit);
    if (m_mirror)
        FloodHalves(filled, {row, grid.width() - 1 - fill.start.col}, fill.eightWay, fill.lit);
    writeAsFill(filled);
}

void CanvasController::fillMirrored(const ToolResult::Fill &fill)
{
    // Both fills on a copy, the second after the first, then written as one step.
    const nfo::Grid &grid = m_document.Cells();
    if (!grid.contains(fill.start))
        return;
    nfo::Grid filled = grid;
    Flood(filled, fill.start, fill.eightWay, fill.code);
    Flood(filled, {fill.start.row, grid.width() - 1 - fill.start.col}, fill.eightWay,
          nfo::Mirrored(fill.code, nfo::Axis::Horizontal));
    writeAsFill(filled);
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
    if (m_tool != ToolKind::Select) {
        m_select.finish(context(), m_result);
        apply();
    }
}

void CanvasController::fitToPicture()
{
    m_held.reset();
    active().cancel(context(), m_result);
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
    endStroke();
    m_joining = on;
}

void CanvasController::setTool(ToolKind tool)
{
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

namespace {

std::optional<TextTool::Key> TextKeyOf(int key, bool ctrl)
{
    if (ctrl) {
        switch (key) {
        case Qt::Key_Home: return TextTool::Key::First;
        case Qt::Key_End: return TextTool::Key::Last;
        case Qt::Key_Left: return TextTool::Key::WordLeft;
        case Qt::Key_Right: return TextTool::Key::WordRight;
        default: return std::nullopt;
        }
    }
    switch (key) {
    case Qt::Key_PageUp: return TextTool::Key::PageUp;
    case Qt::Key_PageDown: return TextTool::Key::PageDown;
    case Qt::Key_Left: return TextTool::Key::Left;
    case Qt::Key_Right: return TextTool::Key::Right;
    case Qt::Key_Up: return TextTool::Key::Up;
    case Qt::Key_Down: return TextTool::Key::Down;
    case Qt::Key_Home: return TextTool::Key::Home;
    case Qt::Key_End: return TextTool::Key::End;
    case Qt::Key_Return:
    case Qt::Key_Enter: return TextTool::Key::Enter;
    case Qt::Key_Backspace: return TextTool::Key::Backspace;
    case Qt::Key_Delete: return TextTool::Key::Delete;
    case Qt::Key_Tab: return TextTool::Key::Tab;
    case Qt::Key_Backtab: return TextTool::Key::Backtab;
    default: return std::nullopt;
    }
}

} // namespace

bool CanvasController::key(const QKeyEvent &event, bool onlyAsking)
{
    if (!textMode())
        return false;
    // Shift and AltGr choose the character; Ctrl, Alt and Meta make a shortcut,
    // but for Ctrl with the keys that move the caret far.
    const auto modifiers = event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier);
    const bool ctrl = modifiers == Qt::ControlModifier;
    if (modifiers != Qt::NoModifier && !(ctrl && TextKeyOf(event.key(), true)))
        return false;
    if (event.key() == Qt::Key_Escape) {
        if (!onlyAsking)
            setTool(ToolKind::Pen);
        return true;
    }
    if (!m_text.caret())
        return false;
    if (event.key() == Qt::Key_Insert) {
        if (!onlyAsking) {
            m_text.toggleInsert();
            emit textChanged();
        }
        return true;
    }
    const auto key = TextKeyOf(event.key(), ctrl);
    const QString typed = event.text();
    if (!key && (typed.isEmpty() || !typed.front().isPrint()))
        return false;
    if (onlyAsking)
        return true;
    if (key) {
        if (m_text.key(keyContext(), *key, m_result) == TextTool::Outcome::LastRow)
            emit note(tr("The last row: Enter has nowhere to go."));
        apply();
    } else {
        for (char32_t ch : typed.toUcs4())
            typeOne(ch);
    }
    showCaret();
    emit textChanged();
    return true;
}

void CanvasController::typeOne(char32_t ch)
{
    const TextTool::Outcome outcome = m_text.type(context(), ch, m_result);
    apply();
    if (outcome == TextTool::Outcome::NotInCodePage)
        emit note(tr("\"%1\" is not in code page 437; nothing written.").arg(QString::fromUcs4(&ch, 1)));
    else if (outcome == TextTool::Outcome::RowFull)
        emit note(tr("The row is full; inserting would push a glyph off. Nothing written."));
    else if (outcome == TextTool::Outcome::RowEnd)
        emit note(tr("The last column: nothing more is written."));
}

bool CanvasController::typeCode(std::uint8_t code)
{
    if (!textMode() || !m_text.caret())
        return false;
    typeOne(nfo::Cp437ToUnicode(code));
    showCaret();
    emit textChanged();
    return true;
}

int CanvasController::pasteText(const nfo::TextBlock &block)
{
    endStroke();
    int clipped = 0;
    const bool placed = m_text.paste(context(), block, m_result, clipped) == TextTool::Outcome::Done;
    apply();
    emit textChanged();
    return placed ? clipped : -1;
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
    const bool move = back ? m_document.canUndo() && m_document.undoKind() == nfo::StepKind::Move
                           : m_document.canRedo() && m_document.redoKind() == nfo::StepKind::Move;
    back ? m_document.undo() : m_document.redo();
    if (move)
        m_select.moveUndone(back, m_result);
    apply();
}

namespace {

// The glyphs that make a frame's borders: the shades, blocks and box lines of
// the palettes, and the bars that most NFOs frame their text with.
bool IsBorder(std::uint8_t code)
{
    return (code >= 176 && code <= 223) || code == '|' || code == '!';
}

// The caret's run of text between the nearest borders left and right of it,
// or the picture's edges where there are none; the whole row when the caret
// stands on a border.
nfo::CellBounds BetweenBorders(const nfo::Grid &grid, nfo::Cell caret)
{
    const nfo::Grid::ConstRow row = grid[std::size_t(caret.row)];
    nfo::CellBounds block{caret.row, caret.row, 0, grid.width() - 1};
    if (IsBorder(row[std::size_t(caret.col)]))
        return block;
    for (int c = caret.col - 1; c >= 0; --c)
        if (IsBorder(row[std::size_t(c)])) {
            block.firstCol = c + 1;
            break;
        }
    for (int c = caret.col + 1; c < grid.width(); ++c)
        if (IsBorder(row[std::size_t(c)])) {
            block.lastCol = c - 1;
            break;
        }
    return block;
}

} // namespace

bool CanvasController::centreLine()
{
    const nfo::Grid &grid = m_document.Cells();
    std::optional<nfo::CellBounds> block;
    if (textMode() && m_text.caret())
        block = BetweenBorders(grid, *m_text.caret());
    else if (m_tool == ToolKind::Select && !m_select.hasFloating() && m_select.selection())
        block = m_select.selection();
    if (!block)
        return false;
    endStroke();
    for (const shapes::CellCode &cell : shapes::Centred(grid, *block))
        m_result.edit.put(grid, cell.cell, cell.code);
    m_result.wholeStep(nfo::StepKind::Centre);
    apply();
    return true;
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

int CanvasController::paste(Block block, nfo::Cell at, int alreadyClipped)
{
    endStroke();
    const int beyond = m_select.paste(context(), std::move(block), at, alreadyClipped, m_result);
    apply();
    return beyond;
}

void CanvasController::flip(nfo::Axis axis)
{
    if (!m_select.hasFloating())
        endStroke();
    m_select.flip(context(), axis, m_result);
    apply();
}

nfo::Cell CanvasController::firstVisibleCell() const
{
    const QRect seen = m_view->visibleRegion().boundingRect();
    const int z = m_view->zoom();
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

void CanvasController::placeCaret(nfo::Cell cell)
{
    m_text.placeCaret(m_document.Cells(), cell, m_result);
    apply();
    showCaret();
    emit textChanged();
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
