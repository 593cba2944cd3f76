/*
 * Turns characters and keys at a caret into edits, and gathers those of one kind into one undo
 * step. `type` and the deleting keys go through `continueRun`, which keeps the open step or begins
 * a new one; `moveCaret` ends the run. Buttons other than the left go to `m_pen`. `m_pastEnd`
 * tells a caret standing on a last column just written from one merely placed there, since both
 * have the same cell.
 */
#include "TextTool.h"

#include "Cp437.h"
#include "TextCodec.h"

#include <algorithm>

using nfo::Cell;
using nfo::StepKind;


void TextTool::press(const ToolContext &c, const CellEvent &e, ToolResult &r)
{
    if (e.button == MouseButton::mbLeft) {
        // A press can come while another button is drawing, so the pen's stroke is dropped before
        // the caret moves.
        m_pen.cancel(c, r);
        placeCaret(c.grid, e.cell, r);
    } else {
        m_pen.press(c, e, r);
    }
}

void TextTool::move(const ToolContext &c, const CellEvent &e, ToolResult &r)
{
    // A move always names the left button, so the held buttons are looked up in the shift state.
    if (!(e.shift.value & ShiftState::ssLeft))
        m_pen.move(c, e, r);
}

void TextTool::cancel(const ToolContext &c, ToolResult &r)
{
    m_pen.cancel(c, r);
    // The caret stays where it is; only the run ends, and the next character begins a new step.
    m_run = StepKind::None;
}

void TextTool::placeCaret(const nfo::Grid &grid, Cell cell, ToolResult &r)
{
    moveCaret(grid.clamp(cell), r);
    // Only a placed caret sets this column; keys and typing leave it. Placed at column 10 and
    // typed on to 15, the caret returns to 10 on Enter.
    m_returnCol = m_caret->col;
}

void TextTool::removeCaret(ToolResult &r)
{
    r.endsStepBefore = true;
    m_run = StepKind::None;
    m_caret.reset();
    m_pastEnd = false;
}

void TextTool::moveCaret(Cell to, ToolResult &r)
{
    r.endsStepBefore = true;
    m_run = StepKind::None;
    m_caret = to;
    m_pastEnd = false;
}

// Typing goes on in the open step while it is this run's; anything else
// between, such as an undo, a stroke or another kind of run, began a new one.
void TextTool::continueRun(const ToolContext &c, StepKind kind, ToolResult &r)
{
    r.kind = kind;
    if (m_run == kind && c.openStep == kind)
        return;
    r.endsStepBefore = true;
    m_run = kind;
}

TextTool::Outcome TextTool::type(const ToolContext &c, char32_t ch, ToolResult &r)
{
    if (!m_caret)
        return Outcome::NoCaret;
    // Each refusal comes before `continueRun`, so a character that cannot be written leaves the
    // step, the edit and the caret as they were.
    const auto code = nfo::Cp437FromUnicode(ch);
    if (!code)
        return Outcome::NotInCodePage;
    const Cell at = *m_caret;
    const nfo::Grid::ConstRow row = c.grid[std::size_t(at.row)];
    const int last = c.grid.width() - 1;
    if (m_pastEnd)
        return Outcome::RowEnd;
    // Inserting pushes the last cell off the row, so it must be blank.
    if (m_insert && !nfo::IsBlank(row.back()))
        return Outcome::RowFull;
    continueRun(c, StepKind::Typing, r);
    // The values come from the grid, which the edit has not changed yet. In a row of five, "abcd"
    // and a blank with the caret at column 2, column 4 takes d, column 3 takes c, and the new
    // character goes to column 2.
    if (m_insert)
        for (int col = last; col > at.col; --col)
            r.edit.put(c.grid, {at.row, col}, row[std::size_t(col - 1)]);
    r.edit.put(c.grid, at, *code);
    m_caret->col = std::min(at.col + 1, last);
    m_pastEnd = at.col == last;
    return Outcome::Done;
}

