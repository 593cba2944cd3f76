#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>
#include <span>

namespace nfo {

// What a step did, for the menu texts. Zero is kept for "not the first cell of a step".
enum class StepKind : std::uint8_t {
    None = 0, Paint, Blank, Typing, Delete, Import, Paste, Line, Rectangle, Frame, Fill, Cut, Move, Duplicate, Flip,
    // A new size: two entries that hold the sizes, then the cells it removed.
    Resize,
    Centre
};

// One recorded cell: its row-major index, the code before and after, and on
// the first cell of a step that step's kind. Steps need no other storage, so
// a one-cell step costs one of these.
class CellChange {
public:
    constexpr CellChange(int index, std::uint8_t before, std::uint8_t after, StepKind kind = StepKind::None)
        : m_index(std::uint32_t(index)), m_before(before), m_after(after), m_kind(kind)
    {
    }
    constexpr int index() const { return int(m_index); }
    constexpr std::uint8_t before() const { return m_before; }
    constexpr std::uint8_t after() const { return m_after; }
    constexpr StepKind kind() const { return m_kind; }
    constexpr CellChange startingStep(StepKind kind) const { return {index(), before(), after(), kind}; }

private:
    std::uint32_t m_index;
    std::uint8_t m_before;
    std::uint8_t m_after;
    StepKind m_kind;
};
static_assert(sizeof(CellChange) == 8);

// The undo history as one log of cell changes: the steps that can be undone,
// then those that can be redone. Bounded by its size in bytes; the oldest
// steps go first.
class History {
public:
    static constexpr std::size_t DefaultBudget = std::size_t(32) << 20;

    explicit History(std::size_t budgetBytes = DefaultBudget) : m_budget(budgetBytes) {}

    // Records a step after the current one; the steps that could be redone are gone.
    // The changes carry no kind (StepKind::None); the step's first takes `kind`.
    void push(std::span<const CellChange> changes, StepKind kind);
    void clear();

    bool canUndo() const { return m_applied > m_head; }
    bool canRedo() const { return m_applied < m_log.size(); }
    StepKind undoKind() const;
    StepKind redoKind() const;

    // Steps back (or forward) over one step, and returns its cells in the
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
        if (!canRedo())
            return {};
        const std::size_t start = m_applied;
        m_lastStart = start;
        do
            ++m_applied;
        while (m_applied < m_log.size() && m_log[m_applied].kind() == StepKind::None);
        return std::span<const CellChange>(m_log).subspan(start, m_applied - start);
    }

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

    // The live steps start at m_head: the oldest leave by moving it, and the
    // dead part is let go of once it is the larger half.
    std::vector<CellChange> m_log;
    std::size_t m_head = 0;
    std::size_t m_applied = 0;
    // Where the last applied step starts, when there is one: its kind is there.
    std::size_t m_lastStart = 0;
    std::size_t m_budget;
};

} // namespace nfo
