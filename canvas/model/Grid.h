#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include <sys/mman.h>

namespace nfo {

// The size of a new picture, and of every grid file.
inline constexpr int GridRows = 50;
inline constexpr int GridCols = 80;
inline constexpr std::uint8_t BlankChar = 32;
// A cell that shows nothing: a space, or code 0.
constexpr bool IsBlank(int code)
{
    return code == BlankChar || code == 0;
}
// The grid file's size: its cells in row-major order.
inline constexpr int GridBytes = GridRows * GridCols;
// The largest picture: wide enough for the widest real NFO, tall enough for the longest.
inline constexpr int MaxCols = 1000;
inline constexpr int MaxRows = 10000;

struct Cell {
    int row = 0;
    int col = 0;
    friend bool operator==(const Cell &, const Cell &) = default;
};

// Cells one after another in row-major order, from the one at `index`.
struct CellRun {
    int index;
    int count;
    friend bool operator==(const CellRun &, const CellRun &) = default;
};

// A block of cells, bounds included.
struct CellBounds {
    int firstRow, lastRow, firstCol, lastCol;
    bool empty() const { return firstRow > lastRow || firstCol > lastCol; }
    bool contains(Cell c) const
    {
        return c.row >= firstRow && c.row <= lastRow && c.col >= firstCol && c.col <= lastCol;
    }
    friend bool operator==(const CellBounds &, const CellBounds &) = default;
};

// The block from corner to corner, whichever way round they were given.
constexpr CellBounds Span(Cell a, Cell b)
{
    return {std::min(a.row, b.row), std::max(a.row, b.row), std::min(a.col, b.col), std::max(a.col, b.col)};
}

// Memory for the cells of a large picture, in huge pages where the system
// gives them: a column of a picture 1,000 cells wide touches a new 4 kB page
// every four rows, and each would cost a walk of the page tables.
template<typename T>
struct CellAllocator {
    using value_type = T;
    static constexpr std::size_t Huge = std::size_t(2) << 20;
    CellAllocator() = default;
    template<typename U>
    CellAllocator(const CellAllocator<U> &) {}
    T *allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < 2 * Huge)
            return std::allocator<T>().allocate(n);
        void *p = std::aligned_alloc(Huge, (bytes + Huge - 1) / Huge * Huge);
        if (!p)
            throw std::bad_alloc();
        ::madvise(p, bytes, MADV_HUGEPAGE);
        return static_cast<T *>(p);
    }
    void deallocate(T *p, std::size_t n)
    {
        if (n * sizeof(T) < 2 * Huge)
            std::allocator<T>().deallocate(p, n);
        else
            std::free(p);
    }
    friend bool operator==(const CellAllocator &, const CellAllocator &) = default;
};

// The picture's cells as one row-major array, with its width and height as
// values; a row is a view of its part of the array.
class Grid {
public:
    using Row = std::span<std::uint8_t>;
    using ConstRow = std::span<const std::uint8_t>;

    Grid() : Grid(GridCols, GridRows) {}
    Grid(int width, int height, std::uint8_t fill = BlankChar)
        : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
          m_cells(std::size_t(m_width) * std::size_t(m_height), fill)
    {
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    std::size_t size() const { return m_cells.size(); }
    std::uint8_t *data() { return m_cells.data(); }
    const std::uint8_t *data() const { return m_cells.data(); }

    Row operator[](std::size_t row) { return {m_cells.data() + row * std::size_t(m_width), std::size_t(m_width)}; }
    ConstRow operator[](std::size_t row) const
    {
        return {m_cells.data() + row * std::size_t(m_width), std::size_t(m_width)};
    }

    int index(Cell c) const { return c.row * m_width + c.col; }
    Cell cellOf(int index) const { return {index / m_width, index % m_width}; }
    std::uint8_t at(Cell c) const { return m_cells[std::size_t(index(c))]; }
    std::uint8_t &at(Cell c) { return m_cells[std::size_t(index(c))]; }

    bool contains(Cell c) const { return c.row >= 0 && c.row < m_height && c.col >= 0 && c.col < m_width; }
    CellBounds bounds() const { return {0, m_height - 1, 0, m_width - 1}; }
    // The nearest cell of the grid.
    Cell clamp(Cell c) const
    {
        return {std::clamp(c.row, 0, std::max(m_height - 1, 0)), std::clamp(c.col, 0, std::max(m_width - 1, 0))};
    }
    // The part of a block inside the grid; empty() when none is.
    CellBounds clip(CellBounds b) const
    {
        return {std::max(b.firstRow, 0), std::min(b.lastRow, m_height - 1), std::max(b.firstCol, 0),
                std::min(b.lastCol, m_width - 1)};
    }

    // The rows in order, each a view that the iterator holds, so that a
    // loop can take it by reference.
    template<typename G, typename R>
    class Rows {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = R;
        using difference_type = std::ptrdiff_t;
        Rows(G *grid, int row) : m_grid(grid), m_index(row) {}
        R &operator*()
        {
            m_row = (*m_grid)[std::size_t(m_index)];
            return m_row;
        }
        Rows &operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const Rows &o) const { return m_index == o.m_index; }

    private:
        G *m_grid;
        int m_index;
        R m_row;
    };
    Rows<Grid, Row> begin() { return {this, 0}; }
    Rows<Grid, Row> end() { return {this, m_height}; }
    Rows<const Grid, ConstRow> begin() const { return {this, 0}; }
    Rows<const Grid, ConstRow> end() const { return {this, m_height}; }

