// Each tool through the canvas's controller and the document, with no window:
// cell events in, the cells written and the preview over the canvas out, one
// row per case.
#include "Cp437.h"
#include "Document.h"
#include "FillTool.h"
#include "PenTool.h"
#include "SelectTool.h"
#include "ShapeTool.h"
#include "TextTool.h"
#include "ToolCanvas.h"

#include <QTest>

#include <memory>

using nfo::Cell;

namespace {

// The window that the table rows are compared in. GridText and OverlayText read only these first 5
// rows and 10 columns, so a write outside it shows up only in the whole-grid comparison after
// undoing.
constexpr int Rows = 5, Cols = 10;

// Cells that the text doesn't reach keep the grid's initial value, so short or missing rows are
// fine. A character that CP437 lacks becomes '?'.
nfo::Grid FromText(const QStringList &rows)
{
    nfo::Grid g;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            g[std::size_t(r)][std::size_t(c)] = nfo::Cp437FromUnicode(rows[r][c].unicode()).value_or('?');
    return g;
}

// Yields exactly Rows strings of Cols characters with trailing blanks kept, so an expected value
// has to be padded to the same shape before it can compare equal.
QStringList GridText(const nfo::Grid &g)
{
    QStringList out;
    for (int r = 0; r < Rows; ++r) {
        QString line;
        for (int c = 0; c < Cols; ++c)
            line += QChar(nfo::Cp437ToUnicode(g.at({r, c})));
        out << line;
    }
    return out;
}

// What the canvas shows over the first cells; '·' where it shows nothing.
QStringList OverlayText(const CanvasController &canvas)
{
    QStringList out;
    for (int r = 0; r < Rows; ++r) {
        QString line;
        for (int c = 0; c < Cols; ++c) {
            // A blank drawn by the preview comes out as a space, not as '·'. The floating
            // selection row depends on that difference.
            const auto code = canvas.overlayAt({r, c});
            line += code ? QChar(nfo::Cp437ToUnicode(*code)) : QChar(u'·');
        }
        out << line;
    }
    return out;
}

// Any name not listed gives the text tool, so a misspelled name in a table runs as text instead of
// failing here. Names with a trailing '*' must lose it first.
ToolKind ToolNamed(const QString &name)
{
    if (name == "pen")
        return ToolKind::Pen;
    if (name == "line")
        return ToolKind::Line;
    if (name == "rect")
        return ToolKind::Rectangle;
    if (name == "frame")
        return ToolKind::Frame;
    if (name == "fill")
        return ToolKind::Fill;
    if (name == "select")
        return ToolKind::Select;
    return ToolKind::Text;
}

} // namespace

