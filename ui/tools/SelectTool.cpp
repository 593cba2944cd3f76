#include "SelectTool.h"

#include "Shapes.h"

#include <algorithm>

using nfo::Cell;
using nfo::CellBounds;


void SelectTool::overlayBounds(std::vector<CellBounds> &out) const
{
    if (auto s = selection())
        out.push_back(*s);
    // The place a moved block came from is shown blank, so it belongs to the overlay as well.
    if (m_floating && m_floating->origin)
        out.push_back(*m_floating->origin);
}

std::optional<CellBounds> SelectTool::selection() const
{
    // A floating block may reach beyond the grid, and so may the bounds returned here.
    if (m_floating)
        return m_floating->block.placed(m_floating->at);
    return m_selection;
}

void SelectTool::setSelection(std::optional<CellBounds> selection, ToolResult &r)
{
    // Listed before and after the change, so that the area given up is reported along with the new
    // one.
    overlayBounds(r.overlay);
    m_selection = selection;
    overlayBounds(r.overlay);
}

void SelectTool::press(const ToolContext &c, const CellEvent &e, ToolResult &r)
{
    if (e.button != MouseButton::mbLeft) {
        m_pen.press(c, e, r);
        return;
    }
    const Cell cell = e.cell;
    if (m_floating) {
        if (m_floating->block.placed(m_floating->at).contains(cell)) {
            // The offset keeps the block under the same point of the pointer: a block at row 2,
            // column 3 pressed at 4, 7 gives 2, 4, and dragging to 5, 9 puts it at 3, 5. It goes
            // on floating after the release.
            m_grab = Grab{{cell.row - m_floating->at.row, cell.col - m_floating->at.col}, false};
            return;
        }
        // A click outside lays it down, and starts afresh.
        layDown(c, r);
    }
    // When a block was just laid down, the selection is where it landed, which cannot hold this
    // cell; the press then begins a new selection.
    if (m_selection && m_selection->contains(cell)) {
        const CellBounds s = *m_selection;
        const bool copy = (e.shift.value & ShiftState::ssCtrl) != 0;
        overlayBounds(r.overlay);
        // A copy has no origin, so laying it down blanks nothing.
        m_floating = Floating{Block::Lift(c.grid, s), {s.firstRow, s.firstCol}, copy ? std::nullopt : std::optional(s),
                              copy ? nfo::StepKind::Duplicate : nfo::StepKind::Move};
        m_selection.reset();
        overlayBounds(r.overlay);
        // A block lifted by this press is laid down again by its release.
        m_grab = Grab{{cell.row - s.firstRow, cell.col - s.firstCol}, true};
        return;
    }
    setSelection(std::nullopt, r);
    m_selectFrom = c.grid.clamp(cell);
}

void SelectTool::secondPress(const ToolContext &c, const CellEvent &e, ToolResult &r)
{
    if (e.button == MouseButton::mbLeft)
        press(c, e, r);
    else
        m_pen.press(c, e, r);
}

void SelectTool::move(const ToolContext &c, const CellEvent &e, ToolResult &r)
{
    if (!(e.shift.value & ShiftState::ssLeft)) {
        m_pen.move(c, e, r);
        return;
    }
    // Modifier keys are masked out, but another mouse button held down pauses the drag.
    const bool leftOnly = (e.shift.value & (ShiftState::ssLeft | ShiftState::ssMiddle | ShiftState::ssRight))
                          == ShiftState::ssLeft;
    // Until the pointer leaves the pressed cell nothing is selected, so a plain click only clears
    // the selection.
    if (m_selectFrom && c.grid.clamp(e.cell) != *m_selectFrom) {
        setSelection(shapes::Span(c.grid, *m_selectFrom, e.cell), r);
    } else if (m_grab && m_floating && leftOnly) {
        const Cell at{e.cell.row - m_grab->offset.row, e.cell.col - m_grab->offset.col};
        if (at != m_floating->at) {
            overlayBounds(r.overlay);
            m_floating->at = at;
            overlayBounds(r.overlay);
        }
    }
}

void SelectTool::release(const ToolContext &c, const CellEvent &e, ToolResult &r)
{
    m_pen.release(c, e, r);
    m_selectFrom.reset();
    if (m_grab) {
        const bool drops = m_grab->dropOnRelease;
        m_grab.reset();
        if (drops)
            layDown(c, r);
    }
}

// Breaks off the gesture but keeps the selection and the floating block. A block whose drag was
// cancelled goes on floating, and later grabs no longer drop it on release.
void SelectTool::cancel(const ToolContext &c, ToolResult &r)
{
    m_pen.cancel(c, r);
    m_selectFrom.reset();
    m_grab.reset();
}

void SelectTool::finish(const ToolContext &c, ToolResult &r)
{
    cancel(c, r);
    layDown(c, r);
}

bool SelectTool::escape(const ToolContext &, ToolResult &r)
{
    if (m_floating) {
        overlayBounds(r.overlay);
        // What the document grew by for it stays, as a step of its own.
        r.endsStepAfter = m_floating->joinsOpenStep;
        m_floating.reset();
        m_grab.reset();
        return true;
    }
    if (m_selection) {
        setSelection(std::nullopt, r);
        return true;
    }
    return false;
}

