// Pictures of other sizes in the window: the size dialog, text files whole,
// a canvas larger than memory would hold, and its exports.
#include "DialogAnswers.h"
#include "FileHelpers.h"
#include "GridText.h"
#include "TestSupport.h"
#include "UFrame1.h"

#include "Document.h"
#include "GlyphCheck.h"

#include <QDialogButtonBox>
#include <QWheelEvent>
#include <QImageReader>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>


namespace {

// Answers the size dialog with these columns and rows; an empty size cancels.
void AnswerSizeDialog(QSize size)
{
    WhenModal([=](QWidget *w) {
        auto *cols = w->findChild<QSpinBox *>("Columns");
        auto *rows = w->findChild<QSpinBox *>("Rows");
        auto *buttons = w->findChild<QDialogButtonBox *>();
        if (!cols || !rows || !buttons) {
            w->close();
            return;
        }
        if (size.isEmpty()) {
            buttons->button(QDialogButtonBox::Cancel)->click();
            return;
        }
        cols->setValue(size.width());
        rows->setValue(size.height());
        buttons->button(QDialogButtonBox::Ok)->click();
    });
}

// A text file of `rows` lines, each holding its own number and a mark at its end.
QByteArray NumberedLines(int rows, int width = 70)
{
    QByteArray out;
    for (int r = 0; r < rows; ++r) {
        QByteArray line = QByteArray::number(r).rightJustified(5, '0') + ' ';
        line += QByteArray(width - 7, char(r % 2 ? 0xB1 : 0xC4)) + char(0xDB);
        out += line + "\r\n";
    }
    return out;
}

} // namespace

class TestPictureSize : public QObject, FormFixture {
    Q_OBJECT

private slots:
    void init() { openForm(); }
    void cleanup() { closeForm(); }

