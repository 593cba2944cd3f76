// Lines and columns inserted and deleted, against a picture worked out cell
// by cell; each one step that undo takes back exactly and redo makes again.
#include "Document.h"

#include <QSignalSpy>
#include <QTest>

using namespace nfo;

namespace {

// Unscoped, so that a value converts to int for the table's int column and is cast back with
// Op(op) in the test body.
enum Op { InsertLine, DeleteLine, InsertColumn, DeleteColumn };

// Cells that are all different from their neighbours, with the last row and
// column blank when `blankEdges`.
Grid Pattern(int width, int height, bool blankEdges)
{
    // Values run from 33 to 232: the cell at row 2, column 5 is 33 + (14 + 15) % 200 = 62. A step
    // right changes the value by 3 and a step down by 7, both modulo 200, so a row or column
    // shifted by one shows up. Skipped edge cells keep what the new Grid holds, which has to be
    // BlankChar. A 1 x 1 picture with blank edges is wholly blank.
    Grid g(width, height);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            if (!blankEdges || (r < height - 1 && c < width - 1))
                g[std::size_t(r)][std::size_t(c)] = std::uint8_t(33 + (r * 7 + c * 3) % 200);
    return g;
}

bool ColumnBlank(const Grid &g, int col, int first, int last)
{
    // Both ends of the range are included, and the first cell that is not blank settles it.
    for (int r = first; r <= last; ++r)
        if (g.at({r, col}) != BlankChar)
            return false;
    return true;
}

// What the edit should give, one cell at a time; nothing when it is refused.
std::optional<Grid> Expected(const Grid &g, Op op, int at, int first, int last, bool text)
{
    const int w = g.width(), h = g.height();
    const bool whole = first == 0 && last == h - 1;
    auto blank = [](Grid &out, int r) { std::fill(out[std::size_t(r)].begin(), out[std::size_t(r)].end(), BlankChar); };
    switch (op) {
    case InsertLine: {
        const bool grows = text && h < MaxRows;
        const Grid::ConstRow lastRow = g[std::size_t(h - 1)];
        if (!grows && std::any_of(lastRow.begin(), lastRow.end(), [](std::uint8_t c) { return c != BlankChar; }))
            return std::nullopt;
        Grid out(w, grows ? h + 1 : h);
        for (int r = 0; r < out.height(); ++r)
            if (r != at)
                std::copy_n(g[std::size_t(r < at ? r : r - 1)].begin(), w, out[std::size_t(r)].begin());
        return out;
    }
    case DeleteLine: {
        if (h == 1) {
            Grid out = g;
            blank(out, 0);
            return out;
        }
        // A text document at the limit keeps its size, as a grid does: a blank last row comes in.
        Grid out(w, text && h < MaxRows ? h - 1 : h);
        for (int r = 0; r < h - 1; ++r)
            std::copy_n(g[std::size_t(r < at ? r : r + 1)].begin(), w, out[std::size_t(r)].begin());
        return out;
    }
    case InsertColumn: {
        const bool fits = ColumnBlank(g, w - 1, first, last);
        const bool grows = text && w < MaxCols && (whole || !fits);
        if (!grows && !fits)
            return std::nullopt;
        Grid out(grows ? w + 1 : w, h);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < out.width(); ++c) {
                const bool moves = r >= first && r <= last;
                const int from = !moves || c < at ? c : c - 1;
                if ((moves && c == at) || from >= w)
                    continue;
                out[std::size_t(r)][std::size_t(c)] = g.at({r, from});
            }
        return out;
    }
    case DeleteColumn: {
        const bool shrinks = text && whole && w > 1;
        Grid out(shrinks ? w - 1 : w, h);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < out.width(); ++c) {
                const bool moves = r >= first && r <= last;
                const int from = !moves || c < at ? c : c + 1;
                if (from < w)
                    out[std::size_t(r)][std::size_t(c)] = g.at({r, from});
            }
        return out;
    }
    }
    return std::nullopt;
}

} // namespace

