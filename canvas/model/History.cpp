#include "History.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace nfo {

namespace {

// A change as one word: the index in the low 24 bits and the run's length
// above it, then the codes, the kind and the length's low byte. A single
// cell's word plus one is the next cell's with the same codes.
static_assert(std::endian::native == std::endian::little);
constexpr std::uint64_t Codes = 0x00FFFFFF00FFFFFFu; // all but the run's length
// The run's cells after the first, and back.
constexpr std::uint64_t More(std::uint64_t word)
{
    return (word >> 24 & 0x7F) << 8 | word >> 56;
}
constexpr std::uint64_t AsMore(std::uint64_t more)
{
    return (more & 0xFF) << 56 | (more >> 8) << 24;
}
static_assert(More(std::bit_cast<std::uint64_t>(CellChange::run(5, CellChange::MaxRun, 1, 2))) == CellChange::MaxRun - 1);
static_assert(AsMore(CellChange::MaxRun - 1) == (std::bit_cast<std::uint64_t>(CellChange::run(5, CellChange::MaxRun, 1, 2)) & ~Codes));

} // namespace

void ChangeLog::resize(std::size_t n)
{
    if (n > m_capacity) {
        const std::size_t capacity = std::max(n, 2 * m_capacity);
        void *grown = std::realloc(m_data, capacity * sizeof(CellChange));
        if (!grown)
            throw std::bad_alloc();
        m_data = static_cast<CellChange *>(grown);
        m_capacity = capacity;
    }
    m_size = n;
}

void ChangeLog::eraseFront(std::size_t n)
{
    std::memmove(m_data, m_data + n, (m_size - n) * sizeof(CellChange));
    m_size -= n;
}

void ChangeLog::release()
{
    std::free(m_data);
    m_data = nullptr;
    m_size = m_capacity = 0;
}

std::size_t JoinRuns(std::span<const CellChange> cells, CellChange *runs)
{
    // Without branches: whether a cell joins the run is as good as random
    // for a picture's cells, and a wrong guess costs more than the store.
    // The state carried from cell to cell is one compare and select deep.
    const auto length = [](std::uint64_t c) { return More(c) + 1; };
    std::uint64_t start = std::bit_cast<std::uint64_t>(cells[0]);
    std::uint64_t count = length(start);
    start &= Codes;
    std::uint64_t next = start + count; // the cell after the run, with its codes
    std::size_t kept = 0;
    for (std::size_t i = 1; i < cells.size(); ++i) {
        const std::uint64_t word = std::bit_cast<std::uint64_t>(cells[i]);
        const std::uint64_t c = word & Codes, n = length(word);
        const bool joins = c == next && count + n <= CellChange::MaxRun;
        runs[kept] = std::bit_cast<CellChange>(start | AsMore(count - 1));
        kept += !joins;
        start = joins ? start : c;
        next = (joins ? next : c) + n;
        count = joins ? count + n : n;
    }
    runs[kept++] = std::bit_cast<CellChange>(start | AsMore(count - 1));
    return kept;
}

std::size_t JoinStep(std::span<const CellChange> changes, CellChange *out, bool shaped)
{
    if (!shaped)
        return JoinRuns(changes, out);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < changes.size();) {
        if (changes[i].isShape()) {
            out[kept++] = changes[i++];
            continue;
        }
        std::size_t end = i;
        while (end < changes.size() && !changes[end].isShape())
            ++end;
        kept += JoinRuns(changes.subspan(i, end - i), out + kept);
        i = end;
    }
    return kept;
}

std::vector<CellChange> Reversed(std::span<const CellChange> step)
{
    std::vector<CellChange> back;
    back.reserve(step.size());
    for (auto c = step.rbegin(); c != step.rend(); ++c) {
        if (c->isShape()) {
            ShapeChange s = c->shapeChange();
            s.op = Opposite(s.op);
            back.push_back(CellChange::shape(s));
        } else {
            back.push_back(CellChange::run(c->index(), c->count(), c->after(), c->before()));
        }
    }
    if (!back.empty())
        back.front() = back.front().startingStep(step.front().kind());
    return back;
}

void History::noteLong()
{
    if (m_log.size() - m_lastStart >= LongStep)
        m_long.push_back({m_lastStart, m_log.size()});
}

void History::forgetLongFrom(std::size_t start)
{
    while (!m_long.empty() && m_long.back().start >= start)
        m_long.pop_back();
}

void History::push(std::span<const CellChange> changes, StepKind kind, bool shaped)
{
    if (changes.empty() || kind == StepKind::None)
        return;
    m_log.resize(m_applied);
    forgetLongFrom(m_applied);
    m_lastStart = m_log.size();
    // Room for every cell, which join into runs as they are copied.
    m_log.resize(m_lastStart + changes.size());
    m_log.resize(m_lastStart + JoinStep(changes, m_log.data() + m_lastStart, shaped));
    m_log[m_lastStart] = m_log[m_lastStart].startingStep(kind);
    m_applied = m_log.size();
    noteLong();
    dropOldest();
}

void History::pushRecorded(std::span<const CellChange> step)
{
    if (step.empty() || step.front().kind() == StepKind::None)
        return;
    m_log.resize(m_applied);
    forgetLongFrom(m_applied);
    m_lastStart = m_log.size();
    m_log.resize(m_lastStart + step.size());
    std::copy(step.begin(), step.end(), m_log.data() + m_lastStart);
    m_applied = m_log.size();
    noteLong();
    dropOldest();
}

// Whole steps leave, so that no step is ever half undoable: first those
// waiting to be redone, from the newest, then the oldest. The step that
// would be undone next stays, even alone and over the budget.
void History::dropOldest()
{
    while (bytes() > m_budget && m_applied < m_log.size()) {
        std::size_t last = m_log.size() - 1;
        if (!m_long.empty() && m_long.back().end == m_log.size())
            last = m_long.back().start;
        while (last > m_applied && m_log[last].kind() == StepKind::None)
            --last;
        m_log.resize(last);
        forgetLongFrom(last);
    }
    while (bytes() > m_budget && m_head < m_lastStart) {
        if (!m_long.empty() && m_long.front().start == m_head) {
            m_head = m_long.front().end;
            m_long.erase(m_long.begin());
            continue;
        }
        do
            ++m_head;
        while (m_head < m_lastStart && m_log[m_head].kind() == StepKind::None);
    }
    while (!m_long.empty() && m_long.front().start < m_head)
        m_long.erase(m_long.begin());
    if (m_head > 0 && m_head * 2 >= m_log.size()) {
        m_log.eraseFront(m_head);
        m_applied -= m_head;
        m_lastStart = m_lastStart > m_head ? m_lastStart - m_head : 0;
        for (Span &s : m_long)
            s.start -= m_head, s.end -= m_head;
        m_head = 0;
    }
}

void History::clear()
{
    m_long.clear();
    m_log.release();
    m_head = 0;
    m_applied = 0;
    m_lastStart = 0;
}

void History::findLastStart()
{
    m_lastStart = m_head;
    for (auto s = m_long.rbegin(); s != m_long.rend() && s->end >= m_applied; ++s)
        if (s->end == m_applied && s->start >= m_head) {
            m_lastStart = s->start;
            return;
        }
    for (std::size_t i = m_applied; i-- > m_head;)
        if (m_log[i].kind() != StepKind::None) {
            m_lastStart = i;
            return;
        }
}

StepKind History::undoKind() const
{
    return canUndo() ? m_log[m_lastStart].kind() : StepKind::None;
}

StepKind History::redoKind() const
{
    return canRedo() ? m_log[m_applied].kind() : StepKind::None;
}

} // namespace nfo
