// The keyboard's share of the canvas: the Text tool's keys and typing, its
// pastes and caret, and Alt+C's centring between borders.
#include "CanvasController.h"

#include "Cp437.h"
#include "Document.h"
#include "TextCodec.h"

#include <QKeyEvent>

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

void CanvasController::placeCaret(nfo::Cell cell)
{
    m_text.placeCaret(m_document.Cells(), cell, m_result);
    apply();
    showCaret();
    emit textChanged();
}
