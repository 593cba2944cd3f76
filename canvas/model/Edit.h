#pragma once

#include "Grid.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace nfo {

// Cells along one row of an edit, from `cell` on: all given one code, or
// each its own, kept in the edit's list of codes from `codes` on.
struct EditRun {
    static constexpr std::uint32_t OneCode = UINT32_MAX;

    Cell cell;
    int count;
    std::uint32_t codes;
    std::uint8_t code; // the code, when all get one

    bool oneCode() const { return codes == OneCode; }
};

// What a tool asks the document to write, worked out from a grid it only
// reads. A cell may come more than once; the last code wins. Cells that
// follow one another along a row are kept as one run: a row of one code
// costs one, and a row of codes each their own a byte a cell.
class Edit {
public:
    // Records that `cell` gets `code`; a cell outside the grid is left out.
    // Constant time: a fill puts thousands.
    void put(const Grid &grid, Cell cell, std::uint8_t code)
    {
        if (!grid.contains(cell))
            return;
        if (!m_runs.empty()) {
            EditRun &last = m_runs.back();
            if (last.cell.row == cell.row && last.cell.col + last.count == cell.col) {
                if (last.oneCode() && last.code == code) {
                    ++last.count;
                    return;
                }
                // A run of its own codes takes the next one; so does a single cell.
                if (!last.oneCode() && last.codes + std::uint32_t(last.count) == m_codes.size()) {
                    m_codes.push_back(code);
                    ++last.count;
                    return;
                }
                if (last.oneCode() && last.count == 1) {
                    last.codes = std::uint32_t(m_codes.size());
                    m_codes.push_back(last.code);
                    m_codes.push_back(code);
                    ++last.count;
                    return;
                }
            }
        }
        add({cell, 1, EditRun::OneCode, code});
    }
    // The `count` cells along the row from `cell` on get `code`, as put one
    // after another would give them; those outside the grid are left out.
    void putRun(const Grid &grid, Cell cell, int count, std::uint8_t code)
    {
        const int first = std::max(cell.col, 0), end = std::min(cell.col + count, grid.width());
        if (first >= end || cell.row < 0 || cell.row >= grid.height())
            return;
        put(grid, {cell.row, first}, code);
        if (m_runs.back().oneCode()) {
            m_runs.back().count += end - first - 1;
            return;
        }
        for (int col = first + 1; col < end; ++col)
            put(grid, {cell.row, col}, code);
    }
    // The code the cell of `grid` shows once this edit is written. A joining
    // stroke reads back the cells it has just put, so the cells are indexed
    // by position as they are first read back: constant time, amortised,
    // and nothing for an edit that is never read back, such as a fill.
    std::uint8_t codeAt(const Grid &grid, Cell cell) const
    {
        index(grid);
        const std::uint32_t slot = m_slot[std::size_t(grid.index(cell))];
        return slot ? codeOf(m_runs[slot - 1], cell.col) : grid.at(cell);
    }
    // Whether the edit puts anything in the cell.
    bool holds(const Grid &grid, Cell cell) const
    {
        index(grid);
        return m_slot[std::size_t(grid.index(cell))] != 0;
    }
    // The run's code for the cell in column `col`.
    std::uint8_t codeOf(const EditRun &run, int col) const
    {
        return run.oneCode() ? run.code : m_codes[run.codes + std::uint32_t(col - run.cell.col)];
    }
    // Each cell in the order put, with its code: the same cell may come again.
    template<typename Each>
    void forEachCell(Each each) const
    {
        for (const EditRun &run : m_runs)
            for (int k = 0; k < run.count; ++k)
                each(Cell{run.cell.row, run.cell.col + k}, codeOf(run, run.cell.col + k));
    }
    // Each cell once, with the code it gets last.
    template<typename Each>
    void forEachLast(const Grid &grid, Each each) const
    {
        index(grid);
        for (std::size_t i = 0; i < m_runs.size(); ++i) {
            const EditRun &run = m_runs[i];
            const std::uint32_t *slot = m_slot.data() + grid.index(run.cell);
            for (int k = 0; k < run.count; ++k)
                if (slot[k] == i + 1)
                    each(Cell{run.cell.row, run.cell.col + k}, codeOf(run, run.cell.col + k));
        }
    }
    std::span<const EditRun> runs() const { return m_runs; }
    // Whether each run lies after the one before it, row by row: then no cell comes twice.
    bool ascending() const { return m_ascending; }
    bool empty() const { return m_runs.empty(); }
    void clear()
    {
        // Only the slots taken are cleared: the index stays for the next edit of the grid.
        for (std::size_t i = 0; i < m_indexed; ++i) {
            const EditRun &run = m_runs[i];
            std::fill_n(m_slot.begin() + std::ptrdiff_t(run.cell.row) * m_width + run.cell.col, run.count, 0u);
        }
        m_indexed = 0;
        m_runs.clear();
        m_codes.clear();
        m_ascending = true;
    }

private:
    void add(const EditRun &run)
    {
        if (!m_runs.empty()) {
            const EditRun &last = m_runs.back();
            m_ascending = m_ascending
                          && (run.cell.row > last.cell.row
                              || (run.cell.row == last.cell.row && run.cell.col >= last.cell.col + last.count));
        }
        m_runs.push_back(run);
    }
    void index(const Grid &grid) const
    {
        if (m_slot.size() != grid.size() || m_width != grid.width()) {
            m_slot.assign(grid.size(), 0);
            m_width = grid.width();
            m_indexed = 0;
        }
        // The last run indexed may have grown since.
        std::size_t i = m_indexed > 0 ? m_indexed - 1 : 0;
        int from = m_indexed > 0 ? m_indexedCount : 0;
        for (; i < m_runs.size(); ++i, from = 0) {
            const EditRun &run = m_runs[i];
            std::fill_n(m_slot.begin() + std::ptrdiff_t(grid.index(run.cell)) + from, run.count - from,
                        std::uint32_t(i + 1));
        }
        m_indexed = m_runs.size();
        m_indexedCount = m_runs.empty() ? 0 : m_runs.back().count;
    }

    std::vector<EditRun> m_runs;
    std::vector<std::uint8_t> m_codes;
    bool m_ascending = true;
    // For each cell of the grid, the last run that puts it, plus one.
    mutable std::vector<std::uint32_t> m_slot;
    mutable std::size_t m_indexed = 0;
    mutable int m_indexedCount = 0; // the last run's cells when it was indexed
    mutable int m_width = 0;
};

} // namespace nfo
