#include "FillTool.h"

void FillTool::press(const ToolContext &c, const CellEvent &e, ToolResult &r)
{
    const std::uint8_t code = e.button == MouseButton::mbLeft ? c.current : nfo::BlankChar;
    r.fill = ToolResult::Fill{e.cell, (e.shift.value & ShiftState::ssShift) != 0, code, c.halfBlocks, e.lower,
                              e.button == MouseButton::mbLeft};
}