    void sizeDialog_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("question"); // empty when none is asked
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QSize>("after");
        QTest::newRow("grow") << QSize(100, 60) << "" << true << QSize(100, 60);
        // The sizes before and after differ by one.
        QTest::newRow("one column wider") << QSize(81, 50) << "" << true << QSize(81, 50);
        QTest::newRow("shrink over blanks") << QSize(80, 46) << "" << true << QSize(80, 46);
        QTest::newRow("shrink over art, cancelled")
            << QSize(50, 20) << "2 cells that are not blank lie outside 50 x 20; they would be removed." << false
            << QSize(80, 50);
        QTest::newRow("shrink over art, confirmed")
            << QSize(79, 50) << "1 cell that is not blank lies outside 79 x 50; it would be removed." << true
            << QSize(79, 50);
        QTest::newRow("cancelled") << QSize() << "" << true << QSize(80, 50);
    }
    void sizeDialog()
    {
        QFETCH(QSize, size);
        QFETCH(QString, question);
        QFETCH(bool, answer);
        QFETCH(QSize, after);
        // Opened from a file, so that the picture starts clean.
        QByteArray art(nfo::GridBytes, ' ');
        art[10 * 80 + 60] = char(219);
        art[45 * 80 + 79] = char(178);
        QVERIFY(WriteAll(path("art.vkl"), art));
        QVERIFY(form->openFile(path("art.vkl")));
        const nfo::Grid before = Cells();
        BoxSeen seen;
        AnswerSizeDialog(size);
        if (!question.isEmpty())
            AnswerBox(&seen, answer ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        Part<QAction>(*form, "Size1")->trigger();
        DropPendingAnswers();
        QCOMPARE(seen.shown, !question.isEmpty());
        if (seen.shown)
            QVERIFY2(seen.text.startsWith(question), qPrintable(seen.text));
        QCOMPARE(GridSize(Cells()), after);
        QCOMPARE(Part<QLabel>(*form, "SizeStatus")->text(), QString("%1 x %2").arg(after.width()).arg(after.height()));
        QCOMPARE(img->size(), QSize(after.width() * CellWidth, after.height() * CellHeight));
        QVERIFY(CanvasShowsGrid(*form));
        // A new size is one step, and undone the picture is clean again.
        if (after == QSize(80, 50)) {
            QVERIFY(Cells() == before);
            return;
        }
        QVERIFY(form->isWindowModified());
        QCOMPARE(Part<QAction>(*form, "Undo1")->text(), QString("&Undo new size"));
        Part<QAction>(*form, "Undo1")->trigger();
        QVERIFY(Cells() == before);
        QVERIFY(!form->isWindowModified());
        QVERIFY(CanvasShowsGrid(*form));
        Part<QAction>(*form, "Redo1")->trigger();
        QCOMPARE(GridSize(Cells()), after);
    }

    // A size past the limits, typed digit by digit, is refused with the
    // limit, and the dialog stays for another; it is not read as a tenth of it.
    void typedSizesPastTheLimits_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::newRow("1001 columns") << "Columns" << "1001" << "A picture has at most 1000 columns; 1001 is too many.";
        QTest::newRow("10001 rows") << "Rows" << "10001" << "A picture has at most 10000 rows; 10001 is too many.";
    }
    void typedSizesPastTheLimits()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        BoxSeen seen;
        bool stayed = false;
        WhenModal([&](QWidget *w) {
            auto *box = w->findChild<QSpinBox *>(field);
            auto *buttons = w->findChild<QDialogButtonBox *>();
            if (!box || !buttons) {
                w->close();
                return;
            }
            box->selectAll();
            QTest::keyClicks(box, typed);
            AnswerBox(&seen);
            buttons->button(QDialogButtonBox::Ok)->click();
            stayed = w->isVisible();
            buttons->button(QDialogButtonBox::Cancel)->click();
        });
        Part<QAction>(*form, "Size1")->trigger();
        DropPendingAnswers();
        QVERIFY(seen.shown);
        QCOMPARE(seen.text, said);
        QVERIFY(stayed);
        QCOMPARE(GridSize(Cells()), QSize(80, 50));
    }

    // Of a picture too large to hold as one bitmap, the canvas holds what is
    // in view, and draws what scrolls into view; a press near the end paints there.
    void tallPictureScrollsAndPaints()
    {
        QVERIFY(WriteAll(path("tall.nfo"), NumberedLines(10000)));
        QVERIFY(form->openFile(path("tall.nfo")));
        QCOMPARE(GridSize(Cells()), QSize(80, 10000));
        QCOMPARE(img->height(), 10000 * CellHeight);
        QVERIFY(img->banded());
        QScrollBar *bar = form->frame()->verticalScrollBar();
        for (int value : {0, bar->maximum() / 2, bar->maximum() - 3, bar->maximum()}) {
            bar->setValue(value);
            form->frame()->viewport()->repaint();
            QVERIFY(img->picture().height() < 100 * CellHeight);
            // The cells in view are held and drawn.
            const QRect inView = QRect(QPoint(0, value), form->frame()->viewport()->size()) & img->rect();
            QVERIFY(QRect(img->pictureOrigin(), img->picture().size()).contains(inView));
            QVERIFY(CanvasShowsGrid(*form));
        }
        const QPoint near((70 - 2) * CellWidth + 2, 9998 * CellHeight + 2);
        form->setCurrentChar(176);
        click(near);
        QCOMPARE(int(Cells()[9998][68]), 176);
        QVERIFY(CanvasShowsGrid(*form));
        QVERIFY(form->Save1Click());
        QByteArray expected = NumberedLines(10000);
        expected[9998 * 72 + 68] = char(176);
        QCOMPARE(ReadAll(path("tall.nfo")), expected);
    }

    // The wheel moves the view: rows a notch as Qt's setting says, across with
    // Shift, pixels from a touchpad, parts of a notch from a fine wheel; with
    // Ctrl it zooms, the point under the pointer staying there. A file opened
    // after is seen from its top.
    void theWheelMovesTheView()
    {
        QVERIFY(WriteAll(path("tall.nfo"), NumberedLines(10000)));
        QVERIFY(form->openFile(path("tall.nfo")));
        TFrame1 *frame = form->frame();
        QScrollBar *down = frame->verticalScrollBar(), *across = frame->horizontalScrollBar();
        form->resize(form->width() - 300, form->height());
        QCoreApplication::processEvents();
        const int notch = QApplication::wheelScrollLines() * CellHeight;
        // As Qt hands the frame a wheel over the canvas: at the viewport's point.
        // (An event sent by hand does not travel up from the canvas as a real one does.)
        const QPoint at(100, 100);
        auto wheel = [&](QPoint angle, QPoint pixels = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
            QWheelEvent e(QPointF(at), frame->viewport()->mapToGlobal(QPointF(at)), pixels, angle, Qt::NoButton, mods,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(frame->viewport(), &e);
        };
        wheel({0, -120});
        QCOMPARE(down->value(), notch);
        // Two halves of a notch from a fine wheel: a notch in all.
        wheel({0, -60});
        wheel({0, -60});
        QCOMPARE(down->value(), 2 * notch);
        wheel({0, 120});
        QCOMPARE(down->value(), notch);
        wheel({}, {0, -7});
        QCOMPARE(down->value(), notch + 7);
        QVERIFY(across->maximum() > 0);
        wheel({0, -120}, {}, Qt::ShiftModifier);
        QCOMPARE(across->value(), QApplication::wheelScrollLines() * CellWidth);
        QCOMPARE(down->value(), notch + 7);
        // Ctrl: twice the size, the canvas pixel under the pointer still there.
        const QPoint under = QPoint(across->value(), down->value()) + at;
        wheel({0, 120}, {}, Qt::ControlModifier);
        QCOMPARE(img->zoom(), 2);
        QCOMPARE(QPoint(across->value(), down->value()) + at, under * 2);
        // The thumb moves the view while it is dragged.
        QVERIFY(down->hasTracking());
        // A picture opened is seen from its top-left cell.
        QVERIFY(form->openFile(path("tall.nfo")));
        QCOMPARE(down->value(), 0);
        QCOMPARE(across->value(), 0);
    }

    // Exports of a picture held in bands have every row, drawn from the grid.
    void exportsOfALargePictureHaveEveryRow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("PNG") << "tall.png";
        QTest::newRow("BMP") << "tall.bmp";
    }
    void exportsOfALargePictureHaveEveryRow()
    {
        QFETCH(QString, name);
        QVERIFY(WriteAll(path("rows.nfo"), NumberedLines(450, 90)));
        QVERIFY(form->openFile(path("rows.nfo")));
        QVERIFY(img->banded());
        AnswerFileDialog(path(name));
        Part<QAction>(*form, "N1")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!form->exporting(), 60000);
        DropPendingAnswers();
        QImageReader reader(path(name));
        const QImage picture = reader.read().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(picture.size(), QSize(90 * CellWidth, 450 * CellHeight));
        for (int r = 0; r < 450; ++r)
            for (int c = 0; c < 90; ++c)
                if (!CellShowsGlyph(picture, c * CellWidth, r * CellHeight, *form->canvasAtlas(), Cells()[r][c]))
                    QFAIL(qPrintable(QString("cell %1, %2").arg(c).arg(r)));
    }

    // Save as writes what the extension says; a grid file only of 80 x 50 cells.
    void saveAsFollowsTheExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("written"); // empty when refused
        QTest::newRow("a grid file is refused") << "wide.vkl" << QByteArray();
        QTest::newRow("UTF-8 text") << "wide.txt" << QString("╔" + QString(92, u'═') + "\r\n").toUtf8();
        QTest::newRow("NFO") << "wide.asc" << "\xC9" + QByteArray(92, '\xCD') + "\r\n";
    }
    void saveAsFollowsTheExtension()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, written);
        QVERIFY(WriteAll(path("wide.nfo"), "\xC9" + QByteArray(92, '\xCD') + "\n"));
        QVERIFY(form->openFile(path("wide.nfo")));
        QCOMPARE(GridSize(Cells()), QSize(93, 1));
        BoxSeen seen;
        AnswerFileDialog(path(name));
        AnswerBox(&seen);
        QCOMPARE(form->Saveas1Click(), !written.isEmpty());
        DropPendingAnswers();
        QCOMPARE(ReadAll(path(name)), written);
        if (written.isEmpty()) {
            QVERIFY2(seen.text.contains("Grid files hold 80 x 50 cells; this picture is 93 x 1"),
                     qPrintable(seen.text));
            QVERIFY(!QFile::exists(path(name)));
            QCOMPARE(form->currentFile(), path("wide.nfo"));
        } else {
            QCOMPARE(form->currentFile(), path(name));
        }
    }

    // Load opens an NFO as text: its line ends are never cells, and a save
    // never writes grid bytes into it.
    void loadOfAnNfoOpensItAsText()
    {
        const QByteArray nfo = "\xDA\xC4\xBF\n\xC0\xC4\xD9\n";
        QVERIFY(WriteAll(path("art.nfo"), nfo));
        AnswerFileDialog(path("art.nfo"));
        Part<QAction>(*form, "Load1")->trigger();
        DropPendingAnswers();
        QCOMPARE(int(Cells()[0][3]), int(' '));
        QCOMPARE(int(Cells()[1][0]), 0xC0);
        QCOMPARE(form->windowTitle(), QString("art.nfo[*]"));
        click({5, 5});
        QVERIFY(form->Save1Click());
        QCOMPARE(ReadAll(path("art.nfo")), QByteArray("\xB0\xC4\xBF\n\xC0\xC4\xD9\n"));
    }
};

NFO_TEST_MAIN(TestPictureSize)
#include "tst_picturesize.moc"
