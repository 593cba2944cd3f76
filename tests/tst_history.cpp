#include "DocumentFiles.h"
#include "FileHelpers.h"
#include "Mirror.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>


using namespace nfo;

Q_DECLARE_METATYPE(nfo::CellBounds)

namespace {

constexpr int Idx(int row, int col)
{
    return row * GridCols + col;
}

// Paints `cells` (row-major indices) with `code` as one step.
void Stroke(Document &doc, std::initializer_list<int> cells, std::uint8_t code)
{
    for (int i : cells)
        doc.set({i / GridCols, i % GridCols}, code, code == BlankChar ? StepKind::Blank : StepKind::Paint);
    doc.endStep();
}

// The cells a cellsChanged signal reported, in order of index, each as often as reported.
std::vector<int> Indices(const QList<QVariant> &signal)
{
    std::vector<int> cells;
    for (const CellRun &run : signal.front().value<std::vector<CellRun>>())
        for (int i = 0; i < run.count; ++i)
            cells.push_back(run.index + i);
    std::sort(cells.begin(), cells.end());
    return cells;
}

int UndoAll(Document &doc)
{
    int n = 0;
    for (; doc.history().canUndo(); ++n)
        doc.undo();
    return n;
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT
private slots:
    void cellChangePacksExactly()
    {
        for (int index : {0, 1, 79, 80, 3999})
            for (int before : {0, 32, 255})
                for (int after : {0, 176, 255}) {
                    const CellChange c(index, std::uint8_t(before), std::uint8_t(after), StepKind::Blank);
                    QCOMPARE(c.index(), index);
                    QCOMPARE(int(c.before()), before);
                    QCOMPARE(int(c.after()), after);
                    QCOMPARE(c.kind(), StepKind::Blank);
                }
    }

    void undoAndRedoAreExact()
    {
        Grid g = NewGrid();
        g[0][0] = 7;
        Document doc(g);
        const Grid start = doc.Cells();
        // Crosses itself: cell (0, 1) is painted twice, then painted back to blank.
        doc.set({0, 0}, 219, StepKind::Paint);
        doc.set({0, 1}, 219, StepKind::Paint);
        doc.set({0, 1}, 178, StepKind::Paint);
        doc.set({0, 2}, 219, StepKind::Paint);
        doc.set({0, 2}, BlankChar, StepKind::Paint);
        doc.endStep();
        const Grid end = doc.Cells();
        QCOMPARE(int(end[0][1]), 178);

        QSignalSpy changed(&doc, &Document::cellsChanged);
        doc.undo();
        QVERIFY(doc.Cells() == start);
        QCOMPARE(changed.size(), 1);
        // Only the cells that really changed are reported.
        auto cells = Indices(changed.front());
        QCOMPARE(cells, (std::vector<int>{Idx(0, 0), Idx(0, 1)}));
        doc.redo();
        QVERIFY(doc.Cells() == end);
        QVERIFY(!doc.history().canRedo());
    }

    void aStepThatChangesNothingIsNotRecorded()
    {
        Grid g = NewGrid();
        Document doc(g);
        Stroke(doc, {Idx(1, 1), Idx(1, 2)}, BlankChar);
        doc.set({1, 1}, 219, StepKind::Paint);
        doc.set({1, 1}, BlankChar, StepKind::Paint);
        doc.endStep();
        QVERIFY(!doc.canUndo());
        QVERIFY(!doc.isModified());
    }

    void cellsOutsideTheGridAreNeverWritten()
    {
        Grid g = NewGrid();
        Document doc(g);
        for (Cell c : {Cell{-1, 0}, Cell{0, -1}, Cell{50, 0}, Cell{0, 80}, Cell{INT_MIN, INT_MAX}})
            QVERIFY(!doc.set(c, 219, StepKind::Paint));
        doc.endStep();
        QVERIFY(doc.Cells() == NewGrid());
        QVERIFY(!doc.history().canUndo());
    }

    void modifiedFollowsTheSavedState()
    {
        QTemporaryDir dir;
        Grid g = NewGrid();
        Document doc(g);
        QSignalSpy modified(&doc, &Document::modifiedChanged);
        Stroke(doc, {Idx(2, 2)}, 219);
        QVERIFY(doc.isModified());
        doc.undo();
        QVERIFY(!doc.isModified());
        doc.redo();
        QVERIFY(!Save(doc, dir.filePath("a.vkl")));
        QVERIFY(!doc.isModified());
        // Undo past the save modifies; redo to it is clean again.
        doc.undo();
        QVERIFY(doc.isModified());
        doc.redo();
        QVERIFY(!doc.isModified());
        QCOMPARE(modified.size(), 6);
        QCOMPARE(modified.back().front().toBool(), false);
    }

    void undoWhileAStepIsOpenEndsItFirst()
    {
        Grid g = NewGrid();
        Document doc(g);
        Stroke(doc, {Idx(0, 0)}, 176);
        doc.set({0, 1}, 177, StepKind::Paint);
        doc.set({0, 2}, 177, StepKind::Paint);
        doc.undo(); // takes back the open stroke, whole
        QCOMPARE(int(doc.Cells()[0][0]), 176);
        QCOMPARE(int(doc.Cells()[0][1]), 32);
        QCOMPARE(int(doc.Cells()[0][2]), 32);
        QCOMPARE(UndoAll(doc), 1);
        QVERIFY(doc.Cells() == NewGrid());
    }

    void theOldestStepsGoFirst()
    {
        Grid g = NewGrid();
        Document doc(g);
        // Room for ten cells; a two-cell step comes first, of cells apart.
        doc.setHistoryBudget(10 * sizeof(CellChange));
        Stroke(doc, {Idx(10, 0), Idx(10, 2)}, 178);
        for (int i = 0; i < 20; ++i)
            Stroke(doc, {Idx(0, i)}, 219);
        QVERIFY(doc.history().bytes() <= doc.history().budget());
        QCOMPARE(UndoAll(doc), 10);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(int(doc.Cells()[0][i]), i < 10 ? 219 : 32);
        QCOMPARE(int(doc.Cells()[10][0]), 178);
        QCOMPARE(int(doc.Cells()[10][2]), 178); // gone with its step, never half of it
        while (doc.history().canRedo())
            doc.redo();
        for (int i = 0; i < 20; ++i)
            QCOMPARE(int(doc.Cells()[0][i]), 219);
    }

    // A step is held as runs of neighbouring cells that share their codes.
    void runsOfCells_data()
    {
        QTest::addColumn<QList<int>>("cells"); // painted 219 in this order, as one step
        QTest::addColumn<bool>("otherCode"); // cell 5 holds 178 before
        QTest::addColumn<int>("runs");
        QTest::addColumn<int>("width"); // of a picture of 100 rows
        QList<int> row, long_, gap, backwards;
        for (int i = 0; i < 80; ++i)
            row << i;
        for (int i = 0; i < CellChange::MaxRun + 300; ++i)
            long_ << i;
        for (int i = 0; i < 21; ++i)
            if (i != 10)
                gap << i;
        for (int i = 9; i >= 0; --i)
            backwards << i;
        QTest::newRow("a row") << row << false << 1 << 80;
        QTest::newRow("longer than a run holds") << long_ << false << 2 << 1000;
        QTest::newRow("a gap") << gap << false << 2 << 80;
        QTest::newRow("a cell of another code") << row.mid(0, 10) << true << 3 << 80;
        QTest::newRow("backwards") << backwards << false << 10 << 80;
    }
    void runsOfCells()
    {
        QFETCH(QList<int>, cells);
        QFETCH(bool, otherCode);
        QFETCH(int, runs);
        QFETCH(int, width);
        Grid g(width, 100);
        if (otherCode)
            g[0][5] = 178;
        // Cell by cell, and as one edit: its runs, when they come in order, are the step's.
        for (const bool oneEdit : {false, true}) {
            Document doc(g);
            const Grid start = doc.Cells();
            if (oneEdit) {
                Edit edit;
                for (int i : cells)
                    edit.put(doc.Cells(), {i / width, i % width}, 219);
                doc.commit(edit, StepKind::Fill);
            } else {
                for (int i : cells)
                    doc.set({i / width, i % width}, 219, StepKind::Fill);
                doc.endStep();
            }
            const Grid end = doc.Cells();
            QCOMPARE(doc.history().bytes(), std::size_t(runs) * sizeof(CellChange));
            QSignalSpy changed(&doc, &Document::cellsChanged);
            doc.undo();
            QVERIFY(doc.Cells() == start);
            doc.redo();
            QVERIFY(doc.Cells() == end);
            // Every cell is reported once each way, the other code's cell too.
            QCOMPARE(changed.size(), 2);
            for (const QList<QVariant> &signal : changed) {
                const auto reported = Indices(signal);
                std::vector<int> painted(cells.begin(), cells.end());
                std::sort(painted.begin(), painted.end());
                QCOMPARE(reported, painted);
            }
        }
    }

    // The fill against a flood of one cell at a time, over pictures of a few
    // codes strewn at random, from every kind of cell: it is one step of
    // runs, which undoes to the picture as it was.
    void fillTakesTheConnectedCells_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("codes");
        QTest::addColumn<bool>("eightWay");
        QTest::addColumn<bool>("wholeRows"); // half the rows all of the common code
        QTest::newRow("two codes, 4-connected") << 37 << 23 << 2 << false << false;
        QTest::newRow("two codes, 8-connected") << 37 << 23 << 2 << true << false;
        QTest::newRow("three codes, rows longer than the vector's looks") << 203 << 9 << 3 << false << false;
        QTest::newRow("one code: every cell") << 80 << 50 << 1 << false << false;
        QTest::newRow("one column") << 1 << 40 << 2 << true << false;
        QTest::newRow("whole rows among others, 4-connected") << 70 << 60 << 2 << false << true;
        QTest::newRow("whole rows among others, 8-connected") << 70 << 60 << 3 << true << true;
    }
    void fillTakesTheConnectedCells()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, codes);
        QFETCH(bool, eightWay);
        QFETCH(bool, wholeRows);
        std::mt19937 random(7);
        Grid grid(width, height);
        // Mostly one code, so that regions grow large and wind.
        for (std::size_t i = 0; i < grid.size(); ++i)
            grid.data()[i] = std::uint8_t(random() % 3 ? 'a' : 'a' + random() % unsigned(codes));
        for (int row = 0; wholeRows && row < height; ++row)
            if (random() % 2)
                std::memset(grid.data() + std::size_t(row) * std::size_t(width), 'a', std::size_t(width));
        for (int seed = 0; seed < 20; ++seed) {
            const Cell start{int(random() % unsigned(height)), int(random() % unsigned(width))};
            Grid want = grid;
            std::vector<Cell> todo{start};
            want[std::size_t(start.row)][std::size_t(start.col)] = 'z';
            int filled = 1;
            while (!todo.empty()) {
                const Cell c = todo.back();
                todo.pop_back();
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc) {
                        const Cell n{c.row + dr, c.col + dc};
                        if ((!eightWay && dr != 0 && dc != 0) || !want.contains(n) || want.at(n) != grid.at(start))
                            continue;
                        want[std::size_t(n.row)][std::size_t(n.col)] = 'z';
                        ++filled;
                        todo.push_back(n);
                    }
            }
            Document doc(grid);
            QSignalSpy changed(&doc, &Document::cellsChanged);
            QCOMPARE(doc.fill(start, eightWay, 'z', StepKind::Fill), filled);
            QVERIFY(doc.Cells() == want);
            QCOMPARE(changed.size(), 1);
            QCOMPARE(int(Indices(changed.front()).size()), filled);
            QVERIFY(!doc.stepOpen());
            QCOMPARE(doc.undoKind(), StepKind::Fill);
            // A run a stretch of a row, or of rows taken one after another, as far as a run holds.
            const std::size_t runs = doc.history().lastApplied().size();
            QVERIFY(runs <= std::size_t(filled));
            if (codes == 1)
                QVERIFY(runs <= grid.size() / CellChange::MaxRun + std::size_t(height));
            doc.undo();
            QVERIFY(doc.Cells() == grid);
            QVERIFY(!doc.isModified());
            doc.redo();
            QVERIFY(doc.Cells() == want);
            // Filled with its own code, nothing changes and there is no step.
            const std::size_t bytes = doc.history().bytes();
            QCOMPARE(doc.fill(start, eightWay, 'z', StepKind::Fill), 0);
            QCOMPARE(doc.history().bytes(), bytes);
        }
    }

    // Puts along a row, some of one code and some each its own, read back
    // between them: every cell reads as its last put, and forEachLast gives
    // each once.
    void editsReadBackTheirLastPuts()
    {
        const Grid g(12, 4);
        std::mt19937 random(3);
        Edit edit;
        std::vector<int> want(g.size(), -1);
        Cell at{0, 0};
        for (int i = 0; i < 400; ++i) {
            if (random() % 4 == 0)
                at = {int(random() % 4), int(random() % 14) - 1};
            const auto code = std::uint8_t(random() % 3 ? 'a' : 'a' + random() % 4);
            // Now and then a run of cells at once, as far as past the row's end.
            const int count = random() % 6 == 0 ? int(random() % 9) : 1;
            if (count == 1)
                edit.put(g, at, code);
            else
                edit.putRun(g, at, count, code);
            for (int k = 0; k < count; ++k, ++at.col)
                if (g.contains(at))
                    want[std::size_t(g.index(at))] = code;
            if (random() % 5 == 0) {
                const Cell asked = g.cellOf(int(random() % g.size()));
                const int code = want[std::size_t(g.index(asked))];
                QCOMPARE(int(edit.codeAt(g, asked)), code < 0 ? int(BlankChar) : code);
                QCOMPARE(edit.holds(g, asked), code >= 0);
            }
        }
        std::vector<int> last(g.size(), -1);
        edit.forEachLast(g, [&](Cell c, std::uint8_t code) {
            QCOMPARE(last[std::size_t(g.index(c))], -1);
            last[std::size_t(g.index(c))] = code;
        });
        QCOMPARE(last, want);
        edit.clear();
        for (int i = 0; i < int(g.size()); ++i)
            QVERIFY(!edit.holds(g, g.cellOf(i)));
    }

    // A step that begins with an edit of runs and goes on cell by cell: the
    // cells it paints back are no change, and the count of changed cells
    // holds against a saved picture that differs from the one shown.
    void aStepOfRunsGoesOnCellByCell()
    {
        Grid saved = NewGrid();
        for (int c = 0; c < GridCols; c += 3)
            saved[1][std::size_t(c)] = 'x';
        Grid shown = saved;
        shown[1][0] = 'y';
        shown[2][7] = 'z';
        Document doc(shown);
        doc.openGrid(shown, QString(), &saved);
        QVERIFY(doc.isModified());
        Edit fill;
        for (int i = 0; i < 3 * GridCols; ++i)
            fill.put(doc.Cells(), doc.Cells().cellOf(i), 176);
        QCOMPARE(doc.apply(fill, StepKind::Fill), 3 * GridCols);
        // Backwards: every cell of the first three rows back as the saved picture has it.
        Edit back;
        for (int i = 3 * GridCols; i-- > 0;)
            back.put(doc.Cells(), doc.Cells().cellOf(i), saved.data()[i]);
        QVERIFY(!back.ascending());
        doc.apply(back, StepKind::Fill);
        doc.endStep();
        QVERIFY(doc.Cells() == saved);
        QVERIFY(!doc.isModified());
        doc.undo();
        QVERIFY(doc.Cells() == shown);
        QVERIFY(doc.isModified());
        // Of the whole grid, with cells beyond it: the edit is its cells' runs, and paints all back.
        Edit all;
        for (int r = 0; r < GridRows; ++r)
            for (int c = -5; c < GridCols + 5; ++c)
                all.put(doc.Cells(), {r, c}, 219);
        doc.commit(all, StepKind::Fill);
        QVERIFY(doc.isModified());
        // A run a stretch of one code: row 1's x's and blanks make most of them.
        QVERIFY(doc.history().lastApplied().size() < 100);
        doc.undo();
        QVERIFY(doc.Cells() == shown);
        doc.redo();
        QVERIFY(std::all_of(doc.Cells().data(), doc.Cells().data() + GridBytes, [](auto c) { return c == 219; }));
    }

    // One code over rows whose codes change every cell or two, and over
    // quiet rows among them: each changed cell is written, told of and
    // recorded once, in runs as long as they hold, and the count of cells
    // that differ from the saved picture holds, as painting it back shows.
    void busyRowsTakeOneCode_data()
    {
        QTest::addColumn<int>("from"); // the runs' first column, and as far from the right
        QTest::addColumn<bool>("savedDiffers");
        QTest::addColumn<int>("code");
        QTest::newRow("whole rows, blanked") << 0 << false << int(BlankChar);
        QTest::newRow("whole rows, blanked, saved otherwise") << 0 << true << int(BlankChar);
        QTest::newRow("within the rows, a code none holds") << 3 << true << int('Q');
        QTest::newRow("within the rows, a code some hold") << 5 << false << int('b');
    }
    void busyRowsTakeOneCode()
    {
        QFETCH(int, from);
        QFETCH(bool, savedDiffers);
        QFETCH(int, code);
        const int width = 203, height = 12;
        std::mt19937 random(11);
        const auto strew = [&](Grid &g) {
            for (int r = 0; r < height; ++r)
                for (int c = 0; c < width; ++c)
                    if (r % 4 != 3 && random() % 2) // every fourth row quiet
                        g[std::size_t(r)][std::size_t(c)] = std::uint8_t('a' + random() % 4);
        };
        Grid shown(width, height), saved(width, height);
        strew(shown);
        if (savedDiffers)
            strew(saved);
        else
            saved = shown;
        Document doc(shown);
        doc.openGrid(shown, QString(), &saved);
        Edit edit;
        Grid want = shown;
        std::vector<int> changedCells;
        for (int r = 0; r < height; ++r)
            for (int c = from; c < width - from; ++c) {
                edit.put(shown, {r, c}, std::uint8_t(code));
                if (shown.at({r, c}) != code)
                    changedCells.push_back(shown.index({r, c}));
                want[std::size_t(r)][std::size_t(c)] = std::uint8_t(code);
            }
        QVERIFY(edit.ascending());
        QSignalSpy told(&doc, &Document::cellsChanged);
        QCOMPARE(doc.apply(edit, StepKind::Delete), int(changedCells.size()));
        doc.endStep();
        QVERIFY(doc.Cells() == want);
        QCOMPARE(told.size(), 1);
        const auto reported = Indices(told.front());
        QVERIFY(std::includes(reported.begin(), reported.end(), changedCells.begin(), changedCells.end()));
        for (int i : reported)
            QVERIFY(i % width >= from && i % width < width - from);
        // A run for each stretch of changed cells of one code, across rows where they meet.
        int runs = 0;
        for (std::size_t k = 0; k < changedCells.size(); ++k)
            runs += k == 0 || changedCells[k] != changedCells[k - 1] + 1
                    || shown.data()[changedCells[k]] != shown.data()[changedCells[k - 1]];
        QCOMPARE(int(doc.history().lastApplied().size()), runs);
        doc.undo();
        QVERIFY(doc.Cells() == shown);
        QCOMPARE(doc.isModified(), savedDiffers);
        doc.redo();
        QVERIFY(doc.Cells() == want);
        Edit back;
        for (int i = 0; i < width * height; ++i)
            back.put(want, want.cellOf(i), saved.data()[i]);
        doc.commit(back, StepKind::Paint);
        QVERIFY(doc.Cells() == saved);
        QVERIFY(!doc.isModified());
    }

    // A flip is one entry however large, mirrors each glyph, undoes by itself,
    // and replays from a journal only where it fits the picture.
    void aFlipIsOneEntryThatUndoesItself_data()
    {
        QTest::addColumn<CellBounds>("block");
        QTest::addColumn<bool>("vertical");
        QTest::newRow("the whole picture, left to right") << CellBounds{0, GridRows - 1, 0, GridCols - 1} << false;
        QTest::newRow("the whole picture, top to bottom") << CellBounds{0, GridRows - 1, 0, GridCols - 1} << true;
        QTest::newRow("an odd block, wider than two words") << CellBounds{3, 9, 5, 41} << false;
        QTest::newRow("an odd block, top to bottom") << CellBounds{3, 9, 5, 41} << true;
        QTest::newRow("one column") << CellBounds{0, 10, 7, 7} << false;
    }
    void aFlipIsOneEntryThatUndoesItself()
    {
        QFETCH(CellBounds, block);
        QFETCH(bool, vertical);
        const Axis axis = vertical ? Axis::Vertical : Axis::Horizontal;
        std::mt19937 random(5);
        Grid g = NewGrid();
        const std::uint8_t strewn[] = {'a', 221, 222, 40, 41, 201, 187, 220, 223, 30, 31, 196, 179};
        for (std::size_t i = 0; i < g.size(); ++i)
            g.data()[i] = random() % 2 ? strewn[random() % std::size(strewn)] : BlankChar;
        Grid want = g;
        for (int r = block.firstRow; r <= block.lastRow; ++r)
            for (int c = block.firstCol; c <= block.lastCol; ++c) {
                const Cell from = vertical ? Cell{block.lastRow - (r - block.firstRow), c}
                                           : Cell{r, block.lastCol - (c - block.firstCol)};
                want[std::size_t(r)][std::size_t(c)] = Mirrored(g.at(from), axis);
            }
        Document doc(g);
        QSignalSpy changed(&doc, &Document::cellsChanged);
        QVERIFY(doc.flip(block, axis));
        QVERIFY(doc.Cells() == want);
        QVERIFY(doc.isModified());
        QCOMPARE(doc.history().lastApplied().size(), std::size_t(1));
        QCOMPARE(doc.undoKind(), StepKind::Flip);
        std::vector<int> cells;
        for (int r = block.firstRow; r <= block.lastRow; ++r)
            for (int c = block.firstCol; c <= block.lastCol; ++c)
                cells.push_back(Idx(r, c));
        QCOMPARE(Indices(changed.front()), cells);
        doc.undo();
        QVERIFY(doc.Cells() == g);
        QVERIFY(!doc.isModified());
        doc.redo();
        QVERIFY(doc.Cells() == want);
        // The step as a journal holds it, replayed on the picture as it was.
        const std::vector<CellChange> step(doc.history().lastApplied().begin(), doc.history().lastApplied().end());
        Document again(g);
        QVERIFY(again.replay(step));
        QVERIFY(again.Cells() == want);
        Document small(Grid(block.lastCol, GridRows));
        QVERIFY(!small.replay(step));
    }

    // A row mirrored, in the vector unit where the processor has it and a
    // word at a time where not, against a cell at a time, at lengths around
    // the word's and the vector's.
    void mirroredRowsMatchACellAtATime()
    {
        std::mt19937 random(2);
        for (const std::size_t n : {0u, 1u, 7u, 8u, 9u, 63u, 64u, 65u, 127u, 128u, 130u, 999u, 1000u}) {
            std::vector<std::uint8_t> from(n), want(n), got(n), portable(n);
            for (auto &c : from)
                c = std::uint8_t(random());
            for (const Axis axis : {Axis::Horizontal, Axis::Vertical})
                for (const bool reversed : {false, true}) {
                    const auto &table = axis == Axis::Horizontal ? MirrorH : MirrorV;
                    for (std::size_t i = 0; i < n; ++i)
                        want[reversed ? n - 1 - i : i] = table[from[i]];
                    MirrorCells(from.data(), got.data(), n, table, reversed);
                    MirrorCellsPortable(from.data(), portable.data(), n, table, reversed);
                    QCOMPARE(got, want);
                    QCOMPARE(portable, want);
                }
        }
    }

    void aFlipThatChangesNothingIsNoStep()
    {
        Grid g = NewGrid();
        for (int c = 0; c < 9; ++c)
            g[2][std::size_t(c)] = c == 4 ? 'o' : c < 4 ? 40 : 41; // (((( o ))))
        Document doc(g);
        QVERIFY(!doc.flip({2, 2, 0, 8}, Axis::Horizontal));
        QVERIFY(!doc.flip({0, GridRows - 1, 20, 30}, Axis::Vertical));
        QVERIFY(doc.Cells() == g);
        QVERIFY(!doc.canUndo());
    }

    // A new size's removed cells are runs too; its sizes are never joined
    // to them, nor to each other when they differ by one.
    void aNewSizeKeepsItsRunsApart()
    {
        Grid g = NewGrid();
        for (auto &c : g[49])
            c = 219;
        Document doc(g);
        const Grid start = doc.Cells();
        QVERIFY(doc.resize(GridCols, GridRows - 1));
        QCOMPARE(doc.history().bytes(), 3 * sizeof(CellChange));
        QVERIFY(doc.resize(GridCols + 1, GridRows - 1));
        QCOMPARE(doc.history().bytes(), 5 * sizeof(CellChange));
        doc.undo();
        QCOMPARE(QSize(doc.Cells().width(), doc.Cells().height()), QSize(GridCols, GridRows - 1));
        doc.undo();
        QVERIFY(doc.Cells() == start);
        doc.redo();
        doc.redo();
        QCOMPARE(QSize(doc.Cells().width(), doc.Cells().height()), QSize(GridCols + 1, GridRows - 1));
        QCOMPARE(int(doc.Cells().at({48, 79})), 32);
        QCOMPARE(int(doc.Cells().at({48, 80})), 32);
    }

    void aNewStepDropsTheRedoSteps()
    {
        Grid g = NewGrid();
        Document doc(g);
        Stroke(doc, {Idx(0, 0)}, 176);
        Stroke(doc, {Idx(0, 1)}, 177);
        doc.undo();
        Stroke(doc, {Idx(0, 2)}, 178);
        QVERIFY(!doc.history().canRedo());
        QCOMPARE(doc.history().undoKind(), StepKind::Paint);
        Stroke(doc, {Idx(0, 2)}, BlankChar);
        QCOMPARE(doc.history().undoKind(), StepKind::Blank);
        QCOMPARE(UndoAll(doc), 3);
        QVERIFY(doc.Cells() == NewGrid());
    }

    void loadReplacesContentAndHistory_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("loads");
        QTest::newRow("short file") << QByteArray(100, char(178)) << true;
        QTest::newRow("directory") << QByteArray() << false;
    }
    void loadReplacesContentAndHistory()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, loads);
        QTemporaryDir dir;
        const QString path = dir.filePath("x.vkl");
        if (loads)
            QVERIFY(WriteAll(path, file));
        else
            QVERIFY(QDir().mkdir(path));
        Grid g = NewGrid();
        Document doc(g);
        Stroke(doc, {Idx(2, 2), Idx(49, 79)}, 219);
        const Grid before = doc.Cells();
        QCOMPARE(bool(Load(doc, path)), !loads);
        if (loads) {
            QCOMPARE(int(doc.Cells()[1][19]), 178);
            QCOMPARE(int(doc.Cells()[1][20]), 32);
            QCOMPARE(int(doc.Cells()[49][79]), 219); // a short file keeps the rest
            QVERIFY(!doc.isModified());
            QVERIFY(!doc.history().canUndo());
            QCOMPARE(doc.path(), path);
        } else {
            QVERIFY(doc.Cells() == before);
            QVERIFY(doc.isModified());
            QVERIFY(doc.history().canUndo());
            QVERIFY(doc.path().isEmpty());
        }
    }

    // A text file opened is the picture's file: clean, with nothing to undo,
    // and clean again after an undo back to it.
    void openingTextTakesItsFile()
    {
        Grid g = NewGrid();
        Document doc(g);
        Stroke(doc, {Idx(0, 0)}, 176);
        Grid text(93, 144);
        text[143][92] = 'Z';
        TextFormat format;
        format.lineEnd = "\n";
        QSignalSpy replaced(&doc, &Document::replaced);
        doc.openText(text, "/tmp/a.nfo", format);
        QCOMPARE(replaced.count(), 1);
        QVERIFY(doc.Cells() == text);
        QCOMPARE(doc.path(), QString("/tmp/a.nfo"));
        QCOMPARE(doc.name(), QString("a.nfo"));
        QVERIFY(doc.textFormat() && *doc.textFormat() == format);
        QVERIFY(!doc.isModified());
        QVERIFY(!doc.canUndo());
        QVERIFY(doc.set({143, 91}, 219, StepKind::Paint));
        doc.endStep();
        QVERIFY(doc.isModified());
        doc.undo();
        QVERIFY(!doc.isModified());
        // A grid file loaded afterwards is 80 x 50 again, and no text.
        QTemporaryDir dir;
        QVERIFY(WriteAll(dir.filePath("g.vkl"), QByteArray(GridBytes, 'g')));
        QVERIFY(!Load(doc, dir.filePath("g.vkl")));
        QCOMPARE(QSize(doc.Cells().width(), doc.Cells().height()), QSize(GridCols, GridRows));
        QVERIFY(!doc.textFormat());
    }

    // The budget never costs the step that would be undone next, and steps
    // waiting to be redone go before any that can be undone; each undo and
    // redo gives the picture of its step, cell for cell.
    void theBudgetKeepsWhatCanBeUndone_data()
    {
        QTest::addColumn<int>("budgetCells"); // the budget, in recorded cells
        QTest::addColumn<int>("seed");
        QTest::newRow("room for one small step") << 1 << 1;
        QTest::newRow("room for a few") << 40 << 2;
        QTest::newRow("room for a wide step") << 400 << 3;
        QTest::newRow("room for most") << 4000 << 4;
    }
    void theBudgetKeepsWhatCanBeUndone()
    {
        QFETCH(int, budgetCells);
        QFETCH(int, seed);
        std::mt19937 rng{std::uint32_t(seed)};
        Document doc;
        doc.setHistoryBudget(std::size_t(budgetCells) * sizeof(CellChange));
        // The picture after each step the history still has, oldest first; `at` is the current one.
        std::vector<Grid> pictures{doc.Cells()};
        std::size_t at = 0;
        for (int i = 0; i < 600; ++i) {
            const int what = int(rng() % 10);
            if (what < 3 && doc.canUndo()) {
                doc.undo();
                QVERIFY(at > 0);
                QVERIFY(doc.Cells() == pictures[--at]);
            } else if (what < 5 && doc.canRedo()) {
                doc.redo();
                QVERIFY(at + 1 < pictures.size());
                QVERIFY(doc.Cells() == pictures[++at]);
            } else {
                // A step of one cell, of a run, or of whole rows.
                const int from = int(rng() % GridBytes), count = what == 9 ? 160 + int(rng() % 400) : 1 + int(rng() % 6);
                for (int k = 0; k < count; ++k) {
                    const int cell = (from + k) % GridBytes;
                    doc.set({cell / GridCols, cell % GridCols}, std::uint8_t(176 + rng() % 4), StepKind::Paint);
                }
                doc.endStep();
                if (doc.Cells() == pictures[at])
                    continue; // nothing changed, nothing recorded
                pictures.resize(at + 1);
                pictures.push_back(doc.Cells());
                ++at;
                // A step just made can be undone, even alone over the budget.
                QVERIFY(doc.canUndo());
                QVERIFY(!doc.canRedo());
            }
        }
        while (doc.canUndo()) {
            doc.undo();
            QVERIFY(doc.Cells() == pictures[--at]);
        }
    }

    // A lower budget with steps waiting to be redone: those go, newest first,
    // and what can be undone stays.
    // Long steps among short ones, undone, redone and dropped by budgets, at
    // random, against a list of whole steps: the history finds each step's
    // start and end, whatever the steps around it hold.
    void longStepsAmongShortOnes()
    {
        std::mt19937 random(9);
        History h(std::size_t(1) << 30);
        std::vector<std::vector<CellChange>> steps; // the live steps, oldest first
        std::size_t applied = 0;
        const auto bytes = [&] {
            std::size_t n = 0;
            for (const auto &s : steps)
                n += s.size() * sizeof(CellChange);
            return n;
        };
        // The budget's rule: the redo steps from the newest, then the oldest, all
        // but the one that would be undone next.
        const auto fit = [&](std::size_t budget) {
            while (bytes() > budget && applied < steps.size())
                steps.pop_back();
            while (bytes() > budget && applied > 1) {
                steps.erase(steps.begin());
                --applied;
            }
        };
        for (int op = 0; op < 400; ++op) {
            const unsigned what = random() % 10;
            if (what < 4) {
                // Cells two apart never join: each is a run.
                const std::size_t sizes[] = {1, 3, 4095, 4096, 9000};
                std::vector<CellChange> step;
                for (std::size_t i = 0, n = sizes[random() % 5]; i < n; ++i)
                    step.emplace_back(int(2 * i), std::uint8_t(op), std::uint8_t(op + 1));
                const auto kind = StepKind(1 + op % 8);
                h.push(step, kind);
                step.front() = step.front().startingStep(kind);
                steps.resize(applied);
                steps.push_back(step);
                applied = steps.size();
                fit(h.budget());
            } else if (what < 6) {
                QCOMPARE(h.undo().size(), applied > 0 ? steps[applied - 1].size() : 0);
                applied -= applied > 0;
            } else if (what < 8) {
                QCOMPARE(h.redo().size(), applied < steps.size() ? steps[applied].size() : 0);
                applied += applied < steps.size();
            } else {
                const std::size_t budget = std::size_t(random() % 4 == 0 ? 40000 : 1 << 30);
                h.setBudget(budget);
                fit(budget);
            }
            QCOMPARE(h.canUndo(), applied > 0);
            QCOMPARE(h.canRedo(), applied < steps.size());
            QCOMPARE(h.bytes(), bytes());
            const auto last = h.lastApplied();
            if (applied > 0) {
                QCOMPARE(last.size(), steps[applied - 1].size());
                QCOMPARE(last.front().before(), steps[applied - 1].front().before());
                QCOMPARE(last.front().kind(), steps[applied - 1].front().kind());
            }
        }
    }

    void aLowerBudgetDropsTheRedoStepsFirst()
    {
        Document doc;
        Stroke(doc, {Idx(0, 0)}, 176);
        for (int c = 0; c < GridCols; ++c)
            doc.set({5, c}, std::uint8_t(176 + c % 2), StepKind::Fill);
        doc.endStep();
        Stroke(doc, {Idx(9, 9)}, 178);
        doc.undo();
        doc.undo();
        QVERIFY(doc.canRedo());
        doc.setHistoryBudget(4 * sizeof(CellChange));
        QVERIFY(!doc.canRedo());
        QVERIFY(doc.canUndo());
        doc.undo();
        QVERIFY(doc.Cells() == NewGrid());
    }

    // The crash: a new size that lowers the budget while a large step waits
    // to be redone. The picture's own size, then every undo, cell for cell.
    void aShrinkWithARedoWaitingStaysWhole()
    {
        Grid start(1000, 5000);
        for (int r = 0; r < start.height(); ++r)
            for (int c = 0; c < start.width(); ++c)
                start.at({r, c}) = (r + c) % 2 ? 'a' : 'b';
        Document doc(start);
        Edit flip;
        for (int r = 0; r < start.height(); ++r)
            for (int c = 0; c < start.width(); ++c)
                flip.put(start, {r, c}, start.at({r, start.width() - 1 - c}));
        doc.commit(flip, StepKind::Flip);
        doc.undo();
        QVERIFY(doc.canRedo());
        QVERIFY(doc.resize(GridCols, GridRows));
        QVERIFY(!doc.canRedo());
        QCOMPARE(QSize(doc.Cells().width(), doc.Cells().height()), QSize(GridCols, GridRows));
        QVERIFY(doc.set({0, 0}, 219, StepKind::Paint));
        doc.endStep();
        doc.undo();
        doc.undo();
        QVERIFY(doc.Cells() == start);
        doc.redo();
        QCOMPARE(QSize(doc.Cells().width(), doc.Cells().height()), QSize(GridCols, GridRows));
    }

    // The largest picture shrunk to one cell is one step, and undoes to every cell it had.
    void theLargestShrinkUndoes()
    {
        Grid start(MaxCols, MaxRows);
        for (int r = 0; r < start.height(); r += 7)
            for (int c = r % 5; c < start.width(); c += 3)
                start.at({r, c}) = std::uint8_t(176 + (r + c) % 48);
        Document doc(start);
        QVERIFY(doc.resize(1, 1));
        QVERIFY(doc.canUndo());
        doc.undo();
        QVERIFY(doc.Cells() == start);
        QVERIFY(!doc.isModified());
        doc.redo();
        QCOMPARE(QSize(doc.Cells().width(), doc.Cells().height()), QSize(1, 1));
        doc.undo();
        QVERIFY(doc.Cells() == start);
    }

    // The heap that 100,000 one-cell steps take, against their eight bytes each.
    void oneCellStepsCostTheirCells()
    {
        Grid g = NewGrid();
        auto doc = std::make_unique<Document>(g);
        for (int i = 0; i < 100000; ++i)
            Stroke(*doc, {i % GridBytes}, std::uint8_t(176 + i % 2 + (i / GridBytes) % 2 * 2));
        // What the history holds on the heap, measured by its own capacity.
        const std::size_t used = doc->history().capacityBytes();
        QVERIFY2(used >= 100000 * sizeof(CellChange) && used <= 2 * 100000 * sizeof(CellChange),
                 qPrintable(QString::number(used)));
        QCOMPARE(UndoAll(*doc), 100000);
        QVERIFY(g == NewGrid());
    }
};

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
