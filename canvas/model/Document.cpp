#include "Document.h"

#include "ByteRuns.h"
#include "Mirror.h"

#include <QFileInfo>

#include <algorithm>
#include <bit>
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

static_assert(MaxCols < (1 << 10) && MaxRows < (1 << 14), "a shape change holds a column and a row");

ShapeChange Size(ShapeOp op, const Grid &grid)
{
    return {op, grid.width(), grid.height()};
}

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

inline void Document::changed(int index, int count)
{
    if (!m_changed.empty() && m_changed.back().index + m_changed.back().count == index)
        m_changed.back().count += count;
    else
        m_changed.push_back({index, count});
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
    // The cells it removes, blanked in the old size; then the sizes.
    for (int r = 0; r < m_grid.height(); ++r) {
        const Grid::ConstRow row = m_grid[std::size_t(r)];
        for (int c = r < height ? width : 0; c < m_grid.width(); ++c)
            if (row[std::size_t(c)] != BlankChar)
                m_shaping.emplace_back(m_grid.index({r, c}), row[std::size_t(c)], BlankChar);
    }
    addShape(Size(ShapeOp::SizeFrom, m_grid));
    addShape({ShapeOp::SizeTo, width, height});
    commitShaped(StepKind::Resize, was);
    return true;
}

void Document::reshape(ShapeChange s, bool back)
{
    using enum ShapeOp;
    ShapeOp op = s.op;
    if (back) {
        // Each op's opposite, by its number (from 1).
        constexpr ShapeOp opposite[] = {SizeFrom,     SizeTo,       SizeFrom,   DeleteRow,      InsertRow,
                                        DeleteColumn, InsertColumn, ShiftLeft,  ShiftRight,     FlipHorizontal,
                                        FlipVertical};
        op = opposite[int(op)];
        // Back over a new size, the size before it is the one to take.
        if (s.op == SizeTo)
            return;
    } else if (op == SizeFrom) {
        return;
    }
    switch (op) {
    case SizeFrom:
    case SizeTo: m_grid = m_grid.resized(s.col, s.row); break;
    case InsertRow: m_grid.insertRow(s.row); break;
    case DeleteRow: m_grid.eraseRow(s.row); break;
    case InsertColumn: m_grid.insertColumn(s.col); break;
    case DeleteColumn: m_grid.eraseColumn(s.col); break;
    case ShiftRight: m_grid.shiftRight(s.col, s.row, s.lastRow); break;
    case ShiftLeft: m_grid.shiftLeft(s.col, s.row, s.lastRow); break;
    case FlipHorizontal:
    case FlipVertical: break; // walked as cells
    }
}

namespace {

// The block mirrored in place, each glyph mirrored too, a row at a time
// through `scratch`. Returns whether any cell changed; `differing` gains
// what the flip does to the count of cells that differ from `saved`, when given.
bool FlipCells(Grid &grid, CellBounds b, Axis axis, const Grid *saved, std::ptrdiff_t &differing)
{
    const auto &mirror = axis == Axis::Horizontal ? MirrorH : MirrorV;
    const auto n = std::size_t(b.lastCol - b.firstCol + 1);
    const auto at = [&](int r) { return std::size_t(r) * std::size_t(grid.width()) + std::size_t(b.firstCol); };
    std::vector<std::uint8_t> scratch(2 * n);
    bool changed = false;
    // A row of the block takes `flipped`: counted against the saved row, then written.
    const auto put = [&](int r, const std::uint8_t *flipped) {
        std::uint8_t *row = grid.data() + at(r);
        changed = changed || std::memcmp(row, flipped, n) != 0;
        if (saved) {
            const std::uint8_t *was = saved->data() + at(r);
            differing += std::ptrdiff_t(bytes::Differing(flipped, was, n)) - std::ptrdiff_t(bytes::Differing(row, was, n));
        }
        std::memcpy(row, flipped, n);
    };
    if (axis == Axis::Horizontal) {
        for (int r = b.firstRow; r <= b.lastRow; ++r) {
            MirrorCells(grid.data() + at(r), scratch.data(), n, mirror, true);
            put(r, scratch.data());
        }
        return changed;
    }
    for (int top = b.firstRow, bottom = b.lastRow; top <= bottom; ++top, --bottom) {
        MirrorCells(grid.data() + at(bottom), scratch.data(), n, mirror, false);
        MirrorCells(grid.data() + at(top), scratch.data() + n, n, mirror, false);
        put(top, scratch.data());
        if (bottom != top)
            put(bottom, scratch.data() + n);
    }
    return changed;
}

} // namespace

