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
    // The code the cell of `grid` shows once this edit is written. A joining
    // stroke reads back the cells it has just put, so the cells are indexed
    // by position as they are first read back: constant time, amortised,
    // and nothing for an edit that is never read back, such as a fill.
    std::uint8_t codeAt(const Grid &grid, Cell cell) const
    {
        index(grid);
        const std::uint32_t slot = m_slot[std::size_t(grid.index(cell))];
        return slot ? m_cells[slot - 1].after : grid.at(cell);
    }
    // Whether the edit puts anything in the cell.
    bool holds(const Grid &grid, Cell cell) const
    {
        index(grid);
        return m_slot[std::size_t(grid.index(cell))] != 0;
    }
    // Each cell once, with the code it gets last.
    template<typename Each>
    void forEachLast(const Grid &grid, Each each) const
    {
        index(grid);
        for (std::size_t i = 0; i < m_cells.size(); ++i)
            if (m_slot[std::size_t(grid.index(m_cells[i].cell))] == i + 1)
                each(m_cells[i].cell, m_cells[i].after);
    }
    std::span<const CellEdit> cells() const { return m_cells; }
    bool empty() const { return m_cells.empty(); }
    std::size_t size() const { return m_cells.size(); }
    void reserve(std::size_t n) { m_cells.reserve(n); }
    void clear()
    {
        // Only the slots taken are cleared: the index stays for the next edit of the grid.
        for (std::size_t i = 0; i < m_indexed; ++i)
            m_slot[std::size_t(m_cells[i].cell.row) * std::size_t(m_width) + std::size_t(m_cells[i].cell.col)] = 0;
        m_indexed = 0;
        m_cells.clear();
    }

private:
    void index(const Grid &grid) const
    {
        if (m_slot.size() != grid.size() || m_width != grid.width()) {
            m_slot.assign(grid.size(), 0);
            m_width = grid.width();
            m_indexed = 0;
        }
        for (; m_indexed < m_cells.size(); ++m_indexed)
            m_slot[std::size_t(grid.index(m_cells[m_indexed].cell))] = std::uint32_t(m_indexed + 1);
    }

    std::vector<CellEdit> m_cells;
    // For each cell of the grid, where it last stands in m_cells, plus one.
    mutable std::vector<std::uint32_t> m_slot;
    mutable std::size_t m_indexed = 0;
    mutable int m_width = 0;
};

} // namespace nfo
