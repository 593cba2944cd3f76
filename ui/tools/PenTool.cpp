#include "PenTool.h"

#include "CellLine.h"
#include "Shapes.h"

#include <algorithm>
#include <map>
#include <iterator>

using nfo::Cell;
using nfo::StepKind;

std::uint8_t PenTool::Shaded(std::uint8_t code, bool up)
{
    static constexpr std::uint8_t Ramp[] = {nfo::BlankChar, 0xB0, 0xB1, 0xB2, 0xDB};
    // A cell of any other glyph starts from blank.
    const auto *at = std::find(std::begin(Ramp), std::end(Ramp), code);
    const int level = at == std::end(Ramp) ? 0 : int(at - std::begin(Ramp));
    return Ramp[std::clamp(level + (up ? 1 : -1), 0, 4)];
}

void PenTool::press(const ToolContext &c, const CellEvent &e, ToolResult &r)
{
    cancel(c, r);
    draw(c, e.cell, e.button == MouseButton::mbLeft ? StepKind::Paint : StepKind::Blank, r, e.lower);
}

void PenTool::move(const ToolContext &c, const CellEvent &e, ToolResult &r)
{
    StepKind kind;
    if (e.shift == ShiftState{ShiftState::ssLeft})
        kind = StepKind::Paint;
    else if (e.shift == ShiftState{ShiftState::ssMiddle})
        kind = StepKind::Blank;
    else {
        // A modifier or a second button breaks the stroke off; it starts anew.
        cancel(c, r);
        return;
    }
    if (kind != m_kind)
        cancel(c, r);
    draw(c, e.cell, kind, r, e.lower);
}

void PenTool::cancel(const ToolContext &, ToolResult &r)
{
    m_last.reset();
    m_lastPixel.reset();
    m_shaded.clear();
    m_kind = StepKind::None;
    m_joining.stop();
    // Called before any cell of the event is put: the step ends first.
    r.endsStepBefore = true;
}

void PenTool::put(const ToolContext &c, Cell cell, std::uint8_t code, ToolResult &r)
{
    if (c.grid.contains(cell))
        r.edit.put(c.grid, cell, code);
    else
        r.beyond.emplace_back(cell, code);
}

// A stroke on to `to`: from the last cell, or `to` alone when it begins there.
void PenTool::draw(const ToolContext &c, Cell to, StepKind kind, ToolResult &r, bool lower)
{
    r.kind = kind;
    const bool paints = kind == StepKind::Paint;
    if (c.halfBlocks) {
        // The gapless line on the pixel grid, two rows a cell; a cell both
        // of whose halves the line passes takes both.
        const Cell pixel{to.row * 2 + (lower ? 1 : 0), to.col};
        const Cell from = m_lastPixel.value_or(pixel);
        m_lastPixel = pixel;
        m_last = to;
        m_kind = kind;
        std::map<int, std::uint8_t> drawn;
        const nfo::CellBounds pixels{0, c.grid.height() * 2 - 1, 0, c.grid.width() - 1};
        nfo::ForEachCellOnLine(from, pixel, pixels, [&](Cell p) {
            const Cell cell{p.row / 2, p.col};
            const int at = c.grid.index(cell);
            const auto known = drawn.find(at);
            const std::uint8_t code =
                shapes::WithHalf(known != drawn.end() ? known->second : c.grid.at(cell), p.row % 2 == 1, paints);
            drawn[at] = code;
            r.edit.put(c.grid, cell, code);
        });
        return;
    }
    const Cell from = m_last.value_or(to);
    const bool begins = !m_last;
    m_last = to;
    m_kind = kind;
    const int m = c.overhang;
    const nfo::CellBounds reach{-m, c.grid.height() - 1 + m, -m, c.grid.width() - 1 + m};
    if (c.shading) {
        nfo::ForEachCellOnLine(from, to, reach, [&](Cell cell) {
            if (c.grid.contains(cell) && m_shaded.insert(c.grid.index(cell)).second)
                put(c, cell, Shaded(c.grid.at(cell), paints), r);
        });
        return;
    }
    const auto weights = c.joining ? nfo::LineWeightsOf(c.current) : std::nullopt;
    if (!weights) {
        const std::uint8_t code = paints ? c.current : nfo::BlankChar;
        nfo::ForEachCellOnLine(from, to, reach, [&](Cell cell) { put(c, cell, code, r); });
        return;
    }
    if (!paints) {
        // Each erased cell takes its arm from its neighbours.
        auto erase = [&](Cell cell) {
            if (c.grid.contains(cell))
                nfo::EraseJoined(c.grid, cell, r.edit);
            else
                put(c, cell, nfo::BlankChar, r);
        };
        if (begins)
            erase(to);
        else
            nfo::ForEachCellOnLine(from, to, reach, erase);
        return;
    }
    if (!m_joining.started()) {
        // The stroke begins with the current glyph as it is, here.
        const std::uint8_t before = c.grid.contains(to) ? c.grid.at(to) : nfo::BlankChar;
        put(c, to, c.current, r);
        m_joining.start(to, before, *weights);
        return;
    }
    m_joining.extendTo(c.grid, to, r.edit);
}