TextTool::Outcome TextTool::key(const ToolContext &c, Key key, ToolResult &r)
{
    if (!m_caret)
        return Outcome::NoCaret;
    Cell at = *m_caret;
    const nfo::Grid::ConstRow row = c.grid[std::size_t(at.row)];
    const int lastCol = c.grid.width() - 1, lastRow = c.grid.height() - 1;
    switch (key) {
    case Key::Left: at.col = std::max(at.col - 1, 0); break;
    case Key::Right: at.col = std::min(at.col + 1, lastCol); break;
    case Key::Up: at.row = std::max(at.row - 1, 0); break;
    case Key::Down: at.row = std::min(at.row + 1, lastRow); break;
    case Key::Home: {
        // The row's text first, then its first column.
        int first = 0;
        while (first < lastCol && nfo::IsBlank(row[std::size_t(first)]))
            ++first;
        // With text from column 4 on, Home goes from 9 to 4 and then to 0. In a blank row the
        // search stops at the last column, still on a blank, and the caret goes to 0.
        at.col = at.col == first || nfo::IsBlank(row[std::size_t(first)]) ? 0 : first;
        break;
    }
    case Key::End: {
        // Past the row's text first, then its last column.
        int end = lastCol + 1;
        while (end > 0 && nfo::IsBlank(row[std::size_t(end - 1)]))
            --end;
        // Text ending in column 9 gives 10, and a second End the last column. A full row gives one
        // past the last column, hence the `min`.
        at.col = at.col == std::min(end, lastCol) ? lastCol : std::min(end, lastCol);
        break;
    }
    case Key::PageUp: at.row = std::max(at.row - std::max(c.rowsInView, 1), 0); break;
    case Key::PageDown: at.row = std::min(at.row + std::max(c.rowsInView, 1), lastRow); break;
    case Key::First: at = {0, 0}; break;
    case Key::Last: {
        const nfo::Grid::ConstRow last = c.grid[std::size_t(lastRow)];
        int end = lastCol + 1;
        while (end > 0 && nfo::IsBlank(last[std::size_t(end - 1)]))
            --end;
        at = {lastRow, std::min(end, lastCol)};
        break;
    }
    case Key::WordRight: {
        // To the start of the next run of cells that are not blank.
        int col = at.col;
        // From column 0 of "ab  cd" this stops at 4. With no further run it ends in the last
        // column.
        while (col < lastCol && !nfo::IsBlank(row[std::size_t(col)]))
            ++col;
        while (col < lastCol && nfo::IsBlank(row[std::size_t(col)]))
            ++col;
        at.col = col;
        break;
    }
    case Key::WordLeft: {
        // To the start of this run, or of the one before.
        int col = at.col;
        // The cell before the caret is tested, so a caret already at the start of a run goes on to
        // the one before: in "ab  cd", 5 goes to 4, and 4 to 0.
        while (col > 0 && nfo::IsBlank(row[std::size_t(col - 1)]))
            --col;
        while (col > 0 && !nfo::IsBlank(row[std::size_t(col - 1)]))
            --col;
        at.col = col;
        break;
    }
    case Key::Enter: {
        if (at.row < lastRow) {
            at = {at.row + 1, m_returnCol};
            break;
        }
        if (!c.growsDown || lastRow + 1 >= nfo::MaxRows)
            return Outcome::LastRow;
        // A text document takes a new row, in the step of the typing this
        // ends: the step stays open for the row, and ends after it.
        continueRun(c, m_run == StepKind::None ? StepKind::Typing : m_run, r);
        r.addsRow = true;
        r.endsStepAfter = true;
        m_run = StepKind::None;
        // The caret is set directly, on a row that exists only once `addsRow` is carried out.
        // `moveCaret` would end the step before the row and part it from the typing.
        m_caret = Cell{at.row + 1, m_returnCol};
        m_pastEnd = false;
        return Outcome::Done;
    }
    // Stops lie at multiples of 8: Tab takes 5 to 8 and 8 to 16, Backtab 16 to 8 and 13 to 8.
    // Neither writes anything.
    case Key::Tab: at.col = std::min((at.col / 8 + 1) * 8, lastCol); break;
    case Key::Backtab: at.col = std::max((at.col - 1) / 8 * 8, 0); break;
    case Key::Backspace:
        // Just past the end, the last character written goes first.
        if (m_pastEnd) {
            continueRun(c, StepKind::Delete, r);
            m_pastEnd = false;
            r.edit.put(c.grid, at, nfo::BlankChar);
        } else if (at.col > 0) {
            // The caret steps back and blanks that cell; the rest of the row is not drawn left,
            // even in insert mode. At column 0 nothing happens and the run stays open.
            continueRun(c, StepKind::Delete, r);
            m_caret->col = at.col - 1;
            r.edit.put(c.grid, *m_caret, nfo::BlankChar);
        }
        return Outcome::Done;
    case Key::Delete:
        continueRun(c, StepKind::Delete, r);
        r.edit.put(c.grid, at, nfo::BlankChar);
        return Outcome::Done;
    }
    // Keys that leave the switch by `break` end here, and so end the run even when the caret was
    // at an edge and stayed put.
    moveCaret(at, r);
    return Outcome::Done;
}

TextTool::Outcome TextTool::paste(const ToolContext &c, const nfo::TextBlock &block, ToolResult &r, int &clipped)
{
    // The count starts with what the block had already lost and is set even when there is no
    // caret; cells beyond the grid are added below.
    clipped = block.charsCut + block.charsBelow;
    if (!m_caret)
        return Outcome::NoCaret;
    m_run = StepKind::None;
    const Cell at = *m_caret;
    for (int row = 0; row < block.rows; ++row)
        for (int col = 0; col < block.widths[std::size_t(row)]; ++col) {
            const Cell to{at.row + row, at.col + col};
            if (c.grid.contains(to))
                r.edit.put(c.grid, to, block.cells[std::size_t(row)][std::size_t(col)]);
            else
                ++clipped;
        }
    r.wholeStep(StepKind::Paste);
    return Outcome::Done;
}
