#pragma once

#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace nfo {

// What a step did, for the menu texts. Zero is kept for "not the first cell of a step".
enum class StepKind : std::uint8_t {
    None = 0, Paint, Blank, Typing, Delete, Import, Paste, Line, Rectangle, Frame, Fill, Cut, Move, Duplicate, Flip,
    // A new size: the cells it removed, then the two sizes.
    Resize,
    Centre,
    // Control codes made spaces, as a text file was written.
    Spaces,
    InsertLine, DeleteLine, InsertColumn, DeleteColumn,
    // Edit > Replace, of one match or all.
    Replace
};

// A change of the picture's shape within a step, among its runs of cells:
// the runs before it are numbered as in the shape before, those after as in
// the one after. Each has an opposite that undoes it; those that take cells
// away take only blank ones, so a step blanks them first.
enum class ShapeOp : std::uint8_t {
    SizeFrom = 1, SizeTo, // a new size: the width and height before, then after
    InsertRow, DeleteRow, // a blank row at `row`, and the rows from there on moved
    InsertColumn, DeleteColumn,
    // Within the rows `row` to `lastRow`, the cells from `col` on move one
    // right (the last is blank first, and `col` blank after) or back.
    ShiftRight, ShiftLeft,
    // The block of rows `row` to `lastRow` and columns `col` to `lastCol`
    // mirrored in place, each glyph mirrored too: each its own opposite.
    FlipHorizontal, FlipVertical
};
// The op that undoes `op`. A new size is a pair, the size before and the
// size after, so those two trade places.
constexpr ShapeOp Opposite(ShapeOp op)
{
    using enum ShapeOp;
    constexpr ShapeOp opposite[] = {SizeFrom,     SizeTo,       SizeFrom,  DeleteRow,  InsertRow,     DeleteColumn,
                                    InsertColumn, ShiftLeft,    ShiftRight, FlipHorizontal, FlipVertical};
    return opposite[int(op)];
}
struct ShapeChange {
    ShapeOp op;
    int col = 0, row = 0, lastRow = 0, lastCol = 0;
};

// One recorded run of cells: consecutive row-major indices that all held one
// code and all get another, and on the first run of a step that step's kind.
// Steps need no other storage, so a one-cell step costs one of these, and a
// fill's rows that follow on from each other one for every MaxRun of their cells.
class CellChange {
public:
    static constexpr int MaxRun = 1 << 15;
    // The most cells a picture may have for their indices to fit.
    static constexpr int MaxCells = 1 << 24;

    constexpr CellChange(int index, std::uint8_t before, std::uint8_t after, StepKind kind = StepKind::None)
        : m_index(std::uint32_t(index)), m_before(before), m_after(after), m_kind(kind), m_more(0)
    {
    }
    // `count` cells from `index` on, at most MaxRun.
    static constexpr CellChange run(int index, int count, std::uint8_t before, std::uint8_t after)
    {
        CellChange c(index, before, after);
        c.m_more = std::uint8_t(count - 1);
        c.m_index |= std::uint32_t(count - 1) >> 8 << IndexBits;
        return c;
    }
    constexpr int index() const { return int(m_index & IndexMask); }
    // How many cells the run holds, from index() on.
    constexpr int count() const { return int((m_index & ~ShapeBit) >> IndexBits << 8 | m_more) + 1; }
    constexpr std::uint8_t before() const { return m_before; }
    constexpr std::uint8_t after() const { return m_after; }
    constexpr StepKind kind() const { return m_kind; }
    // A shape change in a run's place: its index has the top bit, which no
    // cell's has, and holds the op with the column and row; its codes hold
    // the last row in 14 bits and the last column's top 2, and the length
    // byte the last column's others.
    static constexpr CellChange shape(ShapeChange s)
    {
        const std::uint32_t last = std::uint32_t(s.lastRow) | std::uint32_t(s.lastCol >> 8) << 14;
        CellChange c(int(ShapeBit | std::uint32_t(s.op) << 24 | std::uint32_t(s.col) << 14 | std::uint32_t(s.row)),
                     std::uint8_t(last), std::uint8_t(last >> 8));
        c.m_more = std::uint8_t(s.lastCol);
        return c;
    }
    constexpr bool isShape() const { return m_index & ShapeBit; }
    constexpr ShapeChange shapeChange() const
    {
        const int last = m_before | m_after << 8;
        return {ShapeOp((m_index >> 24) & 0x7F), int((m_index >> 14) & 0x3FF), int(m_index & 0x3FFF), last & 0x3FFF,
                (last >> 14) << 8 | m_more};
    }
    constexpr CellChange startingStep(StepKind kind) const
    {
        CellChange c = *this;
        c.m_kind = kind;
        return c;
    }

private:
    // A cell's index fits in 24 bits; the 7 above it hold a run's length
    // but for its low byte. Entries written before runs grew long have them
    // clear, so they read as they did.
    static constexpr int IndexBits = std::countr_zero(unsigned(MaxCells));
    static constexpr std::uint32_t IndexMask = (1u << IndexBits) - 1;
    static constexpr std::uint32_t ShapeBit = 1u << 31;
    std::uint32_t m_index;
    std::uint8_t m_before;
    std::uint8_t m_after;
    StepKind m_kind;
    // The low byte of the run's cells after the first, in the top byte:
    // History joins runs by this layout.
    std::uint8_t m_more;
};
static_assert(sizeof(CellChange) == 8 && std::is_trivially_copyable_v<CellChange>);

