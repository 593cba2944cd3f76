// The drawing modes' share of the canvas: Mirror's second half of every
// write, and the fills that Mirror and Half blocks make as one step.
#include "CanvasController.h"

#include "BoxArms.h"
#include "Document.h"
#include "Mirror.h"
#include "Shapes.h"

#include <algorithm>

bool CanvasController::mirrors() const
{
    switch (m_tool) {
    case ToolKind::Pen:
    case ToolKind::Line:
    case ToolKind::Rectangle:
    case ToolKind::Frame:
    case ToolKind::Text: return m_mirror;
    default: return false;
    }
}

void CanvasController::addMirrored(nfo::Edit &edit) const
{
    const nfo::Grid &grid = m_document.Cells();
    std::vector<std::pair<nfo::Cell, std::uint8_t>> mirrored;
    edit.forEachCell([&](nfo::Cell cell, std::uint8_t code) {
        const nfo::Cell other{cell.row, grid.width() - 1 - cell.col};
        if (other.col != cell.col)
            mirrored.emplace_back(other, nfo::Mirrored(code, nfo::Axis::Horizontal));
    });
    // Where the mirror lands on what was drawn, the joining pen joins the two.
    if (m_joining)
        for (auto &[cell, code] : mirrored)
            if (edit.holds(grid, cell))
                code = nfo::JoinedGlyph(edit.codeAt(grid, cell), code);
    for (const auto &[cell, code] : mirrored)
        edit.put(grid, cell, code);
}

void CanvasController::writeAsFill(const nfo::Grid &filled)
{
    const nfo::Grid &grid = m_document.Cells();
    nfo::Edit edit;
    for (int r = 0; r < grid.height(); ++r) {
        const nfo::Grid::ConstRow before = grid[std::size_t(r)], after = filled[std::size_t(r)];
        if (std::equal(before.begin(), before.end(), after.begin()))
            continue;
        for (int c = 0; c < grid.width(); ++c)
            if (after[std::size_t(c)] != before[std::size_t(c)])
                edit.put(grid, {r, c}, after[std::size_t(c)]);
    }
    m_document.endStep();
    if (!edit.empty())
        m_document.apply(edit, nfo::StepKind::Fill);
    m_document.endStep();
}

void CanvasController::fillHalves(const ToolResult::Fill &fill)
{
    // Each cell two pixels, lit where its half block is; the pixels alike
    // around the start's take the button's state, and with Mirror those
    // around the mirrored pixel too, as one step.
    const nfo::Grid &grid = m_document.Cells();
    if (!grid.contains(fill.start))
        return;
    nfo::Grid filled = grid;
    const int row = fill.start.row * 2 + (fill.lower ? 1 : 0);
    shapes::FillHalves(filled, {row, fill.start.col}, fill.eightWay, fill.lit);
    if (m_mirror)
        shapes::FillHalves(filled, {row, grid.width() - 1 - fill.start.col}, fill.eightWay, fill.lit);
    writeAsFill(filled);
}

void CanvasController::fillMirrored(const ToolResult::Fill &fill)
{
    // Both fills on a copy, the second after the first, then written as one step.
    const nfo::Grid &grid = m_document.Cells();
    if (!grid.contains(fill.start))
        return;
    nfo::Grid filled = grid;
    shapes::FillAlike(filled, fill.start, fill.eightWay, fill.code);
    shapes::FillAlike(filled, {fill.start.row, grid.width() - 1 - fill.start.col}, fill.eightWay,
                      nfo::Mirrored(fill.code, nfo::Axis::Horizontal));
    writeAsFill(filled);
}
