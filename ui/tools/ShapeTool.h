#pragma once

#include "Shapes.h"
#include "Tool.h"

// Line, rectangle and box frame: a drag from one cell to another shows the
// shape as a preview over the canvas, and the release writes it as one step.
// Shift fills a rectangle. With Join lines on, an outline in a box glyph is
// drawn as the joining pen draws it, and joins the lines it crosses.
class ShapeTool : public Tool {
public:
    explicit ShapeTool(ToolKind kind) : m_kind(kind) {}

    void press(const ToolContext &c, const CellEvent &e, ToolResult &r) override;
    void move(const ToolContext &c, const CellEvent &e, ToolResult &r) override;
    void release(const ToolContext &c, const CellEvent &, ToolResult &r) override { finish(c, r); }
    void cancel(const ToolContext &c, ToolResult &r) override;
    void finish(const ToolContext &c, ToolResult &r) override;
    bool escape(const ToolContext &c, ToolResult &r) override;

    std::optional<std::uint8_t> overlayAt(nfo::Cell cell) const override;
    bool hasOverlay() const override { return !m_preview.empty(); }
    const shapes::CellCodes &preview() const { return m_preview; }

private:
    struct Drag {
        nfo::Cell from, to;
        std::uint8_t code;
        bool filled;
        bool joining;
        // Half blocks: the corners as pixels, two rows a cell, and whether they are lit.
        bool half = false;
        nfo::Cell fromPixel{}, toPixel{};
        bool lit = true;
    };
    // The shape's cells, worked out into m_next.
    const shapes::CellCodes &cells(const nfo::Grid &grid);
    // Shows the shape's cells, as `cells` works them out, as the preview.
    void showShape(const nfo::Grid &grid, ToolResult &r);

    ToolKind m_kind;
    std::optional<Drag> m_drag;
    shapes::CellCodes m_preview, m_next;
    shapes::JoinScratch m_scratch;
    // The preview's code per cell, plus one; zero where it shows nothing.
    std::vector<std::uint16_t> m_previewAt;
    int m_width = 0;
};
