// A picture's shape: new sizes, lines and columns inserted and deleted, each
// made and undone as one step; and a recorded step checked against the
// picture before it is made again.
#include "Document.h"

#include <algorithm>

namespace nfo {

namespace {

// Changes the picture's size and its rows and columns. An edit ends the open step, notes whether
// the document was modified, and gathers in m_shaping first the cells about to be lost, then the
// shape changes, each applied as it is noted. commitShaped then hands the whole list to the
// history as one step and tells listeners. Growing by a row differs: it joins the step still open.
// A step recorded elsewhere is walked through in advance, size by size, and applied only if all of
// it fits.
static_assert(MaxCols < (1 << 10) && MaxRows < (1 << 14), "a shape change holds a column and a row");

ShapeChange Size(ShapeOp op, const Grid &grid)
{
    return {op, grid.width(), grid.height()};
}

} // namespace

// Rows that stay lose only the columns from `width` on; rows past `height` lose every cell. From
// 80x25 to 60x20, that is columns 60 to 79 of rows 0 to 19, and all of rows 20 to 24.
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

// A size out of range, or the present one, returns false before endStep, so an open step stays
// open.
bool Document::resize(int width, int height)
{
    if (width < 1 || width > MaxCols || height < 1 || height > MaxRows
        || (width == m_grid.width() && height == m_grid.height()))
        return false;
    endStep();
    const bool was = isModified();
    // The cells it removes, blanked in the old size; then the sizes.
    for (int r = 0; r < m_grid.height(); ++r) {
        // These cells are noted but not blanked in the grid, since the new size drops them anyway.
        // Their indexes count in the old width, so they must come before the size changes.
        const Grid::ConstRow row = m_grid[std::size_t(r)];
        for (int c = r < height ? width : 0; c < m_grid.width(); ++c)
            if (row[std::size_t(c)] != BlankChar)
                m_shaping.emplace_back(m_grid.index({r, c}), row[std::size_t(c)], BlankChar);
    }
    // Two entries, because a step must know both sizes: going forward only SizeTo acts, going back
    // only SizeFrom does.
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
        op = Opposite(op);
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

// Notes and blanks the cells of a line about to go. Undoing the deletion puts in a line, and these
// entries give it back its codes. Call it before addShape, while the indexes still match the grid.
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

// Noting and applying go together, so each later entry is in terms of the picture as the earlier
// ones left it.
void Document::addShape(ShapeChange change)
{
    m_shaping.push_back(CellChange::shape(change));
    reshape(change, false);
}

void Document::commitShaped(StepKind kind, bool wasModified)
{
    // With recording off the change still stands, but its entries are dropped.
    const bool recorded = m_recording && !m_shaping.empty();
    if (recorded)
        m_history.push(m_shaping, kind, true);
    m_shaping.clear();
    m_shaping.shrink_to_fit();
    reshaped();
    // Compared only after the push and reshaped(), so that both have had their effect on the
    // answer.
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

// A text document grows by a row until MaxRows. Otherwise the height is kept by dropping the last
// row, which must be blank; if it isn't, the picture is left unchanged.
LineEdit Document::insertLine(int row)
{
    endStep();
    const int last = m_grid.height() - 1;
    const bool grows = m_textFormat && m_grid.height() < MaxRows;
    if (!grows && !rowBlank(last))
        return LineEdit::LastRowNotBlank;
    const bool was = isModified();
    addShape({ShapeOp::InsertRow, 0, std::clamp(row, 0, last)});
    // The old last row has moved down by one. With 25 rows, `last` is 24 and the row to drop is
    // now 25.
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
    // A text document below the limit shrinks; at the limit it keeps its size, as a grid does.
    const bool shrinks = m_textFormat && m_grid.height() < MaxRows;
    blankForShape({row, row, 0, m_grid.width() - 1});
    if (last > 0) {
        addShape({ShapeOp::DeleteRow, 0, row});
        if (!shrinks)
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
    // Only the rows that move can lose a cell, so the last column is checked in those rows alone.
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
        // The last cells of these rows are blank by now, so the shift loses nothing that would
        // need recording. In a text document 80 wide, a glyph in column 79 moves to the column 80
        // just added.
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
    // Only the given rows are blanked. Unless a text document drops the whole column, those rows
    // close up and the width stays.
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
    return growTo(m_grid.width(), m_grid.height() + 1, kind);
}

bool Document::growTo(int width, int height, StepKind kind)
{
    width = std::clamp(width, m_grid.width(), MaxCols);
    height = std::clamp(height, m_grid.height(), MaxRows);
    if (width == m_grid.width() && height == m_grid.height())
        return false;
    // Rows at the bottom leave every cell's index as it was, so the open
    // step's cells stay where they are; a wider row moves them.
    if (width != m_grid.width())
        endStep();
    const bool was = isModified();
    const bool opens = m_stepKind == StepKind::None;
    if (opens)
        m_stepKind = kind;
    if (m_recording) {
        m_openShaped = true;
        m_open.push_back(CellChange::shape(Size(ShapeOp::SizeFrom, m_grid)));
        m_open.push_back(CellChange::shape({ShapeOp::SizeTo, width, height}));
    }
    reshape({ShapeOp::SizeTo, width, height}, false);
    reshaped();
    if (was != isModified())
        emit modifiedChanged(!was);
    if (opens)
        emit historyChanged();
    return true;
}

namespace {

// Whether a step's runs and shape changes all lie within the picture, as
// it is before each of them.
bool Fits(std::span<const CellChange> step, const Grid &grid)
{
    int width = grid.width(), height = grid.height();
    // A line inserted at `at` of the `size` there are, or one taken away.
    const auto insert = [](int at, int &size, int most) {
        if (at > size || size >= most)
            return false;
        ++size;
        return true;
    };
    const auto remove = [](int at, int &size) {
        if (at >= size || size <= 1)
            return false;
        --size;
        return true;
    };
    const auto fits = [&](const ShapeChange &s) {
        const bool inRows = s.row >= 0 && s.lastRow >= s.row && s.lastRow < height;
        switch (s.op) {
        case ShapeOp::SizeFrom: return s.col == width && s.row == height;
        case ShapeOp::SizeTo:
            width = s.col, height = s.row;
            return s.col >= 1 && s.col <= MaxCols && s.row >= 1 && s.row <= MaxRows;
        case ShapeOp::InsertRow: return insert(s.row, height, MaxRows);
        case ShapeOp::DeleteRow: return remove(s.row, height);
        case ShapeOp::InsertColumn: return insert(s.col, width, MaxCols);
        case ShapeOp::DeleteColumn: return remove(s.col, width);
        case ShapeOp::ShiftRight:
        case ShapeOp::ShiftLeft: return s.col < width && inRows;
        case ShapeOp::FlipHorizontal:
        case ShapeOp::FlipVertical: return s.lastCol >= s.col && s.lastCol < width && inRows;
        default: return false;
        }
    };
    // A new size is the size before, then the size after, one after the
    // other: an undo takes the first to go back.
    bool sizeBefore = false, shaped = false;
    for (const CellChange &c : step) {
        if (c.isShape()) {
            const ShapeChange s = c.shapeChange();
            if (sizeBefore != (s.op == ShapeOp::SizeTo) || !fits(s))
                return false;
            sizeBefore = s.op == ShapeOp::SizeFrom;
            shaped = true;
            continue;
        }
        if (sizeBefore || std::size_t(c.index()) + std::size_t(c.count()) > std::size_t(width) * std::size_t(height))
            return false;
        // Until the shape changes, the picture holds what the step says was there.
        if (!shaped && !std::all_of(grid.data() + c.index(), grid.data() + c.index() + c.count(),
                                    [&](std::uint8_t code) { return code == c.before(); }))
            return false;
    }
    return !sizeBefore;
}

} // namespace

std::vector<CellChange> Document::openStepRecord() const
{
    std::vector<CellChange> step;
    if (!stepOpen())
        return step;
    // A cell painted and painted back is no change, as when the step ends.
    for (const CellChange &c : m_open)
        if (c.isShape() || c.before() != c.after())
            step.push_back(c);
    if (step.empty())
        return step;
    step.erase(step.begin() + std::ptrdiff_t(JoinStep(step, step.data(), m_openShaped)), step.end());
    step.front() = step.front().startingStep(m_stepKind);
    return step;
}

void Document::takePicture(const Grid &grid)
{
    endStep();
    const Grid saved = m_saved;
    replaceContent(grid);
    m_saved = saved;
    countDiffering();
    // Taking the picture told that it is saved: it is not.
    m_fromElsewhere = true;
    emit modifiedChanged(true);
}

bool Document::replay(std::span<const CellChange> step)
{
    endStep();
    if (step.empty() || step.front().kind() == StepKind::None || !Fits(step, m_grid))
        return false;
    m_history.pushRecorded(step);
    walk(m_history.lastApplied(), false);
    emit stepRecorded();
    return true;
}

} // namespace nfo
