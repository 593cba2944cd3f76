#pragma once

#include "Tool.h"

// Fills the cells alike around the pressed one, 4-connected or, with Shift,
// 8-connected: the left button with the current glyph, the middle with blanks.
class FillTool : public Tool {
public:
    void press(const ToolContext &c, const CellEvent &e, ToolResult &r) override;
};
