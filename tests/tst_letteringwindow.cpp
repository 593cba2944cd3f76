// Tools > Lettering in the window: the dialog's fonts, its memory, and the
// lettering brought in floating where the user works.
#include "Block.h"
#include "Cp437.h"
#include "DialogAnswers.h"
#include "FileHelpers.h"
#include "LetteringDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QTreeWidget>

namespace {

// The command line's lettering, as rows of code page 437 codes.
std::vector<QByteArray> CommandLineRows(const QStringList &args)
{
    QProcess p;
    p.start(NFOPAINT_PROGRAM, QStringList{"--lettering"} + args);
    p.waitForFinished(60000);
    std::vector<QByteArray> rows;
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    lines.removeLast(); // after the last line's end
    for (const QString &line : lines) {
        QByteArray row;
        for (const QChar c : line)
            row += char(nfo::Cp437FromUnicode(c.unicode()).value_or(' '));
        rows.push_back(row);
    }
    return rows;
}

QByteArray BlockRow(const Block &block, int r)
{
    QByteArray row;
    for (int c = 0; c < block.cols; ++c)
        row += char(block.at(r, c));
    while (row.endsWith(' '))
        row.chop(1);
    return row;
}

} // namespace

class TestLetteringWindow : public QObject {
    Q_OBJECT

private slots:
    void init() { QSettings().clear(); }

    // On a first start the dialog draws in standard, the text focused; the
    // block is the command line's lettering; font and layout are remembered.
    void dialogDrawsAndRemembers()
    {
        auto form = NewShownForm();
        {
            LetteringDialog dialog(form.get(), form->canvasAtlas());
            dialog.show();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QCOMPARE(dialog.fontName(), QString("standard"));
            auto *text = dialog.findChild<QLineEdit *>("LetteringText");
            QCOMPARE(dialog.focusWidget(), text);
            QTest::keyClicks(text, "NFO");
            const std::vector<QByteArray> expected = CommandLineRows({"standard", "NFO"});
            QCOMPARE(dialog.block().rows, int(expected.size()));
            for (int r = 0; r < dialog.block().rows; ++r)
                QCOMPARE(BlockRow(dialog.block(), r), expected[std::size_t(r)]);
            QVERIFY(dialog.chooseFont("slant"));
            dialog.findChild<QComboBox *>("LetteringLayout")->setCurrentIndex(1);
            dialog.accept();
        }
        LetteringDialog again(form.get(), form->canvasAtlas());
        QCOMPARE(again.fontName(), QString("slant"));
        QCOMPARE(again.findChild<QComboBox *>("LetteringLayout")->currentIndex(), 1);
    }

    // A font whose letters use characters outside code page 437 is listed
    // greyed, naming them, and cannot be chosen.
    void fontsOutsideCodePage437AreGreyed()
    {
        auto form = NewShownForm();
        LetteringDialog dialog(form.get(), form->canvasAtlas());
        auto *list = dialog.findChild<QTreeWidget *>("LetteringFonts");
        const QList<QTreeWidgetItem *> found = list->findItems("smbraille", Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        QVERIFY(!(found.front()->flags() & Qt::ItemIsEnabled));
        QVERIFY2(found.front()->toolTip(0).contains(QChar(0x2800 + 0x3F)) || found.front()->toolTip(0).contains("lacks"),
                 qPrintable(found.front()->toolTip(0)));
        QVERIFY(!dialog.chooseFont("smbraille"));
    }

    // The lettering floats at the Text tool's caret; a text document widens
    // for it; Enter lays it down, and one undo takes back both.
    void floatsAtTheCaretAndWidensAText()
    {
        auto form = NewShownForm();
        QTemporaryDir dir;
        WriteAll(dir.filePath("narrow.nfo"), "ab\r\ncd\r\n");
        QVERIFY(form->openFiles({dir.filePath("narrow.nfo")}));
        const int width = form->document().Cells().width();
        Block block;
        block.cols = width + 5;
        block.rows = 2;
        block.codes.assign(std::size_t(block.cols * block.rows), 219);
        form->useTool(ToolKind::Text);
        form->setCurrentChar(176);
        // The caret at column 3 of the first row, as a click puts it there.
        SendMouse(form->frame()->img, QEvent::MouseButtonPress, {3 * CellWidth + 2, 4}, Qt::LeftButton, Qt::LeftButton);
        SendMouse(form->frame()->img, QEvent::MouseButtonRelease, {3 * CellWidth + 2, 4}, Qt::LeftButton, Qt::NoButton);
        form->placeLettering(block, "test");
        QCOMPARE(form->document().Cells().width(), std::min(nfo::MaxCols, 3 + block.cols));
        form->EnterClick();
        const nfo::Grid &cells = form->document().Cells();
        QCOMPARE(int(cells[0][3]), 219);
        QCOMPARE(int(cells[1][3 + block.cols - 1]), 219);
        QCOMPARE(int(cells[0][0]), int('a'));
        QCOMPARE(int(cells[1][0]), int('c'));
        form->Undo1Click();
        QCOMPARE(int(form->document().Cells()[0][3]), int(' '));
        QCOMPARE(int(form->document().Cells()[0][1]), int('b'));
        QCOMPARE(form->document().Cells().width(), width);
        QVERIFY(!form->document().canUndo());
    }
};

QTEST_MAIN(TestLetteringWindow)
#include "tst_letteringwindow.moc"
