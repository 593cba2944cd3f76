#include "ShapeTool.h"

using nfo::Cell;

void ShapeTool::press(const ToolContext &c, const CellEvent &e, ToolResult &r)
{
    const Cell at = c.grid.clamp(e.cell);
    m_drag = Drag{at, at, e.button == MouseButton::mbLeft ? c.current : nfo::BlankChar,
                  (e.shift.value & ShiftState::ssShift) != 0, c.joining};
    // The box frame keeps its glyphs; the line and the rectangle draw half cells.
    if (c.halfBlocks && m_kind != ToolKind::Frame) {
        m_drag->half = true;
        m_drag->fromPixel = m_drag->toPixel = {at.row * 2 + (e.lower ? 1 : 0), at.col};
        m_drag->lit = e.button == MouseButton::mbLeft;
    }
    showShape(c.grid, r);
}

void ShapeTool::move(const ToolContext &c, const CellEvent &e, ToolResult &r)
{
    if (!m_drag)
        return;
    m_drag->to = c.grid.clamp(e.cell);
    m_drag->toPixel = {m_drag->to.row * 2 + (e.lower ? 1 : 0), m_drag->to.col};
    m_drag->filled = (e.shift.value & ShiftState::ssShift) != 0;
    showShape(c.grid, r);
}

void ShapeTool::cancel(const ToolContext &c, ToolResult &r)
{
    if (!m_drag)
        return;
    // The drag must be gone before `showShape` runs: that is what makes the new shape empty and
    // the old cells repainted.
    m_drag.reset();
    showShape(c.grid, r);
}

void ShapeTool::finish(const ToolContext &c, ToolResult &r)
{
    if (!m_drag)
        return;
    // The cells are worked out while the drag still stands; `cancel` below drops it and takes the
    // preview away.
    for (const shapes::CellCode &cell : cells(c.grid))
        r.edit.put(c.grid, cell.cell, cell.code);
    r.wholeStep(m_kind == ToolKind::Line        ? nfo::StepKind::Line
                : m_kind == ToolKind::Rectangle ? nfo::StepKind::Rectangle
                                                : nfo::StepKind::Frame);
    cancel(c, r);
}

bool ShapeTool::escape(const ToolContext &c, ToolResult &r)
{
    const bool dragging = m_drag.has_value();
    cancel(c, r);
    return dragging;
}

const shapes::CellCodes &ShapeTool::cells(const nfo::Grid &grid)
{
    m_next.clear();
    if (!m_drag)
        return m_next;
    if (m_drag->half) {
        const std::vector<Cell> pixels =
            m_kind == ToolKind::Line ? shapes::PixelLine(grid, m_drag->fromPixel, m_drag->toPixel)
                                     : shapes::PixelRectangle(grid, m_drag->fromPixel, m_drag->toPixel, m_drag->filled);
        m_next = shapes::HalfPixels(grid, pixels, m_drag->lit);
        return m_next;
    }
    const auto weights = m_drag->joining && !m_drag->filled && m_drag->from != m_drag->to
                             ? nfo::LineWeightsOf(m_drag->code)
                             : std::nullopt;
    if (weights) {
        const nfo::CellBounds s = shapes::Span(grid, m_drag->from, m_drag->to);
        const Cell tl{s.firstRow, s.firstCol}, tr{s.firstRow, s.lastCol}, br{s.lastRow, s.lastCol},
            bl{s.lastRow, s.firstCol};
        std::vector<Cell> corners{m_drag->from, m_drag->to};
        if (m_kind != ToolKind::Line && s.firstRow != s.lastRow && s.firstCol != s.lastCol)
            corners = {tl, tr, br, bl, tl};
        nfo::LineWeights w = *weights;
        // A frame is all single or all double, as without joining.
        if (m_kind == ToolKind::Frame) {
            const bool isDouble = w.horizontal == nfo::Weight::Double || w.vertical == nfo::Weight::Double;
            w.horizontal = w.vertical = isDouble ? nfo::Weight::Double : nfo::Weight::Single;
        }
        shapes::JoinedStroke(grid, corners, m_drag->code, w, m_scratch, m_next);
        return m_next;
    }
    switch (m_kind) {
    case ToolKind::Line: m_next = shapes::Line(grid, m_drag->from, m_drag->to, m_drag->code); break;
    case ToolKind::Rectangle:
        m_next = shapes::Rectangle(grid, m_drag->from, m_drag->to, m_drag->code, m_drag->filled);
        break;
    default: m_next = shapes::Frame(grid, m_drag->from, m_drag->to, m_drag->code); break;
    }
    return m_next;
}

std::optional<std::uint8_t> ShapeTool::overlayAt(Cell cell) const
{
    // The column needs its own check: with a width of 80, row 1, column 80 would read the slot of
    // row 2, column 0.
    if (m_previewAt.empty() || cell.row < 0 || cell.col < 0 || cell.col >= m_width)
        return std::nullopt;
    const std::size_t i = std::size_t(cell.row) * std::size_t(m_width) + std::size_t(cell.col);
    if (i >= m_previewAt.size())
        return std::nullopt;
    // A slot holds the code plus one, so code 0 can be shown too: 176 is kept as 177, and 0 means
    // nothing here.
    if (const std::uint16_t p = m_previewAt[i] & 0x7FFF)
        return std::uint8_t(p - 1);
    return std::nullopt;
}

// Only the cells whose preview changed are repainted: moving a drag back leaves no trace.
void ShapeTool::showShape(const nfo::Grid &grid, ToolResult &r)
{
    const shapes::CellCodes &next = cells(grid);
    if (m_previewAt.size() != grid.size() || m_width != grid.width()) {
        m_previewAt.assign(grid.size(), 0);
        m_width = grid.width();
    }
    // Runs of neighbouring cells go out as one block: a repaint request costs more than a cell.
    auto repaint = [&](Cell c) {
        if (!r.overlay.empty()) {
            nfo::CellBounds &run = r.overlay.back();
            const bool below = c.col == run.firstCol && c.col == run.lastCol && c.row == run.lastRow + 1;
            const bool beside = c.row == run.firstRow && c.row == run.lastRow && c.col == run.lastCol + 1;
            if (below || beside) {
                run.lastRow = c.row;
                run.lastCol = c.col;
                return;
            }
        }
        r.overlay.push_back({c.row, c.row, c.col, c.col});
    };
    auto slot = [&](Cell c) -> std::uint16_t & { return m_previewAt[std::size_t(grid.index(c))]; };
    // Old cells are marked; a new cell shown as before keeps its slot.
    for (const shapes::CellCode &old : m_preview)
        slot(old.cell) |= 0x8000;
    for (const shapes::CellCode &cell : next) {
        std::uint16_t &s = slot(cell.cell);
        const std::uint16_t code = std::uint16_t(cell.code + 1);
        if ((s & 0x7FFF) != code)
            repaint(cell.cell);
        // This also takes the mark off, which tells the last loop that the cell is still in use.
        s = code;
    }
    for (const shapes::CellCode &old : m_preview) {
        std::uint16_t &s = slot(old.cell);
        if (s & 0x8000) {
            // Not in the new preview.
            repaint(old.cell);
            // Zero clears the mark as well, so a cell listed twice is repainted once.
            s = 0;
        }
    }
    // The old preview's room takes the next one.
    std::swap(m_preview, m_next);
}
