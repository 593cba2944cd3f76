// What the window remembers from one run to the next: the files lately
// opened or saved, and its place, picker, zoom, F-key slots and switches.
#include "DialogAnswers.h"
#include "FileHelpers.h"
#include "TestSupport.h"
#include "WindowPart.h"

#include "CanvasView.h"
#include "CharacterChoice.h"

#include <QDockWidget>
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
        auto next = NewShownForm();
        QCOMPARE(MenuTexts(*next).size(), 11);
        Part<QAction>(*next, "ClearRecent1")->trigger();
        QCOMPARE(MenuTexts(*next), QStringList{"Clear list"});
        QVERIFY(!Part<QAction>(*next, "ClearRecent1")->isEnabled());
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
            Part<QDockWidget>(*form, "CharactersDock")->hide();
            auto *choice = form->findChild<CharacterChoice *>();
            for (int i = 0; i < 10; ++i) {
                choice->set(held[std::size_t(i)]);
                choice->storeSlot(i);
            }
            QVERIFY(form->close());
        }
        auto form = NewShownForm();
        const QRect designed = form->geometry();
        form->restoreSession();
        QCOMPARE(form->geometry(), placed);
        QVERIFY(Part<QAction>(*form, "Join1")->isChecked());
        QVERIFY(Part<QAction>(*form, "Over1")->isChecked());
        QVERIFY(Part<QDockWidget>(*form, "CharactersDock")->isHidden());
        QCOMPARE(form->findChild<CanvasView *>()->zoom(), 2);
        QVERIFY(form->findChild<CharacterChoice *>()->slotCodes() == held);
        // A place that no screen shows now: the designed one.
        QSettings().setValue("window/geometry", QRect(QPoint(-5000, -4000), placed.size()));
        auto lost = NewShownForm();
        lost->restoreSession();
        QCOMPARE(lost->geometry(), designed);
    }
};

QTEST_MAIN(TestSession)
#include "tst_session.moc"