// Qt Test calls a slot ending in _data once to build the table, then runs the slot of the same
// name for each row. penBeyondTheGrid has no table and runs once.
class TestToolTables : public QObject {
    Q_OBJECT
private slots:
    void tools_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("glyph");
        QTest::addColumn<bool>("joining");
        QTest::addColumn<QStringList>("start");
        // Events are separated by semicolons and run in order. Positions are row,column counted
        // from 0, so "P 1,2 L" presses the left button in the second row, third column.
        QTest::addColumn<QString>("events");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("preview");
        // How many undo steps the events must leave; 0 where the document is never written, as
        // with a preview or a cancelled shape.
        QTest::addColumn<int>("steps");
        const QStringList none(Rows, QString(Cols, u'·'));
        // Pads an expected picture with spaces to the full window. It never shortens, so a row
        // longer than Cols can't match.
        auto rows = [](QStringList r) {
            while (r.size() < Rows)
                r << QString();
            for (QString &s : r)
                s = s.leftJustified(Cols);
            return r;
        };
        // Pads like rows, but with '·' for cells where the preview shows nothing. A space written
        // in the literal stays a space and means that a blank is drawn there.
        auto over = [](QStringList r) {
            while (r.size() < Rows)
                r << QString();
            for (QString &s : r)
                s = s.leftJustified(Cols, u'·');
            return r;
        };
        QTest::newRow("pen: a click") << "pen" << "█" << false << QStringList{} << "P 1,2 L; R 1,2 L"
                                      << rows({"", "  █"}) << none << 1;
        // The moves skip cells: 0,0 to 0,4 fills five cells in a row, then 0,4 to 2,6 adds 1,5 and
        // 2,6.
        QTest::newRow("pen: a drag draws the gapless line, one step")
            << "pen" << "▒" << false << QStringList{} << "P 0,0 L; M 0,4 L; M 2,6 L; R 2,6 L"
            << rows({"▒▒▒▒▒", "     ▒", "      ▒"}) << none << 1;
        QTest::newRow("pen: Shift breaks the stroke off") << "pen" << "█" << false << QStringList{}
                                                           << "P 0,0 L; M 0,3 L+shift; M 0,5 L+shift; R 0,5 L"
                                                           << rows({"█"}) << none << 1;
        QTest::newRow("pen: the middle button blanks") << "pen" << "█" << false << QStringList{"█████"}
                                                        << "P 0,1 M; M 0,3 M; R 0,3 M" << rows({"█   █"}) << none << 1;
        // The left stroke writes columns 0 to 2 and the middle button blanks 2,1. The next left
        // move writes 0,4 alone, leaving 0,3 empty: it starts afresh instead of drawing a line
        // from 0,2. That makes three strokes and three steps.
        QTest::newRow("pen: a second button starts its own stroke")
            << "pen" << "█" << false << QStringList{"", "", "█████"}
            << "P 0,0 L; M 0,2 L; S 2,1 M; L 2,1 M; M 0,4 L; R 0,4 L"
            << rows({"███ █", "", "█ ███"}) << none << 3;
        QTest::newRow("pen: joining crosses a single line with a double")
            << "pen" << "═" << true << QStringList{" │", " │", " │"} << "P 1,0 L; M 1,2 L; R 1,2 L"
            << rows({" │", "═╪═", " │"}) << none << 1;
        // Only 1,2 is erased, but the cross beside it loses its right arm and becomes ┤. Both
        // changes belong to the one step.
        QTest::newRow("pen: joining, erasing takes the neighbours' arms")
            << "pen" << "─" << true << QStringList{" │", "─┼─", " │"} << "P 1,2 M; R 1,2 M"
            << rows({" │", "─┤", " │"}) << none << 1;
        QTest::newRow("line: the preview, then the release writes")
            << "line" << "█" << false << QStringList{} << "P 1,1 L; M 1,4 L" << rows({}) << over({"", "·████"})
            << 0;
        QTest::newRow("line: written on release") << "line" << "█" << false << QStringList{}
                                                   << "P 1,1 L; M 3,3 L; R 3,3 L" << rows({"", " █", "  █", "   █"})
                                                   << none << 1;
        // Once the second button goes down, the later release of the left button must not write
        // the shape either.
        QTest::newRow("rect: a second button drops the preview")
            << "rect" << "▓" << false << QStringList{} << "P 0,0 L; M 2,3 L; S 2,3 M; R 2,3 L" << rows({}) << none
            << 0;
        QTest::newRow("rect: Shift fills") << "rect" << "▓" << false << QStringList{}
                                            << "P 0,1 L; M 1,3 L+shift; R 1,3 L+shift" << rows({" ▓▓▓", " ▓▓▓"}) << none
                                            << 1;
        QTest::newRow("rect: moving back leaves no trace in the preview")
            << "rect" << "▓" << false << QStringList{} << "P 0,0 L; M 3,5 L; M 1,2 L" << rows({})
            << over({"▓▓▓", "▓▓▓"}) << 0;
        // The drag has no release here; F alone has to write the frame, as one step.
        QTest::newRow("frame: double lines, finished before a save")
            << "frame" << "╬" << false << QStringList{} << "P 0,0 L; M 2,3 L; F" << rows({"╔══╗", "║  ║", "╚══╝"})
            << none << 1;
        QTest::newRow("frame: cancelled, nothing written") << "frame" << "─" << false << QStringList{}
                                                            << "P 0,0 L; M 2,3 L; C" << rows({}) << none << 0;
        QTest::newRow("frame: joining crosses a double line")
            << "frame" << "─" << true << QStringList{"", "══════"} << "P 0,1 L; M 3,4 L; R 3,4 L"
            << rows({" ┌──┐", "═╪══╪═", " │  │", " └──┘"}) << none << 1;
        // Only the top and bottom edges meet the single line and turn into ╪. The line inside the
        // frame, and above and below it, stays as it was.
        QTest::newRow("frame: a double frame joins a single line")
            << "frame" << "═" << true << QStringList{"  │", "  │", "  │", "  │", "  │"} << "P 1,0 L; M 3,4 L; R 3,4 L"
            << rows({"  │", "╔═╪═╗", "║ │ ║", "╚═╪═╝", "  │"}) << none << 1;
        // The corner at 0,1 needs arms right and down; the line's first cell on its left adds a
        // third arm, which gives ┬.
        QTest::newRow("frame: joining, its corner on a line's end")
            << "frame" << "─" << true << QStringList{"──"} << "P 0,1 L; M 2,3 L; R 2,3 L"
            << rows({"─┬─┐", " │ │", " └─┘"}) << none << 1;
        QTest::newRow("line: joining ends on a line")
            << "line" << "─" << true << QStringList{" │", " │", " │"} << "P 1,3 L; M 1,1 L; R 1,1 L"
            << rows({" │", " ├──", " │"}) << none << 1;
        QTest::newRow("rect: joining, a box glyph's outline is a box")
            << "rect" << "═" << true << QStringList{"", " │"} << "P 0,0 L; M 2,2 L; R 2,2 L"
            << rows({"╔═╗", "║│║", "╚═╝"}) << none << 1;
        QTest::newRow("line: joining, a shade draws as without")
            << "line" << "▒" << true << QStringList{" │"} << "P 0,0 L; M 0,3 L; R 0,3 L" << rows({"▒▒▒▒"}) << none
            << 1;
        // The vertical line starts in the top row with nothing above it, so the crossing gets arms
        // left, right and down, ┬ and not ┼. The document still holds the plain │.
        QTest::newRow("line: joining, the preview is the joined line")
            << "line" << "─" << true << QStringList{" │", " │"} << "P 0,0 L; M 0,2 L" << rows({" │", " │"})
            << over({"─┬─"}) << 0;
        // The blank cells at the corners touch the centre only diagonally, so the fill stops after
        // one cell.
        QTest::newRow("fill: 4-connected") << "fill" << "░" << false << QStringList{" █", "█ █", " █"}
                                            << "P 1,1 L; R 1,1 L" << rows({" █", "█░█", " █"}) << none << 1;
        QTest::newRow("select: a block dragged away, one step")
            << "select" << "█" << false << QStringList{"ab"} << "P 0,0 L; M 0,1 L; R 0,1 L; P 0,0 L; M 2,3 L; R 2,3 L"
            << rows({"", "", "   ab"}) << none << 1;
        // Ctrl is already up at the release, yet the block is still copied.
        QTest::newRow("select: with Ctrl, a copy") << "select" << "█" << false << QStringList{"ab"}
                                                    << "P 0,0 L; M 0,1 L; R 0,1 L; P 0,0 L+ctrl; M 1,0 L+ctrl; R 1,0 L"
                                                    << rows({"ab", "ab"}) << none << 1;
        // The block is held by its second cell: 0,1 to 1,2 shifts it one row down and one column
        // right. The two leading spaces are its old place shown blank, while the document keeps
        // "ab" until the release.
        QTest::newRow("select: floating while held")
            << "select" << "█" << false << QStringList{"ab"} << "P 0,0 L; M 0,1 L; R 0,1 L; P 0,1 L; M 1,2 L"
            << rows({"ab"}) << over({"  ", "·ab"}) << 0;
        // Enter brings the caret back to column 1, where the click was, one row down. "hi" is one
        // step and "!" the second.
        QTest::newRow("text: typing is one step, the caret's move ends it")
            << "text" << "█" << false << QStringList{} << "P 1,1 L; R 1,1 L; T h; T i; K Enter; T !"
            << rows({"", " hi", " !"}) << none << 2;
        QTest::newRow("text: the middle button blanks") << "text" << "█" << false << QStringList{"xx"}
                                                         << "P 0,1 M; R 0,1 M" << rows({"x"}) << none << 1;
    }
    void tools()
    {
        QFETCH(QString, tool);
        QFETCH(QString, glyph);
        QFETCH(bool, joining);
        QFETCH(QStringList, start);
        QFETCH(QString, events);
        QFETCH(QStringList, after);
        QFETCH(QStringList, preview);
        QFETCH(int, steps);
        const nfo::Grid before = FromText(start);
        // The glyph must be non-empty and exist in CP437, because the lookup's result is
        // dereferenced unchecked.
        ToolCanvas canvas(before, ToolNamed(tool), *nfo::Cp437FromUnicode(glyph.front().unicode()), joining);
        canvas.run(events);
        // Cells and preview are compared before undoAll, which takes the document back to its
        // start.
        QCOMPARE(GridText(canvas.doc.Cells()), after);
        QCOMPARE(OverlayText(canvas.controller), preview);
        // Each step undoes whole, neighbours included.
        QCOMPARE(canvas.undoAll(), steps);
        QVERIFY(canvas.doc.Cells() == before);
    }

    // The pen draws the cells just beyond the grid, for a glyph that reaches
    // back onto the canvas, and never stores them.
    void penBeyondTheGrid()
    {
        const nfo::Grid grid;
        PenTool pen;
        ToolResult r;
        const ToolContext c{grid, 219, false, 1, nfo::StepKind::None};
        int beyond = 0;
        // Run after each call to the pen: adds up the cells beyond the grid, checks that 0,0 is
        // the only cell edited inside it, and clears the result so nothing is counted twice.
        auto count = [&] {
            beyond += int(r.beyond.size());
            r.edit.forEachCell([](Cell cell, std::uint8_t) { QCOMPARE(cell, (Cell{0, 0})); });
            r.clear();
        };
        const ShiftState left{ShiftState::ssLeft};
        pen.press(c, {{0, 0}, MouseButton::mbLeft, left}, r);
        count();
        for (const Cell to : {Cell{0, -1}, Cell{-1, -1}, Cell{-5, -5}}) {
            pen.move(c, {to, MouseButton::mbLeft, left}, r);
            count();
        }
        pen.release(c, {{-5, -5}, MouseButton::mbLeft, {}}, r);
        count();
        QCOMPARE(beyond, 2); // (0,-1) and (-1,-1); (-5,-5) lies beyond any glyph's reach
    }

    // Every tool at the edges of pictures of other sizes: presses and drags
    // past the last cell keep to the picture, and each step undoes whole.
    void toolsAtTheEdges_data()
    {
        QTest::addColumn<QString>("tool");
        // Width by height, while events name the row first; hence last and past below put the row
        // before the column.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("events");
        QTest::addColumn<QList<QPoint>>("written"); // (col, row) of cells that must hold the glyph
        QTest::addColumn<int>("count");            // cells not blank after
        for (const QSize size : {QSize(1, 1), QSize(1000, 3), QSize(80, 10000)}) {
            const int w = size.width(), h = size.height(), lr = h - 1, lc = w - 1;
            const QString last = QString("%1,%2").arg(lr).arg(lc);
            const QString past = QString("%1,%2").arg(lr + 7).arg(lc + 9);
            const QString name = QString("%1x%2: ").arg(w).arg(h);
            auto row = [&](const char *what, const QString &tool, const QString &events, QList<QPoint> written,
                           int count) {
                QTest::newRow(qPrintable(name + what)) << tool << size << events << written << count;
            };
            row("pen, a drag out past the corner", "pen", QString("P %1 L; M %2 L; R %2 L").arg(last, past),
                {QPoint(lc, lr)}, 1);
            // The end must land on the last cell. On 1000 by 3, a line merely cut off at the edge
            // would leave the picture long before column 999, and the count would fall short of
            // 1000.
            row("line from the first cell to past the last", "line", QString("P 0,0 L; M %1 L; R %1 L").arg(past),
                {QPoint(0, 0), QPoint(lc, lr)}, std::max(w, h));
            row("filled rectangle past the corner", "rect", QString("P 0,0 L; M %1 L+shift; R %1 L+shift").arg(past),
                {QPoint(lc, lr), QPoint(0, lr)}, w * h);
            row("frame past the corner", "frame", QString("P %1 L; M %2 L; R %2 L").arg(last, past), {QPoint(lc, lr)},
                1);
            row("fill of the blank picture", "fill", QString("P %1 L; R %1 L").arg(last), {QPoint(0, 0), QPoint(lc, lr)},
                w * h);
            row("text at the last cell, then Enter", "text", QString("P %1 L; R %1 L; T a; T b; K Enter; T c").arg(last),
                {QPoint(lc, lr)}, 1);
            // The first cell holds a glyph: all is selected by a drag past the corner and moved one cell.
            row("select all past the corner, moved by one", "select*",
                QString("P 0,0 L; M %1 L; R %1 L; P 0,0 L; M 1,1 L; R 1,1 L").arg(past),
                w > 1 && h > 1 ? QList<QPoint>{QPoint(1, 1)} : QList<QPoint>{QPoint(0, 0)}, 1);
        }
    }
    void toolsAtTheEdges()
    {
        QFETCH(QString, tool);
        QFETCH(QSize, size);
        QFETCH(QString, events);
        QFETCH(QList<QPoint>, written);
        QFETCH(int, count);
        nfo::Grid before(size.width(), size.height());
        // A '*' after the tool's name asks for a glyph in the first cell, so that a moved
        // selection has something to show.
        const bool seeded = tool.endsWith('*');
        if (seeded)
            before.at({0, 0}) = 219;
        ToolCanvas canvas(before, ToolNamed(tool.chopped(seeded ? 1 : 0)), 219, false);
        canvas.run(events);
        canvas.controller.layDownPending();
        const nfo::Grid &cells = canvas.doc.Cells();
        // The points are column,row and cells are row,column, hence the swap.
        for (const QPoint p : written)
            QVERIFY2(cells.at({p.y(), p.x()}) != nfo::BlankChar, qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
        // Counts over the whole picture, which catches stray writes that the listed cells would
        // miss.
        QCOMPARE(int(std::count_if(cells.data(), cells.data() + cells.size(),
                                   [](std::uint8_t c) { return c != nfo::BlankChar; })),
                 count);
        canvas.undoAll();
        QVERIFY(canvas.doc.Cells() == before);
    }
};

QTEST_MAIN(TestToolTables)
#include "tst_tooltables.moc"
