#include "DialogAnswers.h"
#include "PaintSpy.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <span>
#include <stdexcept>


namespace {

bool AllPixels(const QImage &image, QRgb colour)
{
    // The comparison includes alpha, so opaque white is 0xFFFFFFFF. A null image has no pixels and
    // would pass the loops, which is why the result depends on isNull() at the end.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != colour)
                return false;
    return !image.isNull();
}

// Stands in for the real form with one start-up step that throws, to show what the window is like
// when the steps after it have not run.
class FailingForm : public TForm1 {
protected:
    void SizeCanvas() override { throw std::runtime_error("Canvas too large"); }
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void startUpState()
    {
        auto form = NewShownForm();
        ImageView *img = form->frame()->img;
        QCOMPARE(img->size(), QSize(800, 900));
        QCOMPARE(img->picture().size(), QSize(800, 900));
        QCOMPARE(img->picture().format(), QImage::Format_RGB32);
        QVERIFY(AllPixels(img->picture(), 0xFFFFFFFF));
        QVERIFY(!form->isModified());
        // The first click paints the light shade into the 10 x 18 cell under it, and nothing else.
        SendMouse(img, QEvent::MouseButtonPress, {25, 40}, Qt::LeftButton, Qt::LeftButton);
        SendMouse(img, QEvent::MouseButtonRelease, {25, 40}, Qt::LeftButton, Qt::NoButton);
        QVERIFY(CellShows(img->picture(), 2, 2, 176, *form->canvasAtlas()));
        QImage rest = img->picture().copy();
        for (int y = 36; y < 54; ++y)
            for (int x = 20; x < 30; ++x)
                rest.setPixel(x, y, 0xFFFFFFFF);
        QVERIFY(AllPixels(rest, 0xFFFFFFFF));
        const std::span<const std::uint8_t> cells(form->document().Cells().data(), nfo::GridBytes);
        QCOMPARE(std::count(cells.begin(), cells.end(), nfo::BlankChar), nfo::GridBytes - 1);
        Part<QAction>(*form, "Undo1")->trigger();
        QVERIFY(form->frame()->horizontalScrollBar()->isVisible());
        QVERIFY(form->frame()->verticalScrollBar()->isVisible());
        QCOMPARE(form->frame()->verticalScrollBar()->value(), 0);
        QCOMPARE(form->frame()->horizontalScrollBar()->value(), 0);
        QCOMPARE(form->frame()->verticalScrollBar()->maximum(), 900 - form->frame()->viewport()->height());

        // The black rules are bitmaps of their parts' sizes at the start, painted black.
        for (const char *rule : {"Image1", "Image2"}) {
            auto *image = Part<ImageView>(*form, rule);
            QCOMPARE(image->picture().size(), image->size());
            QVERIFY(AllPixels(image->picture(), 0xFF000000));
        }

        QCOMPARE(form->pos(), QPoint(135, 121));
        QVERIFY(!Part<QToolButton>(*form, "ToolButton3")->isVisible());
        QVERIFY(!Part<QPushButton>(*form, "Button2")->isEnabled());
        QCOMPARE(Part<QPushButton>(*form, "Button2")->text(), QString("Создать nfo-файл"));
        QCOMPARE(Part<QLabel>(*form, "Label1")->text(), QString("<- Enable Me"));
        QCOMPARE(Part<QToolButton>(*form, "ToolButton1")->popupMode(), QToolButton::MenuButtonPopup);
        QCOMPARE(Part<QToolButton>(*form, "ToolButton5")->x(), 70);
        QCOMPARE(Part<QToolButton>(*form, "ToolButton6")->x(), 140);
        QCOMPARE(Part<QToolButton>(*form, "ToolButton1")->iconSize(), QSize(50, 25));
    }

