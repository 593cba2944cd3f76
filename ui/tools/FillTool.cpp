#include "FillTool.h"

#include "Shapes.h"

void FillTool::press(const ToolContext &c, const CellEvent &e, ToolResult &r)
{
    const std::uint8_t code = e.button == MouseButton::mbLeft ? c.current : nfo::BlankChar;
    const std::vector<nfo::Cell> region = shapes::FillRegion(c.grid, e.cell, (e.shift.value & ShiftState::ssShift) != 0);
    r.edit.reserve(region.size());
    for (nfo::Cell cell : region)
        r.edit.put(c.grid, cell, code);
    r.wholeStep(nfo::StepKind::Fill);
}
