// What the window remembers from one run to the next: the files lately
// opened or saved, and its place, picker, zoom, F-key slots and switches.
#include "DialogAnswers.h"
#include "FileHelpers.h"
#include "TestSupport.h"
#include "WindowPart.h"

#include "CanvasView.h"
#include "CharacterChoice.h"

#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

namespace {

QStringList MenuTexts(TForm1 &form)
{
    QMenu *menu = Part<QMenu>(form, "OpenRecent1");
    emit menu->aboutToShow();
    QStringList texts;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    return texts;
}

} // namespace

class TestSession : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString path(const QString &name) const { return dir->filePath(name); }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QSettings().clear();
    }
    void cleanup()
    {
        DropPendingAnswers();
        QSettings().clear();
    }

    // Newest first, each once, ten at most, numbered for the keyboard; a
    // file gone is marked, and choosing it says so; the list can be cleared.
    void openRecent()
    {
        auto form = NewShownForm();
        QCOMPARE(MenuTexts(*form), QStringList{"Clear list"});
        for (int i = 0; i < 12; ++i) {
            QVERIFY(WriteAll(path(QString("f%1.nfo").arg(i)), "x\r\n"));
            QVERIFY(form->openFile(path(QString("f%1.nfo").arg(i))));
        }
        QVERIFY(form->openFile(path("f5.nfo")));
        AnswerFileDialog(path("saved & kept.nfo"));
        QVERIFY(form->Saveas1Click());
        QStringList want{"&1 " + path("saved && kept.nfo"), "&2 " + path("f5.nfo")};
        for (int i = 11, n = 3; n <= 10; --i) {
            if (i == 5)
                continue;
            const QString file = path(QString("f%1.nfo").arg(i));
            want << (n == 10 ? "1&0 " + file : QString("&%1 ").arg(n) + file);
            ++n;
        }
        want << "Clear list";
        QCOMPARE(MenuTexts(*form), want);
        // Chosen: the file opens.
        QMenu *menu = Part<QMenu>(*form, "OpenRecent1");
        menu->actions()[1]->trigger();
        QCOMPARE(form->currentFile(), path("f5.nfo"));
        // A file gone: marked, and choosing it says so.
        QVERIFY(QFile::remove(path("f11.nfo")));
        const QStringList texts = MenuTexts(*form);
        QCOMPARE(texts[2], "&3 " + path("f11.nfo") + " (not found)");
        QVERIFY(menu->actions()[2]->font().italic());
        BoxSeen seen;
        AnswerBox(&seen);
        menu->actions()[2]->trigger();
        QCOMPARE(seen.text, QString("Cannot open file \"%1\". It no longer exists.").arg(path("f11.nfo")));
        QCOMPARE(form->currentFile(), path("f5.nfo"));
        // Kept for the next run, and cleared for good.
        auto next = NewShownForm(false);
        QCOMPARE(MenuTexts(*next).size(), 11);
        Part<QAction>(*next, "ClearRecent1")->trigger();
        QCOMPARE(MenuTexts(*next), QStringList{"Clear list"});
        QVERIFY(!Part<QAction>(*next, "ClearRecent1")->isEnabled());
    }

    // The dialogs start beside the picture's file and offer its name, in its
    // format's filter; each keeps its folder and filter for the next run.
    void dialogsOfferTheFile()
    {
        QVERIFY(QDir(dir->path()).mkpath("sub"));
        QVERIFY(WriteAll(path("sub/art.nfo"), "x\r\n"));
        auto form = NewShownForm();
        QVERIFY(form->openFile(path("sub/art.nfo")));
        struct Seen {
            QString folder, file, filter;
        };
        auto look = [](Seen *seen) {
            WhenModal([seen](QWidget *w) {
                auto *dialog = qobject_cast<QFileDialog *>(w);
                seen->folder = dialog->directory().absolutePath();
                seen->file = dialog->selectedFiles().value(0);
                seen->filter = dialog->selectedNameFilter();
                dialog->reject();
            }, "QFileDialog");
        };
        Seen saveAs, picture, load;
        look(&saveAs);
        form->Saveas1Click();
        look(&picture);
        QVERIFY(ExportPicture(*form));
        look(&load);
        form->Load1Click();
        QCOMPARE(saveAs.folder, path("sub"));
        QCOMPARE(saveAs.file, path("sub/art.nfo"));
        QVERIFY2(saveAs.filter.startsWith("NFO"), qPrintable(saveAs.filter));
        QCOMPARE(picture.file, path("sub/art.png"));
        QVERIFY2(picture.filter.startsWith("PNG"), qPrintable(picture.filter));
        QCOMPARE(load.folder, path("sub"));
        // Where a dialog was last used, and with what filter, for the next run.
        QVERIFY(QDir(dir->path()).mkpath("other"));
        AnswerFileDialog(path("other/copy.txt"), nullptr, "Text, UTF-8 (*.txt)");
        QVERIFY(form->Saveas1Click());
        auto next = NewShownForm(false);
        Seen again;
        look(&again);
        next->Saveas1Click();
        QCOMPARE(again.folder, path("other"));
        QCOMPARE(again.filter, QString("Text, UTF-8 (*.txt)"));
    }

    // Kept as the window closes, and taken back at the next start.
    void theWindowAsItWasLeft()
    {
        const CharacterPicker::Slots held{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        QRect placed;
        {
            auto form = NewShownForm();
            form->setGeometry(form->geometry().translated(40, 30).adjusted(0, 0, 60, 20));
            placed = form->geometry();
            Part<QAction>(*form, "ZoomIn1")->trigger();
            Part<QAction>(*form, "Join1")->trigger();
            Part<QAction>(*form, "Over1")->trigger();
            Part<QAction>(*form, "GuideDiz1")->trigger();
            Part<QDockWidget>(*form, "CharactersDock")->hide();
            auto *choice = form->findChild<CharacterChoice *>();
            for (int i = 0; i < 10; ++i) {
                choice->set(held[std::size_t(i)]);
                choice->storeSlot(i);
            }
            QVERIFY(form->close());
        }
        auto form = NewShownForm(false);
        const QRect designed = form->geometry();
        form->restoreSession();
        QCOMPARE(form->geometry(), placed);
        QVERIFY(Part<QAction>(*form, "Join1")->isChecked());
        QVERIFY(Part<QAction>(*form, "Over1")->isChecked());
        QVERIFY(Part<QAction>(*form, "GuideDiz1")->isChecked());
        QVERIFY(!Part<QAction>(*form, "Guide801")->isChecked());
        QVERIFY(Part<QDockWidget>(*form, "CharactersDock")->isHidden());
        QCOMPARE(form->findChild<CanvasView *>()->zoom(), 2);
        QVERIFY(form->findChild<CharacterChoice *>()->slotCodes() == held);
        // A place that no screen shows now: the designed one.
        QSettings().setValue("window/geometry", QRect(QPoint(-5000, -4000), placed.size()));
        auto lost = NewShownForm(false);
        lost->restoreSession();
        QCOMPARE(lost->geometry(), designed);
    }
};

QTEST_MAIN(TestSession)
#include "tst_session.moc"