void SelectTool::layDown(const ToolContext &c, ToolResult &r)
{
    if (!m_floating)
        return;
    overlayBounds(r.overlay);
    const Floating f = std::move(*m_floating);
    m_floating.reset();
    m_grab.reset();
    if (f.origin)
        for (int row = f.origin->firstRow; row <= f.origin->lastRow; ++row)
            r.edit.putRun(c.grid, {row, f.origin->firstCol}, f.origin->lastCol - f.origin->firstCol + 1,
                          nfo::BlankChar);
    int clipped = f.clippedBefore;
    for (int row = 0; row < f.block.rows; ++row)
        for (int col = 0; col < f.block.cols; ++col) {
            const std::int16_t code = f.block.at(row, col);
            const Cell to{f.at.row + row, f.at.col + col};
            if (code == Block::Clear || (m_over && nfo::IsBlank(code)))
                continue;
            if (c.grid.contains(to))
                r.edit.put(c.grid, to, std::uint8_t(code));
            else
                ++clipped;
        }
    if (f.joinsOpenStep) {
        r.endsStepBefore = false;
        r.kind = f.kind;
        r.endsStepAfter = true;
    } else {
        r.wholeStep(f.kind);
    }
    const CellBounds placed = c.grid.clip(f.block.placed(f.at));
    if (!placed.empty())
        setSelection(placed, r);
    m_lastMove.reset();
    if (f.origin && !placed.empty())
        m_lastMove = Moved{*f.origin, placed};
    r.droppedBeyond = clipped;
}

int SelectTool::paste(const ToolContext &c, Block block, Cell at, int alreadyClipped, ToolResult &r,
                      bool joinsOpenStep)
{
    finish(c, r);
    // The step the picture grew in stays open for the block.
    if (joinsOpenStep)
        r.endsStepBefore = false;
    if (block.empty())
        return alreadyClipped;
    overlayBounds(r.overlay);
    m_selection.reset();
    int beyond = 0;
    for (int row = 0; row < block.rows; ++row)
        for (int col = 0; col < block.cols; ++col)
            beyond += block.at(row, col) != Block::Clear && !c.grid.contains({at.row + row, at.col + col});
    m_floating = Floating{std::move(block), at, std::nullopt, nfo::StepKind::Paste, alreadyClipped, joinsOpenStep};
    overlayBounds(r.overlay);
    return alreadyClipped + beyond;
}

void SelectTool::flip(const ToolContext &c, nfo::Axis axis, ToolResult &r)
{
    if (m_floating) {
        m_floating->block = m_floating->block.flipped(axis);
        overlayBounds(r.overlay);
        return;
    }
    // Without a floating block the flip is only requested, for the selection or else the whole
    // grid.
    const CellBounds b = m_selection.value_or(c.grid.bounds());
    cancel(c, r);
    r.flip = {b, axis};
}

std::optional<std::uint8_t> SelectTool::overlayAt(Cell cell) const
{
    if (!m_floating)
        return std::nullopt;
    const Floating &f = *m_floating;
    if (f.block.placed(f.at).contains(cell)) {
        const std::int16_t code = f.block.at(cell.row - f.at.row, cell.col - f.at.col);
        if (code != Block::Clear && !(m_over && nfo::IsBlank(code)))
            return std::uint8_t(code);
    }
    // Tested after the block, so a see-through cell over the origin shows blank, just as layDown()
    // would leave it.
    if (f.origin && f.origin->contains(cell))
        return nfo::BlankChar;
    return std::nullopt;
}

void SelectTool::setOver(bool over, ToolResult &r)
{
    m_over = over;
    // Once is enough here: the bounds stay the same and only the blanks inside them look
    // different.
    overlayBounds(r.overlay);
}

// The block stays floating, so repeated nudges end up in one step when it is laid down. True is
// returned even when the edge stops it.
bool SelectTool::nudge(const ToolContext &c, int rows, int cols, ToolResult &r)
{
    if (!m_floating && !m_selection)
        return false;
    if (!m_floating) {
        const CellBounds s = *m_selection;
        overlayBounds(r.overlay);
        m_floating = Floating{Block::Lift(c.grid, s), {s.firstRow, s.firstCol}, s, nfo::StepKind::Move};
        m_selection.reset();
    }
    // As far as the edge, on each axis along which the block fits.
    const CellBounds placed = m_floating->block.placed(m_floating->at);
    auto limited = [](int delta, int first, int last, int size) {
        // A block larger than the grid stays put on this axis; std::clamp would otherwise get its
        // limits crossed.
        if (last - first + 1 > size)
            return 0;
        // With 80 columns, a block on 70 to 76 nudged by 5 moves clamp(5, -70, 3) = 3. One that
        // begins at -2 moves at least 2 to the right, back inside.
        return std::clamp(delta, -first, size - 1 - last);
    };
    overlayBounds(r.overlay);
    m_floating->at.row += limited(rows, placed.firstRow, placed.lastRow, c.grid.height());
    m_floating->at.col += limited(cols, placed.firstCol, placed.lastCol, c.grid.width());
    overlayBounds(r.overlay);
    return true;
}

void SelectTool::moveUndone(bool undone, ToolResult &r)
{
    if (!m_lastMove || m_floating)
        return;
    const CellBounds from = undone ? m_lastMove->to : m_lastMove->from;
    // The selection follows an undo or redo only while it still lies exactly where the move left
    // it; one made elsewhere since then is kept.
    if (m_selection && *m_selection == from)
        setSelection(undone ? m_lastMove->from : m_lastMove->to, r);
}
