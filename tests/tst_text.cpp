#include "Formats.h"
#include "Cp437.h"
#include "DialogAnswers.h"
#include "GridText.h"
#include "Document.h"
#include "FileHelpers.h"
#include "TextCodec.h"

#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>


namespace {

// Keys as a user presses them: "<Name>" is a named key, anything else is typed.
void Press(QWidget *w, const QStringList &keys)
{
    // A name in angle brackets that is missing here raises no error: it falls through to the last
    // loop and is typed character by character, so a misspelt key shows up as text in the grid.
    static const QHash<QString, Qt::Key> named{
        {"<Left>", Qt::Key_Left}, {"<Right>", Qt::Key_Right}, {"<Up>", Qt::Key_Up}, {"<Down>", Qt::Key_Down},
        {"<Home>", Qt::Key_Home}, {"<End>", Qt::Key_End}, {"<Enter>", Qt::Key_Return}, {"<BS>", Qt::Key_Backspace},
        {"<Del>", Qt::Key_Delete}, {"<Tab>", Qt::Key_Tab}, {"<BackTab>", Qt::Key_Backtab}, {"<Ins>", Qt::Key_Insert}, {"<Esc>", Qt::Key_Escape},
        {"<PgUp>", Qt::Key_PageUp}, {"<PgDn>", Qt::Key_PageDown}};
    // Each string is one named key or a run of typed characters: "abc" makes three keystrokes,
    // while "End" in brackets makes one.
    for (const QString &k : keys) {
        if (named.contains(k)) {
            QTest::keyClick(w, named[k]);
            continue;
        }
        // "<C-Home>": the key with Ctrl.
        if (k.startsWith("<C-") && named.contains("<" + k.mid(3))) {
            // Dropping the first three characters of the Ctrl form leaves "Home" with its closing
            // bracket; putting the opening bracket back gives the plain name that the table knows.
            QTest::keyClick(w, named["<" + k.mid(3)], Qt::ControlModifier);
            continue;
        }
        // The key code comes from the upper-case letter and the text carries the character as
        // written, so "a" arrives as the A key with the text "a". Passing the text explicitly also
        // lets characters without a key of their own through, such as box lines. The loop goes by
        // UTF-16 units, which is enough for the characters used here.
        for (QChar ch : k) {
            const auto key = Qt::Key(ch.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, w, key, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, key, QString(ch), Qt::NoModifier);
        }
    }
}

} // namespace

class TestText : public QObject, FormFixture {
    Q_OBJECT

    void clickCell(nfo::Cell cell, Qt::MouseButton b = Qt::LeftButton)
    {
        // A cell is given row first, but x comes from the column and y from the row. The few
        // pixels added put the point inside the cell instead of on the edge it shares with its
        // neighbour.
        click(QPoint(cell.col * CellWidth + 3, cell.row * CellHeight + 5), b);
    }
    // Chooses the Text tool and puts the caret in `cell`, as its key and a click do.
    void typeAt(nfo::Cell cell)
    {
        // The key goes to the window, where T is a shortcut while no caret is set. Once the caret
        // stands in the picture the same letter is typed instead, so this order of key, then click
        // matters. A failed check returns from this helper only, and the calling test runs on.
        QTest::keyClick(form.get(), Qt::Key_T);
        QVERIFY(Part<QAction>(*form, "Text1")->isChecked());
        clickCell(cell);
        // The caret is compared in canvas pixels, one cell in size, so this holds only while the
        // picture is shown at its natural scale.
        QCOMPARE(img->caret(), QRect(cell.col * CellWidth, cell.row * CellHeight, CellWidth, CellHeight));
    }
    void startFrom(const std::function<void(nfo::Grid &)> &fill) { StartFrom(*form, fill); }

private slots:
    // Runs before each test function and again before each of its data rows.
    void init() { openForm(); }
    void cleanup() { closeForm(); }

