#include "Document.h"

#include <QFileInfo>

namespace nfo {

namespace {

// A resize step's first two entries hold the sizes before and after.
CellChange SizeEntry(int width, int height)
{
    return {width | height << 10, 0, 0};
}
static_assert(MaxCols < (1 << 10) && MaxRows < (1 << 21));

std::pair<int, int> SizeOf(CellChange c)
{
    return {c.index() & 1023, c.index() >> 10};
}

// Every cell of the runs with the code it had before them (back) or gets from
// them; back, in the reverse of their recorded order.
template<typename Put>
void EachCell(std::span<const CellChange> runs, bool back, Put put)
{
    if (back)
        for (auto it = runs.rbegin(); it != runs.rend(); ++it)
            for (int k = it->count(); k-- > 0;)
                put(it->index() + k, it->before());
    else
        for (const CellChange &c : runs)
            for (int k = 0; k < c.count(); ++k)
                put(c.index() + k, c.after());
}

} // namespace

Document::Document(QObject *parent) : Document(NewGrid(), parent) {}

Document::Document(const Grid &start, QObject *parent)
    : QObject(parent), m_grid(start), m_saved(start), m_openSlot(start.size(), 0)
{
    fitBudget();
}

void Document::setHistoryBudget(std::size_t bytes)
{
    m_history.setBudget(bytes);
    m_budgetSet = true;
    emit historyChanged();
}

// `counting` is !resized(), asked once by the caller: a store to a cell could
// alias the grids' sizes as far as the compiler knows, so asking it here made
// every write read them again.
inline void Document::write(int index, std::uint8_t code, bool counting)
{
    std::uint8_t &cell = m_grid.data()[index];
    if (counting) {
        const std::uint8_t saved = m_saved.data()[index];
        m_differing += int(code != saved) - int(cell != saved);
    }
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

void Document::countDiffering()
{
    m_differing = 0;
    if (resized())
        return;
    const std::uint8_t *cells = m_grid.data(), *saved = m_saved.data();
    for (std::size_t i = 0; i < m_grid.size(); ++i)
        m_differing += cells[i] != saved[i];
}

void Document::setSize(int width, int height)
{
    m_grid = m_grid.resized(width, height);
    sizeChanged();
    countDiffering();
}

void Document::sizeChanged()
{
    m_openSlot.assign(m_grid.size(), 0);
}

void Document::fitBudget()
{
    // A few steps of the whole picture always fit, however large it is. A
    // smaller picture keeps the budget of the larger one while its history
    // holds the steps of that one: the step that shrank it stays undoable
    // after the steps that follow it.
    if (m_budgetSet)
        return;
    const std::size_t fits = std::max(History::DefaultBudget, 2 * m_grid.size() * sizeof(CellChange));
    m_history.setBudget(m_history.canUndo() || m_history.canRedo() ? std::max(fits, m_history.budget()) : fits);
}

void Document::replaceContent(const Grid &grid)
{
    m_history.clear();
    m_grid = grid;
    sizeChanged();
    fitBudget();
    markSaved();
    emit replaced();
    emit historyChanged();
}

int Document::cellsLostTo(int width, int height) const
{
    int lost = 0;
    for (int r = 0; r < m_grid.height(); ++r) {
        const Grid::ConstRow row = m_grid[std::size_t(r)];
        for (int c = r < height ? width : 0; c < m_grid.width(); ++c)
            lost += row[std::size_t(c)] != BlankChar;
    }
    return lost;
}

bool Document::resize(int width, int height)
{
    if (width < 1 || width > MaxCols || height < 1 || height > MaxRows
        || (width == m_grid.width() && height == m_grid.height()))
        return false;
    endStep();
    const bool was = isModified();
    std::vector<CellChange> changes{SizeEntry(m_grid.width(), m_grid.height()), SizeEntry(width, height)};
    for (int r = 0; r < m_grid.height(); ++r) {
        const Grid::ConstRow row = m_grid[std::size_t(r)];
        for (int c = r < height ? width : 0; c < m_grid.width(); ++c)
            if (row[std::size_t(c)] != BlankChar)
                changes.emplace_back(m_grid.index({r, c}), row[std::size_t(c)], BlankChar);
    }
    setSize(width, height);
    if (m_recording)
        m_history.push(changes, StepKind::Resize);
    fitBudget();
    emit replaced();
    if (was != isModified())
        emit modifiedChanged(!was);
    emit historyChanged();
    return true;
}

void Document::reset()
{
    endStep();
    m_path.clear();
    m_name.clear();
    m_textFormat.reset();
    replaceContent(NewGrid());
}

inline void Document::record(int index, std::uint8_t before, std::uint8_t after)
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
    const bool counting = !resized();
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
        write(index, e.after, counting);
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
    // A cell moves only once one before it has gone: copying each onto itself
    // stalls on the store it has just made.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_open.size(); ++i) {
        const CellChange c = m_open[i];
        m_openSlot[std::size_t(c.index())] = 0;
        if (c.before() == c.after())
            continue;
        if (kept != i)
            m_open[kept] = c;
        ++kept;
    }
    m_open.erase(m_open.begin() + std::ptrdiff_t(kept), m_open.end());
    const StepKind kind = m_stepKind;
    m_stepKind = StepKind::None;
    if (!m_open.empty())
        m_history.push(m_open, kind);
    m_open.clear();
    emit historyChanged();
}

void Document::walk(std::span<const CellChange> step, bool back)
{
    if (step.empty())
        return;
    const bool was = isModified();
    if (step.front().kind() == StepKind::Resize) {
        // The removed cells are numbered as in the size before the step.
        const auto [oldWidth, oldHeight] = SizeOf(step[0]);
        const auto [newWidth, newHeight] = SizeOf(step[1]);
        const std::span<const CellChange> removed = step.subspan(2);
        if (back)
            setSize(oldWidth, oldHeight);
        const bool counting = !resized();
        EachCell(removed, back, [&](int index, std::uint8_t code) { write(index, code, counting); });
        if (!back)
            setSize(newWidth, newHeight);
        fitBudget();
        emit replaced();
    } else {
        m_changed.clear();
        const bool counting = !resized();
        auto put = [this, counting](int index, std::uint8_t code) {
            write(index, code, counting);
            m_changed.push_back(index);
        };
        EachCell(step, back, put);
        emit cellsChanged(m_changed);
    }
    if (was != isModified())
        emit modifiedChanged(!was);
    emit historyChanged();
}

void Document::undo()
{
    endStep();
    walk(m_history.undo(), true);
}

void Document::redo()
{
    endStep();
    walk(m_history.redo(), false);
}

void Document::openGrid(const Grid &grid, const QString &path, const Grid *saved)
{
    endStep();
    m_path = path;
    m_name = path.isEmpty() ? QString() : QFileInfo(path).fileName();
    m_textFormat.reset();
    replaceContent(grid);
    if (saved && saved->sameSize(grid) && !(*saved == grid)) {
        const bool was = isModified();
        m_saved = *saved;
        countDiffering();
        if (was != isModified())
            emit modifiedChanged(!was);
    }
}

void Document::openText(const Grid &grid, const QString &path, const TextFormat &format)
{
    endStep();
    m_path = path;
    m_name = QFileInfo(path).fileName();
    m_textFormat = format;
    replaceContent(grid);
}

void Document::savedAs(const QString &path, const std::optional<TextFormat> &format)
{
    m_path = path;
    m_name = QFileInfo(path).fileName();
    m_textFormat = format;
    markSaved();
}

} // namespace nfo
