#include "Document.h"

#include "GridFile.h"

#include <QFileInfo>

namespace nfo {

namespace {

// The rows lie end to end, so a cell's row-major index addresses it directly.
std::uint8_t &At(Grid &g, int index)
{
    return g.front().data()[index];
}

} // namespace

Document::Document(Grid &grid, QObject *parent) : QObject(parent), m_grid(grid), m_saved(grid)
{
    m_open.reserve(GridBytes);
}

void Document::setHistoryBudget(std::size_t bytes)
{
    m_history = History(bytes);
    emit historyChanged();
}

void Document::write(int index, std::uint8_t code)
{
    std::uint8_t &cell = At(m_grid, index);
    const std::uint8_t saved = At(m_saved, index);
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

void Document::reset()
{
    endStep();
    m_grid = NewGrid();
    m_path.clear();
    m_name.clear();
    m_history.clear();
    markSaved();
    emit historyChanged();
}

bool Document::set(Cell cell, std::uint8_t code, StepKind kind)
{
    if (!InGrid(cell))
        return false;
    const int index = cell.row * GridCols + cell.col;
    const std::uint8_t before = At(m_grid, index);
    if (before == code)
        return false;
    const bool opens = m_stepKind == StepKind::None;
    if (opens)
        m_stepKind = kind;
    if (m_recording) {
        std::uint16_t &slot = m_openSlot[std::size_t(index)];
        if (slot == 0) {
            m_open.emplace_back(index, before, code);
            slot = std::uint16_t(m_open.size());
        } else {
            m_open[slot - 1u] = CellChange(index, m_open[slot - 1u].before(), code);
        }
    }
    const bool was = isModified();
    write(index, code);
    if (was != isModified())
        emit modifiedChanged(!was);
    if (opens)
        emit historyChanged();
    return true;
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
    m_grid = loaded;
    m_path = path;
    m_name = QFileInfo(path).fileName();
    m_history.clear();
    markSaved();
    emit historyChanged();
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
    const std::uint8_t *to = grid.front().data();
    std::uint8_t *cells = m_grid.front().data();
    const std::uint8_t *saved = m_saved.front().data();
    int differing = 0;
    for (int i = 0; i < GridBytes; ++i) {
        if (cells[i] != to[i]) {
            if (m_recording)
                m_open.emplace_back(i, cells[i], to[i]);
            cells[i] = to[i];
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
    emit historyChanged();
    if (!was)
        emit modifiedChanged(true);
}

} // namespace nfo
