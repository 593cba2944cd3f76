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
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

using StepList = std::vector<std::vector<nfo::CellChange>>;
Q_DECLARE_METATYPE(StepList)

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

// A picture's rows as text, the blanks at their ends and below the last left out.
QString PictureText(const nfo::Grid &cells)
{
    return Rows(cells, 0, cells.height()).join('\n').trimmed();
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
        // A text document comes back as one, named or not: it still grows as text does.
        QCOMPARE(form->document().textFormat().has_value(), !file.isEmpty());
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

    // What a kill leaves is the picture after the last step, under the
    // file it was last saved to, whatever the saves, undos and redos before.
    void recoveryFollowsTheHistory_data()
    {
        QTest::addColumn<QString>("file"); // opened first; empty for a new picture
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("recoveredAs"); // the file it comes back under; empty for none
        const QStringList twoStrokes{"paint 1 1", "paint 1 2"};
        QTest::newRow("save then undo") << "art.nfo" << QStringList{"paint 1 1", "save", "undo"} << "art.nfo";
        QTest::newRow("save then undo and redo")
            << "art.nfo" << twoStrokes + QStringList{"save", "undo", "undo", "redo"} << "art.nfo";
        QTest::newRow("undo then save then redo")
            << "art.nfo" << QStringList{"paint 1 1", "undo", "save", "redo"} << "art.nfo";
        QTest::newRow("undo and redo of a new size after a save")
            << "art.nfo" << QStringList{"resize 3 2", "paint 0 0", "save", "undo", "undo", "redo"} << "art.nfo";
        QTest::newRow("a new picture saved as text")
            << QString() << QStringList{"paint 1 1", "saveas new.diz", "paint 5 70", "undo", "paint 4 4"} << "new.diz";
        QTest::newRow("an opened NFO, one stroke") << "art.nfo" << QStringList{"paint 1 1"} << "art.nfo";
        QTest::newRow("an open typing run") << QString() << QStringList{"type 3 3 HELLO", "wait"} << QString();
        QTest::newRow("a typing run after a save")
            << "art.nfo" << QStringList{"paint 0 0", "save", "type 1 0 AB", "wait"} << "art.nfo";
    }
    void recoveryFollowsTheHistory()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, script);
        QFETCH(QString, recoveredAs);
        auto form = NewShownForm();
        if (!file.isEmpty()) {
            QVERIFY(WriteAll(path(file), "\xC9\xCD\xBB\r\n\xBA  \xBA\r\n\xC8\xCD\xBC\r\n"));
            QVERIFY(form->openFile(path(file)));
        }
        auto *journal = form->findChild<RecoveryJournal *>();
        for (const QString &line : script) {
            const QStringList w = line.split(' ');
            if (w[0] == "paint") {
                Paint(*form, {{w[1].toInt(), w[2].toInt()}});
            } else if (w[0] == "save") {
                QVERIFY(form->Save1Click());
            } else if (w[0] == "saveas") {
                AnswerFileDialog(path(w[1]));
                QVERIFY(form->Saveas1Click());
            } else if (w[0] == "undo") {
                form->Undo1Click();
            } else if (w[0] == "redo") {
                form->Redo1Click();
            } else if (w[0] == "resize") {
                QVERIFY(form->document().Cells().width() != w[1].toInt());
                auto &document = const_cast<nfo::Document &>(form->document());
                QVERIFY(document.resize(w[1].toInt(), w[2].toInt()));
            } else if (w[0] == "type") {
                QTest::keyClick(form.get(), Qt::Key_T);
                ImageView *img = form->frame()->img;
                const QPoint at(w[2].toInt() * CellWidth + 3, w[1].toInt() * CellHeight + 5);
                SendMouse(img, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
                SendMouse(img, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
                QTest::keyClicks(img, w[3]);
                QVERIFY(form->document().stepOpen());
            } else if (w[0] == "wait") {
                // The run still open reaches the journal within two seconds.
                QVERIFY(QTest::qWaitFor([&] {
                    journal->flush();
                    const QByteArray bytes = ReadAll(journal->path());
                    const nfo::JournalContents read = nfo::ReadJournal(
                        std::span(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())));
                    return !read.entries.empty() && read.entries.back().step.size() > 0
                           && read.entries.back().step.front().kind() == nfo::StepKind::Typing;
                }, 20000));
                QVERIFY(form->document().stepOpen());
            }
        }
        const nfo::Grid last = form->document().Cells();
        dieWith(form);

        BoxSeen seen;
        auto more = start(form, "Recover", seen);
        QVERIFY(seen.shown);
        QVERIFY2(form->document().Cells() == last, qPrintable(PictureText(form->document().Cells())));
        QVERIFY(CanvasShowsGrid(*form));
        QVERIFY(form->isWindowModified());
        QCOMPARE(form->currentFile(), recoveredAs.isEmpty() ? QString() : path(recoveredAs));
        const QString note = Part<QLabel>(*form, "NoteStatus")->toolTip();
        QVERIFY2(QRegularExpression("^Recovered (\\d+) of \\1 steps\\.$").match(note).hasMatch(), qPrintable(note));
        // Every recovered step can be undone, from the menu too.
        QVERIFY(form->document().canUndo());
        QVERIFY(Part<QAction>(*form, "Undo1")->isEnabled());
        if (!recoveredAs.isEmpty()) {
            // Saved where it was last saved, with no question.
            AnswerFileDialog(QString());
            QVERIFY(form->Save1Click());
            DropPendingAnswers();
            QVERIFY(form->openFile(path(recoveredAs)));
            QCOMPARE(PictureText(form->document().Cells()), PictureText(last));
        }
    }

    // A journal that reads back but does not fit its picture: the steps that
    // fit are made, the rest are left out and said so, and undo stays within the picture.
    void stepsThatDoNotFit_data()
    {
        using nfo::CellChange;
        using nfo::ShapeChange;
        using nfo::ShapeOp;
        using nfo::StepKind;
        QTest::addColumn<int>("made");
        QTest::addColumn<StepList>("records");
        const CellChange paint(81, 32, 176, StepKind::Paint);
        const std::vector<CellChange> painted{paint};
        QTest::newRow("a new size without the size before")
            << 1 << StepList{
                        painted, {CellChange::shape(ShapeChange{ShapeOp::SizeTo, 1, 1}).startingStep(StepKind::Resize)}};
        QTest::newRow("a size before that is not the picture's")
            << 1 << StepList{
                        painted, {CellChange::shape(ShapeChange{ShapeOp::SizeFrom, 5, 5}).startingStep(StepKind::Resize),
                                  CellChange::shape(ShapeChange{ShapeOp::SizeTo, 1, 1})}};
        QTest::newRow("cells that held something else")
            << 1 << StepList{painted, {CellChange(82, 65, 66, StepKind::Paint)}};
        QTest::newRow("a cell past the end")
            << 0 << StepList{{CellChange(4000, 32, 66, StepKind::Paint)}};
    }
    void stepsThatDoNotFit()
    {
        QFETCH(int, made);
        QFETCH(StepList, records);
        QVERIFY(QDir().mkpath(folder()));
        std::string bytes = nfo::JournalHeader() + nfo::StartRecord({QString(), std::nullopt, false, nfo::NewGrid()});
        for (const auto &step : records)
            bytes += nfo::StepRecord(step);
        QVERIFY(WriteAll(folder() + "/journal-1-0.nfj", QByteArray::fromStdString(bytes)));
        std::unique_ptr<TForm1> form;
        BoxSeen seen;
        start(form, "Recover", seen);
        QVERIFY(seen.shown);
        QCOMPARE(Part<QLabel>(*form, "NoteStatus")->toolTip(),
                 QString("Recovered %1 of %2 steps; the rest did not fit the picture and were left out.")
                     .arg(made)
                     .arg(records.size()));
        QCOMPARE(form->document().Cells().size(), std::size_t(80 * 50));
        QCOMPARE(int(form->document().Cells().at({1, 1})), made ? 176 : 32);
        // The note stays, in a bar too narrow for it, until the next edit.
        auto *note = Part<QLabel>(*form, "NoteStatus");
        QVERIFY(note->text() == note->toolTip() || note->text().endsWith(QChar(0x2026)));
        Paint(*form, {{20, 20}});
        QVERIFY(note->toolTip().isEmpty());
        form->Undo1Click();
        while (form->document().canUndo())
            form->Undo1Click();
        QVERIFY(form->document().Cells() == nfo::NewGrid());
    }

    // A journal far larger than a session writes is offered as damaged at
    // once, and never read whole.
    void aHugeJournalIsDamage()
    {
        QVERIFY(QDir().mkpath(folder()));
        const QString huge = folder() + "/journal-1-0.nfj";
        QFile f(huge);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(QByteArray::fromStdString(nfo::JournalHeader())) > 0);
        if (!f.resize(qint64(100) << 30))
            QSKIP("this file system holds no sparse file of 100 GB");
        f.close();
        std::unique_ptr<TForm1> form;
        BoxSeen seen;
        start(form, "Discard", seen);
        QVERIFY(seen.shown);
        QVERIFY2(seen.text.contains("does not read back"), qPrintable(seen.text));
        QVERIFY(!QFile::exists(huge));
    }

    // A journal that fails to be written is tried again at the next step, and
    // says so once when it works again; what was done in between is not lost.
    void aWriteThatFailsThenWorks()
    {
        auto form = NewShownForm();
        auto *journal = form->findChild<RecoveryJournal *>();
        Paint(*form, {{1, 1}});
        journal->flush();
        // Writes past the journal's length fail, as on a full disk.
        struct rlimit old {};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
        const auto sigxfsz = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = rlim_t(QFileInfo(journal->path()).size());
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        Paint(*form, {{1, 2}});
        journal->flush();
        Paint(*form, {{1, 3}});
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &old) == 0);
        std::signal(SIGXFSZ, sigxfsz);
        auto *status = Part<QLabel>(*form, "NoteStatus");
        QVERIFY2(status->toolTip().contains("cannot be written"), qPrintable(status->toolTip()));
        Paint(*form, {{1, 4}});
        journal->flush();
        Paint(*form, {{1, 5}});
        QVERIFY2(status->toolTip().endsWith("is written again."), qPrintable(status->toolTip()));
        // Undos back past the new journal's start go as the cells they change.
        for (int i = 0; i < 3; ++i)
            form->Undo1Click();
        QCOMPARE(int(form->document().Cells().at({1, 3})), 32);
        const nfo::Grid last = form->document().Cells();
        dieWith(form);
        BoxSeen seen;
        start(form, "Recover", seen);
        QVERIFY2(seen.text.startsWith("nfopaint closed"), qPrintable(seen.text));
        QVERIFY(form->document().Cells() == last);
        QVERIFY2(QRegularExpression("^Recovered (\\d+) of \\1 steps\\.$").match(Part<QLabel>(*form, "NoteStatus")->toolTip()).hasMatch(),
                 qPrintable(Part<QLabel>(*form, "NoteStatus")->toolTip()));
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
