#include "History.h"

namespace nfo {

void History::push(std::span<const CellChange> changes, StepKind kind)
{
    if (changes.empty() || kind == StepKind::None)
        return;
    m_log.erase(m_log.begin() + std::ptrdiff_t(m_applied), m_log.end());
    m_lastStart = m_log.size();
    m_log.insert(m_log.end(), changes.begin(), changes.end());
    m_log[m_lastStart] = m_log[m_lastStart].startingStep(kind);
    m_applied = m_log.size();
    dropOldest();
}

// Whole steps leave from the front, so that no step is ever half undoable.
void History::dropOldest()
{
    while (bytes() > m_budget && m_head < m_log.size()) {
        do
            ++m_head;
        while (m_head < m_log.size() && m_log[m_head].kind() == StepKind::None);
    }
    if (m_head > 0 && m_head * 2 >= m_log.size()) {
        m_log.erase(m_log.begin(), m_log.begin() + std::ptrdiff_t(m_head));
        m_applied -= m_head;
        m_lastStart = m_lastStart > m_head ? m_lastStart - m_head : 0;
        m_head = 0;
    }
    if (m_lastStart < m_head)
        m_lastStart = m_head;
}

void History::clear()
{
    m_log.clear();
    m_log.shrink_to_fit();
    m_head = 0;
    m_applied = 0;
    m_lastStart = 0;
}

void History::findLastStart()
{
    m_lastStart = m_head;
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
