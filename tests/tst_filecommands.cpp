#include "DialogAnswers.h"
#include "FileHelpers.h"
#include "GridText.h"
#include "TestSupport.h"

#include "FileDialogs.h"
#include "TerminalFont.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>



class TestFileCommands : public QObject, FormFixture {
    Q_OBJECT

private slots:
    // Runs before each test and before each row of a data-driven one, so a picture painted or a
    // file opened by one row is not on the form in the next.
    void init() { openForm(); }
    void cleanup() { closeForm(); }

    // File > New: the question names the picture's file, and a blank 80 x 50
    // picture with no file comes only after it.
    void newPictureAfterTheQuestion_data()
    {
        // Cancel is paired only with the named document. The Cancel branch of the test relies on
        // this, since it compares the current file with wide.nfo outright.
        QTest::addColumn<bool>("named");
        QTest::addColumn<int>("answer");
        QTest::newRow("a text document, discarded") << true << int(QMessageBox::Discard);
        QTest::newRow("a text document, cancelled") << true << int(QMessageBox::Cancel);
        QTest::newRow("untitled, discarded") << false << int(QMessageBox::Discard);
    }
    void newPictureAfterTheQuestion()
    {
        QFETCH(bool, named);
        QFETCH(int, answer);
        if (named) {
            // One line of 100 characters gives a picture that is not 80 x 50, so the size check at
            // the end shows that New went back to the blank size and did not just clear the cells.
            QVERIFY(WriteAll(path("wide.nfo"), QByteArray(100, 'x') + "\r\n"));
            QVERIFY(form->openFiles({path("wide.nfo")}));
        }
        // Painting one cell makes the picture modified. Without that there would be no question to
        // answer.
        click(QPoint(3, 5));
        const nfo::Grid painted = Cells();
        BoxSeen seen;
        // Armed before the key press, because the shortcut is handled inside keyClick, and that
        // returns only once the box is closed.
        AnswerBox(&seen, QMessageBox::StandardButton(answer));
        QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(seen.shown);
        QCOMPARE(seen.text, QString("\"%1\" has been modified.\nDo you want to save your changes?")
                                .arg(named ? "wide.nfo" : "Untitled"));
        if (answer == QMessageBox::Cancel) {
            // A cancelled New has to leave the three things it would otherwise reset: the cells,
            // the file name and the modified flag.
            QVERIFY(Cells() == painted);
            QCOMPARE(form->currentFile(), path("wide.nfo"));
            QVERIFY(form->isModified());
            return;
        }
        QVERIFY(Cells() == nfo::NewGrid());
        QCOMPARE(form->currentFile(), QString());
        QVERIFY(!form->isModified());
        // windowTitle() gives the raw text, in which [*] is Qt's placeholder for the modified
        // mark, so it is there whether or not the picture is modified.
        QCOMPARE(form->windowTitle(), QString("Untitled[*]"));
        QCOMPARE(Part<QLabel>(*form, "SizeStatus")->text(), QString("80 x 50"));
        // The history has to go with the old picture, or an undo would bring its cells into the
        // new one.
        QVERIFY(!Part<QAction>(*form, "Undo1")->isEnabled());
        QVERIFY(CanvasShowsGrid(*form));
    }

    void saveWithShortcutAddsExtension()
    {
        form->setCurrentChar(219);
        // Cells are 10 pixels wide and 18 high, so the point 25, 40 lies in column 25 / 10 = 2 and
        // row 40 / 18 = 2. Many tests below click here and then look at Cells()[2][2].
        click({25, 40});
        QStringList filters;
        // The name is given without an extension, and the file is looked for below as picture.vkl.
        AnswerFileDialog(path("picture"), &filters);
        QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(filters, (QStringList{"NFO-file (*.vkl)", "NFO, code page 437 (*.nfo *.asc *.diz)",
                                       "Text, UTF-8 (*.txt)", "Any files (*.*)"}));
        // The file is the bare grid, 80 x 50 = 4000 bytes, row after row with no line ends. Row 2,
        // column 2 is byte 2 * 80 + 2 = 162.
        QByteArray expected(4000, ' ');
        expected[162] = char(219);
        QCOMPARE(ReadAll(path("picture.vkl")), expected);
        QVERIFY(!form->isWindowModified());
        QCOMPARE(form->windowFilePath(), path("picture.vkl"));
        // Save again goes to the same file without asking.
        click({5, 5});
        // No answer is armed here, as the save has a file name by now. The click at 5, 5 painted
        // row 0, column 0, which is byte 0 of the file.
        QVERIFY(form->Save1Click());
        QCOMPARE(ReadAll(path("picture.vkl"))[0], char(219));
    }

    void cancelledSaveWritesNothing()
    {
        // An empty name stands for a dialog that is cancelled.
        AnswerFileDialog(QString());
        QVERIFY(!form->Saveas1Click());
        // The whole folder is checked, not one name, so a file created early and left behind would
        // fail the test as well.
        QVERIFY(QDir(dir->path()).entryList(QDir::Files).isEmpty());
    }

    void saveAsksBeforeReplacing()
    {
        QVERIFY(WriteAll(path("old.vkl"), "old"));
        BoxSeen replace;
        WhenModal([&](QWidget *w) {
            QPointer dialog = qobject_cast<QFileDialog *>(w);
            TypeFileName(dialog, path("old.vkl"));
            AnswerBox(&replace, QMessageBox::No);
            // Declining the replacement leaves the dialog open for another name.
            QTimer::singleShot(0, dialog, [dialog] {
                QMetaObject::invokeMethod(dialog, "accept");
                if (dialog && dialog->isVisible())
                    dialog->reject();
            });
        }, "QFileDialog");
        form->Saveas1Click();
        QVERIFY(replace.shown);
        QCOMPARE(ReadAll(path("old.vkl")), QByteArray("old"));
    }