    // The form's parts where its design puts them, measured in the client
    // area: the panel with the toolbar and its rule along the top, the bar
    // at the left below it, and the frame in the rest.
    void formLayout_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QRect>("place");
        QTest::newRow("Panel2") << "Panel2" << QRect(0, 0, 692, 40);
        QTest::newRow("ToolBar1") << "ToolBar1" << QRect(0, 0, 692, 36);
        QTest::newRow("Image1") << "Image1" << QRect(0, 36, 692, 4);
        QTest::newRow("Panel3") << "Panel3" << QRect(0, 40, 3, 489);
        QTest::newRow("Image2") << "Image2" << QRect(0, 40, 3, 489);
        QTest::newRow("Panel1") << "Panel1" << QRect(3, 40, 689, 489);
        QTest::newRow("Frame11") << "Frame11" << QRect(4, 41, 687, 487);
    }
    void formLayout()
    {
        QFETCH(QString, part);
        QFETCH(QRect, place);
        auto form = NewShownForm();
        QWidget *client = form->centralWidget();
        auto *widget = Part<QWidget>(*form, qPrintable(part));
        QCOMPARE(QRect(widget->mapTo(client, QPoint(0, 0)), widget->size()), place);
    }

    void canvasShowsPictureOneToOne()
    {
        auto form = NewShownForm();
        // A full block at row 2, column 2 has to fill x 20 to 29 and y 36 to 53. The samples take
        // its two opposite corners and the pixels just outside its left and right edges, so a
        // shift or a scaling by even one pixel fails.
        form->document().commit(OneCell(form->document().Cells(), {2, 2}, 219), nfo::StepKind::Paint);
        const QImage shown = form->frame()->img->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.pixel(20, 36), 0xFF000000u);
        QCOMPARE(shown.pixel(29, 53), 0xFF000000u);
        QCOMPARE(shown.pixel(30, 36), 0xFFFFFFFFu);
        QCOMPARE(shown.pixel(19, 36), 0xFFFFFFFFu);
    }

    // The tools' pictures are drawn in the palette's text colour: on a dark
    // palette they are light, and they follow a change of palette.
    void toolPicturesFollowThePalette()
    {
        auto form = NewShownForm();
        // The icon is fetched anew on each call, so a picture made again after a palette change is
        // the one sampled. The point has to lie well inside a solid part of the drawing, where
        // smoothing does not mix the colour.
        auto inkOf = [&](const char *action) {
            const QImage icon = Part<QAction>(*form, action)->icon().pixmap(QSize(20, 20)).toImage();
            return icon.pixelColor(4, 14); // inside the pen's lowest dot
        };
        QCOMPARE(inkOf("Pen1"), form->palette().color(QPalette::WindowText));
        QPalette dark = form->palette();
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        dark.setColor(QPalette::Button, QColor(40, 40, 40));
        dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
        // The icons are read straight afterwards with no turn of the event loop, so they have to
        // be renewed while the palette change is being handled.
        form->setPalette(dark);
        QCOMPARE(inkOf("Pen1"), QColor(230, 230, 230));
        QCOMPARE(Part<QAction>(*form, "Join1")->icon().pixmap(QSize(20, 20)).toImage().pixelColor(10, 5),
                 QColor(230, 230, 230));
        // The README's picture of it, when asked for.
        if (const QString shots = qEnvironmentVariable("NFOPAINT_SCREENSHOTS"); !shots.isEmpty()) {
            // Runs only when the variable names a folder; an ordinary run writes no picture.
            QVERIFY(form->openFile(QStringLiteral(NFOPAINT_NFO_DIR "/backlash.nfo")));
            QVERIFY(form->grab().save(QDir(shots).filePath("dark-palette.png")));
        }
    }

    // Help > Keyboard shortcuts lists every action that has keys, with them,
    // as the actions hold them; Help > About names the version and the font.
    void helpListsTheKeysAndTheCredits()
    {
        auto form = NewShownForm();
        int withKeys = 0;
        for (QAction *a : form->findChildren<QAction *>())
            withKeys += !a->shortcuts().isEmpty();
        QStringList seen;
        WhenModal([&](QWidget *w) {
            if (auto *table = w->findChild<QTableWidget *>("Shortcuts"))
                for (int r = 0; r < table->rowCount(); ++r)
                    seen << table->item(r, 0)->text() + " = " + table->item(r, 1)->text();
            w->close();
        });
        Part<QAction>(*form, "Shortcuts1")->trigger();
        QCOMPARE(seen.size(), withKeys);
        const QString undo = QString("Undo = ") + QKeySequence(Qt::CTRL | Qt::Key_Z).toString(QKeySequence::NativeText);
        QVERIFY(std::any_of(seen.begin(), seen.end(), [&](const QString &row) { return row.startsWith(undo); }));
        QVERIFY(seen.contains("The character on F1 = F1"));
        // In natural order, and the palettes' keys named by their glyphs.
        auto row = [&](const QString &start) {
            return std::find_if(seen.begin(), seen.end(), [&](const QString &r) { return r.startsWith(start); }) - seen.begin();
        };
        QVERIFY(row("The character on F2 =") < row("The character on F10 ="));
        QVERIFY(row("The character on F9 =") < row("The character on F10 ="));
        const QString ctrl1 = QKeySequence(Qt::CTRL | Qt::Key_1).toString(QKeySequence::NativeText);
        QVERIFY2(std::any_of(seen.begin(), seen.end(), [&](const QString &r) {
                     return r.startsWith("Pick \u2591  176  0xB0  U+2591 LIGHT SHADE = " + ctrl1);
                 }),
                 qPrintable(seen.filter(ctrl1).join(" | ")));
        BoxSeen about;
        AnswerBox(&about);
        Part<QAction>(*form, "About1")->trigger();
        QVERIFY(about.text.contains("Terminus Font"));
        QVERIFY(about.text.contains("VileR") && about.text.contains("Attribution-ShareAlike 4.0"));
        QVERIFY(about.text.startsWith("nfopaint"));
    }

    // View > the guides: a dotted line on the last pixels of column 80 and the
    // FILE_ID.DIZ box's edges, drawn over the canvas, never into its bitmap.
    void guidesShowOverTheCanvasOnly()
    {
        auto form = NewShownForm();
        ShowWholeCanvas(*form);
        ImageView *img = form->frame()->img;
        const QColor guide(0, 120, 255);
        auto shown = [&] { return img->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        // Counts the pixels of exactly the guide's colour along a horizontal or vertical line,
        // both ends included. The zero one of dx and dy keeps its coordinate fixed.
        auto guideAlong = [&](const QImage &image, QLine line) {
            int found = 0;
            for (int i = 0; i <= std::max(line.dx(), line.dy()); ++i)
                found += image.pixelColor(line.x1() + (line.dx() ? i : 0), line.y1() + (line.dy() ? i : 0)) == guide;
            return found;
        };
        // Each line lies on the last pixel of its cells: 80 * 10 - 1 = 799 for column 80, 45 * 10
        // - 1 = 449 for the box's right edge and 10 * 18 - 1 = 179 for its bottom.
        const QLine column80(799, 0, 799, 899), dizRight(449, 0, 449, 179), dizBottom(0, 179, 449, 179);
        QCOMPARE(guideAlong(shown(), column80), 0);
        Part<QAction>(*form, "Guide801")->trigger();
        // The line is dotted, so only part of its 900 pixels has the guide's colour; the limits
        // here and for the box are well below the full length.
        QVERIFY(guideAlong(shown(), column80) > 100);
        QCOMPARE(guideAlong(shown(), dizRight), 0);
        Part<QAction>(*form, "GuideDiz1")->trigger();
        QVERIFY(guideAlong(shown(), dizRight) > 20 && guideAlong(shown(), dizBottom) > 50);
        // The bitmap that the exports come from holds no guide.
        QCOMPARE(guideAlong(img->picture(), column80), 0);
        QCOMPARE(guideAlong(img->picture(), dizBottom), 0);
        // The action is a toggle: a second trigger has to take the line away again.
        Part<QAction>(*form, "Guide801")->trigger();
        QCOMPARE(guideAlong(shown(), column80), 0);
    }

    // Each window has a picture, a current character and a history of its own.
    void twoWindowsKeepTheirOwnPictures()
    {
        auto first = NewShownForm();
        auto second = NewShownForm();
        ShowWholeCanvas(*first);
        // Changed in the second window only, so the first must go on drawing 176. A current
        // character shared between windows would put 219 into the first one's cell.
        second->setCurrentChar(219);
        first->document().commit(OneCell(first->document().Cells(), {0, 0}, 'A'), nfo::StepKind::Paint);
        SendMouse(first->frame()->img, QEvent::MouseButtonPress, {25, 40}, Qt::LeftButton, Qt::LeftButton);
        SendMouse(first->frame()->img, QEvent::MouseButtonRelease, {25, 40}, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(int(first->document().Cells()[2][2]), 176);
        QCOMPARE(int(first->document().Cells()[0][0]), int('A'));
        QVERIFY(second->document().Cells() == nfo::NewGrid());
        QVERIFY(!second->isModified() && !Part<QAction>(*second, "Undo1")->isEnabled());
        QVERIFY(CanvasShowsGrid(*second));
        QVERIFY(CellShows(first->frame()->img->picture(), 2, 2, 176, *first->canvasAtlas()));
        // The same cell, row 0, column 0, now holds 219 here and 'A' in the first window, so
        // shared cells would show up at once.
        SendMouse(second->frame()->img, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
        SendMouse(second->frame()->img, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(int(second->document().Cells()[0][0]), 219);
        QCOMPARE(int(first->document().Cells()[0][0]), int('A'));
        // Takes back the first window's latest step, its click. The second window's stroke is the
        // newest of all, and a shared history would have undone that one instead.
        Part<QAction>(*first, "Undo1")->trigger();
        QCOMPARE(int(second->document().Cells()[0][0]), 219);
        QVERIFY(CanvasShowsGrid(*first) && CanvasShowsGrid(*second));
    }

    void failingStepSkipsTheRest()
    {
        QString text, title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Set up before the form is created, since the box opens during start-up. The box's values
        // are copied out while it is open and compared later; a QVERIFY that fails in here leaves
        // only the callback.
        WhenModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            box->accept();
        });
        std::unique_ptr<TForm1> form(UMain::CreateForm<FailingForm>());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The exception's text has no period; the box adds one by the rule that errorBoxText
        // checks.
        QCOMPARE(text, QString("Canvas too large."));
        QCOMPARE(title, Application::Title());
        QCOMPARE(icon, QMessageBox::Critical);
        // The canvas font and the palettes came after the failing step.
        QVERIFY(!form->frame()->img->hasPicture());
        // With no picture yet, an export says so rather than nothing.
        form->N1Click();
        QCOMPARE(Part<QLabel>(*form, "NoteStatus")->toolTip(), QString("Nothing to export: the canvas has no picture yet."));
        QCOMPARE(Part<PaletteMenu>(*form, "pm1")->actions().front()->text(), QString("176"));
        // A pick still sets the item's code, not that of its caption's first digit.
        form->n223Click(Part<PaletteMenu>(*form, "pm1")->actions().at(3));
        // The fourth item's code is 219 although the palettes were never finished. The pick of the
        // first item below returns to 176, which the press then draws.
        QCOMPARE(int(form->CurrentChar()), 219);
        form->n223Click(Part<PaletteMenu>(*form, "pm1")->actions().at(0));
        // The first press brings the bitmap into being, white and at the
        // control's size then, and draws in the canvas's default font.
        ImageView *img = form->frame()->img;
        // The position gives column 15 / 10 = 1 and row 0. No release is sent: the cell has to be
        // set, and the bitmap made, by the press alone.
        SendMouse(img, QEvent::MouseButtonPress, {15, 5}, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(int(form->document().Cells()[0][1]), 176);
        QCOMPARE(img->picture().size(), QSize(465, 337));
        // The expected glyph is drawn from a default QFont, because the step that loads the canvas
        // font never ran.
        const nfo::GlyphAtlas defaultFont = nfo::GlyphAtlas::FromQFont(QFont());
        QVERIFY(CellShows(img->picture(), 0, 1, 176, defaultFont));
        QVERIFY(!AllPixels(img->picture().copy(10, 0, 10, 18), 0xFFFFFFFF));
        // The area from 100, 100 to the far corner of the 465 x 337 bitmap (365 x 237 pixels) is
        // away from the stroke and must be white, not uninitialised memory.
        QVERIFY(AllPixels(img->picture().copy(100, 100, 365, 237), 0xFFFFFFFF));
    }

    void statusBarShowsTheCellAndTheCurrentChar_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("cell");
        QTest::newRow("top-left") << QPoint(0, 0) << "Column 1, row 1:  32  0x20     U+0020";
        QTest::newRow("single line") << QPoint(25, 40) << "Column 3, row 3:  196  0xC4  ─  U+2500";
        QTest::newRow("bottom-right") << QPoint(799, 899) << "Column 80, row 50:  219  0xDB  █  U+2588";
    }
    void statusBarShowsTheCellAndTheCurrentChar()
    {
        QFETCH(QPoint, at);
        QFETCH(QString, cell);
        auto form = NewShownForm();
        ImageView *img = form->frame()->img;
        QVERIFY(Part<QStatusBar>(*form, "StatusBar1")->isVisible());
        QCOMPARE(form->frame()->size(), QSize(687, 487));
        QCOMPARE(Part<QLabel>(*form, "CharStatus")->text(), QString("Current:  176  0xB0  ░  U+2591"));
        form->n223Click(Part<PaletteMenu>(*form, "pm1")->actions().at(3));
        QCOMPARE(Part<QLabel>(*form, "CharStatus")->text(), QString("Current:  219  0xDB  █  U+2588"));
        ShowWholeCanvas(*form);
        SendMouse(img, QEvent::MouseButtonPress, {795, 895}, Qt::LeftButton, Qt::LeftButton);
        SendMouse(img, QEvent::MouseButtonRelease, {795, 895}, Qt::LeftButton, Qt::NoButton);
        form->N2181Click(Part<PaletteMenu>(*form, "pm2")->actions().at(7));
        SendMouse(img, QEvent::MouseButtonPress, {25, 40}, Qt::LeftButton, Qt::LeftButton);
        SendMouse(img, QEvent::MouseButtonRelease, {25, 40}, Qt::LeftButton, Qt::NoButton);

        // A move with no button held shows the cell and changes nothing else.
        const nfo::Grid cells = form->document().Cells();
        const QImage canvas = img->picture().copy();
        const QString undo = Part<QAction>(*form, "Undo1")->text();
        PaintSpy spy;
        QCoreApplication::processEvents();
        img->installEventFilter(&spy);
        SendMouse(img, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        SendMouse(img, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        img->removeEventFilter(&spy);
        QTRY_COMPARE(Part<QLabel>(*form, "CellStatus")->text(), cell);
        QVERIFY(form->document().Cells() == cells);
        QCOMPARE(img->picture(), canvas);
        QVERIFY(spy.painted.isEmpty());
        QCOMPARE(Part<QAction>(*form, "Undo1")->text(), undo);

        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(img, &leave);
        QTRY_VERIFY(Part<QLabel>(*form, "CellStatus")->text().isEmpty());
    }

    // The menu's zoom keeps the row in the middle of the view where it was;
    // the wheel's keeps the one under the pointer (its own test, end to end).
    void menuZoomsAboutTheMiddle_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("zoom");
        QTest::newRow("Zoom in") << QStringList{"ZoomIn1"} << 2;
        QTest::newRow("Zoom in twice") << QStringList{"ZoomIn1", "ZoomIn1"} << 3;
        QTest::newRow("in, in, out") << QStringList{"ZoomIn1", "ZoomIn1", "ZoomOut1"} << 2;
        QTest::newRow("Actual size") << QStringList{"ZoomIn1", "ZoomIn1", "ZoomIn1", "ActualSize1"} << 1;
    }
    void menuZoomsAboutTheMiddle()
    {
        QFETCH(QStringList, items);
        QFETCH(int, zoom);
        QTemporaryDir dir;
        QByteArray text;
        for (int row = 0; row < 1000; ++row)
            text += "row " + QByteArray::number(row) + "\r\n";
        const QString file = dir.filePath("tall.nfo");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
        f.close();
        auto form = NewShownForm();
        QVERIFY(form->openFile(file));
        QScrollBar *bar = form->frame()->verticalScrollBar();
        const int middle = form->frame()->viewport()->height() / 2;
        const auto rowInTheMiddle = [&](int factor) { return (bar->value() + middle) / (CellHeight * factor); };
        bar->setValue(313 * CellHeight + CellHeight / 2 - middle);
        QCOMPARE(rowInTheMiddle(1), 313);
        for (const QString &item : items)
            Part<QAction>(*form, qPrintable(item))->trigger();
        QCOMPARE(form->frame()->img->height(), 1000 * CellHeight * zoom);
        QCOMPARE(rowInTheMiddle(zoom), 313);
    }

    // The readout names the cell under a pointer that stands still while the view scrolls under it.
    void readoutFollowsAScroll()
    {
        auto form = NewShownForm();
        ImageView *img = form->frame()->img;
        QCursor::setPos(img->mapToGlobal(QPoint(25, 40)));
        SendMouse(img, QEvent::MouseMove, {25, 40}, Qt::NoButton, Qt::NoButton);
        QTRY_VERIFY(Part<QLabel>(*form, "CellStatus")->text().startsWith("Column 3, row 3:"));
        form->frame()->verticalScrollBar()->setValue(5 * CellHeight);
        QTRY_VERIFY2(Part<QLabel>(*form, "CellStatus")->text().startsWith("Column 3, row 8:"),
                     qPrintable(Part<QLabel>(*form, "CellStatus")->text()));
    }

    void applicationTitle_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        // The rows fix the rule: the file name up to its first dot, its first letter as written
        // and the rest in lower case. NFOPaint.bin gives Nfopaint, while nfopaint is not
        // capitalised, and a name that starts with a dot gives an empty title.
        QTest::newRow("plain") << "/usr/bin/nfopaint" << "nfopaint";
        QTest::newRow("mixed case with extension") << "/opt/NFOPaint.bin" << "Nfopaint";
        QTest::newRow("two dots") << "/x/Paint.Tool.exe" << "Paint";
        QTest::newRow("leading dot") << "/x/.hidden" << "";
        QTest::newRow("one letter") << "/x/Q" << "Q";
    }
    void applicationTitle()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(Application::TitleFromPath(path), title);
    }

    // The menu bar's extension button, made before its picture is read, shows
    // it once the bar is too narrow for its menus.
    void aNarrowMenuBarShowsItsExtensionPicture()
    {
        QMainWindow narrow;
        for (const char *title : {"&File", "&Edit", "&View", "&Picture", "&Tools", "&Help"})
            narrow.menuBar()->addMenu(title)->addAction("Item");
        // Ninety pixels cannot hold six menu titles, which makes Qt show the extension button for
        // those left over.
        narrow.resize(90, 200);
        narrow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&narrow));
        // This is the object name Qt gives its own button, not one set by the editor, so the
        // lookup depends on Qt keeping it.
        auto *extension = narrow.menuBar()->findChild<QToolButton *>("qt_menubar_ext_button");
        QVERIFY(extension);
        QTRY_VERIFY_WITH_TIMEOUT(extension->isVisible(), 10000);
        const QImage shown = extension->grab().toImage();
        // The corner pixel is taken as the background and one pixel that differs counts as a
        // picture. The check on the icon itself follows, as a button's frame alone could also
        // differ from its corner.
        const QRgb background = shown.pixel(0, 0);
        bool drawn = false;
        for (int y = 0; y < shown.height() && !drawn; ++y)
            for (int x = 0; x < shown.width() && !drawn; ++x)
                drawn = shown.pixel(x, y) != background;
        QVERIFY(drawn);
        QVERIFY(!extension->icon().pixmap(16).isNull());
    }

    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        // A period is added when the last character's code is above that of the period, 46: a
        // letter, the digit 5 (53) and the slash (47) get one. The closing parenthesis (41), the
        // exclamation mark (33) and the period itself do not, and an empty message stays empty.
        QTest::newRow("letter") << "Disk full" << "Disk full.";
        QTest::newRow("period") << "Disk full." << "Disk full.";
        QTest::newRow("parenthesis") << "Failed (code 5)" << "Failed (code 5)";
        QTest::newRow("exclamation") << "Failed!" << "Failed!";
        QTest::newRow("digit") << "Error 5" << "Error 5.";
        QTest::newRow("slash is above the period") << "path/" << "path/.";
        QTest::newRow("empty") << "" << "";
    }
    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QCOMPARE(Application::ErrorBoxText(message), text);
    }

    void handlerExceptionShowsErrorBox()
    {
        // A failure inside an event handler ends it and shows the box; the program goes on.
        struct Throwing : QObject {
            // Throws for whatever event it is sent, so the one event sent below is enough to reach
            // the error path.
            bool event(QEvent *) override { throw std::runtime_error("Boom"); }
        } receiver;
        QString text;
        WhenModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            text = box ? box->text() : QString();
            w->close();
        });
        QEvent e(QEvent::User);
        // The call has to return rather than let the exception out, and gives false because the
        // event was not handled. The box has been shown and closed by then, so its text can be
        // compared at once.
        QVERIFY(!QApplication::sendEvent(&receiver, &e));
        QCOMPARE(text, QString("Boom."));
    }
};

NFO_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