bool Document::flip(CellBounds block, Axis axis)
{
    endStep();
    block = m_grid.clip(block);
    const bool was = isModified();
    std::ptrdiff_t differing = 0;
    if (block.empty() || !FlipCells(m_grid, block, axis, resized() ? nullptr : &m_saved, differing))
        return false;
    m_differing += int(differing);
    // Flipped once more, it is as it was: the step is the flip itself, whatever its size.
    const ShapeOp op = axis == Axis::Horizontal ? ShapeOp::FlipHorizontal : ShapeOp::FlipVertical;
    if (m_recording) {
        const CellChange step = CellChange::shape({op, block.firstCol, block.firstRow, block.lastRow, block.lastCol})
                                    .startingStep(StepKind::Flip);
        m_history.pushRecorded({&step, 1});
    }
    m_changed.clear();
    flipped(block);
    told(was, false);
    if (m_recording)
        emit stepRecorded();
    return true;
}

void Document::blankForShape(CellBounds cells)
{
    const CellBounds b = m_grid.clip(cells);
    for (int r = b.firstRow; r <= b.lastRow; ++r)
        for (int c = b.firstCol; c <= b.lastCol; ++c)
            if (const std::uint8_t code = m_grid.at({r, c}); code != BlankChar) {
                const int index = m_grid.index({r, c});
                m_shaping.emplace_back(index, code, BlankChar);
                m_grid.data()[index] = BlankChar;
            }
}

void Document::addShape(ShapeChange change)
{
    m_shaping.push_back(CellChange::shape(change));
    reshape(change, false);
}

void Document::commitShaped(StepKind kind, bool wasModified)
{
    const bool recorded = m_recording && !m_shaping.empty();
    if (recorded)
        m_history.push(m_shaping, kind, true);
    m_shaping.clear();
    m_shaping.shrink_to_fit();
    reshaped();
    if (wasModified != isModified())
        emit modifiedChanged(!wasModified);
    emit historyChanged();
    if (recorded)
        emit stepRecorded();
}

bool Document::rowBlank(int row) const
{
    const Grid::ConstRow cells = m_grid[std::size_t(row)];
    return std::all_of(cells.begin(), cells.end(), [](std::uint8_t c) { return c == BlankChar; });
}

bool Document::columnBlank(int col, int first, int last) const
{
    for (int r = first; r <= last; ++r)
        if (m_grid.at({r, col}) != BlankChar)
            return false;
    return true;
}

LineEdit Document::insertLine(int row)
{
    endStep();
    const int last = m_grid.height() - 1;
    const bool grows = m_textFormat && m_grid.height() < MaxRows;
    if (!grows && !rowBlank(last))
        return LineEdit::LastRowNotBlank;
    const bool was = isModified();
    addShape({ShapeOp::InsertRow, 0, std::clamp(row, 0, last)});
    if (!grows)
        addShape({ShapeOp::DeleteRow, 0, last + 1});
    commitShaped(StepKind::InsertLine, was);
    return LineEdit::Done;
}

LineEdit Document::deleteLine(int row)
{
    endStep();
    const int last = m_grid.height() - 1;
    row = std::clamp(row, 0, last);
    const bool was = isModified();
    blankForShape({row, row, 0, m_grid.width() - 1});
    if (last > 0) {
        addShape({ShapeOp::DeleteRow, 0, row});
        if (!m_textFormat)
            addShape({ShapeOp::InsertRow, 0, last});
    }
    commitShaped(StepKind::DeleteLine, was);
    return LineEdit::Done;
}

LineEdit Document::insertColumn(int col, int first, int last)
{
    endStep();
    const int lastCol = m_grid.width() - 1;
    col = std::clamp(col, 0, lastCol);
    first = std::clamp(first, 0, m_grid.height() - 1);
    last = std::clamp(last, first, m_grid.height() - 1);
    const bool whole = first == 0 && last == m_grid.height() - 1;
    const bool grows = m_textFormat && m_grid.width() < MaxCols;
    const bool fits = columnBlank(lastCol, first, last);
    if (!grows && !fits)
        return LineEdit::LastColumnNotBlank;
    const bool was = isModified();
    if (grows && whole) {
        addShape({ShapeOp::InsertColumn, col});
    } else {
        // Only these rows move: a text document grows by a blank last column
        // when their last cells would be lost.
        if (!fits)
            addShape({ShapeOp::InsertColumn, lastCol + 1});
        addShape({ShapeOp::ShiftRight, col, first, last});
    }
    commitShaped(StepKind::InsertColumn, was);
    return LineEdit::Done;
}

