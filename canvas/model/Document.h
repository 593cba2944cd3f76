#pragma once

#include "Edit.h"
#include "Grid.h"
#include "History.h"
#include "Mirror.h"
#include "TextFormat.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace nfo {

// What inserting or deleting a line or column did, or why it could not.
enum class LineEdit { Done, LastRowNotBlank, LastColumnNotBlank };

// The picture being edited: the one writer of its grid. It keeps the grid as
// last saved or loaded, the file path, and the history of steps, and tells
// its listeners about every change with the cells it changed, so that only
// those are drawn again.
class Document : public QObject {
    Q_OBJECT
public:
    explicit Document(QObject *parent = nullptr);
    // A document whose picture, as saved, is `start`.
    explicit Document(const Grid &start, QObject *parent = nullptr);

    // The picture; only the document writes it.
    const Grid &Cells() const { return m_grid; }
    const QString &path() const { return m_path; }
    // How the picture's file is written: as text in this format, or when
    // there is none as a grid file.
    const std::optional<TextFormat> &textFormat() const { return m_textFormat; }
    bool isModified() const { return m_differing != 0 || resized() || m_fromElsewhere; }
    // The name the title shows: the file's, or that of the file the picture came from.
    const QString &name() const { return m_name; }
    const History &history() const { return m_history; }
    void setHistoryBudget(std::size_t bytes);

    // A blank picture with no file and no history.
    void reset();

    // Writes an edit's cells as part of the open step, opening a step of
    // `kind` when none is open. Cells outside the grid are not written.
    // Returns how many cells changed their code.
    int apply(const Edit &edit, StepKind kind);
    // The edit as one step of its own.
    void commit(const Edit &edit, StepKind kind);
    // The cells alike around `start`, 4-connected or with `eightWay`
    // 8-connected, get `code`, as one step of `kind`. Returns how many.
    int fill(Cell start, bool eightWay, std::uint8_t code, StepKind kind);
    // One cell, as part of the open step; returns whether the code changed.
    bool set(Cell cell, std::uint8_t code, StepKind kind);
    // Records the open step, unless it changed nothing in the end.
    void endStep();
    bool stepOpen() const { return m_stepKind != StepKind::None; }
    StepKind openStep() const { return m_stepKind; }

    // An open step counts as the next undo, and leaves nothing to redo.
    bool canUndo() const { return stepOpen() || m_history.canUndo(); }
    bool canRedo() const { return !stepOpen() && m_history.canRedo(); }
    StepKind undoKind() const { return stepOpen() ? m_stepKind : m_history.undoKind(); }
    StepKind redoKind() const { return canRedo() ? m_history.redoKind() : StepKind::None; }
    void undo();
    void redo();

    // Each of these replaces the content and the saved copy and clears the history.
    // Takes a grid file's picture as its content, and the file as its own;
    // with no path, a picture that counts as saved. `saved`, when given, is
    // the picture as the file holds it, where that differs.
    void openGrid(const Grid &grid, const QString &path, const Grid *saved = nullptr);
    // Takes a text file's picture as its content, and the file as its own.
    void openText(const Grid &grid, const QString &path, const TextFormat &format);
    // The picture was written to `path` in `format` (none is a grid file):
    // that is its file now, and what it holds is saved.
    void savedAs(const QString &path, const std::optional<TextFormat> &format);

    // Gives the picture a new size as one step: the cells both sizes hold
    // keep their codes, new ones are blank. Returns false when the size is
    // outside the limits or is the picture's own.
    bool resize(int width, int height);
    // The cells other than blanks that a new size would remove.
    int cellsLostTo(int width, int height) const;

    // Lines and columns inserted and deleted, each as one step. A text
    // document grows and shrinks with them, within the limits; a picture of
    // fixed size (or one at the limit) keeps its size, so an insert takes
    // away its last row or column, which must be blank, and a delete adds a
    // blank one. Columns move within rows `first` to `last`.
    LineEdit insertLine(int row);
    LineEdit deleteLine(int row);
    LineEdit insertColumn(int col, int first, int last);
    LineEdit deleteColumn(int col, int first, int last);
    // The block mirrored in place, each glyph mirrored too, as one step.
    // False, and no step, when that changes nothing.
    bool flip(CellBounds block, Axis axis);
    // A blank row below the last, as part of the open step, or of a new one
    // of `kind`. False at the limit.
    bool addRow(StepKind kind);
    // The picture at least `width` x `height` (within the limits), its new
    // cells blank, as part of the open step or of a new one of `kind`; a
    // wider picture ends the open step first. False when it grows not at all.
    bool growTo(int width, int height, StepKind kind);

