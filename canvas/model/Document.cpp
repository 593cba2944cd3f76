#include "Document.h"

#include "GridFile.h"

#include <QFileInfo>

namespace nfo {

Document::Document(Grid &grid, QObject *parent)
    : QObject(parent), m_grid(grid), m_saved(grid), m_openSlot(grid.size(), 0)
{
}

void Document::setHistoryBudget(std::size_t bytes)
{
    m_history = History(bytes);
    emit historyChanged();
}

void Document::write(int index, std::uint8_t code)
{
    std::uint8_t &cell = m_grid.data()[index];
    const std::uint8_t saved = m_saved.data()[index];
    m_differing += int(code != saved) - int(cell != saved);
    cell = code;
}

void Document::markSaved()
{
    m_saved = m_grid;
    const bool was = isModified();
    m_differing = 0;
    m_fromElsewhere = false;
    if (was)
        emit modifiedChanged(false);
}

void Document::replaceContent(const Grid &grid)
{
    m_grid = grid;
    m_openSlot.assign(m_grid.size(), 0);
    m_history.clear();
    markSaved();
    emit replaced();
    emit historyChanged();
}

void Document::reset()
{
    endStep();
    m_path.clear();
    m_name.clear();
    replaceContent(NewGrid());
}

void Document::record(int index, std::uint8_t before, std::uint8_t after)
{
    if (!m_recording)
        return;
    std::uint32_t &slot = m_openSlot[std::size_t(index)];
    if (slot == 0) {
        m_open.emplace_back(index, before, after);
        slot = std::uint32_t(m_open.size());
    } else {
        m_open[slot - 1u] = CellChange(index, m_open[slot - 1u].before(), after);
    }
}

int Document::apply(const Edit &edit, StepKind kind)
{
    const bool was = isModified();
    const bool opens = m_stepKind == StepKind::None;
    m_changed.clear();
    for (const CellEdit &e : edit.cells()) {
        if (!m_grid.contains(e.cell))
            continue;
        const int index = m_grid.index(e.cell);
        const std::uint8_t before = m_grid.data()[index];
        if (before == e.after)
            continue;
        if (m_stepKind == StepKind::None)
            m_stepKind = kind;
        record(index, before, e.after);
        write(index, e.after);
        m_changed.push_back(index);
    }
    if (m_changed.empty())
        return 0;
    const int changed = int(m_changed.size());
    emit cellsChanged(m_changed);
    if (was != isModified())
        emit modifiedChanged(!was);
    if (opens)
        emit historyChanged();
    return changed;
}

void Document::commit(const Edit &edit, StepKind kind)
{
    endStep();
    apply(edit, kind);
    endStep();
}

bool Document::set(Cell cell, std::uint8_t code, StepKind kind)
{
    if (!m_grid.contains(cell))
        return false;
    Edit one;
    one.put(m_grid, cell, code);
    return apply(one, kind) > 0;
}

void Document::endStep()
{
    if (m_stepKind == StepKind::None)
        return;
    // A cell painted and then painted back is no change.
    std::size_t kept = 0;
    for (const CellChange &c : m_open) {
        m_openSlot[std::size_t(c.index())] = 0;
        if (c.before() != c.after())
            m_open[kept++] = c;
    }
    m_open.erase(m_open.begin() + std::ptrdiff_t(kept), m_open.end());
    const StepKind kind = m_stepKind;
    m_stepKind = StepKind::None;
    if (!m_open.empty())
        m_history.push(m_open, kind);
    m_open.clear();
    emit historyChanged();
}

template<typename Step>
void Document::step(Step walk)
{
    endStep();
    const bool was = isModified();
    m_changed.clear();
    walk([this](int index, std::uint8_t code) {
        write(index, code);
        m_changed.push_back(index);
    });
    if (m_changed.empty())
        return;
    emit cellsChanged(m_changed);
    if (was != isModified())
        emit modifiedChanged(!was);
    emit historyChanged();
}

void Document::undo()
{
    step([this](auto put) { m_history.undo([&](CellChange c) { put(c.index(), c.before()); }); });
}

void Document::redo()
{
    step([this](auto put) { m_history.redo([&](CellChange c) { put(c.index(), c.after()); }); });
}

std::optional<FileError> Document::load(const QString &path, qint64 limit)
{
    endStep();
    Grid loaded = m_grid;
    if (auto error = LoadGrid(path, loaded, limit))
        return error;
    m_path = path;
    m_name = QFileInfo(path).fileName();
    replaceContent(loaded);
    return std::nullopt;
}

std::optional<FileError> Document::save(const QString &path)
{
    if (auto error = SaveGrid(path, m_grid))
        return error;
    m_path = path;
    m_name = QFileInfo(path).fileName();
    markSaved();
    return std::nullopt;
}

void Document::replaceFrom(const Grid &grid, const QString &name, StepKind kind)
{
    endStep();
    const bool was = isModified();
    // In one pass over the cells: an import changes most of them.
    const std::uint8_t *to = grid.data();
    std::uint8_t *cells = m_grid.data();
    const std::uint8_t *saved = m_saved.data();
    const int count = int(std::min(grid.size(), m_grid.size()));
    int differing = 0;
    m_changed.clear();
    for (int i = 0; i < count; ++i) {
        if (cells[i] != to[i]) {
            if (m_recording)
                m_open.emplace_back(i, cells[i], to[i]);
            cells[i] = to[i];
            m_changed.push_back(i);
        }
        differing += cells[i] != saved[i];
    }
    m_differing = differing;
    if (!m_open.empty())
        m_history.push(m_open, kind);
    m_open.clear();
    m_path.clear();
    m_name = name;
    m_fromElsewhere = true;
    if (!m_changed.empty())
        emit cellsChanged(m_changed);
    emit historyChanged();
    if (!was)
        emit modifiedChanged(true);
}

} // namespace nfo
