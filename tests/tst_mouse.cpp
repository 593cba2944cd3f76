#include "BoxArms.h"
#include "Document.h"
#include "JoiningPen.h"
#include "PaintSpy.h"
#include "TestSupport.h"

#include <QLabel>
#include <QPaintEvent>
#include <QWindow>

#include <algorithm>
#include <random>


namespace {

using MouseStep = std::tuple<QEvent::Type, QPoint, Qt::MouseButton, Qt::MouseButtons, Qt::KeyboardModifiers>;

// Lists the cells that aren't blank as row * 100 + column, in row order, so row 2, column 2 gives
// 202. The numbers stay unique as long as a row has at most 100 columns. The list says where
// something is stored, not which code, so tests that care about the code read the cell itself.
QList<int> StoredCells(const nfo::Grid &cells)
{
    QList<int> stored;
    for (int r = 0; r < nfo::GridRows; ++r)
        for (int c = 0; c < nfo::GridCols; ++c)
            if (cells[r][c] != nfo::BlankChar)
                stored << r * 100 + c;
    return stored;
}

} // namespace

class TestMouse : public QObject {
    Q_OBJECT
    std::unique_ptr<TForm1> form;
    // This refers to the live grid, which changes with the next event. A test that needs an
    // earlier state copies it into an nfo::Grid of its own.
    const nfo::Grid &Cells() const { return form->document().Cells(); }
    ImageView *img = nullptr;

    // The button is the one that changed and buttons is the state after the event, as in Qt's own
    // mouse events: a press includes its button in buttons, a release leaves it out, and a move
    // passes NoButton. The point may lie outside the canvas, which the capture tests rely on.
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        SendMouse(img, type, p, button, buttons, mods);
    }
    void click(QPoint p, Qt::MouseButton b)
    {
        send(QEvent::MouseButtonPress, p, b, b);
        send(QEvent::MouseButtonRelease, p, b, Qt::NoButton);
    }