    // Each row starts with `before` in row 2 and the caret at column `col` of that row. The
    // expected rows are written without trailing blanks, so "" stands for a blank row.
    void typing_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("rows"); // rows 2 and 3 afterwards
        QTest::addColumn<int>("caretRow");
        QTest::addColumn<int>("caretCol");
        QTest::addColumn<QString>("note");
        // One glyph in column 79, the last of the 80, so a shift to the right has nowhere to put
        // it.
        const QString full = QString(79, ' ') + "x";
        // The letters replace columns 5 to 7, W in column 8 stays, and the caret ends on it.
        QTest::newRow("overwrite") << 5 << "     XYZW" << QStringList{"abc"} << QStringList{"     abcW", ""} << 2 << 8
                                   << "";
        // In insert mode XYZ moves from column 5 to column 7 to make room for two letters.
        QTest::newRow("insert") << 5 << "     XYZ" << QStringList{"<Ins>", "ab"} << QStringList{"     abXYZ", ""} << 2
                                << 7 << "";
        // The insertion is refused as a whole: neither the row nor the caret changes, and the note
        // gives the reason.
        QTest::newRow("insert that would push a glyph off")
            << 5 << full << QStringList{"<Ins>", "a"} << QStringList{full, ""} << 2 << 5 << "row is full";
        // "a" goes to column 78 and "b" to 79. The caret cannot go on to 80, so it stays on the
        // cell just written, and "c" is turned away instead of replacing "b".
        QTest::newRow("the last column keeps the caret and writes no more")
            << 78 << "" << QStringList{"abc"} << QStringList{QString(78, ' ') + "ab", ""} << 2 << 79 << "last column";
        // With the caret still on the filled last cell, backspace clears column 79 itself, not
        // column 78 to its left. The cell then counts as free, so "x" is accepted.
        QTest::newRow("backspace at the end takes back the last letter")
            << 78 << "" << QStringList{"ab", "<BS>", "x"} << QStringList{QString(78, ' ') + "ax", ""} << 2 << 79 << "";
        // Going to column 78 and back to 79 makes the caret an ordinary one again, and "c"
        // replaces "b".
        QTest::newRow("a move at the end lets the last cell be written again")
            << 78 << "" << QStringList{"ab", "<Left>", "<Right>", "c"} << QStringList{QString(78, ' ') + "ac", ""} << 2
            << 79 << "";
        // Backspace neither removes the character under the caret nor joins the row to the one
        // above.
        QTest::newRow("backspace at column 0") << 0 << "Q" << QStringList{"<BS>"} << QStringList{"Q", ""} << 2 << 0
                                               << "";
        QTest::newRow("backspace") << 0 << "" << QStringList{"abc", "<BS>"} << QStringList{"ab", ""} << 2 << 2 << "";
        // Delete blanks the cell and leaves the rest in place: "abc" becomes a blank and "bc", not
        // "bc" moved left.
        QTest::newRow("delete") << 0 << "abc" << QStringList{"<Del>"} << QStringList{" bc", ""} << 2 << 0 << "";
        // Enter goes back to column 5, where the click was, and not to column 0.
        QTest::newRow("enter returns to the clicked column")
            << 5 << "" << QStringList{"ab", "<Enter>", "cd"} << QStringList{"     ab", "     cd"} << 3 << 7 << "";
        // Stops lie every 8 columns. From 3 the caret goes to 8, "x" moves it to 9, the next stop
        // is 16, and "y" leaves it at 17. The cells passed over are not written.
        QTest::newRow("tab") << 3 << "" << QStringList{"<Tab>", "x", "<Tab>", "y"}
                             << QStringList{QString(8, ' ') + "x       y", ""} << 2 << 17 << "";
        // From 17 the stop before is 16. Writing "a" there puts the caret back at 17, so the next
        // two steps are to 16 and then to 8. The focus check in typing() shows that the key did
        // not move on to another widget.
        QTest::newRow("shift+tab goes back a stop and keeps the keyboard")
            << 17 << "" << QStringList{"<BackTab>", "a", "<BackTab>", "<BackTab>", "b"}
            << QStringList{QString(8, ' ') + "b       a", ""} << 2 << 9 << "";
        // End goes just past the last glyph, here column 7, so "!" follows "hello". Home goes to
        // the first glyph in column 2, where "*" replaces the "h".
        QTest::newRow("end, then home to the row's text") << 0 << "  hello" << QStringList{"<End>", "!", "<Home>", "*"}
                                                          << QStringList{"  *ello!", ""} << 2 << 3 << "";
        // The first Home stops at the text in column 2, the second goes on to column 0.
        QTest::newRow("home twice: the first column") << 5 << "  hello" << QStringList{"<Home>", "<Home>", "*"}
                                                      << QStringList{"* hello", ""} << 2 << 1 << "";
        // The second End goes from column 7 to column 79, where the caret stays after the "x".
        QTest::newRow("end twice: the last column") << 0 << "  hello" << QStringList{"<End>", "<End>", "x"}
                                                    << QStringList{"  hello" + QString(72, ' ') + "x", ""} << 2 << 79
                                                    << "";
        // The word starts are columns 2, 6 and 10. Two steps right reach 6, and "X" moves the
        // caret to 7. From inside that word the first step left only returns to 6, and the second
        // reaches 2.
        QTest::newRow("ctrl+right and ctrl+left go by words")
            << 0 << "  ab  cd  ef" << QStringList{"<C-Right>", "<C-Right>", "X", "<C-Left>", "<C-Left>", "Y"}
            << QStringList{"  Yb  Xd  ef", ""} << 2 << 3 << "";
        // The "z" goes to the last row, so both compared rows stay blank; the caret then ends in
        // the top left cell.
        QTest::newRow("ctrl+end and ctrl+home: the last and the first rows")
            << 4 << "" << QStringList{"<C-End>", "z", "<C-Home>"} << QStringList{"", ""} << 0 << 0 << "";
        // The whole canvas is in view: a page is every row.
        QTest::newRow("page down and up: a view of rows") << 4 << "" << QStringList{"<PgDn>", "<PgUp>", "<Down>", "q"}
                                                          << QStringList{"", ""} << 1 << 5 << "";
        // Down and two steps left lead to column 8 of row 3. After "a" the caret is at 9, and up
        // and right bring it to column 10 of row 2 for "b".
        QTest::newRow("arrows") << 10 << "" << QStringList{"<Down>", "<Left>", "<Left>", "a", "<Up>", "<Right>", "b"}
                                << QStringList{QString(10, ' ') + "b", QString(8, ' ') + "a"} << 2 << 11 << "";
        QTest::newRow("any code page 437 character") << 0 << "" << QStringList{"─é░"} << QStringList{"─é░", ""} << 2
                                                     << 3 << "";
        // Both letters are shortcuts outside typing. The checks in typing() that Text is still
        // chosen and Join is off prove that neither fired.
        QTest::newRow("shortcut letters are typed") << 0 << "" << QStringList{"TJ"} << QStringList{"TJ", ""} << 2 << 2
                                                    << "";
        // The euro sign writes nothing and does not move the caret, so "b" follows "a" directly.
        // The note about it is still there after the "b".
        QTest::newRow("a character code page 437 lacks") << 0 << "" << QStringList{"a€b"} << QStringList{"ab", ""} << 2
                                                         << 2 << "not in code page 437";
    }
    // Runs one row of the table, and checks after it that the tool and the keyboard focus are as
    // they were.
    void typing()
    {
        QFETCH(int, col);
        QFETCH(QString, before);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, rows);
        QFETCH(int, caretRow);
        QFETCH(int, caretCol);
        QFETCH(QString, note);
        // The picture is filled before the caret is set, because typeAt() clicks into the picture
        // that is on show.
        startFrom([&](nfo::Grid &grid) { SetRow(grid, 2, before); });
        typeAt({2, col});
        Press(img, keys);
        // The extra parentheses keep the commas inside the braces from being read as further
        // arguments of the macro.
        QCOMPARE((QStringList{RowText(Cells(), 2), RowText(Cells(), 3)}), rows);
        QCOMPARE(img->caret().topLeft(), QPoint(caretCol * CellWidth, caretRow * CellHeight));
        QVERIFY(CanvasShowsGrid(*form));
        // An empty `note` is contained in any text, so those rows say nothing about the status
        // bar.
        QVERIFY(Part<QLabel>(*form, "NoteStatus")->text().contains(note));
        QVERIFY(Part<QAction>(*form, "Text1")->isChecked());
        QVERIFY(!Part<QAction>(*form, "Join1")->isChecked());
        QCOMPARE(QApplication::focusWidget(), img);
        // The caret is drawn over the canvas, never into the picture.
        QVERIFY(CellShows(img->picture(), caretRow, caretCol, Cells()[caretRow][caretCol], *form->canvasAtlas()));
    }

    // Alt+C centres the caret's run of text between the nearest borders
    // (box lines, blocks, shades) left and right of it, else across the
    // picture, or each row of a selection within it: the odd blank goes to
    // the right. One step.
    void centreLine_data()
    {
        QTest::addColumn<bool>("selection");
        QTest::addColumn<QStringList>("before"); // rows 2 and 3
        QTest::addColumn<QStringList>("after");
        QTest::newRow("the caret's row") << false << QStringList{"  abc", "x"}
                                         << QStringList{QString(38, ' ') + "abc", "x"};
        QTest::newRow("an even row") << false << QStringList{"abcd", ""} << QStringList{QString(38, ' ') + "abcd", ""};
        QTest::newRow("inside a frame's borders") << false << QStringList{"║ RELEASE NOTES      ║", "x"}
                                                  << QStringList{"║   RELEASE NOTES    ║", "x"};
        QTest::newRow("between bars, as most NFOs frame their text")
            << false << QStringList{"|- Release Notes:   |", "x"} << QStringList{"| - Release Notes:  |", "x"};
        QTest::newRow("between exclamation marks") << false << QStringList{"!ab    !", ""}
                                                   << QStringList{"!  ab  !", ""};
        QTest::newRow("between blocks, a border right of the caret only")
            << false << QStringList{" hi      █ rest", ""} << QStringList{"   hi    █ rest", ""};
        QTest::newRow("a selection's rows, within it")
            << true << QStringList{"ab        Z", "abc       Z"} << QStringList{"    ab    Z", "   abc    Z"};
    }
    void centreLine()
    {
        QFETCH(bool, selection);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        startFrom([&](nfo::Grid &grid) {
            SetRow(grid, 2, before[0]);
            SetRow(grid, 3, before[1]);
        });
        const nfo::Grid start = Cells();
        if (selection) {
            QTest::keyClick(form.get(), Qt::Key_S);
            SendMouse(img, QEvent::MouseButtonPress, QPoint(3, 2 * CellHeight + 5), Qt::LeftButton, Qt::LeftButton);
            SendMouse(img, QEvent::MouseMove, QPoint(9 * CellWidth + 3, 3 * CellHeight + 5), Qt::NoButton,
                      Qt::LeftButton);
            SendMouse(img, QEvent::MouseButtonRelease, QPoint(9 * CellWidth + 3, 3 * CellHeight + 5), Qt::LeftButton,
                      Qt::NoButton);
        } else {
            typeAt({2, 1});
        }
        QTest::keyClick(form.get(), Qt::Key_C, Qt::AltModifier);
        QCOMPARE((QStringList{RowText(Cells(), 2), RowText(Cells(), 3)}), after);
        QVERIFY(CanvasShowsGrid(*form));
        QCOMPARE(Part<QAction>(*form, "Undo1")->text(), QString("&Undo centre line"));
        Part<QAction>(*form, "Undo1")->trigger();
        QVERIFY(Cells() == start);
    }

    // The readout shows the caret's cell with the Text tool, and what a
    // shape wrote under the pointer as soon as it is released.
    void readoutFollowsTheCaretAndTheShapes()
    {
        typeAt({5, 7});
        QTRY_VERIFY2(Part<QLabel>(*form, "CellStatus")->text().startsWith("Column 8, row 6:"), qPrintable(Part<QLabel>(*form, "CellStatus")->text()));
        Press(img, {"ab"});
        QTRY_VERIFY2(Part<QLabel>(*form, "CellStatus")->text().startsWith("Column 10, row 6:"), qPrintable(Part<QLabel>(*form, "CellStatus")->text()));
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QTest::keyClick(form.get(), Qt::Key_R);
        const QPoint end(4 * CellWidth + 3, 9 * CellHeight + 5);
        SendMouse(img, QEvent::MouseButtonPress, QPoint(CellWidth + 3, 7 * CellHeight + 5), Qt::LeftButton,
                  Qt::LeftButton);
        SendMouse(img, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
        QTRY_VERIFY(Part<QLabel>(*form, "CellStatus")->text().startsWith("Column 5, row 10:  32 "));
        SendMouse(img, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
        QTRY_VERIFY2(Part<QLabel>(*form, "CellStatus")->text().startsWith("Column 5, row 10:  176 "),
                     qPrintable(Part<QLabel>(*form, "CellStatus")->text()));
    }

    // Saving lays down what is pending, but the Text tool keeps its caret,
    // and the status bar names only a caret that is there.
    void caretSurvivesASave()
    {
        QVERIFY(WriteAll(path("a.nfo"), "abc\r\n"));
        QVERIFY(form->openFile(path("a.nfo")));
        typeAt({0, 3});
        Press(img, {"d"});
        const QRect caret = img->caret();
        QVERIFY(form->Save1Click());
        QCOMPARE(ReadAll(path("a.nfo")), QByteArray("abcd\r\n"));
        QCOMPARE(img->caret(), caret);
        QCOMPARE(Part<QLabel>(*form, "ModeStatus")->text(), QString("Text: overwrite"));
        Press(img, {"e"});
        QCOMPARE(RowText(Cells(), 0), QString("abcde"));
    }

    // A note too long for its room is cut at a word, with "…", and shown whole
    // in its tooltip; it never runs under the other fields.
    void longNotesAreCutAtAWord()
    {
        // Room for a few words of it.
        Part<QAction>(*form, "CentreLine1")->trigger();
        // The width is measured in the label's own font, so the test does not depend on which font
        // the system has.
        const int room = Part<QLabel>(*form, "NoteStatus")->fontMetrics().horizontalAdvance("Centre line needs the");
        // Narrows the window by what the label has too much. This counts on the label taking up
        // the whole change, which the next check confirms before anything is said about the text.
        form->resize(form->width() - Part<QLabel>(*form, "NoteStatus")->width() + room, form->height());
        QTRY_COMPARE(Part<QLabel>(*form, "NoteStatus")->width(), room);
        const QString whole = "Centre line needs the Text tool's caret or a selection.";
        QCOMPARE(Part<QLabel>(*form, "NoteStatus")->toolTip(), whole);
        const QString shown = Part<QLabel>(*form, "NoteStatus")->text();
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        // Without its "…" the text must be the start of the whole note, and the next character of
        // the note must be a blank. Together these mean that no word was cut in two.
        const QString kept = shown.chopped(1);
        QVERIFY2(!kept.isEmpty() && whole.startsWith(kept) && whole[kept.size()] == ' ', qPrintable(shown + " / " + QString::number(Part<QLabel>(*form, "NoteStatus")->width())));
        QVERIFY(Part<QLabel>(*form, "NoteStatus")->fontMetrics().horizontalAdvance(shown) <= Part<QLabel>(*form, "NoteStatus")->contentsRect().width());
        QVERIFY(!Part<QLabel>(*form, "NoteStatus")->geometry().intersects(Part<QLabel>(*form, "CharStatus")->geometry()));
        QVERIFY(!Part<QLabel>(*form, "NoteStatus")->geometry().intersects(Part<QLabel>(*form, "SizeStatus")->geometry()));
    }

    void openingSaysTheEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("said");
        // 0xC9 begins a two-byte UTF-8 sequence, but 0xCD cannot continue one, so these bytes are
        // not valid UTF-8.
        QTest::newRow("code page 437") << QByteArray("\xC9\xCD\xBB\r\n") << "as code page 437 text.";
        QTest::newRow("UTF-8") << QByteArray("\xE2\x95\x94\xE2\x95\x90\r\n") << "as UTF-8 text.";
        // The length is given because the text contains zero bytes, at which a plain C string
        // would end.
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFE" "a\0\r\0\n\0", 8) << "as UTF-16 LE text.";
        // Of the three codes the cursor move by 10 columns is laid out. The other two, a colour
        // and a reset, are the 2 that are counted as dropped.
        QTest::newRow("ANSI codes") << QByteArray("\x1B[1;33m\xC9\x1B[10C\xBB\x1B[0m\r\n")
                                    << "as code page 437 text. It held 3 ANSI escape codes: its cursor moves were laid "
                                       "out, and 2 (colours, modes, moves up) were dropped; a save keeps them unless "
                                       "their line is changed.";
    }
    void openingSaysTheEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, said);
        QVERIFY(WriteAll(path("art.nfo"), bytes));
        QVERIFY(form->openFiles({path("art.nfo")}));
        // The tooltip is compared because the label may show only a shortened note.
        QCOMPARE(Part<QLabel>(*form, "NoteStatus")->toolTip(), "Opened \"art.nfo\" " + said);
    }

    // A menu opened with the mouse and closed with Escape gives the keyboard back to the caret.
    void typingGoesOnAfterAMenu()
    {
        typeAt({6, 0});
        Press(img, {"a"});
        QMenuBar *bar = form->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(Part<QMenu>(*form, "Edit1")->menuAction()).center());
        QTRY_VERIFY(Part<QMenu>(*form, "Edit1")->isVisible());
        // Escape goes to the open menu. Sent to the canvas, it would leave the Text tool and take
        // the caret away.
        QTest::keyClick(Part<QMenu>(*form, "Edit1"), Qt::Key_Escape);
        QTRY_VERIFY(!Part<QMenu>(*form, "Edit1")->isVisible());
        // The window's keyboard is the canvas's again (offscreen, the window itself is not made active again).
        QTRY_COMPARE(form->focusWidget(), img);
        QVERIFY(!form->menuBar()->activeAction());
        // The key is sent to whatever holds the focus and not to the canvas by name, so the text
        // arrives only if the focus really came back.
        QTest::keyClick(form->focusWidget(), Qt::Key_B, Qt::NoModifier);
        QCOMPARE(RowText(Cells(), 6), QString("ab"));
    }

    void enterOnTheLastRowStays()
    {
        // Row 49 is the last of a new picture. Enter leaves the caret after "a" in column 4, so
        // "b" lands beside it and the caret ends at column 5.
        typeAt({49, 3});
        Press(img, {"a", "<Enter>", "b"});
        QCOMPARE(RowText(Cells(), 49), QString("   ab"));
        QCOMPARE(img->caret().topLeft(), QPoint(5 * CellWidth, 49 * CellHeight));
        QVERIFY2(Part<QLabel>(*form, "NoteStatus")->text().contains("last row"), qPrintable(Part<QLabel>(*form, "NoteStatus")->text()));
    }

    // A text document takes a new row for Enter on its last, in the step of
    // the typing it ends: one undo takes back both.
    void enterOnATextDocumentsLastRowAddsOne()
    {
        QVERIFY(WriteAll(path("short.nfo"), "one\r\ntwo\r\nthree\r\n"));
        QVERIFY(form->openFile(path("short.nfo")));
        // "three" fills columns 0 to 4, so the caret stands just after it, on the file's last row.
        typeAt({2, 5});
        Press(img, {"!", "<Enter>", "b"});
        // The picture was three rows high, as many as the file has lines, and Enter has made it
        // four.
        QCOMPARE(GridSize(Cells()), QSize(80, 4));
        QCOMPARE(Rows(Cells(), 0, Cells().height()), (QStringList{"one", "two", "three!", "     b"}));
        QCOMPARE(img->caret().topLeft(), QPoint(6 * CellWidth, 3 * CellHeight));
        QVERIFY(form->isWindowModified());
        // The first undo takes back only the "b", typed after Enter. The second takes back "!"
        // together with the new row, and the document counts as unchanged again.
        form->Undo1Click();
        QCOMPARE(Rows(Cells(), 0, Cells().height()), (QStringList{"one", "two", "three!", ""}));
        form->Undo1Click();
        QCOMPARE(Rows(Cells(), 0, Cells().height()), (QStringList{"one", "two", "three"}));
        QVERIFY(!form->isWindowModified());
        form->Redo1Click();
        QCOMPARE(Rows(Cells(), 0, Cells().height()), (QStringList{"one", "two", "three!", ""}));
    }

    // The Edit menu's line and column commands at the caret, by their keys;
    // without a caret or a selection, the status bar says what they need, and
    // a grid file's picture says why its last row cannot go.
    void linesAndColumnsAtTheCaret()
    {
        QVERIFY(WriteAll(path("four.nfo"), "a1\r\nb2\r\nc3\r\nd4\r\n"));
        QVERIFY(form->openFile(path("four.nfo")));
        // The file has just been opened and no caret is set, so the command must only explain
        // itself.
        QTest::keyClick(img, Qt::Key_Up, Qt::AltModifier);
        QVERIFY(Part<QLabel>(*form, "NoteStatus")->text().contains("Insert line needs the Text tool's caret"));
        typeAt({1, 1});
        // The blank row goes in at the caret's row 1 and pushes "b2" and the rows below it down.
        // The picture grows, so nothing is lost at its end.
        QTest::keyClick(img, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(Rows(Cells(), 0, Cells().height()), (QStringList{"a1", "", "b2", "c3", "d4"}));
        // A blank column goes in at column 1 of every row, so "a1" becomes "a 1". The blank row
        // shows no difference.
        QTest::keyClick(img, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(Rows(Cells(), 0, Cells().height()), (QStringList{"a 1", "", "b 2", "c 3", "d 4"}));
        // Taking out the column and then the row undoes both insertions by hand. The caret is
        // still at row 1, column 1, so the commands hit the same places.
        QTest::keyClick(img, Qt::Key_Left, Qt::AltModifier);
        QTest::keyClick(img, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(Rows(Cells(), 0, Cells().height()), (QStringList{"a1", "b2", "c3", "d4"}));
        QCOMPARE(Part<QAction>(*form, "Undo1")->text(), QString("&Undo delete line"));
        // Four commands are four steps, even though the last two had already restored the picture.
        // The unmodified state is reached only when all are undone.
        form->Undo1Click();
        form->Undo1Click();
        form->Undo1Click();
        form->Undo1Click();
        QCOMPARE(Rows(Cells(), 0, Cells().height()), (QStringList{"a1", "b2", "c3", "d4"}));
        QVERIFY(!form->isWindowModified());
        // 80 x 50 with ink on its last row: nothing moves.
        form->New1Click();
        // Inserting a row here would push the text of row 49 off the picture, so the command has
        // to refuse.
        startFrom([](nfo::Grid &grid) { SetRow(grid, 49, "end"); });
        typeAt({3, 0});
        QTest::keyClick(img, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(RowText(Cells(), 49), QString("end"));
        QVERIFY(Part<QLabel>(*form, "NoteStatus")->text().contains("its last row is not blank"));
    }

    void insertModeIsShown()
    {
        typeAt({0, 0});
        QCOMPARE(Part<QLabel>(*form, "ModeStatus")->text(), QString("Text: overwrite"));
        QVERIFY(Part<QLabel>(*form, "ModeStatus")->isVisibleTo(form.get()));
        Press(img, {"<Ins>"});
        QCOMPARE(Part<QLabel>(*form, "ModeStatus")->text(), QString("Text: insert"));
        // Escape returns to the pen and removes the caret, which is then reported as an empty
        // rectangle.
        Press(img, {"<Esc>"});
        QVERIFY(!Part<QAction>(*form, "Text1")->isChecked());
        QVERIFY(Part<QAction>(*form, "Pen1")->isChecked());
        QCOMPARE(Part<QLabel>(*form, "ModeStatus")->text(), QString("Pen"));
        QCOMPARE(img->caret(), QRect());
        // Back to the pen: a left click paints again.
        clickCell({4, 4});
        QCOMPARE(int(Cells()[4][4]), 176);
    }

    void runsOfTypingAreOneStepEach()
    {
        typeAt({1, 0});
        Press(img, {"abc"});
        QCOMPARE(Part<QAction>(*form, "Undo1")->text(), QString("&Undo typing"));
        // Moving the caret ends the run; deleting is a run of its own.
        Press(img, {"<Left>", "Z", "<BS>", "<BS>", "xy"});
        // After "abc" the caret steps back to column 2 and "Z" replaces the "c". Two backspaces
        // then remove "Z" and "b", and "xy" follows the "a". That makes four steps: typing,
        // typing, delete, typing.
        QCOMPARE(RowText(Cells(), 1), QString("axy"));
        Part<QAction>(*form, "Undo1")->trigger();
        QCOMPARE(RowText(Cells(), 1), QString("a"));
        QCOMPARE(Part<QAction>(*form, "Redo1")->text(), QString("&Redo typing"));
        QCOMPARE(Part<QAction>(*form, "Undo1")->text(), QString("&Undo delete"));
        // Both backspaces come back at once, as one step.
        Part<QAction>(*form, "Undo1")->trigger();
        QCOMPARE(RowText(Cells(), 1), QString("abZ"));
        Part<QAction>(*form, "Undo1")->trigger();
        QCOMPARE(RowText(Cells(), 1), QString("abc"));
        Part<QAction>(*form, "Undo1")->trigger();
        QCOMPARE(RowText(Cells(), 1), QString());
        QVERIFY(!Part<QAction>(*form, "Undo1")->isEnabled());
        QVERIFY(CanvasShowsGrid(*form));
        // Typing after an undo starts a new step rather than joining the old one.
        Press(img, {"q"});
        // The "q" lands in column 3: the undos emptied the row but did not take the caret back to
        // its start.
        QCOMPARE(RowText(Cells(), 1), QString("   q"));
        Part<QAction>(*form, "Undo1")->trigger();
        QCOMPARE(RowText(Cells(), 1), QString());
    }

    void middleButtonStillBlanks()
    {
        startFrom([](nfo::Grid &grid) { SetRow(grid, 0, "abc"); });
        typeAt({0, 2});
        // The middle button blanks the cell it hits, whatever the tool, and is not taken as a
        // click that moves the caret.
        clickCell({0, 0}, Qt::MiddleButton);
        QCOMPARE(RowText(Cells(), 0), QString(" bc"));
        // The caret stays where the left click put it.
        QCOMPARE(img->caret().topLeft(), QPoint(2 * CellWidth, 0));
    }

    // Import is a second way to open a text file: the picture takes the file,
    // and a save writes the text back in the file's own format.
    void importOpensTheFile()
    {
        // Ink far below the two lines of the file, which would show if the old picture were merged
        // and not replaced.
        startFrom([](nfo::Grid &grid) { SetRow(grid, 40, "old art"); });
        // A SAUCE record is 128 bytes long: the 7 of its opening mark and 121 more, all zero here.
        const QByteArray record = QByteArray("SAUCE00") + QByteArray(121, '\0');
        const QByteArray nfo = QByteArray("\xDA\xC4\xBF\r\n\xB3\x41\xB3\r\n") + "\x1A" + record;
        QVERIFY(WriteAll(path("release.nfo"), nfo));
        QVERIFY(form->importText(path("release.nfo")));
        QCOMPARE(RowText(Cells(), 0), QString("┌─┐"));
        QCOMPARE(RowText(Cells(), 1), QString("│A│"));
        QCOMPARE(GridSize(Cells()), QSize(80, 2)); // the file's own lines, and nothing of the old art
        QVERIFY(CanvasShowsGrid(*form));
        QCOMPARE(form->windowTitle(), QString("release.nfo[*]"));
        QVERIFY(!form->isWindowModified());
        QCOMPARE(form->currentFile(), path("release.nfo"));
        // The import replaces the document, so there is no step that leads back to the old
        // picture.
        QVERIFY(!Part<QAction>(*form, "Undo1")->isEnabled());
        typeAt({1, 3});
        QTest::keyClick(img, Qt::Key_Z);
        QVERIFY(form->isWindowModified());
        QVERIFY(form->Save1Click());
        QByteArray sized = record;
        // The first line has 3 characters and a line end, 5 bytes; the second now has 4 and a line
        // end, 6 bytes. The size is stored lowest byte first from offset 90, so one byte is enough
        // for 11.
        sized[90] = char(11); // the text's new size, in the record's file size
        QCOMPARE(ReadAll(path("release.nfo")), QByteArray("\xDA\xC4\xBF\r\n\xB3\x41\xB3z\r\n") + "\x1A" + sized);
        QVERIFY(!form->isWindowModified());
    }

    void importSaysWhatItLeftOut_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("too many lines") << QByteArray("line\r\n").repeated(10003)
                                        << QStringList{"10003 lines; a picture holds at most 10000. Lines 10001 to "
                                                       "10003 were not loaded; a save keeps them as they are."};
        QTest::newRow("one line too many") << QByteArray("line\r\n").repeated(10001)
                                           << QStringList{"10001 lines; a picture holds at most 10000. Line 10001 "
                                                          "was not loaded; a save keeps it as it is."};
        // The lines past the limit hold only a blank and a tab, so there is nothing to report.
        QTest::newRow("blank lines past the last row lose nothing")
            << QByteArray("line\r\n").repeated(10000) + QByteArray(" \r\n\t\r\n") << QStringList();
        // The first line is 100 characters over and the last 85, together 185. The middle one has
        // exactly 1000 before its trailing blanks, which do not count, so only 2 lines are named.
        QTest::newRow("too wide") << QByteArray(1100, 'w') + "\n" + QByteArray(1000, 'w') + "   \t" + "\n"
                                         + QByteArray(1085, 'w')
                                  << QStringList{"2 of the loaded lines are longer than 1000 columns; their 185 "
                                                 "characters beyond column 1000 were not loaded; a save keeps them "
                                                 "unless their line is changed."};
        QTest::newRow("one character too wide")
            << QByteArray(1001, 'w') + "\n"
            << QStringList{"1 of the loaded lines is longer than 1000 columns; its 1 character beyond column 1000 "
                           "was not loaded; a save keeps it unless its line is changed."};
        // The two characters that are missing from code page 437 are counted; the box line is in
        // it and is not.
        QTest::newRow("unmapped") << QStringLiteral("aĀ‰─\n").toUtf8()
                                  << QStringList{"2 characters are not in code page 437 and were loaded as \"?\"; a "
                                                 "save keeps them unless their line is changed."};
        QTest::newRow("one unmapped") << QStringLiteral("aĀ─\n").toUtf8()
                                      << QStringList{"1 character is not in code page 437 and was loaded as \"?\"; a "
                                                     "save keeps it unless its line is changed."};
        QTest::newRow("fits") << QByteArray("fine\r\n") << QStringList();
    }
    void importSaysWhatItLeftOut()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, said);
        QVERIFY(WriteAll(path("t.nfo"), bytes));
        BoxSeen seen;
        AnswerBox(&seen);
        QVERIFY(form->importText(path("t.nfo")));
        // Where no box is expected the queued answer is still waiting, and it must not reach a
        // later window.
        DropPendingAnswers();
        QCOMPARE(seen.shown, !said.isEmpty());
        if (seen.shown) {
            QCOMPARE(seen.text, QString("\"%1\" was opened with changes:\n").arg(path("t.nfo")) + said.join('\n'));
            QCOMPARE(seen.format, Qt::PlainText);
        }
        // Opening alone must never touch the file, whatever was left out of the picture.
        QCOMPARE(ReadAll(path("t.nfo")), bytes);
    }

    // Each reason must be reported with the path, and the picture, the undo list and the title
    // must stay as they were.
    void badTextFilesChangeNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("directory") << "folder.nfo" << "Is a directory";
        QTest::newRow("fifo") << "pipe.nfo" << "Not a regular file";
        QTest::newRow("device") << "/dev/zero" << "Not a regular file";
        QTest::newRow("missing") << "missing.nfo" << "No such file or directory";
        QTest::newRow("over 32 MB") << "big.nfo" << "It is 33.0 MB; files of more than 32 MB are not read";
    }
    void badTextFilesChangeNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QVERIFY(QDir(dir->path()).mkdir("folder.nfo"));
        // A plain read of a pipe that nobody writes to would wait forever, so it has to be
        // recognised before its contents are asked for.
        QCOMPARE(::mkfifo(QFile::encodeName(path("pipe.nfo")).constData(), 0600), 0);
        QVERIFY(WriteAll(path("big.nfo"), QByteArray()));
        // The size is set without writing data: 33 times 2^20 bytes, which the message gives as
        // 33.0 MB.
        QVERIFY(QFile::resize(path("big.nfo"), 33 << 20));
        startFrom([](nfo::Grid &grid) { SetRow(grid, 0, "kept"); });
        // The device has an absolute path and is used as it stands; the other names lie in the
        // test's own folder.
        const QString target = name.startsWith('/') ? name : path(name);
        BoxSeen seen;
        AnswerBox(&seen);
        QVERIFY(!form->importText(target));
        QVERIFY(seen.shown);
        QVERIFY2(seen.text.contains('"' + target + '"') && seen.text.contains(reason), qPrintable(seen.text));
        QCOMPARE(RowText(Cells(), 0), QString("kept"));
        // Filling the picture by startFrom() leaves nothing to undo, so an enabled Undo could only
        // come from the failed import.
        QVERIFY(!Part<QAction>(*form, "Undo1")->isEnabled());
        QCOMPARE(form->windowTitle(), QString("Untitled[*]"));
    }

    void exportWritesTheChosenEncoding_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("code page 437, the default") << "" << "out.nfo" << QByteArray("\xC9\xCD\xBB hi\r\n");
        // The ending of a typed name goes before the chosen filter, in this row and the next.
        QTest::newRow("a typed .nfo over the filter") << "Text, UTF-8 (*.txt)" << "out.nfo"
                                                       << QByteArray("\xC9\xCD\xBB hi\r\n");
        QTest::newRow("a typed .txt over the filter") << "" << "out.txt" << QString("╔═╗ hi\r\n").toUtf8();
        // The ending .v1 names no format, so the filter decides on UTF-8, and the name is kept as
        // typed.
        QTest::newRow("the filter for other names") << "Text, UTF-8 (*.txt)" << "out.v1" << QString("╔═╗ hi\r\n").toUtf8();
        // A name without an ending gets the filter's, so the file to look for is plain.txt.
        QTest::newRow("the filter's extension") << "Text, UTF-8 (*.txt)" << "plain" << QString("╔═╗ hi\r\n").toUtf8();
    }
    void exportWritesTheChosenEncoding()
    {
        QFETCH(QString, filter);
        QFETCH(QString, name);
        QFETCH(QByteArray, expected);
        startFrom([](nfo::Grid &grid) { SetRow(grid, 0, "╔═╗ hi"); });
        QStringList filters;
        AnswerFileDialog(path(name), &filters, filter);
        QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(filters, (QStringList{"NFO, code page 437 (*.nfo *.asc *.diz)", "Text, UTF-8 (*.txt)"}));
        const QString written = name == "plain" ? path("plain.txt") : path(name);
        QCOMPARE(ReadAll(written), expected);
        QVERIFY(Part<QLabel>(*form, "NoteStatus")->text().contains(QFileInfo(written).fileName()));
    }

    void exportAsksAboutControlCodes_data()
    {
        QTest::addColumn<bool>("spaces");
        QTest::newRow("write them as spaces") << true;
        QTest::newRow("cancel") << false;
    }
    void exportAsksAboutControlCodes()
    {
        QFETCH(bool, spaces);
        // Codes 9 and 27 are glyphs in the picture but a tab and an escape in a text file. One is
        // at the end of its row and one at the start, so that both effects of a blank can be seen.
        startFrom([](nfo::Grid &grid) {
            SetRow(grid, 3, "a");
            grid[3][4] = 9;
            grid[5][0] = 27;
            grid[5][1] = 'b';
        });
        AnswerFileDialog(path("ctl.nfo"));
        BoxSeen seen;
        AnswerBox(&seen, spaces ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        form->ExportText1Click();
        QVERIFY(seen.shown);
        // The message counts the cells and gives the place of the first, column before row.
        QVERIFY2(seen.text.startsWith("2 cells hold codes") && seen.text.contains("column 4, row 3"),
                 qPrintable(seen.text));
        QCOMPARE(QFile::exists(path("ctl.nfo")), spaces);
        // The code in row 3 turns into a trailing blank and disappears, leaving "a". The one in
        // row 5 comes before the "b" and stays as a blank. A cancelled export leaves no file at
        // all.
        if (spaces)
            QCOMPARE(ReadAll(path("ctl.nfo")), QByteArray("\r\n\r\n\r\na\r\n\r\n b\r\n"));
    }

    void failedExportKeepsTheOldFile()
    {
        if (!qEnvironmentVariableIsSet("NFOPAINT_FAIL_SYNC"))
            QSKIP("needs the failing-sync fixture preloaded");
        QVERIFY(WriteAll(path("old.nfo"), "old bytes"));
        startFrom([](nfo::Grid &grid) { SetRow(grid, 0, "new"); });
        BoxSeen seen;
        AnswerBox(&seen);
        QVERIFY(!form->exportText(path("old.nfo"), nfo::FileFormat::Cp437Text));
        QVERIFY(seen.shown);
        // The reason must be the system's own text for an input/output error, the failure that the
        // preloaded fixture causes.
        QCOMPARE(seen.text, QString("Cannot write file \"%1\". %2.").arg(path("old.nfo"), strerror(EIO)));
        QCOMPARE(ReadAll(path("old.nfo")), QByteArray("old bytes"));
        // Hidden files are listed too, so a temporary file left behind by the failed write would
        // be found.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.nfo"});
    }

    // Copy of the whole picture puts its text, one LF-ended line a row,
    // without trailing blanks or blank rows, NUL as a space; and its exact codes.
    void copyPutsTextAndCodes_data()
    {
        QTest::addColumn<QStringList>("rows"); // the picture's first rows; "#" a NUL
        QTest::addColumn<QString>("text");
        QTest::newRow("lines, a blank one between") << QStringList{"┌─┐", "", "x ☺"} << "┌─┐\n\nx ☺\n";
        // The NUL between the letters becomes a blank, while the two at the end are dropped like
        // trailing blanks.
        QTest::newRow("NUL inside a row and at its end") << QStringList{"a#b##"} << "a b\n";
        QTest::newRow("blank") << QStringList{} << "";
        QTest::newRow("the last column") << QStringList{QString(79, ' ') + "½"} << QString(79, ' ') + "½\n";
    }
    void copyPutsTextAndCodes()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, text);
        startFrom([&rows](nfo::Grid &grid) {
            // Rows that are not listed stay blank, and the copied text must end before them.
            for (int r = 0; r < rows.size(); ++r) {
                SetRow(grid, r, rows[r]);
                for (int c = 0; c < grid.width(); ++c)
                    if (grid[r][c] == '#')
                        grid[r][c] = 0;
            }
        });
        Part<QAction>(*form, "Copy1")->trigger();
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text(), text);
        const QByteArray cells = data->data("application/x-nfopaint-cells");
        // A header of 4 bytes comes before the codes, one byte for each cell.
        QCOMPARE(cells.size(), 4 + nfo::GridBytes);
        // Width and height as 16-bit numbers, low byte first: 0x50 is 80 columns and 0x32 is 50
        // rows.
        QCOMPARE(cells.left(4), QByteArray("\x50\x00\x32\x00", 4));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(Cells().data()), nfo::GridBytes), cells.mid(4));
    }

    void pasteWritesABlockAtTheCaret_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("cells"); // the private type, when given
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QStringList>("rows"); // from the caret's row on
        QTest::addColumn<int>("clipped");
        QTest::newRow("text") << "ab\r\ncd" << QByteArray() << 1 << 2 << QStringList{"  ab", "  cd"} << 0;
        // The header says 2 columns and 1 row, and the codes 1 and 2 are the two faces. The text
        // "zz" on the same clipboard must be ignored.
        QTest::newRow("the private codes win") << "zz" << QByteArray("\x02\x00\x01\x00\x01\x02", 6) << 1 << 0
                                               << QStringList{"☺☻", ""} << 0;
        // From column 78 of row 48 there is room for 2 columns and 2 rows. Lost are "c", "f" and
        // the whole of "ghi", 5 characters.
        QTest::newRow("clipped at the edges") << "abc\ndef\nghi" << QByteArray() << 48 << 78
                                              << QStringList{QString(78, ' ') + "ab", QString(78, ' ') + "de"} << 5;
        // A single line of 10,485,760 characters, of which the first 80 fit. The rest is cut off
        // and counted, not wrapped to the next row.
        QTest::newRow("10 MB of text") << QString(10 << 20, 'x') << QByteArray() << 0 << 0
                                       << QStringList{QString(80, 'x'), ""} << (10 << 20) - 80;
    }
    void pasteWritesABlockAtTheCaret()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, cells);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QStringList, rows);
        QFETCH(int, clipped);
        auto *data = new QMimeData;
        data->setText(text);
        if (!cells.isEmpty())
            data->setData("application/x-nfopaint-cells", cells);
        // The clipboard takes ownership of the data, so the test must not delete it.
        QGuiApplication::clipboard()->setMimeData(data);
        typeAt({row, col});
        QTest::keyClick(img, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE((QStringList{RowText(Cells(), row), RowText(Cells(), row + 1)}), rows);
        QVERIFY(CanvasShowsGrid(*form));
        QCOMPARE(Part<QAction>(*form, "Undo1")->text(), QString("&Undo paste"));
        // The note gives the number of characters cut off, or says just "Pasted." when everything
        // fitted.
        QVERIFY(Part<QLabel>(*form, "NoteStatus")->text().contains(clipped ? QString::number(clipped) : QString("Pasted.")));
        Part<QAction>(*form, "Undo1")->trigger();
        QCOMPARE(RowText(Cells(), row), QString());
    }

    void pasteNeedsTheCaret()
    {
        auto *data = new QMimeData;
        data->setText("ab");
        QGuiApplication::clipboard()->setMimeData(data);
        // The tool is chosen but nothing has been clicked, so there is no caret and the paste has
        // no place to go.
        QTest::keyClick(form.get(), Qt::Key_T);
        Part<QAction>(*form, "Paste1")->trigger();
        QCOMPARE(RowText(Cells(), 0), QString());
        QVERIFY(Part<QLabel>(*form, "NoteStatus")->text().contains("Click where the text goes"));
    }
};

NFO_TEST_MAIN(TestText)
#include "tst_text.moc"
