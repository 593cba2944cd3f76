/*
 * Drives the paint form with synthetic mouse events, key clicks and triggered actions, and checks
 * what the drawing, selection, paste and flip tools leave behind. A typical test seeds the grid
 * with startFrom, picks a tool by its key, sends clicks or drags to the canvas widget, then reads
 * back grid cells, status labels, the Undo action and the screen. The form is opened afresh for
 * each test row, so tests may count on its starting tool and character. The clipboard is shared by
 * the whole process, so the paste tests put their own data there first. Undo is checked along the
 * way: one gesture has to be one step, and a gesture that changes nothing has to leave none.
 */
#include "BoxArms.h"
#include "Cp437.h"
#include "Document.h"
#include "Mirror.h"
#include "TextCodec.h"
#include "GridText.h"
#include "TestSupport.h"

#include <QActionGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QRegularExpression>
#include <QToolButton>

#include <random>


namespace {

// Cells are written row first and points x first, so the order swaps here: cell {2, 5} becomes x =
// 5 * CellWidth + 4, y = 2 * CellHeight + 8. The offsets put the point inside the cell and off its
// top left corner. A row or column of -1 gives a negative position, which storm() uses to aim
// outside the canvas.
QPoint At(nfo::Cell c)
{
    return {c.col * CellWidth + 4, c.row * CellHeight + 8};
}

// The names are the ones the test tables use. A name that is not here makes operator[] on the
// const hash return a default key instead of failing, so a misspelt tool would show up as a tool
// that did not change.
const QHash<QString, Qt::Key> ToolKeys{{"pen", Qt::Key_P},  {"line", Qt::Key_L}, {"rect", Qt::Key_R},
                                       {"frame", Qt::Key_B}, {"fill", Qt::Key_F}, {"select", Qt::Key_S},
                                       {"text", Qt::Key_T}};

// Looks at the first character alone, so the string must not be empty. A character that code page
// 437 lacks comes back as '?'.
std::uint8_t Code(const QString &glyph)
{
    return nfo::Cp437FromUnicode(glyph.front().unicode()).value_or('?');
}

} // namespace

// Qt Test runs init() before and cleanup() after each data row, not just each function, so nothing
// drawn or selected in one row reaches the next. The helpers above the private slots are not
// slots, and so are not run as tests.
class TestTools : public QObject, FormFixture {
    Q_OBJECT

    void choose(const QString &tool) { QTest::keyClick(form.get(), ToolKeys[tool]); }
    // A drag from one cell to another, through the cells between given.
    void drag(nfo::Cell from, nfo::Cell to, Qt::MouseButton b = Qt::LeftButton,
              Qt::KeyboardModifiers mods = Qt::NoModifier, QList<nfo::Cell> via = {})
    {
        // The event sequence follows what Qt sends for a real drag: the press names the button and
        // counts it as held, the moves name no button but still hold it, and the release names it
        // with nothing held any more. The modifiers stay the same throughout.
        SendMouse(img, QEvent::MouseButtonPress, At(from), b, b, mods);
        for (nfo::Cell c : via)
            SendMouse(img, QEvent::MouseMove, At(c), Qt::NoButton, b, mods);
        // The end cell gets a move of its own before the release, so a drag with no cells between
        // still has one move in it. When from and to are equal, this is a move within the same
        // cell.
        SendMouse(img, QEvent::MouseMove, At(to), Qt::NoButton, b, mods);
        SendMouse(img, QEvent::MouseButtonRelease, At(to), b, Qt::NoButton, mods);
    }
    void startFrom(const std::function<void(nfo::Grid &)> &fill) { StartFrom(*form, fill); }
    // Whether a cell shows the glyph inside the outline that a selection draws on its edge.
    bool InsideShows(const QImage &image, nfo::Cell cell, std::uint8_t code)
    {
        const nfo::GlyphAtlas &atlas = *form->canvasAtlas();
        for (int y = 1; y < CellHeight - 1; ++y)
            for (int x = 1; x < CellWidth - 1; ++x) {
                // Ink is opaque black and paper opaque white. The comparison includes the alpha
                // byte, which is why shown() converts to RGB32, where pixel() reports an alpha of
                // 0xFF.
                const QRgb want = atlas.inkAt(code, x, y) ? 0xFF000000 : 0xFFFFFFFF;
                if (image.pixel(cell.col * CellWidth + x, cell.row * CellHeight + y) != want)
                    return false;
            }
        return true;
    }
    // What the screen shows of the control, once every repaint asked for is done:
    // a repaint that was not asked for leaves what was there before.
    QImage shown()
    {
        // Widget updates are queued, not painted at once. Without this the grab would show the
        // canvas as it was before the last events.
        QCoreApplication::processEvents();
        // The grab covers the whole form, so the canvas has to be located in form coordinates
        // before it can be cut out.
        const QPoint at = img->mapTo(form.get(), QPoint(0, 0));
        const QImage window = form->screen()->grabWindow(form->winId()).toImage();
        // Comparing two QImages also compares their formats, so the grab is brought to one fixed
        // format whatever the screen delivers.
        return window.copy(QRect(at, img->size())).convertToFormat(QImage::Format_RGB32);
    }

private slots:
    void init() { openForm(); }
    void cleanup() { closeForm(); }