    // A step as the history recorded it, made again after the steps before
    // it: written, and recorded, as a redo would. False, and nothing done,
    // when it does not fit the picture (a damaged journal's).
    bool replay(std::span<const CellChange> step);

    // The open step as the history would record it if it ended now; empty
    // when none is open or it has changed nothing.
    std::vector<CellChange> openStepRecord() const;
    // Takes `grid` as the picture, keeping the file, its format and the
    // picture as saved: it counts as unsaved, with no history.
    void takePicture(const Grid &grid);

    // The picture is in no file: it counts as unsaved until it is saved.
    void markUnsaved()
    {
        const bool was = isModified();
        m_fromElsewhere = true;
        if (!was)
            emit modifiedChanged(true);
    }

    // Without recording, steps change the grid and leave no history.
    void setRecording(bool on) { m_recording = on; }

signals:
    // The cells that a step, an undo or a redo changed, in the order written.
    void cellsChanged(const std::vector<CellRun> &cells);
    // Every cell may have changed, and the size too: a new picture, one
    // loaded, or a new size.
    void replaced();
    void modifiedChanged(bool modified);
    void historyChanged();
    // A step went into the history (history().lastApplied()), or one was undone or redone.
    void stepRecorded();
    void walked(bool back);

private:
    void write(int index, std::uint8_t code, bool counting);
    // The `count` cells from `index` on get `code`.
    void writeRun(int index, int count, std::uint8_t code, bool counting);
    void record(int index, std::uint8_t before, std::uint8_t after);
    void recordRun(int index, int count, std::uint8_t before, std::uint8_t after);
    // The stretch of cells from `at` that hold `before`, as far as `most`
    // cells, gets `code` and is recorded; returns how long it is.
    int overwrite(int at, int most, std::uint8_t before, std::uint8_t code, bool counting);
    // The `count` cells from `at`, whose codes change every few cells, all
    // get `code`, and are recorded; returns how many changed.
    int overwriteBusy(int at, int count, std::uint8_t code, bool counting);
    void changed(int index, int count);
    // An edit whose runs come one after another, as a step's first: written
    // run by run, and recorded as runs, with no slots.
    int applyRuns(const Edit &edit, bool counting);
    // Gives each of the open step's cells its slot, one entry a cell.
    void indexOpen();
    // Tells the listeners of the cells an edit wrote, and opens its step.
    int wrote(int written, StepKind kind, bool wasModified, bool opens);
    void markSaved();
    void replaceContent(const Grid &grid);
    void sizeChanged();
    // The picture took another shape: counted anew and told whole.
    void reshaped();
    // The history's budget for the picture's size.
    void fitBudget();
    void countDiffering();
    // The picture no longer has the saved copy's size: every cell counts as changed.
    bool resized() const { return !m_grid.sameSize(m_saved); }
    // Takes a step of the history back or forward.
    void walk(std::span<const CellChange> step, bool back);
    // The block flipped, counted against the saved picture when `counting`,
    // and its rows added to the cells changed; returns whether any changed.
    bool flipBlock(CellBounds block, Axis axis, bool counting);
    // Tells the listeners of the cells a walk or a flip changed.
    void told(bool wasModified, bool shaped);
    // A shape change made, or undone.
    void reshape(ShapeChange change, bool back);
    // A step that changes the shape, built in m_shaping: its cells blanked,
    // then its shape changes, each made as it is added.
    void blankForShape(CellBounds cells);
    void addShape(ShapeChange change);
    void commitShaped(StepKind kind, bool wasModified);
    bool rowBlank(int row) const;
    bool columnBlank(int col, int first, int last) const;

    Grid m_grid;
    Grid m_saved;
    // Cells that differ from the saved copy; counted only while the sizes agree.
    int m_differing = 0;
    std::optional<TextFormat> m_textFormat;
    QString m_path;
    QString m_name;
    bool m_fromElsewhere = false;
    History m_history;
    bool m_recording = true;
    bool m_budgetSet = false;
    StepKind m_stepKind = StepKind::None;
    std::vector<CellChange> m_open;
    // A row's changes, before they are joined into runs; never longer than a row.
    std::vector<CellChange> m_busyScratch;
    bool m_openShaped = false; // the open step holds a shape change
    // Where each cell stands in m_open, plus one; zero when not yet in it.
    // Until m_openIndexed, the open step's runs have no slots.
    std::vector<std::uint32_t> m_openSlot;
    bool m_openIndexed = true;
    std::vector<CellRun> m_changed;
    std::vector<CellChange> m_shaping;
};

// The steps' innermost writes, inline in each of the document's files.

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

inline void Document::changed(int index, int count)
{
    if (!m_changed.empty() && m_changed.back().index + m_changed.back().count == index)
        m_changed.back().count += count;
    else
        m_changed.push_back({index, count});
}

} // namespace nfo
