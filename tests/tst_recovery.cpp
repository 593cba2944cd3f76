// An editor that dies leaves its journal; the next start offers it back:
// Recover makes the picture again, modified, its steps undoable; Discard
// takes the journal away, Later keeps it. A file changed since gives an
// untitled picture.
#include "CommandLine.h"
#include "DialogAnswers.h"
#include "FileHelpers.h"
#include "GridText.h"
#include "Journal.h"
#include "Recovery.h"
#include "TestSupport.h"

#include "Document.h"

#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Strokes of the pen on the canvas: one step each.
void Paint(TForm1 &form, const QList<nfo::Cell> &cells)
{
    ImageView *img = form.frame()->img;
    for (const nfo::Cell c : cells) {
        const QPoint at(c.col * CellWidth + 4, c.row * CellHeight + 8);
        SendMouse(img, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        SendMouse(img, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
}

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString path(const QString &name) const { return dir->filePath(name); }
    QString folder() const { return path("state/nfopaint"); }

    // The window's journal as a killed editor would leave it: the window
    // then goes, and its own clean exit takes the journal away, so a copy
    // is put back.
    void dieWith(std::unique_ptr<TForm1> &form)
    {
        auto *journal = form->findChild<RecoveryJournal *>();
        QVERIFY(journal);
        journal->flush();
        const QString left = journal->path();
        QVERIFY(QFile::exists(left));
        QVERIFY(QFile::copy(left, left + ".kept"));
        form.reset();
        QVERIFY(!QFile::exists(left));
        QVERIFY(QFile::rename(left + ".kept", left));
    }
    // The next start: the question, answered with the button of `answer`.
    std::vector<std::unique_ptr<TForm1>> start(std::unique_ptr<TForm1> &form, const QString &answer, BoxSeen &seen)
    {
        form = NewShownForm();
        AnswerBoxWith(&seen, [answer](QMessageBox *box) -> QAbstractButton * {
            for (QAbstractButton *b : box->buttons())
                if (b->text().remove('&') == answer)
                    return b;
            return nullptr;
        });
        std::vector<std::unique_ptr<TForm1>> more;
        CommandLine::OfferRecoveries(*form, more);
        DropPendingAnswers();
        return more;
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        qputenv("XDG_STATE_HOME", path("state").toLocal8Bit());
    }
    void cleanup()
    {
        DropPendingAnswers();
        dir.reset();
    }

    void recoverGivesTheLastStep_data()
    {
        QTest::addColumn<QString>("file");     // empty for a new picture
        QTest::addColumn<bool>("changedSince"); // the file was changed on disk before the start
        QTest::newRow("a new picture") << QString() << false;
        QTest::newRow("an opened NFO") << "art.nfo" << false;
        QTest::newRow("an NFO changed on disk since") << "art.nfo" << true;
    }
    void recoverGivesTheLastStep()
    {
        QFETCH(QString, file);
        QFETCH(bool, changedSince);
        const QByteArray nfo = "\xC9\xCD\xBB\r\n\xBA  \xBA\r\n\xC8\xCD\xBC\r\n";
        auto form = NewShownForm();
        if (!file.isEmpty()) {
            QVERIFY(WriteAll(path(file), nfo));
            QVERIFY(form->openFile(path(file)));
        }
        Paint(*form, {{1, 1}, {1, 2}, {0, 5}});
        form->Undo1Click();
        Paint(*form, {{2, 6}});
        const nfo::Grid last = form->document().Cells();
        const int steps = 5;
        dieWith(form);
        if (changedSince)
            QVERIFY(WriteAll(path(file), "changed\r\n"));

        BoxSeen seen;
        auto more = start(form, "Recover", seen);
        QVERIFY(seen.shown);
        QVERIFY2(seen.text.startsWith(QString("nfopaint closed while \"%1\" had unsaved changes (%2 steps, last at ")
                                          .arg(file.isEmpty() ? "Untitled" : file)
                                          .arg(steps)),
                 qPrintable(seen.text));
        QVERIFY(seen.text.endsWith("). Recover them?"));
        QVERIFY(more.empty()); // the window held nothing: the picture came into it
        QVERIFY(form->document().Cells() == last);
        QVERIFY(form->isWindowModified());
        QCOMPARE(form->currentFile(), changedSince || file.isEmpty() ? QString() : path(file));
        if (changedSince)
            QVERIFY(Part<QLabel>(*form, "NoteStatus")->toolTip().contains("changed on disk since"));
        QVERIFY(CanvasShowsGrid(*form));
        // The steps are there to undo, the undone one too.
        form->Undo1Click();
        form->Undo1Click();
        QCOMPARE(int(form->document().Cells().at({1, 2})), 32);
        form->Redo1Click();
        QCOMPARE(int(form->document().Cells().at({1, 2})), 176);
        // The journal went; the recovered picture has one of its own.
        QCOMPARE(nfo::FindOrphanJournals(folder()).size(), std::size_t(0));
        if (!file.isEmpty() && !changedSince) {
            // Saved back as itself, the last stroke undone: only the painted line changes.
            QVERIFY(form->Save1Click());
            QCOMPARE(ReadAll(path(file)), QByteArray("\xC9\xCD\xBB\r\n\xBA\xB0\xB0\xBA\r\n\xC8\xCD\xBC\r\n"));
            QVERIFY(QDir(folder()).entryList(QDir::Files).isEmpty()); // the save took the journal away
        }
    }

    void discardAndLater()
    {
        auto form = NewShownForm();
        Paint(*form, {{3, 3}});
        dieWith(form);
        BoxSeen seen;
        start(form, "Later", seen);
        QVERIFY(seen.shown);
        QCOMPARE(int(form->document().Cells().at({3, 3})), 32);
        QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), 1);
        start(form, "Discard", seen);
        QVERIFY(seen.shown);
        QVERIFY(QDir(folder()).entryList(QDir::Files).isEmpty());
        // Nothing left: nothing asked.
        seen = {};
        start(form, "Recover", seen);
        QVERIFY(!seen.shown);
    }

    // Two windows died: each is offered in turn, the second into a window of its own.
    void severalJournalsOneByOne()
    {
        auto a = NewShownForm();
        auto b = NewShownForm();
        Paint(*a, {{0, 0}});
        Paint(*b, {{4, 4}});
        dieWith(a);
        dieWith(b);
        auto form = NewShownForm();
        BoxSeen first, second;
        AnswerBoxWith(&first, [&](QMessageBox *box) -> QAbstractButton * {
            AnswerBoxWith(&second, [](QMessageBox *next) -> QAbstractButton * { return next->defaultButton(); });
            return box->defaultButton();
        });
        std::vector<std::unique_ptr<TForm1>> more;
        CommandLine::OfferRecoveries(*form, more);
        DropPendingAnswers();
        QVERIFY(first.shown && second.shown);
        QCOMPARE(more.size(), std::size_t(1));
        QCOMPARE(int(form->document().Cells().at({0, 0})) + int(more[0]->document().Cells().at({0, 0})), 176 + 32);
        QCOMPARE(int(form->document().Cells().at({4, 4})) + int(more[0]->document().Cells().at({4, 4})), 176 + 32);
    }

    // A folder that cannot be made: said once in the status bar, and editing and saving go on.
    void aJournalThatCannotBeWritten()
    {
        QVERIFY(WriteAll(path("state"), "a file where the folder would be"));
        auto form = NewShownForm();
        Paint(*form, {{1, 1}, {1, 2}});
        QVERIFY(Part<QLabel>(*form, "NoteStatus")->toolTip().contains("The recovery journal cannot be kept"));
        QCOMPARE(int(form->document().Cells().at({1, 2})), 176);
        AnswerFileDialog(path("saved.vkl"));
        QVERIFY(form->Saveas1Click());
        QVERIFY(QFile::exists(path("saved.vkl")));
    }
};

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
