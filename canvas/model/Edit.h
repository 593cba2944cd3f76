#pragma once

#include "Grid.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace nfo {

// One cell of an edit: where, and the code it gets.
struct CellEdit {
    Cell cell;
    std::uint8_t after;
    friend bool operator==(const CellEdit &, const CellEdit &) = default;
};

// What a tool asks the document to write, worked out from a grid it only
// reads. A cell may come more than once; the last code wins.
class Edit {
public:
    // Records that `cell` gets `code`; a cell outside the grid is left out.
    // Constant time: a fill puts thousands.
    void put(const Grid &grid, Cell cell, std::uint8_t code)
    {
        if (grid.contains(cell))
            m_cells.push_back({cell, code});
    }
    // The code the cell shows once this edit is written.
    std::uint8_t codeAt(const Grid &grid, Cell cell) const
    {
        // From the back: a joining stroke reads the cells it has just put.
        for (auto it = m_cells.rbegin(); it != m_cells.rend(); ++it)
            if (it->cell == cell)
                return it->after;
        return grid.at(cell);
    }

    std::span<const CellEdit> cells() const { return m_cells; }
    bool empty() const { return m_cells.empty(); }
    std::size_t size() const { return m_cells.size(); }
    void reserve(std::size_t n) { m_cells.reserve(n); }
    void clear() { m_cells.clear(); }

private:
    std::vector<CellEdit> m_cells;
};

} // namespace nfo