// The log's storage. It grows by realloc, which moves a large block's pages
// where a vector would copy them into new ones: a step then touches only the
// memory it adds.
class ChangeLog {
public:
    ChangeLog() = default;
    ChangeLog(ChangeLog &&other) noexcept { swap(other); }
    ChangeLog &operator=(ChangeLog &&other) noexcept
    {
        ChangeLog moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~ChangeLog() { std::free(m_data); }

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    CellChange *data() { return m_data; }
    const CellChange *data() const { return m_data; }
    CellChange &operator[](std::size_t i) { return m_data[i]; }
    const CellChange &operator[](std::size_t i) const { return m_data[i]; }
    operator std::span<const CellChange>() const { return {m_data, m_size}; }

    // A larger size leaves the new entries for the caller to write.
    void resize(std::size_t n);
    void eraseFront(std::size_t n);
    void release();

private:
    void swap(ChangeLog &other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    CellChange *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// Copies runs to `runs`, joining those that follow on from the one before
// with the same codes while they fit; returns how many runs they made.
// `runs` may be `cells` itself or lie before it.
std::size_t JoinRuns(std::span<const CellChange> cells, CellChange *runs);

// Copies a step's changes to `out` as the history keeps them: runs joined,
// and with `shaped` the shape changes among them left as they are. Returns
// how many there are now; `out` may be `changes` itself.
std::size_t JoinStep(std::span<const CellChange> changes, CellChange *out, bool shaped);

// The step that undoes `step` when made after it: its changes in the
// opposite order, each the other way round, with the kind of `step`.
std::vector<CellChange> Reversed(std::span<const CellChange> step);

// The undo history as one log of cell changes: the steps that can be undone,
// then those that can be redone. Bounded by its size in bytes; the oldest
// steps go first.
class History {
public:
    static constexpr std::size_t DefaultBudget = std::size_t(32) << 20;

    explicit History(std::size_t budgetBytes = DefaultBudget) : m_budget(budgetBytes) {}

    // Records a step after the current one; the steps that could be redone are gone.
    // The changes are runs with no kind (StepKind::None); the step's first
    // takes `kind`. Runs that follow on from the one before, with the same
    // codes, join it while they fit. With `shaped`, shape changes may be among
    // them, and stay as they are.
    void push(std::span<const CellChange> changes, StepKind kind, bool shaped = false);
    void clear();

    bool canUndo() const { return m_applied > m_head; }
    bool canRedo() const { return m_applied < m_log.size(); }
    StepKind undoKind() const;
    StepKind redoKind() const;

    // Steps back (or forward) over one step, and returns its runs in the
    // order recorded; empty when there is none.
    std::span<const CellChange> undo()
    {
        if (!canUndo())
            return {};
        const std::size_t end = m_applied;
        m_applied = m_lastStart;
        findLastStart();
        return std::span<const CellChange>(m_log).subspan(m_applied, end - m_applied);
    }
    std::span<const CellChange> redo()
    {
        const auto step = nextRedo();
        if (!step.empty()) {
            m_lastStart = m_applied;
            m_applied += step.size();
        }
        return step;
    }

    // The step that would be undone next, as recorded; empty when none.
    std::span<const CellChange> lastApplied() const
    {
        return canUndo() ? std::span<const CellChange>(m_log).subspan(m_lastStart, m_applied - m_lastStart)
                         : std::span<const CellChange>();
    }
    // The step that would be redone next, as recorded; empty when none.
    std::span<const CellChange> nextRedo() const
    {
        if (!canRedo())
            return {};
        std::size_t end = m_applied + 1;
        while (end < m_log.size() && m_log[end].kind() == StepKind::None)
            ++end;
        return std::span<const CellChange>(m_log).subspan(m_applied, end - m_applied);
    }
    // Records a step as lastApplied() gave it, its runs and kind as they are.
    void pushRecorded(std::span<const CellChange> step);

    // What the steps hold, and what the history has taken from the heap for them.
    std::size_t bytes() const { return (m_log.size() - m_head) * sizeof(CellChange); }
    std::size_t capacityBytes() const { return m_log.capacity() * sizeof(CellChange); }
    std::size_t budget() const { return m_budget; }
    // A new bound; the oldest steps leave until the rest fit it.
    void setBudget(std::size_t bytes)
    {
        m_budget = bytes;
        dropOldest();
    }

private:
    void findLastStart();
    void dropOldest();
    // A step is found from its end by looking back over it: the long ones
    // are kept by their ends, so that undoing the step after one does not
    // look back over millions of runs.
    void noteLong();
    void forgetLongFrom(std::size_t start);
    static constexpr std::size_t LongStep = 4096;
    struct Span {
        std::size_t start, end;
    };
    std::vector<Span> m_long; // oldest first

    // The live steps start at m_head: the oldest leave by moving it, and the
    // dead part is let go of once it is the larger half.
    ChangeLog m_log;
    std::size_t m_head = 0;
    std::size_t m_applied = 0;
    // Where the last applied step starts, when there is one: its kind is there.
    std::size_t m_lastStart = 0;
    std::size_t m_budget;
};

} // namespace nfo