LineEdit Document::deleteColumn(int col, int first, int last)
{
    endStep();
    col = std::clamp(col, 0, m_grid.width() - 1);
    first = std::clamp(first, 0, m_grid.height() - 1);
    last = std::clamp(last, first, m_grid.height() - 1);
    const bool whole = first == 0 && last == m_grid.height() - 1;
    const bool was = isModified();
    blankForShape({first, last, col, col});
    if (m_textFormat && whole && m_grid.width() > 1)
        addShape({ShapeOp::DeleteColumn, col});
    else
        addShape({ShapeOp::ShiftLeft, col, first, last});
    commitShaped(StepKind::DeleteColumn, was);
    return LineEdit::Done;
}

bool Document::addRow(StepKind kind)
{
    if (m_grid.height() >= MaxRows)
        return false;
    const bool was = isModified();
    const bool opens = m_stepKind == StepKind::None;
    if (opens)
        m_stepKind = kind;
    // A row at the bottom leaves every cell's index as it was, so the open
    // step's cells stay where they are.
    if (m_recording) {
        m_openShaped = true;
        m_open.push_back(CellChange::shape(Size(ShapeOp::SizeFrom, m_grid)));
        m_open.push_back(CellChange::shape({ShapeOp::SizeTo, m_grid.width(), m_grid.height() + 1}));
    }
    m_grid.insertRow(m_grid.height());
    reshaped();
    if (was != isModified())
        emit modifiedChanged(!was);
    if (opens)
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

int Document::applyRuns(const Edit &edit, bool counting)
{
    std::uint8_t *cells = m_grid.data();
    int written = 0;
    for (const EditRun &run : edit.runs()) {
        if (run.cell.row < 0 || run.cell.row >= m_grid.height() || run.cell.col < 0)
            continue;
        const int count = std::min(run.count, m_grid.width() - run.cell.col);
        const int at = m_grid.index(run.cell);
        if (!run.oneCode()) {
            for (int k = 0; k < count; ++k) {
                const std::uint8_t before = cells[at + k], after = edit.codeOf(run, run.cell.col + k);
                if (before == after)
                    continue;
                recordRun(at + k, 1, before, after);
                write(at + k, after, counting);
                changed(at + k, 1);
                ++written;
            }
            continue;
        }
        // Along the run, each stretch of cells that hold one code is a run of
        // the step. The cells told of are those from the first changed to the
        // last: a picture's stretches are short, and a list of them all would
        // be as long as the step.
        int first = -1, last = -1;
        for (int i = at, end = at + count; i < end;) {
            const std::uint8_t before = cells[i];
            if (before == run.code) {
                i += int(bytes::FirstOther(cells + i, std::size_t(end - i), before));
                continue;
            }
            const int n = overwrite(i, end - i, before, run.code, counting);
            first = first < 0 ? i : first;
            last = i + n;
            written += n;
            i += n;
        }
        if (first >= 0)
            changed(first, last - first);
    }
    return written;
}

int Document::overwrite(int at, int most, std::uint8_t before, std::uint8_t code, bool counting)
{
    std::uint8_t *cells = m_grid.data() + at;
    const std::uint8_t *saved = counting ? m_saved.data() + at : nullptr;
    // Most stretches are short: the first cells one at a time.
    int n = 0;
    for (; n < 16 && n < most && cells[n] == before; ++n) {
        if (counting)
            m_differing += int(saved[n] == before) - int(saved[n] == code);
        cells[n] = code;
    }
    if (n == 16 && most > 16) {
        const auto left = std::size_t(most - 16);
        if (counting) {
            std::ptrdiff_t differing = 0;
            n += int(bytes::Overwrite(cells + 16, saved + 16, left, before, code, differing));
            m_differing += int(differing);
        } else {
            const int more = int(bytes::FirstOther(cells + 16, left, before));
            std::memset(cells + 16, code, std::size_t(more));
            n += more;
        }
    }
    recordRun(at, n, before, code);
    return n;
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

int Document::fill(Cell start, bool eightWay, std::uint8_t code, StepKind kind)
{
    endStep();
    if (!m_grid.contains(start) || m_grid.at(start) == code)
        return 0;
    const bool was = isModified(), counting = !resized();
    const std::uint8_t before = m_grid.at(start);
    const int W = m_grid.width(), H = m_grid.height();
    std::uint8_t *cells = m_grid.data();
    m_changed.clear();
    int written = 0;
    // Takes the run of `before` through column `col` of `row`, writing it as
    // it goes: a cell taken holds another code, so no cell is taken twice and
    // nothing else marks them. Returns the run's last column; `first` its first.
    const auto take = [&](int row, int col, int &first) {
        std::uint8_t *cellsOfRow = cells + std::size_t(row) * std::size_t(W);
        for (first = col; first > 0 && cellsOfRow[first - 1] == before;)
            --first;
        const int at = row * W + first;
        const int n = overwrite(at, W - first, before, code, counting);
        changed(at, n);
        written += n;
        return first + n - 1;
    };
    // Where to look for more: the columns of a row beside a run taken in the
    // row before it, `dir` away. Looking back, the columns of that run itself
    // are left out: they are taken, so a filled row is not looked at again.
    struct Seed {
        int row, from, to, dir, runFirst, runLast;
    };
    std::vector<Seed> seeds;
    const int spread = eightWay ? 1 : 0;
    const auto look = [&](int row, int from, int to, int dir, int first, int last) {
        from = std::max(from, 0), to = std::min(to, W - 1);
        if (row >= 0 && row < H && from <= to)
            seeds.push_back({row, from, to, dir, first, last});
    };
    // A run taken in `row`, found from the run `parent` of the row `dir` before it.
    const auto beside = [&](int row, int first, int last, int dir, int parentFirst, int parentLast) {
        look(row + dir, first - spread, last + spread, dir, first, last);
        look(row - dir, first - spread, parentFirst - 1, -dir, first, last);
        look(row - dir, parentLast + 1, last + spread, -dir, first, last);
    };
    int first = 0;
    const int last = take(start.row, start.col, first);
    look(start.row - 1, first - spread, last + spread, -1, first, last);
    look(start.row + 1, first - spread, last + spread, 1, first, last);
    while (!seeds.empty()) {
        const Seed s = seeds.back();
        seeds.pop_back();
        const std::uint8_t *row = cells + std::size_t(s.row) * std::size_t(W);
        for (int col = s.from; col <= s.to;) {
            col += int(bytes::FirstOf(row + col, std::size_t(s.to - col + 1), before));
            if (col > s.to)
                break;
            const int end = take(s.row, col, first);
            beside(s.row, first, end, s.dir, s.runFirst, s.runLast);
            col = end + 1;
        }
    }
    // One step of runs, each cell once.
    m_openIndexed = false;
    wrote(written, kind, was, true);
    endStep();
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
            const CellBounds b{s.row, s.lastRow, s.col, s.lastCol};
            std::ptrdiff_t differing = 0;
            FlipCells(m_grid, b, s.op == ShapeOp::FlipHorizontal ? Axis::Horizontal : Axis::Vertical,
                      shaped || resized() ? nullptr : &m_saved, differing);
            m_differing += int(differing);
            if (!shaped)
                flipped(b);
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

void Document::flipped(CellBounds block)
{
    for (int r = block.firstRow; r <= block.lastRow; ++r)
        changed(m_grid.index({r, block.firstCol}), block.lastCol - block.firstCol + 1);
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

namespace {

// Whether a step's runs and shape changes all lie within the picture, as
// it is before each of them.
bool Fits(std::span<const CellChange> step, int width, int height)
{
    for (const CellChange &c : step) {
        if (!c.isShape()) {
            if (std::size_t(c.index()) + std::size_t(c.count()) > std::size_t(width) * std::size_t(height))
                return false;
            continue;
        }
        const ShapeChange s = c.shapeChange();
        const bool inRows = s.row >= 0 && s.lastRow >= s.row && s.lastRow < height;
        switch (s.op) {
        case ShapeOp::SizeFrom:
            if (s.col != width || s.row != height)
                return false;
            break;
        case ShapeOp::SizeTo:
            if (s.col < 1 || s.col > MaxCols || s.row < 1 || s.row > MaxRows)
                return false;
            width = s.col, height = s.row;
            break;
        case ShapeOp::InsertRow:
            if (s.row > height || height >= MaxRows)
                return false;
            ++height;
            break;
        case ShapeOp::DeleteRow:
            if (s.row >= height || height <= 1)
                return false;
            --height;
            break;
        case ShapeOp::InsertColumn:
            if (s.col > width || width >= MaxCols)
                return false;
            ++width;
            break;
        case ShapeOp::DeleteColumn:
            if (s.col >= width || width <= 1)
                return false;
            --width;
            break;
        case ShapeOp::ShiftRight:
        case ShapeOp::ShiftLeft:
            if (s.col >= width || !inRows)
                return false;
            break;
        case ShapeOp::FlipHorizontal:
        case ShapeOp::FlipVertical:
            if (s.lastCol < s.col || s.lastCol >= width || !inRows)
                return false;
            break;
        default: return false;
        }
    }
    return true;
}

} // namespace

bool Document::replay(std::span<const CellChange> step)
{
    endStep();
    if (step.empty() || step.front().kind() == StepKind::None || !Fits(step, m_grid.width(), m_grid.height()))
        return false;
    m_history.pushRecorded(step);
    walk(m_history.lastApplied(), false);
    emit stepRecorded();
    return true;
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