class TestLines : public QObject {
    Q_OBJECT
private slots:
    void editsAndUndoes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("blankEdges");
        QTest::addColumn<bool>("text");
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("at");        // the row, or the column
        QTest::addColumn<QPoint>("rows");   // first and last row a column spans; (-1, -1) for all
        QTest::addColumn<bool>("done");
        const QPoint all(-1, -1);
        struct Size {
            const char *name;
            QSize size;
        };
        // The smallest size makes the first and last row or column the same one. The others
        // exercise a common size and a large one, and the `done` expectations compare each with
        // MaxRows and MaxCols, so they follow the limits.
        for (const Size &s : {Size{"1 x 1", {1, 1}}, Size{"80 x 50", {80, 50}}, Size{"1,000 x 10,000", {1000, 10000}}}) {
            const int w = s.size.width(), h = s.size.height();
            for (bool text : {false, true}) {
                const char *kind = text ? "text" : "grid";
                // At the first and the last row or column, on a full picture and on one with blank edges.
                for (int at : {0, h - 1}) {
                    QTest::addRow("%s %s: insert line at %d, full", s.name, kind, at)
                        << s.size << false << text << int(InsertLine) << at << all << (text && h < MaxRows);
                    // A blank last row makes the edit possible in each case: a text with room
                    // grows, and anything else drops a row that holds nothing.
                    QTest::addRow("%s %s: insert line at %d, last row blank", s.name, kind, at)
                        << s.size << true << text << int(InsertLine) << at << all << true;
                    QTest::addRow("%s %s: delete line %d", s.name, kind, at)
                        << s.size << false << text << int(DeleteLine) << at << all << true;
                }
                for (int at : {0, w - 1}) {
                    QTest::addRow("%s %s: insert column at %d, full", s.name, kind, at)
                        << s.size << false << text << int(InsertColumn) << at << all << (text && w < MaxCols);
                    QTest::addRow("%s %s: insert column at %d, last column blank", s.name, kind, at)
                        << s.size << true << text << int(InsertColumn) << at << all << true;
                    QTest::addRow("%s %s: delete column %d", s.name, kind, at)
                        << s.size << false << text << int(DeleteColumn) << at << all << true;
                }
                // The inner span 1 to h - 2 leaves one row untouched above and below, so it needs
                // three rows or more. For a height of 50 it is rows 1 to 48.
                if (h > 2) {
                    // Within a selection's rows.
                    const QPoint some(1, h - 2);
                    QTest::addRow("%s %s: insert column in some rows, full", s.name, kind)
                        << s.size << false << text << int(InsertColumn) << 0 << some << (text && w < MaxCols);
                    QTest::addRow("%s %s: insert column in some rows, last column blank", s.name, kind)
                        << s.size << true << text << int(InsertColumn) << 1 << some << true;
                    QTest::addRow("%s %s: delete column in some rows", s.name, kind)
                        << s.size << false << text << int(DeleteColumn) << 1 << some << true;
                }
            }
        }
    }
    void editsAndUndoes()
    {
        QFETCH(QSize, size);
        QFETCH(bool, blankEdges);
        QFETCH(bool, text);
        QFETCH(int, op);
        QFETCH(int, at);
        QFETCH(QPoint, rows);
        QFETCH(bool, done);
        const Grid start = Pattern(size.width(), size.height(), blankEdges);
        Document doc;
        // The way of opening decides whether lines and columns may change the picture's size,
        // which is what `text` stands for in Expected.
        if (text)
            doc.openText(start, "art.nfo", TextFormat{});
        else
            doc.openGrid(start, "art.vkl");
        const int first = rows.x() < 0 ? 0 : rows.x(), last = rows.y() < 0 ? size.height() - 1 : rows.y();
        const std::optional<Grid> want = Expected(start, Op(op), at, first, last, text);
        // The table and the cell-by-cell model must agree on whether the edit is possible before
        // the document is judged by either.
        QCOMPARE(want.has_value(), done);
        // Created after the picture is opened, so that only signals from the edit are counted; one
        // edit has to give exactly one.
        QSignalSpy replaced(&doc, &Document::replaced);
        LineEdit result = LineEdit::Done;
        switch (Op(op)) {
        case InsertLine: result = doc.insertLine(at); break;
        case DeleteLine: result = doc.deleteLine(at); break;
        case InsertColumn: result = doc.insertColumn(at, first, last); break;
        case DeleteColumn: result = doc.deleteColumn(at, first, last); break;
        }
        QCOMPARE(result == LineEdit::Done, done);
        if (!done) {
            // Only the two insertions can be refused here, so anything but InsertLine means the
            // column reason. A refusal must also leave the cells and the history untouched.
            QCOMPARE(int(result), int(op == InsertLine ? LineEdit::LastRowNotBlank : LineEdit::LastColumnNotBlank));
            QVERIFY(doc.Cells() == start);
            QVERIFY(!doc.canUndo());
            return;
        }
        QVERIFY(doc.Cells() == *want);
        QCOMPARE(replaced.count(), 1);
        // Modified means different from the opened picture, not merely edited: inserting a line
        // into a blank 1 x 1 grid is done, yet gives the same picture.
        QCOMPARE(doc.isModified(), !(*want == start));
        doc.undo();
        QVERIFY(doc.Cells() == start);
        QVERIFY(!doc.isModified());
        QVERIFY(!doc.canUndo());
        doc.redo();
        QVERIFY(doc.Cells() == *want);
        // A cell painted after it is numbered in the new shape, and undone first.
        doc.set({0, 0}, 'Z', StepKind::Paint);
        doc.endStep();
        doc.undo();
        doc.undo();
        QVERIFY(doc.Cells() == start);
    }

    // A row added in an open step keeps the step's cells in their places:
    // one undo takes back the cells and the row.
    void rowAddedInTheOpenStep()
    {
        Document doc;
        doc.openText(Grid(3, 2), "short.nfo", TextFormat{});
        // Counted row by row, this is cell 1 * 3 + 2 = 5. Adding a row at the bottom keeps the
        // width, so the number still means the same cell, and cell 6 at row 2, column 0 comes into
        // being. Writing cell 5 again later in the step must not make undo stop at 'a': it has to
        // return to blank.
        doc.set({1, 2}, 'a', StepKind::Typing);
        QVERIFY(doc.addRow(StepKind::Typing));
        doc.set({2, 0}, 'b', StepKind::Typing);
        doc.set({1, 2}, 'c', StepKind::Typing);
        doc.endStep();
        QCOMPARE(doc.Cells().height(), 3);
        QCOMPARE(int(doc.Cells().at({1, 2})), int('c'));
        QCOMPARE(int(doc.Cells().at({2, 0})), int('b'));
        doc.undo();
        QVERIFY(doc.Cells() == Grid(3, 2));
        QVERIFY(!doc.canUndo());
        doc.redo();
        QCOMPARE(doc.Cells().height(), 3);
        QCOMPARE(int(doc.Cells().at({1, 2})), int('c'));
        QCOMPARE(int(doc.Cells().at({2, 0})), int('b'));
        // At the limit there is no room for one more.
        Document tall;
        tall.openText(Grid(1, MaxRows), "tall.nfo", TextFormat{});
        QVERIFY(!tall.addRow(StepKind::Typing));
    }
};

// Only the document is exercised, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestLines)
#include "tst_lines.moc"