    // The right button makes a cell's code current, as a palette pick does,
    // and stores nothing; with the Text tool it does nothing.
    void rightButtonPicks_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("checked"); // the palette item checked afterwards
        QTest::newRow("pen, a shade of the palettes") << "pen" << 178 << 178 << "n178";
        QTest::newRow("select, a letter in no palette") << "select" << int('A') << int('A') << "";
        QTest::newRow("frame, a box corner") << "frame" << 201 << 201 << "N2002";
        // Here the code under the pointer is 178, but the current one has to stay at 176, the code
        // a new form starts with, and its palette item has to stay checked.
        QTest::newRow("text types, and picks nothing") << "text" << 178 << 176 << "n176";
    }
    void rightButtonPicks()
    {
        QFETCH(QString, tool);
        QFETCH(int, code);
        QFETCH(int, current);
        QFETCH(QString, checked);
        startFrom([&](nfo::Grid &grid) { grid[4][6] = std::uint8_t(code); });
        choose(tool);
        const nfo::Grid before = Cells();
        click(At({4, 6}), Qt::RightButton);
        QCOMPARE(int(form->CurrentChar()), current);
        // checkedAction() returns null when nothing in the group is checked. That is the expected
        // result for 'A', and it is compared as an empty name.
        QAction *mark = Part<QActionGroup>(*form, "PaletteGroup")->checkedAction();
        QCOMPARE(mark ? mark->objectName() : QString(), checked);
        QVERIFY(Cells() == before);
        // This also relies on startFrom leaving no undo step behind. The tests that undo once and
        // then expect Undo to be disabled depend on the same thing.
        QVERIFY(!Part<QAction>(*form, "Undo1")->isEnabled());
        // Two truth values are compared, so the row fails both when a pick goes unreported and
        // when the Text tool reports one.
        QCOMPARE(Part<QLabel>(*form, "NoteStatus")->text().contains("Picked code"), tool != "text");
        // What was picked is what the left button paints.
        if (tool == "pen") {
            click(At({7, 7}));
            QCOMPARE(int(Cells()[7][7]), code);
        }
    }

    void rightButtonDuringADragDoesNothing()
    {
        // The cell under the right click holds a code other than the current one, so a wrong pick
        // would show in CurrentChar().
        startFrom([](nfo::Grid &grid) { grid[9][9] = 'Z'; });
        SendMouse(img, QEvent::MouseButtonPress, At({2, 2}), Qt::LeftButton, Qt::LeftButton);
        SendMouse(img, QEvent::MouseMove, At({2, 5}), Qt::NoButton, Qt::LeftButton);
        // The left button is still held, so the event lists both buttons as down, and the right
        // release that follows leaves the left one down. The stroke has to survive both.
        SendMouse(img, QEvent::MouseButtonPress, At({9, 9}), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
        SendMouse(img, QEvent::MouseButtonRelease, At({9, 9}), Qt::RightButton, Qt::LeftButton);
        SendMouse(img, QEvent::MouseButtonRelease, At({2, 5}), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(int(form->CurrentChar()), 176);
        // Columns 2 to 5 are painted though the mouse reported just the two ends, so the pen joins
        // up successive positions. The expected text stops at the last shade because RowText
        // leaves off trailing blanks.
        QCOMPARE(RowText(Cells(), 2), QString("  ") + QString(4, QChar(0x2591)));
        QCOMPARE(int(Cells()[9][9]), int('Z'));
    }

    void selectAllTakesTheWholePicture()
    {
        // The resize has to come first, since row 59 and column 99 do not exist in a picture of
        // the starting size. It also means that a Select All covering just the default grid would
        // miss the 'z'.
        QVERIFY(form->resizePicture(100, 60));
        startFrom([](nfo::Grid &grid) {
            grid[0][0] = 'a';
            grid[59][99] = 'z';
        });
        QTest::keyClick(form.get(), Qt::Key_A, Qt::ControlModifier);
        // The shortcut is pressed while the pen is active, so it has to switch to the Select tool
        // as well.
        QVERIFY(form->findChild<QAction *>("Select1")->isChecked());
        QTest::keyClick(form.get(), Qt::Key_Delete);
        QCOMPARE(int(Cells()[0][0]), int(nfo::BlankChar));
        QCOMPARE(int(Cells()[59][99]), int(nfo::BlankChar));
    }

    void toolsAreOneGroup()
    {
        QCOMPARE(Part<QLabel>(*form, "ModeStatus")->text(), QString("Pen"));
        QVERIFY(Part<QAction>(*form, "Pen1")->isChecked());
        // A new form already has the pen checked, so the list ends with it: that way the pen too
        // is switched to from another tool.
        for (const char *tool : {"line", "rect", "frame", "fill", "select", "text", "pen"}) {
            choose(tool);
            int checked = 0;
            for (QAction *a : Part<QActionGroup>(*form, "ToolGroup")->actions())
                checked += a->isChecked();
            QCOMPARE(checked, 1);
        }
        QCOMPARE(Part<QActionGroup>(*form, "ToolGroup")->actions().size(), 7);
        // Every button sits right of the label, inside the toolbar, with its key in the tip.
        for (QAction *a : Part<QActionGroup>(*form, "ToolGroup")->actions()) {
            // The button's name is derived from the action's: Pen1 leads to PenButton. Searching
            // from the toolbar makes sure that the button is inside it and not elsewhere on the
            // form.
            auto *button = Part<QWidget>(*form, "ToolBar1")->findChild<QToolButton *>(QString(a->objectName()).replace("1", "Button"));
            QVERIFY2(button, qPrintable(a->objectName()));
            // Both positions are relative to the widget's parent, so they can be compared as long
            // as the label and the buttons sit in the same toolbar.
            QVERIFY(button->x() > Part<QLabel>(*form, "Label1")->geometry().right());
            QVERIFY(button->geometry().right() < Part<QWidget>(*form, "ToolBar1")->width());
            QVERIFY(a->toolTip().contains("(" + a->shortcut().toString() + ")"));
        }
        choose("frame");
        QCOMPARE(Part<QLabel>(*form, "ModeStatus")->text(), QString("Box frame"));
    }

    // The points are column then row, while the rows listed start at row 1. In the back to front
    // diagonal, the first string therefore shows the cell at (1, 1), where the drag ends. Trailing
    // blanks are left out of the expected strings.
    void shapes_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("glyph");
        QTest::addColumn<QPoint>("from"); // column, row
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QStringList>("rows"); // rows 1 to 5
        const int L = Qt::LeftButton, M = Qt::MiddleButton;
        QTest::newRow("line across") << "line" << "█" << QPoint(2, 2) << QPoint(6, 2) << L << false
                                     << QStringList{"", "  █████", "", "", ""};
        QTest::newRow("line down") << "line" << "█" << QPoint(1, 1) << QPoint(1, 4) << L << false
                                   << QStringList{" █", " █", " █", " █", ""};
        QTest::newRow("line diagonal, back to front") << "line" << "▒" << QPoint(4, 4) << QPoint(1, 1) << L << false
                                                      << QStringList{" ▒", "  ▒", "   ▒", "    ▒", ""};
        QTest::newRow("rectangle") << "rect" << "▓" << QPoint(4, 3) << QPoint(1, 1) << L << false
                                   << QStringList{" ▓▓▓▓", " ▓  ▓", " ▓▓▓▓", "", ""};
        QTest::newRow("rectangle filled with Shift") << "rect" << "▓" << QPoint(1, 1) << QPoint(3, 2) << L << true
                                                      << QStringList{" ▓▓▓", " ▓▓▓", "", "", ""};
        QTest::newRow("rectangle one cell") << "rect" << "▓" << QPoint(2, 2) << QPoint(2, 2) << L << false
                                            << QStringList{"", "  ▓", "", "", ""};
        QTest::newRow("frame single") << "frame" << "─" << QPoint(1, 1) << QPoint(5, 3) << L << false
                                      << QStringList{" ┌───┐", " │   │", " └───┘", "", ""};
        QTest::newRow("frame double") << "frame" << "╬" << QPoint(1, 1) << QPoint(4, 3) << L << false
                                      << QStringList{" ╔══╗", " ║  ║", " ╚══╝", "", ""};
        // The frame takes only its line style from the current glyph: one with a double line in
        // either direction gives a double frame, and the corners and sides are chosen to fit.
        QTest::newRow("frame mixed counts as double") << "frame" << "╪" << QPoint(1, 1) << QPoint(3, 2) << L << false
                                                      << QStringList{" ╔═╗", " ╚═╝", "", "", ""};
        QTest::newRow("frame in a shade") << "frame" << "░" << QPoint(1, 1) << QPoint(3, 3) << L << false
                                          << QStringList{" ░░░", " ░ ░", " ░░░", "", ""};
        // A frame without height has no corners to draw. It becomes a run of the horizontal line,
        // even though the current glyph is a crossing.
        QTest::newRow("frame one row high is a line") << "frame" << "┼" << QPoint(1, 2) << QPoint(4, 2) << L << false
                                                      << QStringList{"", " ────", "", "", ""};
        QTest::newRow("frame one column wide is a line") << "frame" << "═" << QPoint(2, 1) << QPoint(2, 3) << L
                                                         << false << QStringList{"  ║", "  ║", "  ║", "", ""};
        // The picture starts as x█████x in rows 1 to 5. The outline blanks rows 1 and 5
        // completely, and columns 0 and 6 of the rows between, which leaves a blank and five
        // blocks there.
        QTest::newRow("middle button draws blanks") << "rect" << "█" << QPoint(0, 1) << QPoint(6, 5) << M << false
                                                    << QStringList{"", " █████", " █████", " █████", ""};
    }
    void shapes()
    {
        QFETCH(QString, tool);
        QFETCH(QString, glyph);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(int, button);
        QFETCH(bool, shift);
        QFETCH(QStringList, rows);
        const bool blanks = button == Qt::MiddleButton;
        startFrom([&](nfo::Grid &grid) {
            // Blanks drawn on an empty picture could not be seen, so the middle button row starts
            // from a filled area.
            if (blanks)
                for (int r = 1; r <= 5; ++r)
                    SetRow(grid, r, "x█████x");
        });
        form->setCurrentChar(Code(glyph));
        choose(tool);
        // The drag passes through a cell three rows down and three columns right of the start
        // before going to its end. A shape must depend on the two ends alone, so this detour must
        // not show in the result.
        drag({from.y(), from.x()}, {to.y(), to.x()}, Qt::MouseButton(button),
             shift ? Qt::ShiftModifier : Qt::NoModifier, {{from.y() + 3, from.x() + 3}});
        // The arguments are the first row and the number of rows, so this reads rows 1 to 5.
        QCOMPARE(Rows(Cells(), 1, 5), rows);
        QVERIFY(CanvasShowsGrid(*form));
        // One step, whatever the shape.
        Part<QAction>(*form, "Undo1")->trigger();
        // Undo being disabled after a single trigger proves that the detour and the final shape
        // went into one step.
        QVERIFY(!Part<QAction>(*form, "Undo1")->isEnabled());
        QCOMPARE(Rows(Cells(), 1, 5), blanks ? QStringList(5, "x█████x") : QStringList(5, ""));
        QVERIFY(CanvasShowsGrid(*form));
    }

    void fills_data()
    {
        QTest::addColumn<QStringList>("walls"); // the first five cells of rows 0 to 3
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("eightWay");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("far"); // what a cell far off holds after
        // From cell (0, 0) both direct neighbours are walls, so a 4-connected fill stays in one
        // cell. An 8-connected one slips diagonally to row 1, column 1, and from there out into
        // the rest of the picture, which is why the far cell changes too. Started on a wall, it
        // replaces the six wall cells, which touch one another just at their corners.
        const QStringList diagonal{" █   ", "█ █  ", " █ █ ", "  █  "};
        QTest::newRow("4-connected stops at a diagonal gap")
            << diagonal << QPoint(0, 0) << false << QStringList{"░█   ", "█ █  ", " █ █ ", "  █  "} << " ";
        QTest::newRow("8-connected goes through it")
            << diagonal << QPoint(0, 0) << true << QStringList{"░█░░░", "█░█░░", "░█░█░", "░░█░░"} << "░";
        QTest::newRow("the walls themselves, 8-connected")
            << diagonal << QPoint(1, 0) << true << QStringList{" ░   ", "░ ░  ", " ░ ░ ", "  ░  "} << " ";
        // Down one arm, along the bottom and up the other.
        QTest::newRow("a U closed by the top edge")
            << QStringList{"█ █ █", "█ █ █", "█   █", "█████"} << QPoint(1, 0) << false
            << QStringList{"█░█░█", "█░█░█", "█░░░█", "█████"} << " ";
    }
    void fills()
    {
        QFETCH(QStringList, walls);
        QFETCH(QPoint, at);
        QFETCH(bool, eightWay);
        QFETCH(QStringList, after);
        QFETCH(QString, far);
        // RowText drops trailing blanks and a leaking fill runs on past column 4, so rows are
        // first padded and then cut to five characters to match the table.
        auto corner = [this] {
            QStringList rows;
            for (int r = 0; r < 4; ++r)
                rows << RowText(Cells(), r).leftJustified(5).left(5);
            return rows;
        };
        startFrom([&](nfo::Grid &grid) {
            for (int r = 0; r < walls.size(); ++r)
                SetRow(grid, r, walls[r]);
        });
        // No character is set here: the fill pours the shade that a new form starts with, code
        // 176, and the tables expect that glyph.
        choose("fill");
        const nfo::Cell cell{at.y(), at.x()};
        SendMouse(img, QEvent::MouseButtonPress, At(cell), Qt::LeftButton, Qt::LeftButton,
                  eightWay ? Qt::ShiftModifier : Qt::NoModifier);
        SendMouse(img, QEvent::MouseButtonRelease, At(cell), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(corner(), after);
        // Row 30, column 40 is far from the walls, so it tells whether the fill escaped into the
        // open picture.
        QCOMPARE(QString(QChar(nfo::Cp437ToUnicode(Cells()[30][40]))), far);
        QVERIFY(CanvasShowsGrid(*form));
        Part<QAction>(*form, "Undo1")->trigger();
        QCOMPARE(corner(), walls);
        QVERIFY(!Part<QAction>(*form, "Undo1")->isEnabled());
    }

    void fillAtTheEdgeFillsTheGridAndAFillOfNothingIsNoStep()
    {
        choose("fill");
        form->setCurrentChar(219);
        // Starts in the last cell, where two of the four neighbours lie outside the grid. No
        // release follows before the checks, so the press itself has to do the filling.
        SendMouse(img, QEvent::MouseButtonPress, At({nfo::GridRows - 1, nfo::GridCols - 1}), Qt::LeftButton,
                  Qt::LeftButton);
        for (const auto &row : Cells())
            for (auto code : row)
                QCOMPARE(int(code), 219);
        QVERIFY(CanvasShowsGrid(*form));
        Part<QAction>(*form, "Undo1")->trigger();
        // The undo has also made the picture blank again, which the fill with blanks below needs
        // in order to change nothing.
        QVERIFY(!Part<QAction>(*form, "Undo1")->isEnabled());
        // Blanks over blanks change nothing, and leave no step.
        SendMouse(img, QEvent::MouseButtonPress, At({3, 3}), Qt::MiddleButton, Qt::MiddleButton);
        QVERIFY(!Part<QAction>(*form, "Undo1")->isEnabled());
    }

    void previewLeavesNoTrace()
    {
        startFrom([](nfo::Grid &grid) { SetRow(grid, 3, "abcdefgh"); });
        choose("rect");
        form->setCurrentChar(219);
        // A deep copy, so that anything wrongly drawn into the canvas picture later cannot change
        // the reference as well.
        const QImage picture = img->picture().copy();
        SendMouse(img, QEvent::MouseButtonPress, At({1, 1}), Qt::LeftButton, Qt::LeftButton);
        // The rectangle now spans rows 1 to 5 and columns 1 to 6, so its right side covers the 'g'
        // at row 3, column 6.
        SendMouse(img, QEvent::MouseMove, At({5, 6}), Qt::NoButton, Qt::LeftButton);
        QImage during = shown();
        QVERIFY(CellShowsGlyph(during, 6 * CellWidth, 3 * CellHeight, *form->canvasAtlas(), 219));
        // Shrinks the rectangle to rows and columns 1 to 2. The cell at row 3, column 6 is now
        // outside it and has to be repainted from the picture.
        SendMouse(img, QEvent::MouseMove, At({2, 2}), Qt::NoButton, Qt::LeftButton);
        during = shown();
        // Where the preview has left, the picture shows again.
        QVERIFY(CellShowsGlyph(during, 6 * CellWidth, 3 * CellHeight, *form->canvasAtlas(), 'g'));
        QVERIFY(CellShowsGlyph(during, 2 * CellWidth, 2 * CellHeight, *form->canvasAtlas(), 219));
        QCOMPARE(img->picture(), picture); // nothing drawn into the picture
        // Escape comes while the button is still held. The release that follows belongs to the
        // cancelled drag and must not draw the shape after all.
        QTest::keyClick(form.get(), Qt::Key_Escape);
        SendMouse(img, QEvent::MouseButtonRelease, At({2, 2}), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(shown(), picture);
        QCOMPARE(RowText(Cells(), 3), QString("abcdefgh"));
        QVERIFY(!Part<QAction>(*form, "Undo1")->isEnabled());
    }

    void switchingToolsCancelsADrag()
    {
        choose("line");
        form->setCurrentChar(219);
        SendMouse(img, QEvent::MouseButtonPress, At({1, 1}), Qt::LeftButton, Qt::LeftButton);
        SendMouse(img, QEvent::MouseMove, At({1, 9}), Qt::NoButton, Qt::LeftButton);
        // The tool changes with the button down. The move and release that follow must neither
        // finish the line nor start a rectangle from the old press.
        choose("rect");
        SendMouse(img, QEvent::MouseMove, At({4, 9}), Qt::NoButton, Qt::LeftButton);
        SendMouse(img, QEvent::MouseButtonRelease, At({4, 9}), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(Rows(Cells(), 0, 6).join(""), QString());
        QVERIFY(!Part<QAction>(*form, "Undo1")->isEnabled());
        QCOMPARE(shown(), img->picture());
    }

    // A pasted block laid over keeps what is under its blanks; opaque, its
    // blanks blank. With the pointer over the canvas, the paste goes there.
    void overAndOpaquePastes_data()
    {
        QTest::addColumn<bool>("over");
        QTest::addColumn<QString>("row");
        QTest::newRow("opaque, as before") << false << "a bX";
        QTest::newRow("over") << true << "aXbX";
    }
    void overAndOpaquePastes()
    {
        QFETCH(bool, over);
        QFETCH(QString, row);
        startFrom([](nfo::Grid &grid) { SetRow(grid, 3, "XXXX"); });
        auto *data = new QMimeData;
        // The format is width and height in two bytes each, low byte first, then the codes row by
        // row: here 3 by 1 and "a b". The length is given because the header contains zero bytes,
        // and the literal is split so that the 'a' is not read as part of the hex escape. The
        // clipboard takes ownership of the data object.
        data->setData("application/x-nfopaint-cells", QByteArray("\x03\x00\x01\x00" "a b", 7));
        QGuiApplication::clipboard()->setMimeData(data);
        choose("select");
        if (over)
            QTest::keyClick(form.get(), Qt::Key_O);
        QCOMPARE(Part<QAction>(*form, "Over1")->isChecked(), over);
        QCOMPARE(Part<QLabel>(*form, "OverStatus")->isVisible(), over);
        // A move with no button held puts the pointer over row 3, column 0, and the paste has to
        // land there.
        SendMouse(img, QEvent::MouseMove, At({3, 0}), Qt::NoButton, Qt::NoButton);
        QTest::keyClick(form.get(), Qt::Key_V, Qt::ControlModifier);
        // Floating at the pointer, and shown as it will be laid down.
        QCOMPARE(RowText(Cells(), 3), QString("XXXX"));
        // Column 1 lies under the blank of "a b", the one place where the two modes differ: laid
        // over, the X shows through; opaque, the cell is blank.
        QVERIFY(InsideShows(shown(), {3, 1}, over ? 'X' : ' '));
        QVERIFY(InsideShows(shown(), {3, 2}, 'b'));
        QTest::keyClick(form.get(), Qt::Key_Return);
        QCOMPARE(RowText(Cells(), 3), row);
        QVERIFY(CanvasShowsGrid(*form));
    }

    // The arrow keys nudge a selection (lifting it) or a floating block, by
    // one cell or with Shift by eight, never past the edge.
    void nudges_data()
    {
        QTest::addColumn<QPoint>("from"); // column, row of the 2 x 2 block's corner
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QPoint>("to");
        // Modifiers and key are packed into one int, in separate bits, so that a row can list
        // plain and shifted presses together.
        const int S = int(Qt::ShiftModifier);
        QTest::newRow("right and down") << QPoint(2, 2) << QList<int>{Qt::Key_Right, Qt::Key_Down} << QPoint(3, 3);
        QTest::newRow("shift moves eight") << QPoint(2, 2) << QList<int>{S | Qt::Key_Right} << QPoint(10, 2);
        QTest::newRow("not past the left edge") << QPoint(0, 2) << QList<int>{Qt::Key_Left} << QPoint(0, 2);
        // The block is two rows high, so its corner can go no lower than row 48 of 50. From 44, a
        // step of eight would reach 52 and is cut short there instead of being refused.
        QTest::newRow("up to the bottom edge") << QPoint(5, 44) << QList<int>{S | Qt::Key_Down} << QPoint(5, 48);
        // From column 75 the first press stops at 78, the last column where two cells fit, and the
        // second press has nowhere to go.
        QTest::newRow("up to the right edge") << QPoint(75, 0) << QList<int>{S | Qt::Key_Right, Qt::Key_Right}
                                              << QPoint(78, 0);
    }
    void nudges()
    {
        QFETCH(QPoint, from);
        QFETCH(QList<int>, keys);
        QFETCH(QPoint, to);
        startFrom([&](nfo::Grid &grid) {
            grid[from.y()][from.x()] = 'a';
            grid[from.y()][from.x() + 1] = 'b';
            grid[from.y() + 1][from.x()] = 'c';
            grid[from.y() + 1][from.x() + 1] = 'd';
        });
        const nfo::Grid before = Cells();
        choose("select");
        drag({from.y(), from.x()}, {from.y() + 1, from.x() + 1});
        // The masks take the packed value apart again into the key and the modifiers that keyClick
        // wants.
        for (int k : keys)
            QTest::keyClick(form.get(), Qt::Key(k & ~int(Qt::KeyboardModifierMask)),
                            Qt::KeyboardModifiers(k & int(Qt::KeyboardModifierMask)));
        QTest::keyClick(form.get(), Qt::Key_Return);
        QCOMPARE(QString(QChar(Cells()[to.y()][to.x()])) + QChar(Cells()[to.y()][to.x() + 1])
                     + QChar(Cells()[to.y() + 1][to.x()]) + QChar(Cells()[to.y() + 1][to.x() + 1]),
                 QString("abcd"));
        QCOMPARE(nfo::FindUnsafeCells(Cells()).count, 0);
        QVERIFY(CanvasShowsGrid(*form));
        // A block that ended where it began has no move to undo. Otherwise a single undo has to
        // bring back the whole grid, even after two nudges, so lifting, nudging and laying down
        // count as one step.
        if (from != to) {
            QCOMPARE(Part<QAction>(*form, "Undo1")->text(), QString("&Undo move"));
            Part<QAction>(*form, "Undo1")->trigger();
            QVERIFY(Cells() == before);
        }
    }

    // After a move is undone, the selection is back where its cells are: Delete blanks them there.
    void undoneMoveTakesTheOutlineBack()
    {
        startFrom([](nfo::Grid &grid) { SetRow(grid, 1, " ab"); });
        choose("select");
        drag({1, 1}, {1, 2});
        // This drag starts inside the selection, so it moves the block instead of selecting anew:
        // three rows down and three columns right, from row 1, column 1 to row 4, column 4.
        drag({1, 1}, {4, 4});
        QCOMPARE(RowText(Cells(), 4), QString("    ab"));
        Part<QAction>(*form, "Undo1")->trigger();
        QCOMPARE(RowText(Cells(), 1), QString(" ab"));
        // Delete works on the current selection, so a blank row 1 shows that the undo took the
        // outline back along with the cells.
        Part<QAction>(*form, "Delete1")->trigger();
        QCOMPARE(RowText(Cells(), 1), QString());
        Part<QAction>(*form, "Undo1")->trigger();
        Part<QAction>(*form, "Redo1")->trigger();
        Part<QAction>(*form, "Undo1")->trigger();
        QCOMPARE(RowText(Cells(), 1), QString(" ab"));
        // Redone, it goes with the cells again.
        Part<QAction>(*form, "Redo1")->trigger();
        Part<QAction>(*form, "Delete1")->trigger();
        QCOMPARE(RowText(Cells(), 4), QString());
    }

    void selectionCopiesAndCuts()
    {
        startFrom([](nfo::Grid &grid) {
            SetRow(grid, 1, "ab┌┐");
            SetRow(grid, 2, "cd└┘");
        });
        choose("select");
        drag({1, 2}, {2, 3});
        QCOMPARE(Part<QAction>(*form, "Copy1")->isEnabled(), true);
        // The outline is drawn over the canvas, not into the picture.
        QVERIFY(CanvasShowsGrid(*form));
        // CanvasShowsGrid has just found the picture unchanged, so the difference on the screen
        // comes from the outline.
        QVERIFY(shown() != img->picture());
        Part<QAction>(*form, "Copy1")->trigger();
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->text(), QString("┌┐\n└┘\n"));
        // Width 2 and height 2, then the codes of ┌ ┐ └ ┘ in reading order. The text format holds
        // the same cells as Unicode, with a newline after each row.
        QCOMPARE(data->data("application/x-nfopaint-cells"), QByteArray("\x02\x00\x02\x00\xDA\xBF\xC0\xD9", 8));
        Part<QAction>(*form, "Cut1")->trigger();
        QCOMPARE(Rows(Cells(), 1, 2), (QStringList{"ab", "cd"}));
        QCOMPARE(Part<QAction>(*form, "Undo1")->text(), QString("&Undo cut"));
        Part<QAction>(*form, "Undo1")->trigger();
        QCOMPARE(Rows(Cells(), 1, 2), (QStringList{"ab┌┐", "cd└┘"}));
        Part<QAction>(*form, "Redo1")->trigger();
        QCOMPARE(Rows(Cells(), 1, 2), (QStringList{"ab", "cd"}));
        QVERIFY(CanvasShowsGrid(*form));
        // Escape clears the selection; Copy then takes the whole picture.
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QCOMPARE(shown(), img->picture());
        Part<QAction>(*form, "Copy1")->trigger();
        // Four bytes of header and one byte for each cell of the default grid.
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->data("application/x-nfopaint-cells").size(),
                 4 + nfo::GridBytes);
    }

    void moveAndCopyByDragging_data()
    {
        QTest::addColumn<bool>("ctrl");
        QTest::newRow("move leaves blanks") << false;
        QTest::newRow("Ctrl copies") << true;
    }
    void moveAndCopyByDragging()
    {
        QFETCH(bool, ctrl);
        startFrom([](nfo::Grid &grid) {
            SetRow(grid, 1, " xy");
            SetRow(grid, 2, " zw");
        });
        choose("select");
        drag({1, 1}, {2, 2});
        // The press lands inside the selection, so the block travels by the distance dragged: two
        // rows down and three columns right, which puts the 'x' at row 3, column 4. With Ctrl the
        // original stays behind.
        drag({1, 1}, {3, 4}, Qt::LeftButton, ctrl ? Qt::ControlModifier : Qt::NoModifier, {{2, 3}});
        const QStringList expected = ctrl ? QStringList{" xy", " zw", "    xy", "    zw", ""}
                                          : QStringList{"", "", "    xy", "    zw", ""};
        QCOMPARE(Rows(Cells(), 1, 5), expected);
        QVERIFY(CanvasShowsGrid(*form));
        QCOMPARE(Part<QAction>(*form, "Undo1")->text(), ctrl ? QString("&Undo copy") : QString("&Undo move"));
        Part<QAction>(*form, "Undo1")->trigger();
        QCOMPARE(Rows(Cells(), 1, 5), (QStringList{" xy", " zw", "", "", ""}));
        Part<QAction>(*form, "Redo1")->trigger();
        QCOMPARE(Rows(Cells(), 1, 5), expected);
        // The moved block stays selected: Delete blanks it.
        Part<QAction>(*form, "Delete1")->trigger();
        QCOMPARE(Rows(Cells(), 3, 2), (QStringList{"", ""}));
        QCOMPARE(Part<QAction>(*form, "Undo1")->text(), QString("&Undo delete"));
        QVERIFY(CanvasShowsGrid(*form));
    }

    void pasteFloatsUntilDropped()
    {
        auto *data = new QMimeData;
        // A block three wide and two high, with "abc" above "def". The text set beside it is
        // different on purpose: the cell format has to win when both are present.
        data->setData("application/x-nfopaint-cells", QByteArray("\x03\x00\x02\x00" "abcdef", 10));
        data->setText("ignored");
        QGuiApplication::clipboard()->setMimeData(data);
        choose("select");
        // Selects the last two rows and columns. Pasted at that corner, the block's third column
        // would fall in column 80, outside the grid, so 'c' and 'f' are the two cells reported as
        // beyond.
        drag({48, 78}, {49, 79});
        // From the menu: the pointer has left the canvas.
        QEvent leave(QEvent::Leave);
        // Without the Leave event the canvas could still count the pointer as over it, and the
        // paste would go there instead of to the selection.
        QApplication::sendEvent(img, &leave);
        Part<QAction>(*form, "Paste1")->trigger();
        // Floating at the selection's corner: nothing is in the picture yet.
        QCOMPARE(Rows(Cells(), 48, 2), (QStringList{"", ""}));
        QVERIFY(InsideShows(shown(), {48, 78}, 'a'));
        QVERIFY2(Part<QLabel>(*form, "NoteStatus")->text().contains("2 cells lie beyond"), qPrintable(Part<QLabel>(*form, "NoteStatus")->text()));
        // Dragged one cell up and laid down with Enter: its right column stays beyond the edge.
        drag({48, 79}, {47, 79});
        QTest::keyClick(form.get(), Qt::Key_Return);
        QCOMPARE(Rows(Cells(), 47, 3), (QStringList{QString(78, ' ') + "ab", QString(78, ' ') + "de", ""}));
        QVERIFY(Part<QLabel>(*form, "NoteStatus")->text().contains("2 cells lay beyond"));
        QVERIFY(CanvasShowsGrid(*form));
        QCOMPARE(Part<QAction>(*form, "Undo1")->text(), QString("&Undo paste"));
        Part<QAction>(*form, "Undo1")->trigger();
        QCOMPARE(Rows(Cells(), 47, 3), (QStringList{"", "", ""}));
        // Escape throws a floating block away; a click outside lays it down.
        Part<QAction>(*form, "Paste1")->trigger();
        QVERIFY(shown() != img->picture());
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QCOMPARE(shown(), img->picture());
        // A paste thrown away must not have been recorded as a step.
        QVERIFY(!Part<QAction>(*form, "Undo1")->text().contains("paste"));
        Part<QAction>(*form, "Paste1")->trigger();
        SendMouse(img, QEvent::MouseButtonPress, At({2, 2}), Qt::LeftButton, Qt::LeftButton);
        SendMouse(img, QEvent::MouseButtonRelease, At({2, 2}), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(Part<QAction>(*form, "Undo1")->text(), QString("&Undo paste"));
        QVERIFY(CanvasShowsGrid(*form));
    }

    void pasteOfHugeOrBinaryClipboards_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // 10 << 20 is 10,485,760 characters, far more than the picture has cells.
        QTest::newRow("10 MB of text") << QByteArray(10 << 20, 'x');
        QByteArray binary(1 << 20, '\0');
        // The fixed seed gives the same bytes on each run, so a failure can be repeated.
        std::mt19937 rng(3);
        for (char &b : binary)
            b = char(rng());
        QTest::newRow("binary") << binary;
    }
    void pasteOfHugeOrBinaryClipboards()
    {
        QFETCH(QByteArray, bytes);
        auto *data = new QMimeData;
        data->setData("text/plain", bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        // No tool is chosen first, so the paste is triggered while the pen is active.
        Part<QAction>(*form, "Paste1")->trigger();
        QTest::keyClick(form.get(), Qt::Key_Return);
        QVERIFY(CanvasShowsGrid(*form));
        // Never more than the grid holds.
        QVERIFY(Part<QAction>(*form, "Undo1")->isEnabled());
    }

    void flips_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("axis");
        QTest::addColumn<QStringList>("rows");
        // Flipping reverses the order of the cells and also swaps each glyph for its mirror image:
        // ╞▌x becomes x▐╡. The 'x' has no mirrored form and is just moved, and the 'q' outside the
        // selection stays put.
        QTest::newRow("selection, horizontally") << true << int(nfo::Axis::Horizontal)
                                                 << QStringList{" x▐╡", " ▄┘┐", "q"};
        QTest::newRow("selection, vertically") << true << int(nfo::Axis::Vertical) << QStringList{" └┌▀", " ╞▌x", "q"};
        // With 80 columns, column c goes to 79 - c: the 'x' moves from column 3 to 76 and the 'q'
        // from 0 to 79.
        QTest::newRow("whole picture, horizontally")
            << false << int(nfo::Axis::Horizontal)
            << QStringList{QString(76, ' ') + "x▐╡", QString(76, ' ') + "▄┘┐", QString(79, ' ') + "q"};
    }
    void flips()
    {
        QFETCH(bool, selected);
        QFETCH(int, axis);
        QFETCH(QStringList, rows);
        startFrom([](nfo::Grid &grid) {
            SetRow(grid, 0, " ╞▌x");
            SetRow(grid, 1, " ┌└▄");
            SetRow(grid, 2, "q");
        });
        choose("select");
        // With no selection made, the flip applies to the whole picture.
        if (selected)
            drag({0, 1}, {1, 3});
        (axis == int(nfo::Axis::Horizontal) ? Part<QAction>(*form, "FlipH1") : Part<QAction>(*form, "FlipV1"))->trigger();
        QCOMPARE(Rows(Cells(), 0, 3), rows);
        QVERIFY(CanvasShowsGrid(*form));
        QCOMPARE(Part<QAction>(*form, "Undo1")->text(), QString("&Undo flip"));
        Part<QAction>(*form, "Undo1")->trigger();
        QCOMPARE(Rows(Cells(), 0, 3), (QStringList{" ╞▌x", " ┌└▄", "q"}));
    }

    // Random presses, drags, keys and tool switches: afterwards the canvas
    // shows the grid, and nothing floats over it.
    void storm()
    {
        // A fixed seed repeats the same sequence of random numbers on each run.
        std::mt19937 rng(11);
        const QList<Qt::Key> keys{Qt::Key_P, Qt::Key_L, Qt::Key_R, Qt::Key_B, Qt::Key_F, Qt::Key_S,
                                  Qt::Key_Escape, Qt::Key_Return, Qt::Key_Delete, Qt::Key_X, Qt::Key_Y};
        // Rows run from -1 to 50 and columns from -1 to 80, one cell past the 50 by 80 grid on
        // each side, so drags also start and end outside it.
        auto cell = [&] { return nfo::Cell{int(rng() % 52) - 1, int(rng() % 82) - 1}; };
        // The left button and the empty modifier set are listed twice to come up half the time, so
        // ordinary drags outnumber the special ones.
        const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::LeftButton, Qt::MiddleButton, Qt::RightButton};
        const Qt::KeyboardModifiers mods[] = {Qt::NoModifier, Qt::NoModifier, Qt::ShiftModifier,
                                              Qt::ControlModifier};
        auto *data = new QMimeData;
        data->setText("storm\n┌┐\n└┘");
        QGuiApplication::clipboard()->setMimeData(data);
        for (int i = 0; i < 3000; ++i) {
            // Out of ten values, five give a drag, three a key, one an undo or redo, and one a
            // clipboard action. Cut is taken a third of the time, and Copy and Paste share the
            // rest evenly.
            const int kind = int(rng() % 10);
            if (kind < 5) {
                const nfo::Cell a = cell(), b = cell();
                drag(a, b, buttons[rng() % 4], mods[rng() % 4], {cell()});
            } else if (kind < 8) {
                QTest::keyClick(form.get(), keys[int(rng() % keys.size())]);
            } else if (kind == 8) {
                (rng() % 2 ? Part<QAction>(*form, "Undo1") : Part<QAction>(*form, "Redo1"))->trigger();
            } else {
                (rng() % 3 == 0 ? Part<QAction>(*form, "Cut1") : rng() % 2 ? Part<QAction>(*form, "Copy1") : Part<QAction>(*form, "Paste1"))->trigger();
            }
            // Codes 176 to 223: the shades, the box drawing characters and the blocks.
            form->setCurrentChar(std::uint8_t(176 + rng() % 48));
            // Paint now and then, so that what a repaint misses stays on the screen.
            if (i % 5 == 0)
                QCoreApplication::processEvents();
        }
        // The last actions may have left a floating block or a selection, and either would make
        // the screen differ from the picture. Both Escapes and the change to the pen come before
        // the comparison for that reason.
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QTest::keyClick(form.get(), Qt::Key_P);
        QVERIFY(CanvasShowsGrid(*form));
        QCOMPARE(shown(), img->picture());
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included here, after the class.
NFO_TEST_MAIN(TestTools)
#include "tst_tools.moc"