    void saveErrorNamesTheFile()
    {
        // A regular file stands where the path needs a folder, so creating afile/pic.vkl has to
        // fail.
        QVERIFY(WriteAll(path("afile"), "x"));
        const QString target = path("afile/pic.vkl");
        BoxSeen box;
        AnswerFileDialog(target);
        // The box comes up after the dialog has closed.
        AnswerBox(&box);
        QVERIFY(!form->Saveas1Click());
        QVERIFY(box.shown);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, Application::Title());
        // The reason comes from the system and is not pinned down. Only the start of the message
        // with the full path and the closing full stop are checked.
        QVERIFY2(box.text.startsWith(QString("Cannot create file \"%1\". ").arg(target)), qPrintable(box.text));
        QVERIFY(box.text.endsWith('.'));
    }

    void loadRepaintsFromTheFile()
    {
        // The file holds 100 bytes, fewer than a full grid. They fill row 0 and the first 20 cells
        // of row 1, and the other 3900 cells keep the blanks of the new picture.
        QVERIFY(WriteAll(path("hundred.vkl"), QByteArray(100, char(178))));
        QStringList filters;
        AnswerFileDialog(path("hundred.vkl"), &filters);
        QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(filters, (QStringList{"NFO-file(*.vkl)", "Text art (*.nfo *.asc *.diz *.txt)", "Any file (*.*)"}));
        // The index is split the way the file is laid out: byte 99 is row 99 / 80 = 1, column 99 %
        // 80 = 19, the last cell with 178. Grid and canvas are both checked, since a load could
        // change one without the other.
        for (int i = 0; i < 4000; ++i) {
            const int r = i / 80, c = i % 80;
            QCOMPARE(int(Cells()[r][c]), i < 100 ? 178 : 32);
            QVERIFY(CellShows(img->picture(), r, c, Cells()[r][c], *form->canvasAtlas()));
        }
        QVERIFY(!form->isWindowModified());
        // The import dialog offers the text files only.
        AnswerFileDialog(QString(), &filters);
        Part<QAction>(*form, "Import1")->trigger();
        QCOMPARE(filters, (QStringList{"Text files (*.nfo *.asc *.diz *.txt)", "Any file (*.*)"}));
    }

    void loadAddsTheExtensionOnlyWhenNeeded_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("code");
        QTest::newRow("existing name without extension") << "plain" << 177;
        QTest::newRow("missing name gets .vkl") << "pic" << 178;
    }
    void loadAddsTheExtensionOnlyWhenNeeded()
    {
        QFETCH(QString, typed);
        QFETCH(int, code);
        // Both names are typed without an extension. "plain" exists as it stands and is opened so;
        // "pic" does not, so pic.vkl is opened. The first byte, 177 or 178, tells which of the two
        // files was read.
        QVERIFY(WriteAll(path("plain"), QByteArray(1, char(177))));
        QVERIFY(WriteAll(path("pic.vkl"), QByteArray(1, char(178))));
        AnswerFileDialog(path(typed));
        form->Load1Click();
        QCOMPARE(int(Cells()[0][0]), code);
    }

    void anyFileFilterListsNamesWithoutADot_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("filter");
        QTest::newRow("load") << "od1" << "Any file (*.*)";
        QTest::newRow("save") << "sd1" << "Any files (*.*)";
    }
    void anyFileFilterListsNamesWithoutADot()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, filter);
        QVERIFY(WriteAll(path("noext"), "x"));
        QVERIFY(WriteAll(path("pic.vkl"), "x"));
        // The open and the save dialog have filters with slightly different wording, which is why
        // each row carries its own text.
        QFileDialog *d = dialog == "od1" ? form->od1() : form->sd1();
        auto *model = d->findChild<QFileSystemModel *>();
        QVERIFY(model);
        d->setDirectory(dir->path());
        d->show();
        // What the dialog's file list shows.
        auto *view = d->findChild<QAbstractItemView *>(QStringLiteral("listView"));
        QVERIFY(view);
        // Walks the rows under the view's root index and compares the text on display. It goes
        // through the view's own model, so names that are filtered out are not found.
        auto listed = [&](const QString &name) {
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < view->model()->rowCount(root); ++r)
                if (view->model()->index(r, 0, root).data().toString() == name)
                    return true;
            return false;
        };
        // The folder is listed in the background. Waiting for pic.vkl first gives the next check
        // its meaning: noext is missing because of the filter, not because the listing has not
        // arrived.
        QTRY_VERIFY_WITH_TIMEOUT(listed("pic.vkl"), 20000);
        QVERIFY(!listed("noext"));
        d->selectNameFilter(filter);
        QCOMPARE(d->selectedNameFilter(), filter);
        // The new filter takes effect with a delay too. pic.vkl has to stay in the list, as the
        // wider filter covers both names.
        QTRY_VERIFY_WITH_TIMEOUT(listed("noext"), 20000);
        QVERIFY(listed("pic.vkl"));
        d->hide();
    }

    void cancelledLoadStillRepaints()
    {
        PaintOnCanvasOnly(*form, 100, 100, 219); // on the canvas only, not in the grid
        AnswerFileDialog(QString());
        form->Load1Click();
        // The point 100, 100 lies in row 100 / 18 = 5, column 10. The grid still holds a blank
        // there, so the stray glyph goes only if the canvas is drawn again from the grid.
        QVERIFY(CellShows(img->picture(), 100 / 18, 10, 32, *form->canvasAtlas()));
    }

    void badLoads_data()
    {
        // The reason is the system's own message, except for the FIFO, for which the editor has
        // its own words. The box is expected to name the exact path chosen, so an extension added
        // to either link would show up.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("link to itself, no extension added") << "loop" << "Too many levels of symbolic links";
        QTest::newRow("dangling link, no extension added") << "dangle" << "No such file or directory";
        QTest::newRow("missing") << "nothere.vkl" << "No such file or directory";
        QTest::newRow("FIFO returns at once") << "fifo" << "Not a regular file";
    }
    void badLoads()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        if (!QFile::exists(path("fifo")))
            ::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600);
        // The first link points to itself and the second to a name that does not exist. Both names
        // are taken in the folder although neither leads to a file, which tells a check for the
        // name apart from a check that follows the link.
        QFile::link(path("loop"), path("loop"));
        QFile::link(path("nowhere"), path("dangle"));
        // On the canvas only: a failed load must not repaint it away.
        PaintOnCanvasOnly(*form, 25, 40, 219);
        const nfo::Grid before = Cells();
        // Copied so that later painting on the canvas cannot change the picture compared against.
        const QImage canvasBefore = img->picture().copy();
        BoxSeen box;
        AnswerFileDialog(path(name));
        // The file dialog comes first and the error box second, so both are armed before
        // Load1Click.
        AnswerBox(&box);
        form->Load1Click();
        QCOMPARE(box.text, QString("Cannot open file \"%1\". %2.").arg(path(name), reason));
        QCOMPARE(box.parent, form.get());
        // The grid and the canvas are compared separately, because the glyph painted above is on
        // the canvas alone. A repaint from the grid would leave the cells equal but change the
        // pixels.
        QVERIFY(Cells() == before);
        QCOMPARE(img->picture(), canvasBefore);
    }

    // A file name is outside input: markup in it is shown as typed, never read.
    // Read as rich text, the image of a FIFO would block the box for good.
    void errorBoxShowsMarkupLiterally_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("bold") << "x<b>bold</b>y.vkl";
        QTest::newRow("image of a FIFO") << "<img src=FIFO>.vkl";
        QTest::newRow("entity") << "a&amp;b.vkl";
    }
    void errorBoxShowsMarkupLiterally()
    {
        QFETCH(QString, name);
        // The FIFO really exists, so the image row names a path that would block a reader. The
        // test stops here if it cannot be made.
        QCOMPARE(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
        // The markup is part of a path in a folder that does not exist. No file is opened: the
        // message is built by hand and passed straight to ShowError.
        const QString file = path("missing/") + QString(name).replace("FIFO", path("fifo"));
        const QString text = QString("Cannot open file \"%1\". No such file or directory.").arg(file);
        BoxSeen box;
        AnswerBox(&box);
        Application::ShowError(text, form.get());
        // Three views of the message are compared: the text as set, the format the box was given
        // and the text it shows. The entity row needs the last one, since as rich text a&amp;b
        // would show as a&b.
        QCOMPARE(box.text, text);
        QCOMPARE(box.format, Qt::PlainText);
        QCOMPARE(box.shownText, text);
    }

    void exportWritesTheWholeCanvas()
    {
        form->setCurrentChar(219);
        // Column 795 / 10 = 79 and row 895 / 18 = 49, the last cell of the picture.
        click({795, 895}); // a cell scrolled out of view
        QStringList filters;
        AnswerFileDialog(path("shot"), &filters);
        QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(filters, (QStringList{"Bitmaps (*.bmp)", "PNG image (*.png)"}));
        // N1 and its shortcut only start the export, so the file may be read only after
        // exporting() has turned false.
        QTRY_VERIFY_WITH_TIMEOUT(!form->exporting(), 60000);
        const QByteArray bytes = ReadAll(path("shot.bmp"));
        // The canvas is 80 * 10 = 800 by 50 * 18 = 900 pixels. At 4 bytes a pixel that is 2880000
        // bytes, and the bitmap's headers add 54.
        QCOMPARE(bytes.size(), 2880054);
        QCOMPARE(bytes.left(2), QByteArray("BM"));
        // Images of different formats do not compare equal, so the one read back is converted
        // before the comparison.
        const QImage back = QImageReader(path("shot.bmp")).read().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(back, img->picture());
        QCOMPARE(back.pixel(795, 895), 0xFF000000u);
        QCOMPARE(Part<QLabel>(*form, "NoteStatus")->text(), QString("Exported \"shot.bmp\"."));
    }

    // Export picture writes in a thread of its own, from the picture as it
    // was when it began: a cell painted at once shows in the window at once
    // and does not reach the file. A small picture is written from the
    // canvas's pixels, a large one from a copy of its cells.
    void exportWritesThePictureAsItBegan_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::newRow("80 x 50, the canvas's pixels") << 80 << 50;
        QTest::newRow("200 x 200, a copy of the cells") << 200 << 200;
    }
    void exportWritesThePictureAsItBegan()
    {
        QFETCH(int, columns);
        QFETCH(int, rows);
        // Each row is a line of x characters ended by CR LF, so the grid gets exactly the size
        // given in the data row.
        QVERIFY(WriteAll(path("art.nfo"), (QByteArray(columns, 'x') + "\r\n").repeated(rows)));
        QVERIFY(form->openFiles({path("art.nfo")}));
        form->setCurrentChar(219);
        AnswerFileDialog(path("shot.png"));
        form->N1Click();
        // Painted straight after N1Click with no wait in between, so that the change falls after
        // the export's start. The window has to show 219 in this cell, while the file has to keep
        // the x.
        click({5, 5});
        QCOMPARE(int(Cells()[0][0]), 219);
        QVERIFY(CellShows(img->picture(), 0, 0, 219, *form->canvasAtlas()));
        QTRY_VERIFY_WITH_TIMEOUT(!form->exporting(), 60000);
        const QImage written = QImage(path("shot.png")).convertToFormat(QImage::Format_RGB32);
        // The sizes are 800 x 900 and 2000 x 3600 pixels. The first and the last cell are then
        // looked at, so a file cut short would be noticed.
        QCOMPARE(written.size(), QSize(columns * CellWidth, rows * CellHeight));
        QVERIFY(CellShows(written, 0, 0, 'x', *form->canvasAtlas()));
        QVERIFY(CellShows(written, rows - 1, columns - 1, 'x', *form->canvasAtlas()));
        QCOMPARE(Part<QLabel>(*form, "NoteStatus")->text(), QString("Exported \"shot.png\"."));
    }

    // A long export shows its progress and a Cancel button; Cancel, or
    // Escape, stops it and leaves the old file as it was, with nothing beside
    // it. Closing the window meanwhile asks whether to wait or to cancel.
    void aLongExportCanBeCancelled_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("closing, Cancel the export") << "close";
        QTest::newRow("closing, Wait") << "wait";
        QTest::newRow("closing, the export ends while asked") << "ended";
    }
    void aLongExportCanBeCancelled()
    {
        QFETCH(QString, how);
        QVERIFY(WriteAll(path("large.nfo"), (QByteArray(1000, '\xb1') + "\r\n").repeated(10000)));
        QVERIFY(form->openFiles({path("large.nfo")}));
        const QByteArray old = "the old picture";
        QVERIFY(WriteAll(path("shot.png"), old));
        BoxSeen replace;
        AnswerFileDialog(path("shot.png"));
        AnswerBox(&replace, QMessageBox::AcceptRole);
        form->N1Click();
        QVERIFY(replace.shown);
        QVERIFY(form->exporting());
        auto *cancel = form->findChild<QAbstractButton *>("CancelExport");
        QTRY_VERIFY_WITH_TIMEOUT((cancel = form->findChild<QAbstractButton *>("CancelExport")) && cancel->isVisible(),
                                 30000);
        if (how == "Cancel") {
            // One export at a time: another one waits for this one to end.
            form->N1Click();
            // Whole in its tooltip: beside the progress, the bar has room for part of it.
            QCOMPARE(Part<QLabel>(*form, "NoteStatus")->toolTip(),
                     QString("\"shot.png\" is still being exported: wait for it, or cancel it."));
            cancel->click();
        } else if (how == "Escape") {
            // A shortcut, which goes to the active window.
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
            QTest::keyClick(form.get(), Qt::Key_Escape);
        } else {
            BoxSeen asked;
            const auto role = how == "close" ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole;
            AnswerBoxWith(&asked, [&](QMessageBox *box) -> QAbstractButton * {
                // Wait is answered only once there is nothing left to wait for.
                if (how == "ended" && !QTest::qWaitFor([&] { return !form->exporting(); }, 60000))
                    return nullptr;
                for (QAbstractButton *b : box->buttons())
                    if (box->buttonRole(b) == role)
                        return b;
                return nullptr;
            });
            QCOMPARE(form->close(), how != "wait");
            QCOMPARE(asked.text, QString("\"shot.png\" is still being exported."));
            QCOMPARE(form->exporting(), how == "wait");
            if (how == "ended") {
                QVERIFY(!form->isVisible());
                QVERIFY(ReadAll(path("shot.png")).startsWith("\x89PNG"));
                return;
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(!form->exporting(), 60000);
        if (how == "wait") {
            QTRY_VERIFY(!form->isVisible());
            QVERIFY(ReadAll(path("shot.png")).startsWith("\x89PNG"));
            return;
        }
        QCOMPARE(ReadAll(path("shot.png")), old);
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"large.nfo", "shot.png"}));
        QCOMPARE(Part<QLabel>(*form, "NoteStatus")->text(),
                 QString("Cancelled the export of \"shot.png\": nothing was written."));
        QVERIFY(!cancel->isVisible());
    }

    // Ctrl+S asks before it replaces a file that changed on disk since it was
    // read, or one its owner made read-only; Cancel is the default and keeps it.
    void saveAsksAboutTheFileOnDisk_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("answer"); // the button's role, or -1 for the default
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("written");
        const QString changed = "\"art.nfo\" changed on disk since it was opened. Replace it with this picture?";
        QTest::newRow("rewritten, cancelled") << "rewrite" << -1 << changed << false;
        QTest::newRow("appended to, replaced") << "append" << int(QMessageBox::AcceptRole) << changed << true;
        QTest::newRow("renamed over, cancelled") << "rename" << -1 << changed << false;
        QTest::newRow("read-only, cancelled") << "readonly" << -1 << "is read-only" << false;
        QTest::newRow("read-only, saved") << "readonly" << int(QMessageBox::AcceptRole) << "is read-only" << true;
        QTest::newRow("unchanged: no question") << "" << -1 << "" << true;
    }
    void saveAsksAboutTheFileOnDisk()
    {
        QFETCH(QString, change);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(bool, written);
        QVERIFY(WriteAll(path("art.nfo"), "art\r\n"));
        // The file is opened before it is changed, so the editor has a state to compare with. The
        // click then gives the picture a difference from the file, which the checks on the bytes
        // below depend on.
        QVERIFY(form->openFile(path("art.nfo")));
        click({5, 5});
        // Holds what the file contains just before the save. The check at the end compares against
        // this, not against what was opened.
        QByteArray onDisk = "art\r\n";
        if (change == "rewrite")
            onDisk = "someone else's\r\n";
        else if (change == "append")
            onDisk = "art\r\nmore\r\n";
        if (change == "rename") {
            onDisk = "new file\r\n";
            QVERIFY(WriteAll(path("other.nfo"), onDisk));
            // rename puts a different file under the old name, while the other two changes write
            // to art.nfo by its own path.
            QVERIFY(::rename(QFile::encodeName(path("other.nfo")).constData(), QFile::encodeName(path("art.nfo")).constData()) == 0);
        } else if (change != "readonly" && !change.isEmpty()) {
            QVERIFY(WriteAll(path("art.nfo"), onDisk));
        }
        if (change == "readonly")
            QVERIFY(QFile::setPermissions(path("art.nfo"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        BoxSeen seen;
        if (!question.isEmpty()) {
            // A negative value presses the Cancel button itself; any other value is taken as a
            // button role.
            if (answer < 0)
                AnswerBox(&seen, QMessageBox::Cancel);
            else
                AnswerBox(&seen, QMessageBox::ButtonRole(answer));
        }
        const bool saved = form->Save1Click();
        // Takes away an answer that was armed but not used, so it cannot act on a box opened
        // later.
        DropPendingAnswers();
        QCOMPARE(seen.shown, !question.isEmpty());
        if (seen.shown)
            QVERIFY2(seen.text.contains(question), qPrintable(seen.text));
        QCOMPARE(saved, written);
        // The painted cell makes the picture differ from each variant of the file. Bytes equal to
        // onDisk therefore mean that nothing was written, and different ones that the save went
        // through.
        QCOMPARE(ReadAll(path("art.nfo")) == onDisk, !written);
        QCOMPARE(form->isModified(), !written);
        // The file has to stay read-only whichever answer was given: replacing its contents must
        // not give the owner write permission back.
        if (change == "readonly")
            QCOMPARE(QFileInfo(path("art.nfo")).permissions() & QFile::WriteOwner, QFile::Permissions());
    }

    // A grid file longer than 4000 bytes says so when it opens, and a save
    // asks before it writes only the picture's 4000.
    void aLongGridFileIsCutOnlyWhenAsked()
    {
        // 4000 + 100 = 4100 bytes, the number the status line has to name. The question below
        // names the 100 that do not fit.
        QByteArray bytes(nfo::GridBytes + 100, 'g');
        QVERIFY(WriteAll(path("long.vkl"), bytes));
        QVERIFY(form->openFile(path("long.vkl")));
        QVERIFY(Part<QLabel>(*form, "NoteStatus")->text().contains("4100 bytes long"));
        BoxSeen seen;
        AnswerBox(&seen, QMessageBox::Cancel);
        // After Cancel all 4100 bytes are still on disk, so the second save meets the same
        // situation and has to ask again.
        QVERIFY(!form->Save1Click());
        QVERIFY(seen.text.contains("leaves out the 100 after them"));
        QCOMPARE(ReadAll(path("long.vkl")), bytes);
        AnswerBox(&seen, QMessageBox::Save);
        QVERIFY(form->Save1Click());
        // Nothing was painted, so the saved file is just the first 4000 bytes of the old one. The
        // write goes ahead although the picture itself has no changes.
        QCOMPARE(ReadAll(path("long.vkl")), bytes.left(nfo::GridBytes));
        QCOMPARE(Part<QLabel>(*form, "NoteStatus")->text(), QString("Saved \"long.vkl\"."));
    }

    // A short grid file leaves the old picture's cells after its own; the
    // picture is then unsaved, since the file does not hold them, unless they
    // are blanks, as the file would give.
    void aShortGridFileMarksWhatItLacks_data()
    {
        QTest::addColumn<bool>("paintedBefore");
        QTest::newRow("over a painted picture") << true;
        QTest::newRow("over a blank one") << false;
    }
    void aShortGridFileMarksWhatItLacks()
    {
        QFETCH(bool, paintedBefore);
        if (paintedBefore) {
            // Paints the last cell, row 49, column 79, far beyond the 100 bytes of the short file.
            form->setCurrentChar(219);
            click({795, 895});
        }
        QVERIFY(WriteAll(path("short.vkl"), QByteArray(100, 'S')));
        BoxSeen seen;
        // Only the painted picture has unsaved changes, so only then does opening a file ask
        // first.
        if (paintedBefore)
            AnswerBox(&seen, QMessageBox::Discard);
        QVERIFY(form->openFile(path("short.vkl")));
        // Byte 99, the file's last, lands in row 1, column 19. The last cell of the grid lies past
        // the file's end and keeps its old content: 219 if it was painted, otherwise a blank.
        QCOMPARE(int(Cells()[1][19]), int('S'));
        QCOMPARE(int(Cells()[49][79]), paintedBefore ? 219 : 32);
        QCOMPARE(form->isModified(), paintedBefore);
        QVERIFY(form->Save1Click());
        QVERIFY(!form->isModified());
        // The save writes all 4000 cells, not just the 100 that were read, which is why the
        // picture counts as saved afterwards.
        QCOMPARE(ReadAll(path("short.vkl")), QByteArray(reinterpret_cast<const char *>(Cells().data()), nfo::GridBytes));
    }

    // Saved with its control codes written as spaces, the picture shows the
    // spaces, as one step: the file and the picture agree, and an undo
    // brings the codes back, unsaved.
    void controlCodesWrittenAsSpacesLeaveThePictureAsTheFile()
    {
        // Codes 27 and 9 are the two control codes the message counts. The letter after the first
        // one keeps its row from ending in blanks.
        StartFrom(*form, [](nfo::Grid &grid) {
            grid[2][3] = 27;
            grid[2][4] = 'a';
            grid[7][0] = 9;
        });
        AnswerFileDialog(path("ctl.nfo"));
        BoxSeen seen;
        AnswerBox(&seen, QMessageBox::AcceptRole);
        QVERIFY(form->Saveas1Click());
        QVERIFY(seen.text.startsWith("2 cells hold codes"));
        // Rows 0 and 1 are empty lines. In row 2 columns 0 to 3 become four spaces, the last of
        // them in place of code 27, and the a follows. Row 7 held only the tab, now a space, and
        // no line is written after row 2.
        QCOMPARE(ReadAll(path("ctl.nfo")), QByteArray("\r\n\r\n    a\r\n"));
        QCOMPARE(int(Cells()[2][3]), 32);
        QCOMPARE(int(Cells()[7][0]), 32);
        QVERIFY(!form->isModified());
        QVERIFY(Part<QLabel>(*form, "NoteStatus")->text().contains("2 control codes were written as spaces"));
        // The replacement is one undo step with its own name, so a single undo brings both codes
        // back.
        QCOMPARE(Part<QAction>(*form, "Undo1")->text(), QString("&Undo control codes as spaces"));
        Part<QAction>(*form, "Undo1")->trigger();
        QCOMPARE(int(Cells()[2][3]), 27);
        QVERIFY(form->isModified());
    }

    void unsavedChangesOnClose_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        // Save closes the window only by way of a file dialog, as the new picture has no name yet.
        // Discard closes it without a file, and Cancel does neither.
        QTest::newRow("Save") << int(QMessageBox::Save) << true << true;
        QTest::newRow("Discard") << int(QMessageBox::Discard) << true << false;
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false << false;
    }
    void unsavedChangesOnClose()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        click({25, 40});
        BoxSeen box;
        AnswerBox(&box, QMessageBox::StandardButton(answer));
        // Armed after the box because the file dialog opens after Save is pressed. The other rows
        // open no file dialog, so they arm no answer for one.
        if (saved)
            AnswerFileDialog(path("kept"));
        QTest::keyClick(form.get(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(box.shown);
        QCOMPARE(form->isVisible(), !closed);
        QCOMPARE(QFile::exists(path("kept.vkl")), saved);
        // 176 is the character the form starts with. Finding it in the cell shows that the
        // cancelled close kept the painted change.
        if (!closed)
            QCOMPARE(int(Cells()[2][2]), 176);
    }

    void unsavedChangesOnLoad()
    {
        QVERIFY(WriteAll(path("other.vkl"), QByteArray(4000, char(177))));
        click({25, 40});
        BoxSeen box;
        // No file dialog is armed: Cancel has to end the load before the dialog opens.
        AnswerBox(&box, QMessageBox::Cancel);
        form->Load1Click();
        QVERIFY(box.shown);
        QCOMPARE(int(Cells()[2][2]), 176); // nothing loaded, nothing lost
        BoxSeen again;
        AnswerBox(&again, QMessageBox::Discard);
        AnswerFileDialog(path("other.vkl"));
        form->Load1Click();
        QVERIFY(again.shown);
        QCOMPARE(int(Cells()[2][2]), 177);
    }

    void saveAsksBeforeSplittingHardLinks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Cancel keeps both names") << int(QMessageBox::Cancel);
        QTest::newRow("Save replaces only this one") << int(QMessageBox::Save);
    }
    void saveAsksBeforeSplittingHardLinks()
    {
        QFETCH(int, answer);
        AnswerFileDialog(path("pic"));
        QVERIFY(form->Saveas1Click());
        const QByteArray old = ReadAll(path("pic.vkl"));
        // A second name for the same file, made after the editor's own first save. The system now
        // counts two names for it, which the message puts as one other name.
        QCOMPARE(::link(QFile::encodeName(path("pic.vkl")).constData(), QFile::encodeName(path("twin")).constData()), 0);
        click({25, 40});
        BoxSeen box;
        AnswerBox(&box, QMessageBox::StandardButton(answer));
        const bool saved = form->Save1Click();
        QVERIFY(box.shown);
        QCOMPARE(box.text, QString("\"%1\" has 1 other name; saving replaces only this one.").arg(path("pic.vkl")));
        QCOMPARE(box.format, Qt::PlainText);
        QCOMPARE(saved, answer == QMessageBox::Save);
        // The save puts a new file under pic.vkl instead of writing into the shared one. The twin
        // therefore keeps the old bytes with either answer.
        QCOMPARE(ReadAll(path("pic.vkl")) == old, !saved);
        QCOMPARE(ReadAll(path("twin")), old);
        QCOMPARE(form->isWindowModified(), !saved);
    }

    // A file under another process's lease blocks whoever opens it; the dialog
    // must list it without opening it.
    // The name box completes while its dialog runs, each time; once the dialog
    // has closed, a listing that comes late can open no list over the canvas.
    void nameBoxCompletesOnlyWhileItsDialogRuns()
    {
        QVERIFY(WriteAll(path("kite.vkl"), "x"));
        QFileDialog *d = form->sd1();
        d->setDirectory(dir->path());
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        // The second run shows that completion is set up afresh after the first one has ended, as
        // the dialog object is the same both times.
        for (int run = 0; run < 2; ++run) {
            QWidget *listed = nullptr;
            WhenModal([&](QWidget *) {
                // Typed before the folder is listed, the name would find nothing to complete.
                auto *model = d->findChild<QFileSystemModel *>();
                // The outcome is kept and not checked on the spot, so the handler still reaches
                // reject() when the wait fails. Otherwise the dialog would stay open and Run would
                // not return.
                const bool folderListed =
                    QTest::qWaitFor([&] { return model && model->index(path("kite.vkl")).isValid(); }, 20000);
                edit->setFocus();
                QTest::keyClicks(edit, QStringLiteral("ki"));
                if (folderListed && edit->completer()
                    && QTest::qWaitFor([&] { return edit->completer()->popup()->isVisible(); }, 20000))
                    listed = edit->completer()->popup();
                d->reject();
            }, "QFileDialog");
            // The handler rejects the dialog, so Run has to report that no file was chosen.
            QVERIFY(!FileDialogs::Run(d));
            QVERIFY2(listed, qPrintable(QStringLiteral("run %1: no completion list").arg(run)));
            QVERIFY(!listed->isVisible());
            // The completer is gone from the edit, not just its list hidden, so a listing that
            // arrives now has nothing to open.
            QVERIFY(!edit->completer());
            // Emptied so that the next run types ki into an empty box and not after the text left
            // from this one.
            edit->clear();
        }
    }

    void fileDialogNeverOpensTheFilesItLists()
    {
        QVERIFY(WriteAll(path("leased.vkl"), "x"));
        QProcess holder;
        // The child process takes a write lease on the file. When another process opens a leased
        // file, the system sends the holder SIGIO, and the handler records it. At the end the
        // child prints "kept" if no signal came and "broken" if one did.
        holder.start("python3", {"-c", R"(
import fcntl, os, signal, sys, time
broken = []
signal.signal(signal.SIGIO, lambda *a: broken.append(1))
fd = os.open(sys.argv[1], os.O_RDWR)
fcntl.fcntl(fd, 1024, fcntl.F_WRLCK)  # F_SETLEASE
print("held", flush=True)
while not broken and sys.stdin.readline():
    pass
print("broken" if broken else "kept", flush=True)
fcntl.fcntl(fd, 1024, fcntl.F_UNLCK)
)", path("leased.vkl")});
        QVERIFY(holder.waitForReadyRead(20000));
        // A lease needs support from the system and the file system. Without it the child ends
        // before it prints "held", and the test is skipped, not failed.
        if (!holder.readLine().startsWith("held"))
            QSKIP("file leases are not available here");
        QFileDialog *d = form->od1();
        d->setDirectory(dir->path());
        // The detailed view has a type column, so the dialog has to work out the type of each file
        // as well as its icon, the two things that could lead it to open one.
        d->setViewMode(QFileDialog::Detail);
        d->show();
        auto *model = d->findChild<QFileSystemModel *>();
        QTRY_VERIFY_WITH_TIMEOUT(model->index(path("leased.vkl")).isValid(), 20000);
        const QModelIndex leased = model->index(path("leased.vkl"));
        // Its icon and its type, as the list shows them.
        QTRY_VERIFY_WITH_TIMEOUT(!model->data(leased, Qt::DecorationRole).isNull(), 20000);
        // Column 2 of a QFileSystemModel is the type. Waiting for a non-empty text makes sure it
        // has been worked out before the child is asked for its result.
        QTRY_VERIFY_WITH_TIMEOUT(!model->index(leased.row(), 2, leased.parent()).data().toString().isEmpty(), 20000);
        d->hide();
        // The newline wakes the child's readline so that it looks at its flag again; closing the
        // channel then gives it the end of input, which ends its loop if the lease was kept.
        holder.write("\n");
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(20000));
        QCOMPARE(holder.readAll().trimmed(), QByteArray("kept"));
    }

    void undoBackToTheSavedStateIsClean()
    {
        // The history is one painted cell, the save, then a second painted cell. One undo from the
        // end reaches the saved state, a second goes past it, and the redos pass through it again,
        // so the modified mark goes off and on twice.
        click({25, 40});
        AnswerFileDialog(path("a"));
        QVERIFY(form->Saveas1Click());
        QCOMPARE(form->windowTitle(), QString("a.vkl[*]"));
        click({35, 40});
        QVERIFY(form->isWindowModified());
        Part<QAction>(*form, "Undo1")->trigger();
        QVERIFY(!form->isWindowModified());
        QVERIFY(!form->isModified());
        Part<QAction>(*form, "Undo1")->trigger(); // before the save
        QVERIFY(form->isWindowModified());
        Part<QAction>(*form, "Redo1")->trigger();
        QVERIFY(!form->isWindowModified());
        Part<QAction>(*form, "Redo1")->trigger();
        QVERIFY(form->isWindowModified());
    }

    void loadClearsTheHistoryAndAFailedLoadKeepsIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("loads");
        QTest::newRow("load") << "other.vkl" << true;
        QTest::newRow("missing file") << "missing.vkl" << false;
        QTest::newRow("FIFO") << "fifo" << false;
    }
    void loadClearsTheHistoryAndAFailedLoadKeepsIt()
    {
        QFETCH(QString, name);
        QFETCH(bool, loads);
        QVERIFY(WriteAll(path("other.vkl"), QByteArray(4000, char(177))));
        QCOMPARE(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
        click({25, 40});
        BoxSeen prompt, error;
        // Up to three answers in the order they are needed: discard the changes, choose the file
        // and, when the load is to fail, close the error box.
        AnswerBox(&prompt, QMessageBox::Discard);
        AnswerFileDialog(path(name));
        if (!loads)
            AnswerBox(&error);
        form->Load1Click();
        QCOMPARE(error.shown, !loads);
        // Choosing Discard does not itself throw the changes away. When the load fails, the undo
        // step and the modified mark are both still there.
        QCOMPARE(Part<QAction>(*form, "Undo1")->isEnabled(), !loads);
        QCOMPARE(form->isWindowModified(), !loads);
        if (!loads) {
            Part<QAction>(*form, "Undo1")->trigger();
            // One undo leads back to the blank picture, so the history that survived is the right
            // one and still knows which state was unmodified.
            QVERIFY(Cells() == nfo::NewGrid());
            QVERIFY(!form->isWindowModified());
        }
    }

    void noPromptWhenNothingChanged()
    {
        click({25, 40});
        click({25, 40}, Qt::MiddleButton); // back to the saved state
        bool asked = false;
        // Closes an unexpected box as well as noting it, so that a failure is reported and the
        // test does not hang in close().
        WhenModal([&](QWidget *w) {
            asked = true;
            w->close();
        });
        form->close();
        QVERIFY(!asked);
        QVERIFY(!form->isVisible());
    }

    void button2ShowsItsBoxOnly()
    {
        click({25, 40});
        const nfo::Grid cells = Cells();
        const QImage canvas = img->picture().copy();
        BoxSeen box;
        AnswerBox(&box);
        form->Button2Click();
        QCOMPARE(box.text, QString("Ха-ха"));
        QCOMPARE(box.title, QString("Гы"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QVERIFY(Cells() == cells);
        QCOMPARE(img->picture(), canvas);
        // 176 is the character selected at the start, so the button leaves the selection alone
        // too.
        QCOMPARE(int(form->CurrentChar()), 176);
    }

    void fontDialogChangesGlyphsNotGrid()
    {
        QFont primed, chosen;
        WhenModal([&](QWidget *w) {
            auto *dialog = qobject_cast<QFontDialog *>(w);
            // The font the dialog opens with is kept apart from the one chosen later, to check
            // that the dialog starts from the canvas's own face.
            primed = dialog->currentFont();
            // Typed into the size box, as Qt lists only one size of the bitmap face.
            for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
                if (edit->validator())
                    edit->setText("21"); // 28 px
            // Read back from the dialog after the size is typed and before it is accepted, since
            // its weight decides the glyph width expected below.
            chosen = dialog->currentFont();
            dialog->accept();
        });
        form->ToolButton3Click();
        QVERIFY2(primed.family().startsWith("Terminus"), qPrintable(primed.family()));
        QCOMPARE(chosen.pointSize(), 21);
        // The cell keeps its 10 x 18 pixels although the glyphs are now 28 high. Clicks are still
        // turned into cells with the old size.
        QCOMPARE(CellWidth, 10);
        QCOMPARE(CellHeight, 18);
        const nfo::GlyphAtlas &atlas = *form->canvasAtlas();
        // The glyph is 14 pixels wide, or 15 when the chosen face is bold.
        QCOMPARE(atlas.width(219), 14 + (chosen.bold() ? 1 : 0));
        QCOMPARE(atlas.height(), 28);
        form->setCurrentChar(219);
        click({25, 40});
        // The bigger glyph stands at the old grid's origin for the cell.
        const int w = atlas.width(219);
        // Cell 2, 2 starts at 2 * 10 = 20 across and 2 * 18 = 36 down. With a width of 14 the
        // glyph's last pixel is 33, 63, which has to be black, while the pixels just left and
        // right of the glyph stay white.
        QCOMPARE(img->picture().pixel(20 + w - 1, 36 + 27), 0xFF000000u);
        QCOMPARE(img->picture().pixel(20 + w, 36), 0xFFFFFFFFu);
        QCOMPARE(img->picture().pixel(19, 36), 0xFFFFFFFFu);
    }

    void otherFaceIsDrawnByQt()
    {
        QFont other = QFont(QStringLiteral("DejaVu Sans"), 14);
        form->setCanvasFont(other);
        const nfo::GlyphAtlas &atlas = *form->canvasAtlas();
        QVERIFY(atlas.height() > 0);
        form->setCurrentChar(219);
        click({25, 40});
        QCOMPARE(int(Cells()[2][2]), 219);
        // The pixels are compared with the form's own atlas, so the test holds whichever face Qt
        // really uses for that family name.
        QVERIFY(CellShows(img->picture(), 2, 2, 219, atlas));
    }

    void exitCloses()
    {
        form->Exit1Click();
        QVERIFY(!form->isVisible());
    }

    // Replacing a file is asked about by the editor, in plain text (a name is
    // never markup), and about the name that will be written, extension added.
    void replacingAFileAsksAboutTheNameWritten_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("replace");
        // Each case is run twice, once refusing and once replacing. The outcome goes into the
        // row's name, as two rows with one name could not be told apart.
        for (const bool replace : {false, true}) {
            const char *how = replace ? ", replaced" : ", kept";
            // A file name cannot contain a slash, so the path inside the markup is written with
            // %2F.
            QTest::newRow(qPrintable(QString("save as, a name of markup") + how))
                << "save as" << "<img src=file:%2Fdev%2Fzero>.vkl" << "" << "<img src=file:%2Fdev%2Fzero>.vkl" << replace;
            // "v1" does not count as a picture's extension, so .bmp is added after it. In the next
            // row the PNG filter adds .png after .jpg in the same way.
            QTest::newRow(qPrintable(QString("export picture, the extension added") + how))
                << "export picture" << "pic.v1" << "" << "pic.v1.bmp" << replace;
            QTest::newRow(qPrintable(QString("export picture, the PNG filter's extension") + how))
                << "export picture" << "photo.jpg" << "PNG image (*.png)" << "photo.jpg.png" << replace;
            QTest::newRow(qPrintable(QString("export text") + how)) << "export text" << "<i>out.nfo" << ""
                                                                    << "<i>out.nfo" << replace;
        }
    }
    void replacingAFileAsksAboutTheNameWritten()
    {
        QFETCH(QString, command);
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        QFETCH(bool, replace);
        // The old file lies under the name with its extension added, not under the one typed. A
        // check made too early would look for pic.v1, find nothing and not ask.
        QVERIFY(WriteAll(path(written), "old"));
        click({25, 40});
        BoxSeen seen;
        AnswerFileDialog(path(typed), nullptr, filter);
        // The editor's own box is told by its roles: accept replaces the file, reject keeps it.
        AnswerBox(&seen, replace ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        if (command == "save as")
            form->Saveas1Click();
        else if (command == "export picture")
            QVERIFY(ExportPicture(*form));
        else
            form->ExportText1Click();
        DropPendingAnswers();
        QVERIFY(seen.shown);
        QCOMPARE(seen.text, QString("\"%1\" already exists. Do you want to replace it?").arg(path(written)));
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(seen.shownText, seen.text);
        // The old file holds just three letters that the painted picture cannot produce, so equal
        // bytes mean that it was kept.
        QCOMPARE(ReadAll(path(written)) == "old", !replace);
        // The status line shows file names too, so it has to treat them as plain text like the
        // box.
        QCOMPARE(Part<QLabel>(*form, "NoteStatus")->textFormat(), Qt::PlainText);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so moc's output for it is included below,
// after the class, where its definition is known.
NFO_TEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
