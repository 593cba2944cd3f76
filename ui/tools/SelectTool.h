#pragma once

#include "Block.h"
#include "PenTool.h"
#include "Tool.h"

// The selection and the floating blocks: a left drag selects a block; a drag
// from inside it lifts the block and moves it (with Ctrl, a copy), and the
// release lays it down. A pasted block floats until Enter, a click outside it
// or a command lays it down. The middle button blanks, as with the pen.
class SelectTool : public Tool {
public:
    void press(const ToolContext &c, const CellEvent &e, ToolResult &r) override;
    void secondPress(const ToolContext &c, const CellEvent &e, ToolResult &r) override;
    void move(const ToolContext &c, const CellEvent &e, ToolResult &r) override;
    void release(const ToolContext &c, const CellEvent &e, ToolResult &r) override;
    void secondRelease(const ToolContext &c, const CellEvent &e, ToolResult &r) override { m_pen.release(c, e, r); }
    // Ends a drag; a floating block stays floating.
    void cancel(const ToolContext &c, ToolResult &r) override;
    // Lays a floating block down.
    void finish(const ToolContext &c, ToolResult &r) override;
    // Throws a floating block away, or else clears the selection.
    bool escape(const ToolContext &c, ToolResult &r) override;

    std::optional<std::uint8_t> overlayAt(nfo::Cell cell) const override;
    bool hasOverlay() const override { return m_floating.has_value(); }

    // The selection, or the floating block's place while there is one.
    std::optional<nfo::CellBounds> selection() const;
    void setSelection(std::optional<nfo::CellBounds> selection, ToolResult &r);
    bool hasFloating() const { return m_floating.has_value(); }
    // Brings a block in floating, its top-left cell at `at`; returns how many
    // of its cells lie beyond the grid there.
    int paste(const ToolContext &c, Block block, nfo::Cell at, int alreadyClipped, ToolResult &r,
              bool joinsOpenStep = false);
    // Mirrors the floating block, the selection, or else the whole picture.
    void flip(const ToolContext &c, nfo::Axis axis, ToolResult &r);
    // Over: a floating block's blanks keep what is underneath; opaque, they blank it.
    void setOver(bool over, ToolResult &r);
    // Moves a floating block by whole cells, lifting the selection first;
    // neither goes past the grid's edge. False when there is nothing to move.
    bool nudge(const ToolContext &c, int rows, int cols, ToolResult &r);
    // The last move laid down was undone or redone: the outline goes with its cells.
    void moveUndone(bool undone, ToolResult &r);

private:
    struct Floating {
        Block block;
        nfo::Cell at;
        std::optional<nfo::CellBounds> origin; // the cells a move leaves blank
        nfo::StepKind kind;
        int clippedBefore = 0; // what the clipboard itself could not bring
        // Laid down in the document's open step, in which the picture grew for it.
        bool joinsOpenStep = false;
    };
    struct Grab {
        nfo::Cell offset; // from the block's top-left cell to the pointer
        bool dropOnRelease;
    };
    // What the selection and a floating block cover, outline included.
    void overlayBounds(std::vector<nfo::CellBounds> &out) const;
    void layDown(const ToolContext &c, ToolResult &r);

    PenTool m_pen;
    std::optional<nfo::CellBounds> m_selection;
    std::optional<nfo::Cell> m_selectFrom;
    std::optional<Floating> m_floating;
    std::optional<Grab> m_grab;
    bool m_over = false;
    // Where the last move laid down took its cells from, and put them.
    struct Moved {
        nfo::CellBounds from, to;
    };
    std::optional<Moved> m_lastMove;
};