    // The same picture at another size: the cells both sizes hold are kept,
    // the new ones blank.
    Grid resized(int width, int height) const
    {
        Grid out(width, height);
        const int cols = std::min(width, m_width);
        for (int r = 0; r < std::min(height, m_height); ++r)
            std::copy_n((*this)[std::size_t(r)].begin(), cols, out[std::size_t(r)].begin());
        return out;
    }
    bool sameSize(const Grid &o) const { return m_width == o.m_width && m_height == o.m_height; }

    // A blank row at `row`, the rows from there on moved down; and back,
    // taking the row away.
    void insertRow(int row)
    {
        m_cells.insert(m_cells.begin() + std::ptrdiff_t(row) * m_width, std::size_t(m_width), BlankChar);
        ++m_height;
    }
    void eraseRow(int row)
    {
        const auto first = m_cells.begin() + std::ptrdiff_t(row) * m_width;
        m_cells.erase(first, first + m_width);
        --m_height;
    }
    // A blank column at `col` in every row, and back. Each row moves once,
    // from the far end for a wider grid and from the near end for a narrower.
    void insertColumn(int col)
    {
        const std::size_t w = std::size_t(m_width), c = std::size_t(col);
        m_cells.resize((w + 1) * std::size_t(m_height));
        std::uint8_t *cells = m_cells.data();
        for (std::size_t r = std::size_t(m_height); r-- > 0;) {
            std::uint8_t *from = cells + r * w, *to = cells + r * (w + 1);
            std::memmove(to + c + 1, from + c, w - c);
            std::memmove(to, from, c);
            to[c] = BlankChar;
        }
        ++m_width;
    }
    void eraseColumn(int col)
    {
        const std::size_t w = std::size_t(m_width), c = std::size_t(col);
        std::uint8_t *cells = m_cells.data();
        for (std::size_t r = 0; r < std::size_t(m_height); ++r) {
            std::uint8_t *from = cells + r * w, *to = cells + r * (w - 1);
            std::memmove(to, from, c);
            std::memmove(to + c, from + c + 1, w - c - 1);
        }
        m_cells.resize((w - 1) * std::size_t(m_height));
        --m_width;
    }
    // In rows `first` to `last`, the cells from `col` on one to the right,
    // the last one's code lost and `col` blank; and back, the last blank.
    void shiftRight(int col, int first, int last)
    {
        for (int r = first; r <= last; ++r) {
            std::uint8_t *row = (*this)[std::size_t(r)].data();
            std::memmove(row + col + 1, row + col, std::size_t(m_width - col - 1));
            row[col] = BlankChar;
        }
    }
    void shiftLeft(int col, int first, int last)
    {
        for (int r = first; r <= last; ++r) {
            std::uint8_t *row = (*this)[std::size_t(r)].data();
            std::memmove(row + col, row + col + 1, std::size_t(m_width - col - 1));
            row[m_width - 1] = BlankChar;
        }
    }

    friend bool operator==(const Grid &, const Grid &) = default;

private:
    int m_width;
    int m_height;
    std::vector<std::uint8_t, CellAllocator<std::uint8_t>> m_cells;
};

// A row, as a view of the grid.
using GridRow = Grid::ConstRow;

// A new picture: 80 x 50 blank cells.
inline Grid NewGrid()
{
    return Grid();
}

} // namespace nfo
