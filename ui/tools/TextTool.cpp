#include "TextTool.h"

#include "Cp437.h"
#include "Document.h"
#include "TextCodec.h"

#include <algorithm>

using nfo::Cell;
using nfo::StepKind;

namespace {

bool IsBlank(std::uint8_t code)
{
    return code == nfo::BlankChar || code == 0;
}

} // namespace

void TextTool::placeCaret(Cell cell)
{
    moveCaret({std::clamp(cell.row, 0, nfo::GridRows - 1), std::clamp(cell.col, 0, nfo::GridCols - 1)});
    m_returnCol = m_caret->col;
}

void TextTool::removeCaret()
{
    m_document.endStep();
    m_run = StepKind::None;
    m_caret.reset();
}

void TextTool::moveCaret(Cell to)
{
    m_document.endStep();
    m_run = StepKind::None;
    m_caret = to;
}

// Typing goes on in the open step while it is this run's; anything else
// between, such as an undo, a stroke or another kind of run, began a new one.
void TextTool::continueRun(StepKind kind)
{
    if (m_run == kind && m_document.stepOpen() && m_document.undoKind() == kind)
        return;
    m_document.endStep();
    m_run = kind;
}

void TextTool::write(Cell cell, std::uint8_t code, StepKind kind, const Show &show)
{
    if (m_document.set(cell, code, kind))
        show(cell);
}

TextTool::Outcome TextTool::type(char32_t ch, const Show &show)
{
    if (!m_caret)
        return Outcome::NoCaret;
    const auto code = nfo::Cp437FromUnicode(ch);
    if (!code)
        return Outcome::NotInCodePage;
    const Cell at = *m_caret;
    const nfo::GridRow &row = m_document.grid()[std::size_t(at.row)];
    if (m_insert && !IsBlank(row.back()))
        return Outcome::RowFull;
    continueRun(StepKind::Typing);
    if (m_insert)
        for (int c = nfo::GridCols - 1; c > at.col; --c)
            write({at.row, c}, row[std::size_t(c - 1)], StepKind::Typing, show);
    write(at, *code, StepKind::Typing, show);
    m_caret->col = std::min(at.col + 1, nfo::GridCols - 1);
    return Outcome::Done;
}

TextTool::Outcome TextTool::key(Key key, const Show &show)
{
    if (!m_caret)
        return Outcome::NoCaret;
    Cell at = *m_caret;
    const nfo::GridRow &row = m_document.grid()[std::size_t(at.row)];
    switch (key) {
    case Key::Left: at.col = std::max(at.col - 1, 0); break;
    case Key::Right: at.col = std::min(at.col + 1, nfo::GridCols - 1); break;
    case Key::Up: at.row = std::max(at.row - 1, 0); break;
    case Key::Down: at.row = std::min(at.row + 1, nfo::GridRows - 1); break;
    case Key::Home: at.col = 0; break;
    case Key::End: {
        int end = nfo::GridCols;
        while (end > 0 && IsBlank(row[std::size_t(end - 1)]))
            --end;
        at.col = std::min(end, nfo::GridCols - 1);
        break;
    }
    case Key::Enter: at = {std::min(at.row + 1, nfo::GridRows - 1), m_returnCol}; break;
    case Key::Tab: at.col = std::min((at.col / 8 + 1) * 8, nfo::GridCols - 1); break;
    case Key::Backtab: at.col = std::max((at.col - 1) / 8 * 8, 0); break;
    case Key::Backspace:
        if (at.col > 0) {
            continueRun(StepKind::Delete);
            m_caret->col = at.col - 1;
            write(*m_caret, nfo::BlankChar, StepKind::Delete, show);
        }
        return Outcome::Done;
    case Key::Delete:
        continueRun(StepKind::Delete);
        write(at, nfo::BlankChar, StepKind::Delete, show);
        return Outcome::Done;
    }
    moveCaret(at);
    return Outcome::Done;
}

TextTool::Outcome TextTool::paste(const nfo::TextBlock &block, const Show &show, int &clipped)
{
    clipped = block.charsCut + block.charsBelow;
    if (!m_caret)
        return Outcome::NoCaret;
    m_document.endStep();
    m_run = StepKind::None;
    const Cell at = *m_caret;
    for (int r = 0; r < block.rows; ++r)
        for (int c = 0; c < block.widths[std::size_t(r)]; ++c) {
            const Cell to{at.row + r, at.col + c};
            if (nfo::InGrid(to))
                write(to, block.cells[std::size_t(r)][std::size_t(c)], StepKind::Paste, show);
            else
                ++clipped;
        }
    m_document.endStep();
    return Outcome::Done;
}
