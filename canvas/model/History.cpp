#include "History.h"

namespace nfo {

void History::push(std::span<const CellChange> changes, StepKind kind)
{
    if (changes.empty() || kind == StepKind::None)
        return;
    m_log.erase(m_log.begin() + std::ptrdiff_t(m_applied), m_log.end());
    m_lastStart = m_log.size();
    m_log.push_back(changes.front().startingStep(kind));
    const std::size_t rest = m_log.size();
    m_log.insert(m_log.end(), changes.begin() + 1, changes.end());
    for (auto it = m_log.begin() + std::ptrdiff_t(rest); it != m_log.end(); ++it)
        *it = it->startingStep(StepKind::None);
    // Whole steps leave from the front, so that no step is ever half undoable.
    while (bytes() > m_budget && !m_log.empty()) {
        do {
            m_log.pop_front();
            m_lastStart = m_lastStart > 0 ? m_lastStart - 1 : 0;
        } while (!m_log.empty() && m_log.front().kind() == StepKind::None);
    }
    m_applied = m_log.size();
}

void History::clear()
{
    m_log.clear();
    m_log.shrink_to_fit();
    m_applied = 0;
}

void History::findLastStart()
{
    m_lastStart = 0;
    for (std::size_t i = m_applied; i-- > 0;)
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