private slots:
    // The whole canvas is put in view so that no cell is out of reach of the middle button, which
    // works only over the visible part. The character is set to 219 because a new form starts with
    // 176, and the tests compare with 219.
    void init()
    {
        form = NewShownForm();
        img = form->frame()->img;
        form->setCurrentChar(219);
        ShowWholeCanvas(*form);
    }
    void cleanup() { form.reset(); }

    void leftClickPaintsAndStores()
    {
        click({25, 40}, Qt::LeftButton);
        QCOMPARE(int(Cells()[2][2]), 219);
        // The list must hold 202 alone, which shows that the click did not spill into a
        // neighbouring cell.
        QCOMPARE(StoredCells(Cells()), QList<int>{202});
        QVERIFY(CellShows(img->picture(), 2, 2, 219, *form->canvasAtlas()));
        QVERIFY(CanvasShowsGrid(*form));
        QVERIFY(form->isWindowModified());
    }

    void middleClickBlanks()
    {
        click({25, 40}, Qt::LeftButton);
        // A different pixel of the same cell: (21,37) and (25,40) both lie in columns 20 to 29 and
        // rows 36 to 53 of pixels. With the cell blank again the grid is as it was at the start,
        // and the window must no longer count as modified.
        click({21, 37}, Qt::MiddleButton);
        QCOMPARE(int(Cells()[2][2]), 32);
        QVERIFY(CanvasShowsGrid(*form));
        QVERIFY(!form->isWindowModified());
    }

    void rightClickDoesNothing()
    {
        // A deep copy keeps the pixels from before the click, whatever is later painted into the
        // canvas's own image.
        const QImage before = img->picture().copy();
        click({25, 40}, Qt::RightButton);
        QCOMPARE(img->picture(), before);
        QVERIFY(StoredCells(Cells()).isEmpty());
    }

    // Modifiers don't matter on a press, unlike on a move: the shift drag in strokes_data paints
    // its first cell and then nothing more.
    void clickWithModifierStillPaints()
    {
        send(QEvent::MouseButtonPress, {25, 40}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(int(Cells()[2][2]), 219);
    }

    // Qt sends a double click in place of the second press, so a canvas that handled only presses
    // would miss every other click of a quick series. Switching to 178 in between makes the second
    // paint visible in a cell that already holds 219.
    void doubleClickIsASecondPress()
    {
        click({25, 40}, Qt::LeftButton);
        form->setCurrentChar(178);
        send(QEvent::MouseButtonDblClick, {25, 40}, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(int(Cells()[2][2]), 178);
        QVERIFY(CanvasShowsGrid(*form));
    }

    // Each row gives the events in order and the cells that must be left afterwards, in the form
    // StoredCells returns. L, M and N only shorten the steps.
    void strokes_data()
    {
        QTest::addColumn<QList<MouseStep>>("steps");
        QTest::addColumn<QList<int>>("stored");
        const auto L = Qt::LeftButton, M = Qt::MiddleButton, N = Qt::NoButton;
        const auto none = Qt::NoModifier;
        QList<MouseStep> row;
        row << MouseStep{QEvent::MouseButtonPress, {5, 5}, L, L, none};
        QList<int> cols;
        for (int x = 15; x <= 95; x += 10)
            row << MouseStep{QEvent::MouseMove, {x, 5}, N, L, none};
        for (int c = 0; c <= 9; ++c)
            cols << c;
        QTest::newRow("drag (5,5) to (95,5) stores columns 0..9") << row << cols;

        QList<int> forty;
        for (int c = 0; c <= 40; ++c)
            forty << c;
        // A fast pointer skips cells between two events, so the canvas has to fill the line
        // between them. The moves end in columns 20 and 40, and the columns between must be stored
        // too, 41 cells with the first.
        QTest::newRow("40 cells in two moves, no gap")
            << QList<MouseStep>{{QEvent::MouseButtonPress, {5, 5}, L, L, none},
                                {QEvent::MouseMove, {205, 5}, N, L, none},
                                {QEvent::MouseMove, {405, 5}, N, L, none}}
            << forty;
        QTest::newRow("shift drag paints nothing after the first cell")
            << QList<MouseStep>{{QEvent::MouseButtonPress, {5, 5}, L, L, none},
                                {QEvent::MouseMove, {55, 5}, N, L, Qt::ShiftModifier},
                                {QEvent::MouseMove, {95, 5}, N, L, Qt::ShiftModifier}}
            << QList<int>{0};
        // The move carries both buttons although no press of the middle one was sent. The state in
        // the event alone has to stop the painting.
        QTest::newRow("two buttons held paint nothing")
            << QList<MouseStep>{{QEvent::MouseButtonPress, {5, 5}, L, L, none},
                                {QEvent::MouseMove, {55, 5}, N, L | M, none}}
            << QList<int>{0};
        // The press is in row 1 and the move in row 2. At x = -5 the expected column is 0, as when
        // -5 / 10 is cut towards zero, so the cells are 100 and 200. Rounding down would give
        // column -1 and lose cell 200.
        QTest::newRow("under the left capture, just left of the canvas is column 0")
            << QList<MouseStep>{{QEvent::MouseButtonPress, {5, 23}, L, L, none},
                                {QEvent::MouseMove, {-5, 40}, N, L, none}}
            << QList<int>{100, 200};
        // The press is in column 78 and the first move runs to column 120, so only 78 and 79 are
        // on the grid. The second move heads for column -300, row -166 and has already left row 0
        // upwards, near row -16, by the time it passes column 79, so it adds nothing.
        QTest::newRow("drag off the canvas stores only inside")
            << QList<MouseStep>{{QEvent::MouseButtonPress, {785, 5}, L, L, none},
                                {QEvent::MouseMove, {1200, 5}, N, L, none},
                                {QEvent::MouseMove, {-3000, -3000}, N, L, none}}
            << QList<int>{78, 79};
        // These points are a whole cell or more off the canvas: column -5, row -2 and column 90.
        // None may be pulled in to the nearest edge, or cell 0 would be blanked by the first two.
        QTest::newRow("middle press outside under the left capture stores nothing")
            << QList<MouseStep>{{QEvent::MouseButtonPress, {5, 5}, L, L, none},
                                {QEvent::MouseButtonPress, {-50, 5}, M, L | M, none},
                                {QEvent::MouseButtonPress, {5, -50}, M, L | M, none},
                                {QEvent::MouseButtonPress, {900, 5}, M, L | M, none}}
            << QList<int>{0};
        // At x = -5 the column would come out as 0, as in the left drag above, and cell 0 would be
        // blanked. It must survive, since after the release nothing holds the capture any more.
        QTest::newRow("middle press without the left capture is ignored outside")
            << QList<MouseStep>{{QEvent::MouseButtonPress, {5, 5}, L, L, none},
                                {QEvent::MouseButtonRelease, {5, 5}, L, N, none},
                                {QEvent::MouseButtonPress, {-5, 5}, M, M, none}}
            << QList<int>{0};
        // Row 1 is filled first so that a wrong move would show. The middle press is in row 0,
        // column 9, which is blank already, and the two moves end just outside the left and top
        // edges. If the first were taken, its line down to row 1 would blank cells that are
        // expected to stay.
        QTest::newRow("middle-only moves outside the canvas are ignored")
            << QList<MouseStep>{{QEvent::MouseButtonPress, {5, 23}, L, L, none},
                                {QEvent::MouseMove, {95, 23}, N, L, none},
                                {QEvent::MouseButtonRelease, {95, 23}, L, N, none},
                                {QEvent::MouseButtonPress, {95, 5}, M, M, none},
                                {QEvent::MouseMove, {-5, 23}, N, M, none},
                                {QEvent::MouseMove, {45, -5}, N, M, none}}
            << QList<int>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
        // The middle drag runs from column 2 to column 7, both ends included, which leaves 0 and 1
        // on one side and 8 and 9 on the other.
        QTest::newRow("middle drag blanks the crossed cells")
            << QList<MouseStep>{{QEvent::MouseButtonPress, {5, 5}, L, L, none},
                                {QEvent::MouseMove, {95, 5}, N, L, none},
                                {QEvent::MouseButtonRelease, {95, 5}, L, N, none},
                                {QEvent::MouseButtonPress, {25, 5}, M, M, none},
                                {QEvent::MouseMove, {75, 5}, N, M, none}}
            << QList<int>{0, 1, 8, 9};
    }
    void strokes()
    {
        QFETCH(QList<MouseStep>, steps);
        QFETCH(QList<int>, stored);
        for (const auto &[type, p, button, buttons, mods] : steps)
            send(type, p, button, buttons, mods);
        QCOMPARE(StoredCells(Cells()), stored);
        QVERIFY(CanvasShowsGrid(*form));
    }

    // Each edit is one step per stroke; undo and redo restore grid and canvas exactly.
    void undoRedo_data()
    {
        QTest::addColumn<QList<MouseStep>>("steps");
        // undoSteps counts the steps that the listed events add on top of the row of blocks drawn
        // beforehand, and undoText is the caption of the undo item right after them.
        QTest::addColumn<int>("undoSteps");
        QTest::addColumn<QString>("undoText");
        const auto L = Qt::LeftButton, M = Qt::MiddleButton, N = Qt::NoButton;
        const auto none = Qt::NoModifier;
        const auto press = QEvent::MouseButtonPress, move = QEvent::MouseMove, release = QEvent::MouseButtonRelease;
        QTest::newRow("click") << QList<MouseStep>{{press, {25, 40}, L, L, none}, {release, {25, 40}, L, N, none}}
                               << 1 << "&Undo paint";
        QTest::newRow("stroke") << QList<MouseStep>{{press, {5, 5}, L, L, none},
                                                    {move, {305, 95}, N, L, none},
                                                    {release, {305, 95}, L, N, none}}
                                << 1 << "&Undo paint";
        // At y = 113 this is row 6, the row that undoRedo fills beforehand, so there is something
        // to blank in columns 0 to 40.
        QTest::newRow("blanking stroke") << QList<MouseStep>{{press, {5, 113}, M, M, none},
                                                             {move, {405, 113}, N, M, none},
                                                             {release, {405, 113}, M, N, none}}
                                         << 1 << "&Undo blank";
        QTest::newRow("stroke that crosses itself")
            << QList<MouseStep>{{press, {5, 5}, L, L, none},      {move, {205, 5}, N, L, none},
                                {move, {105, 95}, N, L, none},    {move, {105, -50}, N, L, none},
                                {move, {5, 113}, N, L, none},     {release, {5, 113}, L, N, none}}
            << 1 << "&Undo paint";
        // Row 16 is blank already, so the stroke adds no step. The caption still says paint
        // because it belongs to the row of blocks, the last step that changed anything.
        QTest::newRow("stroke that changes nothing")
            << QList<MouseStep>{{press, {5, 300}, M, M, none},
                                {move, {405, 300}, N, M, none},
                                {release, {405, 300}, M, N, none}}
            << 0 << "&Undo paint";
        // The middle press ends the left stroke, its blanking is a step of its own, and the left
        // drag that goes on after it is a third. The last of them paints, hence the caption.
        QTest::newRow("stroke broken off by a second button")
            << QList<MouseStep>{{press, {5, 5}, L, L, none},          {move, {105, 5}, N, L, none},
                                {press, {5, 113}, M, L | M, none},    {release, {5, 113}, M, L, none},
                                {move, {305, 5}, N, L, none},         {release, {305, 5}, L, N, none}}
            << 3 << "&Undo paint";
    }
    void undoRedo()
    {
        QFETCH(QList<MouseStep>, steps);
        QFETCH(int, undoSteps);
        QFETCH(QString, undoText);
        // Row 6 holds full blocks to blank, as one step that stays.
        form->setCurrentChar(219);
        send(QEvent::MouseButtonPress, {5, 113}, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, {795, 113}, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {795, 113}, Qt::LeftButton, Qt::NoButton);
        const nfo::Grid before = Cells();
        // A code other than 219, or strokes that end in row 6 would put back what is already there
        // and change nothing.
        form->setCurrentChar(177);
        for (const auto &[type, p, button, buttons, mods] : steps)
            send(type, p, button, buttons, mods);
        const nfo::Grid after = Cells();
        QCOMPARE(Part<QAction>(*form, "Undo1")->text(), undoText);
        for (int i = 0; i < undoSteps; ++i) {
            QVERIFY(Part<QAction>(*form, "Undo1")->isEnabled());
            Part<QAction>(*form, "Undo1")->trigger();
        }
        QVERIFY(Cells() == before);
        QVERIFY(CanvasShowsGrid(*form));
        // The row of blocks is the only step left.
        QCOMPARE(Part<QAction>(*form, "Undo1")->text(), QString("&Undo paint"));
        Part<QAction>(*form, "Undo1")->trigger();
        QVERIFY(Cells() == nfo::NewGrid());
        QVERIFY(!Part<QAction>(*form, "Undo1")->isEnabled());
        // One redo more than undoSteps, because the row of blocks was undone as well. Afterwards
        // the history is at its end, so the item is disabled and its caption names no edit.
        for (int i = 0; i <= undoSteps; ++i)
            Part<QAction>(*form, "Redo1")->trigger();
        QVERIFY(Cells() == after);
        QVERIFY(CanvasShowsGrid(*form));
        QVERIFY(!Part<QAction>(*form, "Redo1")->isEnabled());
        QCOMPARE(Part<QAction>(*form, "Redo1")->text(), QString("&Redo"));
    }

    void undoRepaintsOnlyItsCellsAndKeepsThePalette()
    {
        click({25, 40}, Qt::LeftButton);
        click({505, 400}, Qt::LeftButton);
        // Index 3 of pm1 is the item for 219, whatever the handler's name says. Picking it checks
        // that item, so the test can tell whether undo moves the mark or the current character.
        form->n223Click(Part<PaletteMenu>(*form, "pm1")->actions().at(3));
        PaintSpy spy;
        // Paints still pending from the clicks and the pick are handled before the spy is
        // installed, or they would be counted as the undo's.
        QCoreApplication::processEvents();
        img->installEventFilter(&spy);
        Part<QAction>(*form, "Undo1")->trigger();
        Part<QAction>(*form, "Undo1")->trigger();
        QCoreApplication::processEvents();
        img->removeEventFilter(&spy);
        // (505,400) is column 50, row 22, so its cell starts at (500,396). Two separate rectangles
        // are expected: the bounding box of both cells would be far larger than what changed.
        QCOMPARE(spy.painted, QRegion(20, 36, 10, 18) + QRegion(500, 396, 10, 18));
        QVERIFY(Part<PaletteMenu>(*form, "pm1")->actions().at(3)->isChecked());
        QCOMPARE(int(form->CurrentChar()), 219);
    }

    void undoDuringAStrokeEndsItFirst()
    {
        send(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, {95, 5}, Qt::NoButton, Qt::LeftButton);
        // The button is still down here. The undo has to close the open stroke as a step and then
        // take back that same step, or the cells painted so far would stay behind.
        Part<QAction>(*form, "Undo1")->trigger();
        QVERIFY(Cells() == nfo::NewGrid());
        QVERIFY(CanvasShowsGrid(*form));
        // The drag goes on as a new stroke.
        send(QEvent::MouseMove, {95, 23}, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {95, 23}, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(int(Cells()[1][9]), 219);
        Part<QAction>(*form, "Redo1")->trigger(); // nothing to redo: the new stroke dropped it
        QCOMPARE(int(Cells()[0][0]), 32);
        Part<QAction>(*form, "Undo1")->trigger();
        QVERIFY(Cells() == nfo::NewGrid());
    }

    // Without the left button's capture, the canvas hears only what happens
    // over the part of it that the frame shows.
    void reachWithoutTheLeftCapture()
    {
        // A new form replaces the one from init, this time without showing the whole canvas, so
        // that part of it lies outside the frame. The old canvas goes with its form, so img has to
        // be set again.
        form = NewShownForm();
        img = form->frame()->img;
        form->setCurrentChar(219);
        const int visibleRows = form->frame()->viewport()->height() / 18;
        // The test needs hidden rows both in the column of 50 blocks and at row 45, where the left
        // press lands later on.
        QVERIFY(visibleRows < 40);
        // Column 5 full of blocks, rows 0 to 49, drawn under the capture.
        send(QEvent::MouseButtonPress, {55, 5}, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, {55, 899}, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {55, 899}, Qt::LeftButton, Qt::NoButton);
        for (int r = 0; r < 50; ++r)
            QCOMPARE(int(Cells()[r][5]), 219);

        // A middle drag down past the frame blanks only what can be seen.
        send(QEvent::MouseButtonPress, {55, 10 * 18 + 5}, Qt::MiddleButton, Qt::MiddleButton);
        // Steps of 9 pixels are half a row, so two events fall in each row and none is skipped
        // even if the canvas did not fill the gaps.
        for (int y = 10 * 18 + 5; y < 900; y += 9)
            send(QEvent::MouseMove, {55, y}, Qt::NoButton, Qt::MiddleButton);
        send(QEvent::MouseButtonRelease, {55, 895}, Qt::MiddleButton, Qt::NoButton);
        for (int r = 0; r < 50; ++r)
            QCOMPARE(int(Cells()[r][5]), r >= 10 && r < visibleRows ? 32 : 219);

        // A left press that the middle button's grab hands over from off the
        // view takes no capture: its drag paints nothing.
        const nfo::Grid before = Cells();
        // Row 0, column 20 is blank, so this press changes nothing by itself. It only makes the
        // middle button the one that is held when the left one goes down.
        send(QEvent::MouseButtonPress, {205, 5}, Qt::MiddleButton, Qt::MiddleButton);
        send(QEvent::MouseButtonPress, {205, 45 * 18}, Qt::LeftButton, Qt::MiddleButton | Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {205, 45 * 18}, Qt::MiddleButton, Qt::LeftButton);
        send(QEvent::MouseMove, {305, 5}, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, {405, 95}, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {405, 95}, Qt::LeftButton, Qt::NoButton);
        QVERIFY(Cells() == before);
        QVERIFY(CanvasShowsGrid(*form));
    }

    // A middle drag that starts on another control blanks the cells it then
    // crosses on the canvas, as one stroke.
    void middleDragFromTheBarBlanks()
    {
        send(QEvent::MouseButtonPress, {5, 95}, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, {395, 95}, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {395, 95}, Qt::LeftButton, Qt::NoButton);
        QWindow *window = form->windowHandle();
        // Events sent to the window need its coordinates, so points in a child widget are mapped
        // up to the form. Qt then delivers them as it would for a real pointer, which sending
        // straight to img would bypass.
        auto at = [&](QWidget *w, QPoint p) { return w->mapTo(form.get(), p); };
        QTest::mousePress(window, Qt::MiddleButton, {}, at(Part<ImageView>(*form, "Image2"), {1, 95}));
        QTest::mouseMove(window, at(img, {105, 95}));
        QTest::mouseMove(window, at(img, {305, 95}));
        QTest::mouseRelease(window, Qt::MiddleButton, {}, at(img, {305, 95}));
        // The drag enters at x = 105 and ends at x = 305, so columns 10 to 30 are blanked and the
        // rest of row 5 stays. The press on Image2 leaves no mark on the canvas.
        for (int c = 0; c < 40; ++c)
            QCOMPARE(int(Cells()[5][c]), c >= 10 && c <= 30 ? 32 : 219);
        QVERIFY(CanvasShowsGrid(*form));
        Part<QAction>(*form, "Undo1")->trigger();
        for (int c = 0; c < 40; ++c)
            QCOMPARE(int(Cells()[5][c]), 219);
    }

    // A glyph wider and taller than the cell, painted just off the grid under
    // the capture, still shows the part of it that reaches onto the canvas.
    void wideGlyphsReachBackOntoTheCanvas()
    {
        form->setCanvasFont(QFont("Terminal", 28));
        const nfo::GlyphAtlas &atlas = *form->canvasAtlas();
        // If the glyph did not overhang its cell, a glyph drawn off the grid would show nothing
        // and the comparison below would pass for no reason.
        QVERIFY(atlas.width(221) > CellWidth && atlas.height() > CellHeight);
        form->setCurrentChar(221); // the paper of the left half block paints over its neighbour's ink
        QImage expected = img->picture().copy();
        send(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, {-15, 5}, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, {-15, -25}, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {-15, -25}, Qt::LeftButton, Qt::NoButton);
        // The blits follow the order of the stroke: cell (0,0), then one column to the left, then
        // one row up as well. The glyphs overlap and each brings its own background, so another
        // order would give another picture.
        atlas.blit(expected, 0, 0, 221);
        atlas.blit(expected, -CellWidth, 0, 221);
        atlas.blit(expected, -CellWidth, -CellHeight, 221);
        QCOMPARE(img->picture().copy(0, 0, 60, 60), expected.copy(0, 0, 60, 60));
        QCOMPARE(StoredCells(Cells()), QList<int>{0});
    }

    // Off by default; on, a drag joins the line it crosses, on the screen as in
    // the grid, and the stroke with the neighbours it changed is one step.
    void joiningPenInTheWindow()
    {
        QVERIFY(!Part<QAction>(*form, "Join1")->isChecked());
        QCOMPARE(Part<QAction>(*form, "Join1")->shortcut(), QKeySequence(Qt::Key_J));
        form->setCurrentChar(179); // │ down column 3
        send(QEvent::MouseButtonPress, {35, 5}, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, {35, 95}, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {35, 95}, Qt::LeftButton, Qt::NoButton);
        // The key has to reach the window's shortcut, so this goes to the form. The pen is then on
        // for the next stroke, and the label in the status bar shows it.
        QTest::keyClick(form.get(), Qt::Key_J);
        QVERIFY(Part<QAction>(*form, "Join1")->isChecked());
        QVERIFY(Part<QLabel>(*form, "JoinStatus")->isVisibleTo(form.get()));
        const nfo::Grid before = Cells();
        form->setCurrentChar(205); // ═ across row 2
        send(QEvent::MouseButtonPress, {5, 41}, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, {65, 41}, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {65, 41}, Qt::LeftButton, Qt::NoButton);
        // The line down column 3 is single and the new one across row 2 is double, so the crossing
        // becomes the glyph with a single vertical and a double horizontal line. Without joining
        // it would be plain 205.
        QCOMPARE(int(Cells()[2][3]), 216); // ╪
        QCOMPARE(int(Cells()[2][0]), 205);
        QCOMPARE(int(Cells()[2][6]), 205);
        QVERIFY(CanvasShowsGrid(*form));
        // Blanking the cell right of the junction takes its arm away.
        send(QEvent::MouseButtonPress, {45, 41}, Qt::MiddleButton, Qt::MiddleButton);
        send(QEvent::MouseButtonRelease, {45, 41}, Qt::MiddleButton, Qt::NoButton);
        QCOMPARE(int(Cells()[2][3]), 181); // ╡
        QVERIFY(CanvasShowsGrid(*form));
        // Two steps come off: the blanking together with the junction it changed, and the double
        // line together with the crossing it made.
        Part<QAction>(*form, "Undo1")->trigger();
        Part<QAction>(*form, "Undo1")->trigger();
        QVERIFY(Cells() == before);
        QVERIFY(CanvasShowsGrid(*form));
        // Off again, the pen paints as it always did.
        QTest::keyClick(form.get(), Qt::Key_J);
        send(QEvent::MouseButtonPress, {5, 41}, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, {65, 41}, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {65, 41}, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(int(Cells()[2][3]), 205);
    }

    void clickRepaintsOnlyItsCell()
    {
        PaintSpy spy;
        QCoreApplication::processEvents();
        img->installEventFilter(&spy);
        click({25, 40}, Qt::LeftButton);
        QCoreApplication::processEvents();
        img->removeEventFilter(&spy);
        QCOMPARE(spy.painted.boundingRect(), QRect(20, 36, 10, 18));
    }

    void randomStorm()
    {
        std::mt19937 rng(12345);
        const Qt::MouseButton buttonChoice[] = {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton};
        const int codes[] = {176, 196, 205, 216, 215, 186, 179, 219};
        std::uniform_int_distribution<int> coord(-100000, 100000), small(-20, 820), kind(0, 3), pick(0, 2),
            mod(0, 7), bits(0, 7), codeIdx(0, 7), history(0, 9);
        const nfo::Grid initial = Cells();
        // Each step made with Join on, as it is recorded: every box glyph it
        // wrote is the joining table's answer for the arms that meet its
        // neighbours', but where the pen put its own code unjoined.
        int joinedSteps = 0;
        QString wrongJunction;
        const auto watch = connect(&form->document(), &nfo::Document::stepRecorded, this, [&] {
            if (!Part<QAction>(*form, "Join1")->isChecked() || !wrongJunction.isEmpty())
                return;
            ++joinedSteps;
            const nfo::Grid &grid = Cells();
            const nfo::Edit none;
            for (const nfo::CellChange &run : form->document().history().lastApplied()) {
                if (run.isShape())
                    continue;
                for (int i = run.index(); i < run.index() + run.count(); ++i) {
                    const nfo::Cell cell{i / grid.width(), i % grid.width()};
                    const std::uint8_t code = grid.at(cell);
                    if (!nfo::ArmsOf(code) || code == form->CurrentChar())
                        continue;
                    const std::uint8_t wanted = nfo::GlyphForArms(nfo::ConnectedArms(grid, none, cell), nfo::Weight::Single);
                    if (code != wanted)
                        wrongJunction = QStringLiteral("row %1, column %2: %3 where its arms make %4")
                                            .arg(cell.row).arg(cell.col).arg(code).arg(wanted);
                }
            }
        });
        Qt::MouseButtons held;
        for (int i = 0; i < 200000; ++i) {
            const bool near = rng() % 2;
            const QPoint p = near ? QPoint(small(rng), small(rng) * 9 / 8) : QPoint(coord(rng), coord(rng));
            Qt::KeyboardModifiers mods;
            const int m = mod(rng);
            if (m & 1) mods |= Qt::ShiftModifier;
            if (m == 2) mods |= Qt::ControlModifier;
            if (m == 4) mods |= Qt::AltModifier;
            switch (kind(rng)) {
            case 0: {
                const Qt::MouseButton b = buttonChoice[pick(rng)];
                held |= b;
                send(rng() % 8 ? QEvent::MouseButtonPress : QEvent::MouseButtonDblClick, p, b, held, mods);
                break;
            }
            case 1: {
                const Qt::MouseButton b = buttonChoice[pick(rng)];
                held &= ~Qt::MouseButtons(b);
                send(QEvent::MouseButtonRelease, p, b, held, mods);
                break;
            }
            case 2: {
                // Now and then an undo or a redo, mid-stroke or not.
                const int h = history(rng);
                if (h == 0)
                    Part<QAction>(*form, "Undo1")->trigger();
                else if (h == 1)
                    Part<QAction>(*form, "Redo1")->trigger();
                else
                    send(QEvent::MouseMove, p, Qt::NoButton, held, mods);
                break;
            }
            default:
                send(QEvent::MouseMove, p, Qt::NoButton, bits(rng) < 5 ? held : Qt::MouseButtons(bits(rng)), mods);
                break;
            }
            if (i % 5000 == 0)
                form->setCurrentChar(std::uint8_t(codes[codeIdx(rng)]));
            if (i % 20000 == 0)
                Part<QAction>(*form, "Join1")->toggle();
        }
        disconnect(watch);
        QVERIFY2(wrongJunction.isEmpty(), qPrintable(wrongJunction));
        QVERIFY2(joinedSteps > 50, qPrintable(QString::number(joinedSteps)));
        QVERIFY(!StoredCells(Cells()).isEmpty());
        QVERIFY(CanvasShowsGrid(*form));
        // Only what the storm can put: a blank, a code it drew with, or a box glyph the joining made.
        for (const auto &row : Cells())
            for (std::uint8_t code : row)
                QVERIFY2(code == nfo::BlankChar || std::count(std::begin(codes), std::end(codes), code) == 1
                             || nfo::ArmsOf(code),
                         qPrintable(QString::number(code)));
        const nfo::Grid final = Cells();
        int undone = 0;
        for (; Part<QAction>(*form, "Undo1")->isEnabled(); ++undone)
            Part<QAction>(*form, "Undo1")->trigger();
        QVERIFY(Cells() == initial);
        QVERIFY(CanvasShowsGrid(*form));
        // Steps undone in the storm and never redone lie beyond the final grid.
        for (int i = 0; i < undone; ++i)
            Part<QAction>(*form, "Redo1")->trigger();
        QVERIFY(Cells() == final);
        QVERIFY(CanvasShowsGrid(*form));
    }
};

// A class with Q_OBJECT that is declared in a .cpp file needs its moc output included in that same
// file, after the class.
NFO_TEST_MAIN(TestMouse)
#include "tst_mouse.moc"
