#include "Document.h"

#include "ByteRuns.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace nfo {

namespace {

// A scratch list that a whole-picture step made large is given back once the
// step is done, so that memory does not stay at the largest step ever made.
template<typename T>
void GiveBackIfLarge(std::vector<T> &scratch)
{
    constexpr std::size_t Kept = std::size_t(1) << 16;
    if (scratch.capacity() > Kept)
        std::vector<T>().swap(scratch);
    else
        scratch.clear();
}

} // namespace

namespace {

constexpr bool IsFlip(ShapeOp op)
{
    return op == ShapeOp::FlipHorizontal || op == ShapeOp::FlipVertical;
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

void Document::writeRun(int index, int count, std::uint8_t code, bool counting)
{
    std::uint8_t *cells = m_grid.data() + index;
    const std::size_t n = std::size_t(count);
    if (counting) {
        const std::uint8_t *saved = m_saved.data() + index;
        m_differing += int(n - bytes::Count(saved, n, code)) - int(bytes::Differing(cells, saved, n));
    }
    std::memset(cells, code, n);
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
    m_differing = resized() ? 0 : int(bytes::Differing(m_grid.data(), m_saved.data(), m_grid.size()));
}

void Document::sizeChanged()
{
    // Every slot is zero but those of the open step's cells, which a new
    // size at the bottom leaves in their places.
    m_openSlot.resize(m_grid.size(), 0);
}

void Document::reshaped()
{
    sizeChanged();
    countDiffering();
    fitBudget();
    emit replaced();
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

static_assert(std::size_t(MaxCols) * MaxRows <= std::size_t(CellChange::MaxCells));

void Document::recordRun(int index, int count, std::uint8_t before, std::uint8_t after)
{
    if (!m_recording)
        return;
    for (int done = 0; done < count;) {
        const int n = std::min(count - done, CellChange::MaxRun);
        m_open.push_back(CellChange::run(index + done, n, before, after));
        done += n;
    }
}

void Document::indexOpen()
{
    if (m_openIndexed)
        return;
    std::vector<CellChange> cells;
    for (const CellChange &c : m_open) {
        if (c.isShape()) {
            cells.push_back(c);
            continue;
        }
        for (int k = 0; k < c.count(); ++k) {
            cells.emplace_back(c.index() + k, c.before(), c.after());
            m_openSlot[std::size_t(c.index() + k)] = std::uint32_t(cells.size());
        }
    }
    m_open.swap(cells);
    m_openIndexed = true;
}

int Document::apply(const Edit &edit, StepKind kind)
{
    const bool was = isModified();
    const bool opens = m_stepKind == StepKind::None;
    m_changed.clear();
    const bool counting = !resized();
    int written = 0;
    if (opens && edit.ascending()) {
        // The step's first edit, each cell once: its runs are the step's.
        written = applyRuns(edit, counting);
        m_openIndexed = false;
    } else {
        indexOpen();
        edit.forEachCell([&](Cell cell, std::uint8_t after) {
            if (!m_grid.contains(cell))
                return;
            const int index = m_grid.index(cell);
            const std::uint8_t before = m_grid.data()[index];
            if (before == after)
                return;
            record(index, before, after);
            write(index, after, counting);
            changed(index, 1);
            ++written;
        });
    }
    return wrote(written, kind, was, opens);
}

int Document::wrote(int written, StepKind kind, bool wasModified, bool opens)
{
    if (written == 0)
        return 0;
    if (m_stepKind == StepKind::None)
        m_stepKind = kind;
    emit cellsChanged(m_changed);
    GiveBackIfLarge(m_changed);
    if (wasModified != isModified())
        emit modifiedChanged(!wasModified);
    if (opens)
        emit historyChanged();
    return written;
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
    // A cell painted and then painted back is no change. Runs not indexed
    // hold only cells that changed, and have no slots.
    if (m_openIndexed) {
        // A cell moves only once one before it has gone: copying each onto
        // itself stalls on the store it has just made.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_open.size(); ++i) {
            const CellChange c = m_open[i];
            if (!c.isShape()) {
                m_openSlot[std::size_t(c.index())] = 0;
                if (c.before() == c.after())
                    continue;
            }
            if (kept != i)
                m_open[kept] = c;
            ++kept;
        }
        m_open.erase(m_open.begin() + std::ptrdiff_t(kept), m_open.end());
    }
    m_openIndexed = true;
    const StepKind kind = m_stepKind;
    m_stepKind = StepKind::None;
    const bool recorded = !m_open.empty();
    if (recorded)
        m_history.push(m_open, kind, m_openShaped);
    m_openShaped = false;
    GiveBackIfLarge(m_open);
    emit historyChanged();
    if (recorded)
        emit stepRecorded();
}

void Document::walk(std::span<const CellChange> step, bool back)
{
    if (step.empty())
        return;
    const bool was = isModified();
    // Cells are written with the count of differing cells kept, until the
    // shape changes: then it is counted anew at the end.
    bool shaped = false;
    m_changed.clear();
    auto run = [&](const CellChange &c) {
        if (c.isShape() && IsFlip(c.shapeChange().op)) {
            const ShapeChange s = c.shapeChange();
            flipBlock({s.row, s.lastRow, s.col, s.lastCol},
                      s.op == ShapeOp::FlipHorizontal ? Axis::Horizontal : Axis::Vertical, !shaped && !resized());
            return;
        }
        if (c.isShape()) {
            reshape(c.shapeChange(), back);
            shaped = true;
            return;
        }
        const std::uint8_t code = back ? c.before() : c.after();
        // Most runs of a picture's cells are one cell: those go without the vector's setting up.
        if (c.count() == 1)
            write(c.index(), code, !shaped && !resized());
        else
            writeRun(c.index(), c.count(), code, !shaped && !resized());
        if (!shaped)
            changed(c.index(), c.count());
    };
    if (back)
        std::for_each(step.rbegin(), step.rend(), run);
    else
        std::for_each(step.begin(), step.end(), run);
    told(was, shaped);
}

void Document::told(bool wasModified, bool shaped)
{
    if (shaped)
        reshaped();
    else
        emit cellsChanged(m_changed);
    GiveBackIfLarge(m_changed);
    if (wasModified != isModified())
        emit modifiedChanged(!wasModified);
    emit historyChanged();
}

void Document::undo()
{
    endStep();
    const auto step = m_history.undo();
    walk(step, true);
    if (!step.empty())
        emit walked(true);
}

void Document::redo()
{
    endStep();
    const auto step = m_history.redo();
    walk(step, false);
    if (!step.empty())
        emit walked(false);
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
