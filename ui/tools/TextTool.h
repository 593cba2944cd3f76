#pragma once

#include "CellGeometry.h"
#include "History.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace nfo {
class Document;
struct TextBlock;
} // namespace nfo

// Typing at a caret. It sees cells and keys, never widgets: what it writes goes
// to the document, and each cell it changes is handed to `show`. A run of
// typing, or of deleting, is one step; moving the caret any other way ends it.
class TextTool {
public:
    enum class Key { Left, Right, Up, Down, Home, End, Enter, Backspace, Delete, Tab, Backtab };
    enum class Outcome { Done, NotInCodePage, RowFull, NoCaret };
    using Show = std::function<void(nfo::Cell)>;

    explicit TextTool(nfo::Document &document) : m_document(document) {}

    // Puts the caret in a cell of the grid; Enter comes back to its column.
    void placeCaret(nfo::Cell cell);
    void removeCaret();
    std::optional<nfo::Cell> caret() const { return m_caret; }

    bool insertMode() const { return m_insert; }
    void toggleInsert() { m_insert = !m_insert; }

    // Writes a character at the caret and steps right, up to the last column.
    Outcome type(char32_t ch, const Show &show);
    Outcome key(Key key, const Show &show);
    // Writes each row of a block from the caret's column on, clipped to the
    // grid; `clipped` gets the number of characters that did not fit, counting
    // those the block itself had to leave out.
    Outcome paste(const nfo::TextBlock &block, const Show &show, int &clipped);

private:
    void write(nfo::Cell cell, std::uint8_t code, nfo::StepKind kind, const Show &show);
    void moveCaret(nfo::Cell to);
    void continueRun(nfo::StepKind kind);

    nfo::Document &m_document;
    std::optional<nfo::Cell> m_caret;
    int m_returnCol = 0;
    bool m_insert = false;
    nfo::StepKind m_run = nfo::StepKind::None;
};
