#include "FillTool.h"

#include "Shapes.h"

void FillTool::press(const ToolContext &c, const CellEvent &e, ToolResult &r)
{
    const std::uint8_t code = e.button == MouseButton::mbLeft ? c.current : nfo::BlankChar;
    for (const shapes::RowRun &run : shapes::FillRegion(c.grid, e.cell, (e.shift.value & ShiftState::ssShift) != 0))
        r.edit.putRun(c.grid, {run.row, run.first}, run.last - run.first + 1, code);
    r.wholeStep(nfo::StepKind::Fill);
}
