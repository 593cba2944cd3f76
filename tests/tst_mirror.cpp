// The drawing modes of the Tools menu: Mirror (what is drawn is drawn again
// about the centre column, each glyph mirrored, as one step), Shading and
// Half blocks.
#include "DialogAnswers.h"
#include "FileHelpers.h"
#include "GridText.h"
#include "Mirror.h"

#include <QAction>

class TestMirror : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;

    void press(nfo::Cell cell, Qt::MouseButton button = Qt::LeftButton)
    {
        SendMouse(form->frame()->img, QEvent::MouseButtonPress, center(cell), button, button);
    }
    void release(nfo::Cell cell, Qt::MouseButton button = Qt::LeftButton)
    {
        SendMouse(form->frame()->img, QEvent::MouseButtonRelease, center(cell), button, Qt::NoButton);
    }
    void drag(nfo::Cell from, nfo::Cell to)
    {
        press(from);
        SendMouse(form->frame()->img, QEvent::MouseMove, center(to), Qt::NoButton, Qt::LeftButton);
        release(to);
    }
    static QPoint center(nfo::Cell c) { return {c.col * CellWidth + CellWidth / 2, c.row * CellHeight + CellHeight / 2}; }
    const nfo::Grid &cells() const { return form->document().Cells(); }

private slots:
    void init()
    {
        form = NewShownForm();
        ShowWholeCanvas(*form);
        Part<QAction>(*form, "Mirror1")->trigger();
        QVERIFY(form->findChild<QAction *>("Mirror1")->isChecked());
    }
    void cleanup() { form.reset(); }

    // Every glyph painted left of the axis comes back right of it as its
    // mirror image: the flip tables' pairs, the box glyphs, and the rest as
    // they are.
    void everyGlyphMirrored()
    {
        for (int code = 1; code < 256; ++code) {
            const nfo::Cell at{code / 39, code % 39};
            form->setCurrentChar(std::uint8_t(code));
            press(at);
            release(at);
        }
        for (int code = 1; code < 256; ++code) {
            const nfo::Cell at{code / 39, code % 39};
            QCOMPARE(int(cells()[std::size_t(at.row)][std::size_t(at.col)]), code);
            QCOMPARE(int(cells()[std::size_t(at.row)][std::size_t(79 - at.col)]),
                     int(nfo::Mirrored(std::uint8_t(code), nfo::Axis::Horizontal)));
        }
        QCOMPARE(int(nfo::Mirrored(0xC9, nfo::Axis::Horizontal)), 0xBB); // ╔ ╗
        QCOMPARE(int(nfo::Mirrored(0xDD, nfo::Axis::Horizontal)), 0xDE); // ▌ ▐
        QCOMPARE(int(nfo::Mirrored('/', nfo::Axis::Horizontal)), int('\\'));
    }

    // A box frame and its mirror in one drag, taken away by one undo.
    void aFrameAndItsMirrorAsOneStep()
    {
        form->useTool(ToolKind::Frame);
        form->setCurrentChar(0xCD); // a double line
        drag({2, 3}, {6, 12});
        QCOMPARE(int(cells()[2][3]), 0xC9);  // ╔
        QCOMPARE(int(cells()[2][12]), 0xBB); // ╗
        QCOMPARE(int(cells()[2][79 - 3]), 0xBB);
        QCOMPARE(int(cells()[2][79 - 12]), 0xC9);
        QCOMPARE(int(cells()[6][79 - 3]), 0xBC); // ╝
        QCOMPARE(RowText(cells(), 4).size(), 80 - 3);
        form->Undo1Click();
        for (int r = 0; r < cells().height(); ++r)
            QCOMPARE(RowText(cells(), r), QString());
        // Off, a drag draws once.
        Part<QAction>(*form, "Mirror1")->trigger();
        drag({2, 3}, {6, 12});
        QCOMPARE(int(cells()[2][79 - 3]), int(' '));
    }

    // A frame across the axis: where its mirror lands on it, the joining
    // pen joins the two; without it, the mirror is drawn over it.
    void halvesJoinAcrossTheAxis_data()
    {
        QTest::addColumn<bool>("joining");
        QTest::addColumn<int>("meeting");
        QTest::newRow("joining") << true << 0xCB;      // ╦
        QTest::newRow("not joining") << false << 0xC9; // ╔
    }
    void halvesJoinAcrossTheAxis()
    {
        QFETCH(bool, joining);
        QFETCH(int, meeting);
        if (joining)
            Part<QAction>(*form, "Join1")->trigger();
        form->useTool(ToolKind::Frame);
        form->setCurrentChar(0xCD);
        drag({2, 30}, {6, 44});
        // The frame's right corner, col 44, mirrored to col 35, on its top edge.
        QCOMPARE(int(cells()[2][35]), meeting);
        QCOMPARE(int(cells()[2][30]), 0xC9);
        QCOMPARE(int(cells()[2][49]), 0xBB);
    }

    // A fill fills the region it starts in and the mirrored one, as one step.
    void fillMirrored()
    {
        // Two boxes of full blocks, one on each side, not mirror images of each other.
        Part<QAction>(*form, "Mirror1")->trigger();
        form->useTool(ToolKind::Rectangle);
        form->setCurrentChar(219);
        drag({1, 1}, {5, 10});
        drag({1, 60}, {8, 75});
        Part<QAction>(*form, "Mirror1")->trigger();
        form->useTool(ToolKind::Fill);
        form->setCurrentChar(0xDD); // ▌
        press({3, 4});
        release({3, 4});
        QCOMPARE(int(cells()[3][4]), 0xDD);
        QCOMPARE(int(cells()[3][2]), 0xDD);
        // The mirrored start (3, 75) lies on the right box's edge: its blocks become ▐.
        QCOMPARE(int(cells()[1][75]), 0xDE);
        QCOMPARE(int(cells()[8][60]), 0xDE);
        QCOMPARE(int(cells()[3][70]), int(' '));
        QCOMPARE(int(cells()[0][0]), int(' '));
        form->Undo1Click();
        QCOMPARE(int(cells()[3][4]), int(' '));
        QCOMPARE(int(cells()[1][75]), 219);
    }

    // Shading: four clicks step a cell up the shades, the middle button
    // down; a stroke steps each cell it enters once; one step a stroke.
    void shadingSteps()
    {
        Part<QAction>(*form, "Mirror1")->trigger();
        Part<QAction>(*form, "Shading1")->trigger();
        QCOMPARE(Part<QLabel>(*form, "ModeStatus")->text(), QString("Shading"));
        for (const int code : {0xB0, 0xB1, 0xB2, 0xDB, 0xDB}) {
            press({3, 3});
            release({3, 3});
            QCOMPARE(int(cells()[3][3]), code);
        }
        press({3, 3}, Qt::MiddleButton);
        release({3, 3}, Qt::MiddleButton);
        QCOMPARE(int(cells()[3][3]), 0xB2);
        // A letter starts from blank.
        form->document().set({5, 1}, 'A', nfo::StepKind::Paint);
        form->document().endStep();
        // A stroke back and forth over the same cells steps each once.
        press({5, 1});
        SendMouse(form->frame()->img, QEvent::MouseMove, center({5, 6}), Qt::NoButton, Qt::LeftButton);
        SendMouse(form->frame()->img, QEvent::MouseMove, center({5, 2}), Qt::NoButton, Qt::LeftButton);
        release({5, 2});
        for (int c = 1; c <= 6; ++c)
            QCOMPARE(int(cells()[5][std::size_t(c)]), 0xB0);
        form->Undo1Click();
        QCOMPARE(int(cells()[5][1]), int('A'));
        QCOMPARE(int(cells()[5][4]), int(' '));
        Part<QAction>(*form, "Shading1")->trigger();
        QCOMPARE(Part<QLabel>(*form, "ModeStatus")->text(), QString("Pen"));
    }

    // Half blocks: the pen lights the half under the pointer, the middle
    // button darkens it; a drag is a line of pixels, two a cell.
    void halfBlocks()
    {
        Part<QAction>(*form, "Mirror1")->trigger();
        Part<QAction>(*form, "HalfBlocks1")->trigger();
        QCOMPARE(Part<QLabel>(*form, "ModeStatus")->text(), QString("Half blocks"));
        auto click = [&](nfo::Cell cell, bool lower, Qt::MouseButton button) {
            const QPoint at(cell.col * CellWidth + 5, cell.row * CellHeight + (lower ? 14 : 3));
            SendMouse(form->frame()->img, QEvent::MouseButtonPress, at, button, button);
            SendMouse(form->frame()->img, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
        };
        click({3, 3}, false, Qt::LeftButton);
        QCOMPARE(int(cells()[3][3]), 0xDF); // ▀
        click({3, 3}, true, Qt::LeftButton);
        QCOMPARE(int(cells()[3][3]), 0xDB); // █
        click({3, 3}, false, Qt::MiddleButton);
        QCOMPARE(int(cells()[3][3]), 0xDC); // ▄
        // Another glyph is dark in both halves.
        form->document().set({4, 4}, 'A', nfo::StepKind::Paint);
        form->document().endStep();
        click({4, 4}, true, Qt::LeftButton);
        QCOMPARE(int(cells()[4][4]), 0xDC);
        // A steep line of 100 pixels down 10 columns: each of the 50 rows gets both halves along it.
        SendMouse(form->frame()->img, QEvent::MouseButtonPress, {10 * CellWidth + 5, 3}, Qt::LeftButton, Qt::LeftButton);
        SendMouse(form->frame()->img, QEvent::MouseMove, {19 * CellWidth + 5, 49 * CellHeight + 14}, Qt::NoButton,
                  Qt::LeftButton);
        SendMouse(form->frame()->img, QEvent::MouseButtonRelease, {19 * CellWidth + 5, 49 * CellHeight + 14},
                  Qt::LeftButton, Qt::NoButton);
        for (int r = 0; r < 50; ++r) {
            int lit = 0;
            for (int c = 10; c <= 19; ++c)
                lit += cells()[std::size_t(r)][std::size_t(c)] != ' ';
            QVERIFY2(lit >= 1, qPrintable(QString("row %1").arg(r)));
        }
        // It begins in the first cell's top half and ends in the last one's bottom half.
        QVERIFY(cells()[0][10] == 0xDF || cells()[0][10] == 0xDB);
        QVERIFY(cells()[49][19] == 0xDC || cells()[49][19] == 0xDB);
        QCOMPARE(int(cells()[0][11]), int(' '));
        form->Undo1Click();
        QCOMPARE(int(cells()[0][10]), int(' '));

        // The rectangle on the pixel grid: from the top half of (20, 2) to the bottom half of (22, 6).
        form->useTool(ToolKind::Rectangle);
        SendMouse(form->frame()->img, QEvent::MouseButtonPress, {2 * CellWidth + 5, 20 * CellHeight + 3}, Qt::LeftButton,
                  Qt::LeftButton);
        SendMouse(form->frame()->img, QEvent::MouseMove, {6 * CellWidth + 5, 22 * CellHeight + 14}, Qt::NoButton,
                  Qt::LeftButton);
        SendMouse(form->frame()->img, QEvent::MouseButtonRelease, {6 * CellWidth + 5, 22 * CellHeight + 14},
                  Qt::LeftButton, Qt::NoButton);
        QCOMPARE(RowText(cells(), 20).mid(2), QString("\u2588\u2580\u2580\u2580\u2588"));
        QCOMPARE(RowText(cells(), 21).mid(2), QString("\u2588   \u2588"));
        QCOMPARE(RowText(cells(), 22).mid(2), QString("\u2588\u2584\u2584\u2584\u2588"));
        // A fill of its inside pixels, from the top half of (21, 4), makes it whole.
        form->useTool(ToolKind::Fill);
        click({21, 4}, false, Qt::LeftButton);
        for (int r = 20; r <= 22; ++r)
            QCOMPARE(RowText(cells(), r).mid(2), QString(5, QChar(0x2588)));
        QCOMPARE(int(cells()[19][4]), int(' '));
        form->Undo1Click();
        QCOMPARE(RowText(cells(), 21).mid(2), QString("\u2588   \u2588"));
        // With Mirror, the fill fills the mirrored pixels too: the box drawn on the right, by hand.
        for (int r = 20; r <= 22; ++r)
            for (int c = 73; c <= 77; ++c)
                form->document().set({r, c}, cells()[std::size_t(r)][std::size_t(79 - c)], nfo::StepKind::Paint);
        form->document().endStep();
        Part<QAction>(*form, "Mirror1")->trigger();
        click({21, 4}, false, Qt::LeftButton);
        QCOMPARE(RowText(cells(), 21).mid(2, 5), QString(5, QChar(0x2588)));
        QCOMPARE(RowText(cells(), 21).mid(73, 5), QString(5, QChar(0x2588)));
        form->Undo1Click();
        QCOMPARE(RowText(cells(), 21).mid(73, 5), QString("\u2588   \u2588"));
        Part<QAction>(*form, "Mirror1")->trigger();
        form->useTool(ToolKind::Pen);
        Part<QAction>(*form, "HalfBlocks1")->trigger();
        QCOMPARE(Part<QLabel>(*form, "ModeStatus")->text(), QString("Pen"));
    }

    // Typing writes its mirror image too: the letters at the mirrored places.
    void typingMirrored()
    {
        form->useTool(ToolKind::Text);
        press({1, 2});
        release({1, 2});
        QTest::keyClicks(form->frame()->img, "(a/");
        QCOMPARE(RowText(cells(), 1).mid(2, 3), QString("(a/"));
        QCOMPARE(RowText(cells(), 1).mid(75, 3), QString("\\a)"));
    }
};

QTEST_MAIN(TestMirror)
#include "tst_mirror.moc"
