#pragma once

#include "JoiningPen.h"
#include "Tool.h"

#include <set>

// Paints with the left button and blanks with the middle one, cell by cell;
// a drag draws the gapless line between the cells it is reported in. Any
// other state of the buttons and keys breaks the stroke off. With joining on
// and a box glyph current, strokes join the lines they meet. Shading, it
// steps each cell a stroke enters once along blank, ░, ▒, ▓, █: up with the
// left button, down with the middle one.
class PenTool : public Tool {
public:
    void press(const ToolContext &c, const CellEvent &e, ToolResult &r) override;
    // Every press paints: a second button breaks the stroke and starts its own.
    void secondPress(const ToolContext &c, const CellEvent &e, ToolResult &r) override { press(c, e, r); }
    void move(const ToolContext &c, const CellEvent &e, ToolResult &r) override;
    void release(const ToolContext &c, const CellEvent &, ToolResult &r) override { cancel(c, r); }
    void secondRelease(const ToolContext &c, const CellEvent &, ToolResult &r) override { cancel(c, r); }
    void cancel(const ToolContext &, ToolResult &r) override;

    // A cell's next shade up the ramp, or down it.
    static std::uint8_t Shaded(std::uint8_t code, bool up);

private:
    void draw(const ToolContext &c, nfo::Cell to, nfo::StepKind kind, ToolResult &r, bool lower = false);
    void put(const ToolContext &c, nfo::Cell cell, std::uint8_t code, ToolResult &r);

    // The cells this shading stroke has stepped: each once.
    std::set<int> m_shaded;
    std::optional<nfo::Cell> m_last;
    // Half blocks: the last pixel, two a cell down the rows.
    std::optional<nfo::Cell> m_lastPixel;
    nfo::StepKind m_kind = nfo::StepKind::None;
    nfo::JoiningPen m_joining;
};
