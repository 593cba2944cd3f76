#pragma once

#include "PenTool.h"
#include "Tool.h"

namespace nfo {
struct TextBlock;
}

// Typing at a caret. It sees cells and keys, never widgets, and what it types
// is an edit like any tool's. A run of typing, or of deleting, is one step;
// moving the caret any other way ends it. A left press places the caret; the
// middle button blanks, as with the pen.
class TextTool : public Tool {
public:
    enum class Key {
        Left, Right, Up, Down, Home, End, Enter, Backspace, Delete, Tab, Backtab,
        PageUp, PageDown, First, Last, WordLeft, WordRight
    };
    enum class Outcome { Done, NotInCodePage, RowFull, NoCaret, RowEnd, LastRow };

    void press(const ToolContext &c, const CellEvent &e, ToolResult &r) override;
    void secondPress(const ToolContext &c, const CellEvent &e, ToolResult &r) override { press(c, e, r); }
    void move(const ToolContext &c, const CellEvent &e, ToolResult &r) override;
    void release(const ToolContext &c, const CellEvent &e, ToolResult &r) override { m_pen.release(c, e, r); }
    void secondRelease(const ToolContext &c, const CellEvent &e, ToolResult &r) override { m_pen.release(c, e, r); }
    void cancel(const ToolContext &c, ToolResult &r) override;

    // Puts the caret in a cell of the grid; Enter comes back to its column.
    void placeCaret(const nfo::Grid &grid, nfo::Cell cell, ToolResult &r);
    void removeCaret(ToolResult &r);
    std::optional<nfo::Cell> caret() const { return m_caret; }

    bool insertMode() const { return m_insert; }
    void toggleInsert() { m_insert = !m_insert; }

    // Writes a character at the caret and steps right; once a character is
    // written in the last column, nothing more is until the caret moves.
    Outcome type(const ToolContext &c, char32_t ch, ToolResult &r);
    Outcome key(const ToolContext &c, Key key, ToolResult &r);
    // Writes each row of a block from the caret's column on, clipped to the
    // grid; `clipped` gets the number of characters that did not fit, counting
    // those the block itself had to leave out.
    Outcome paste(const ToolContext &c, const nfo::TextBlock &block, ToolResult &r, int &clipped);

private:
    void moveCaret(nfo::Cell to, ToolResult &r);
    void continueRun(const ToolContext &c, nfo::StepKind kind, ToolResult &r);

    PenTool m_pen;
    std::optional<nfo::Cell> m_caret;
    int m_returnCol = 0;
    bool m_insert = false;
    // The last column's cell is written; the caret stands on it.
    bool m_pastEnd = false;
    nfo::StepKind m_run = nfo::StepKind::None;
};
