// Edit > Find, Replace and Go to line in the window.
#include "DialogAnswers.h"
#include "FileHelpers.h"
#include "FindBar.h"
#include "GridText.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

class TestFindWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TForm1> form;

    // A text document of 60 lines, "Sega" on lines 10 and 40, "date 01/06/01" on line 45.
    void openText()
    {
        QByteArray text;
        for (int i = 1; i <= 60; ++i)
            text += (i == 10 || i == 40 ? QByteArray("Game (C) Sega ") + QByteArray::number(i)
                     : i == 45           ? QByteArray("    released 01/06/01")
                                         : QByteArray("line ") + QByteArray::number(i)) + "\r\n";
        WriteAll(dir->filePath("list.nfo"), text);
        QVERIFY(form->openFiles({dir->filePath("list.nfo")}));
    }
    QString count() const { return Part<QLabel>(*form, "FindCount")->text(); }
    int topRow() const { return form->frame()->verticalScrollBar()->value() / CellHeight; }
    // Whether the view shows the row whole.
    bool shows(int row) const
    {
        const int top = form->frame()->verticalScrollBar()->value();
        return row * CellHeight >= top && (row + 1) * CellHeight <= top + form->frame()->viewport()->height();
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        form = NewShownForm();
        openText();
    }
    void cleanup() { form.reset(); }

    // Ctrl+F's bar counts the matches and brings the view to each; F3 and
    // Shift+F3 go round; F3 is the slot's key again once the bar closes.
    void findGoesRound()
    {
        form->Find1Click();
        auto *bar = Part<FindBar>(*form, "FindBar");
        QVERIFY(bar->isVisible());
        auto *text = Part<QLineEdit>(*form, "FindText");
        QTest::keyClicks(text, "01/06/01");
        QCOMPARE(count(), QString("1 of 1"));
        QVERIFY(shows(44));
        text->clear();
        QTest::keyClicks(text, "SEGA");
        // From where the view is: the date's place is past line 10.
        QCOMPARE(count(), QString("2 of 2"));
        Part<QCheckBox>(*form, "MatchCase")->setChecked(true);
        QCOMPARE(count(), QString("No matches"));
        Part<QCheckBox>(*form, "MatchCase")->setChecked(false);
        QCOMPARE(count(), QString("2 of 2"));
        QVERIFY(shows(39));
        form->FindNext1Click();
        QCOMPARE(count(), QString("1 of 2"));
        QVERIFY(shows(9));
        form->FindNext1Click();
        QCOMPARE(count(), QString("2 of 2"));
        form->FindPrevious1Click();
        QCOMPARE(count(), QString("1 of 2"));
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(count(), QString("2 of 2"));
        QTest::keyClick(text, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(count(), QString("1 of 2"));
        QVERIFY(!Part<QAction>(*form, "Slot3")->isEnabled());
        QTest::keyClick(text, Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QVERIFY(Part<QAction>(*form, "Slot3")->isEnabled());
        QVERIFY(!Part<QAction>(*form, "FindNext1")->isEnabled());
        // Words that code page 437 cannot spell say so.
        form->Find1Click();
        text->setText(QString::fromUtf8("\xE2\x82\xAC"));
        QVERIFY(count().contains("Code page 437 has no"));
    }

    // Replace all is one step that Ctrl+Z takes back whole; Replace takes the current match.
    void replaceAllIsOneStep()
    {
        const nfo::Grid before = form->document().Cells();
        form->Replace1Click();
        QTest::keyClicks(Part<QLineEdit>(*form, "FindText"), "sega");
        Part<QLineEdit>(*form, "ReplaceText")->setText("SEGA!!");
        Part<QPushButton>(*form, "ReplaceAll")->click();
        QCOMPARE(RowText(form->document().Cells(), 9), QString("Game (C) SEGA!! 10"));
        QCOMPARE(RowText(form->document().Cells(), 39), QString("Game (C) SEGA!! 40"));
        QVERIFY(Part<QLabel>(*form, "NoteStatus")->toolTip().contains("Replaced 2 matches"));
        form->Undo1Click();
        QVERIFY(form->document().Cells() == before);
        Part<QLineEdit>(*form, "ReplaceText")->setText("S");
        form->FindNext1Click();
        Part<QPushButton>(*form, "ReplaceOne")->click();
        QCOMPARE(RowText(form->document().Cells(), 39), QString("Game (C) S 40"));
        QCOMPARE(RowText(form->document().Cells(), 9), QString("Game (C) Sega 10"));
    }

    // Go to line shows the line at the top of the view, and with the Text
    // tool puts the caret at its start.
    void goToLine()
    {
        form->useTool(ToolKind::Text);
        form->goToLine(45);
        QCOMPARE(topRow(), std::min(44, form->frame()->verticalScrollBar()->maximum() / CellHeight));
        QCOMPARE(form->frame()->horizontalScrollBar()->value(), 0);
        QTRY_VERIFY(Part<QLabel>(*form, "CellStatus")->text().startsWith("Column 1, row 45:"));
    }
};

QTEST_MAIN(TestFindWindow)
#include "tst_findwindow.moc"
