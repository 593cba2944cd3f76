#pragma once

#include "Edit.h"
#include "Grid.h"
#include "History.h"
#include "Mirror.h"
#include "ShiftState.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

enum class ToolKind { Pen, Line, Rectangle, Frame, Fill, Select, Text };

// What a tool reads besides its events: the picture, never written by it.
struct ToolContext {
    const nfo::Grid &grid;
    std::uint8_t current = 176; // what the left button draws
    bool joining = false;
    int overhang = 1;           // how far beyond the grid a drawn glyph still shows
    nfo::StepKind openStep = nfo::StepKind::None;
    int rowsInView = 1;         // how many rows the view shows: a page
    bool growsDown = false;     // the picture is a text document's, which takes new rows
    bool shading = false;       // the pen steps cells along the shades instead of painting
    bool halfBlocks = false;    // the pen lights and darkens half cells: two pixels a cell
};

// A mouse event in cells: the button pressed or released, and the buttons
// and keys held. A move says the left button whatever is held: a tool keeps
// the button that began its gesture from the press.
struct CellEvent {
    nfo::Cell cell;
    MouseButton button = MouseButton::mbLeft;
    ShiftState shift;
    bool lower = false; // the pointer is in the cell's lower half
};

// A tool's answer: what to write, as an edit, and what changed over the canvas.
struct ToolResult {
    bool endsStepBefore = false; // the open step ends before the edit is written
    nfo::Edit edit;
    nfo::StepKind kind = nfo::StepKind::None;
    bool endsStepAfter = false;  // and after it: the edit is a step of its own
    // Cells beyond the grid that are drawn, clipped to the canvas, and never stored.
    std::vector<std::pair<nfo::Cell, std::uint8_t>> beyond;
    // Cells whose overlay (a preview, a floating block, the selection) changed.
    std::vector<nfo::CellBounds> overlay;
    // A floating block laid down, and how many of its cells lay beyond the grid.
    std::optional<int> droppedBeyond;
    // A blank row is added below the last, after the edit and in its step.
    bool addsRow = false;
    // A block flipped in place, as a step of its own.
    std::optional<std::pair<nfo::CellBounds, nfo::Axis>> flip;
    // The cells alike around one filled, as a step of their own.
    struct Fill {
        nfo::Cell start;
        bool eightWay;
        std::uint8_t code;
        // Half blocks: the pixels alike around the start's half, lit or darkened.
        bool half = false;
        bool lower = false;
        bool lit = true;
    };
    std::optional<Fill> fill;

    void clear()
    {
        endsStepBefore = endsStepAfter = false;
        edit.clear();
        kind = nfo::StepKind::None;
        beyond.clear();
        overlay.clear();
        droppedBeyond.reset();
        addsRow = false;
        flip.reset();
        fill.reset();
    }
    // The edit is one whole step of `k`.
    void wholeStep(nfo::StepKind k)
    {
        endsStepBefore = endsStepAfter = true;
        kind = k;
    }
};

// A drawing tool: cells in, an edit and an overlay out. It knows no widget and
// writes no cell. The controller hands it the events of a gesture: `press`
// for the button that begins it, `secondPress` and `secondRelease` for any
// other button meanwhile, `release` for the button that began it.
class Tool {
public:
    virtual ~Tool() = default;

    virtual void press(const ToolContext &c, const CellEvent &e, ToolResult &r) = 0;
    virtual void secondPress(const ToolContext &c, const CellEvent &, ToolResult &r) { cancel(c, r); }
    virtual void move(const ToolContext &, const CellEvent &, ToolResult &) {}
    virtual void release(const ToolContext &, const CellEvent &, ToolResult &) {}
    virtual void secondRelease(const ToolContext &, const CellEvent &, ToolResult &) {}
    // Drops what is being drawn: a preview goes unwritten, a stroke ends.
    virtual void cancel(const ToolContext &, ToolResult &) {}
    // Ends what is open before the picture is written or left: a stroke ends,
    // a preview is written.
    virtual void finish(const ToolContext &c, ToolResult &r) { cancel(c, r); }
    // Escape: true when there was something to drop.
    virtual bool escape(const ToolContext &, ToolResult &) { return false; }

    // What the tool shows over a cell, if anything.
    virtual std::optional<std::uint8_t> overlayAt(nfo::Cell) const { return std::nullopt; }
    virtual bool hasOverlay() const { return false; }
};
