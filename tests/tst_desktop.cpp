/*
 * Drives the editor window end to end under Qt Test: opening files by name, dropping them,
 * exporting pictures, zooming, painting, and the window icon. The fixture's window is opened and
 * closed around each test row, and the functions ending in _data supply the rows that the matching
 * test fetches. A typical test writes files into the fixture's folder, queues an answer for the
 * box or file dialog it expects, acts on the window, then compares the grid text, status labels,
 * title or pixels. The queued answer must come before the action, since its results are read right
 * after.
 */
#include "DialogAnswers.h"
#include "FileHelpers.h"
#include "GridText.h"
#include "PaintSpy.h"
#include "PngWriter.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>


namespace {

// Converting to RGB32 lets images decoded from different formats compare by colour alone. Bytes
// that fail to decode give a null image, which the caller's size check catches.
QImage Decoded(const QByteArray &bytes)
{
    QImage image;
    image.loadFromData(bytes);
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestDesktop : public QObject, FormFixture {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every data row, not once per function, so no painted
    // cell or zoom carries over to the next row.
    void init() { openForm(); }
    void cleanup() { closeForm(); }

    // What a file named on the command line leaves after start-up.
    void openingByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("row0");   // the grid's first row afterwards
        QTest::addColumn<QString>("error");  // the error box's reason, or empty
        QTest::addColumn<QString>("title");
        // The bytes B0 B1 B2 are read as three shade characters, and DA C4 BF as a box's top edge.
        // Rows that fail expect an empty grid and the untitled title, so a refused file must leave
        // the window as it was at start-up.
        QTest::newRow("grid file") << "pic.vkl" << "░▒▓" << "" << "pic.vkl[*]";
        QTest::newRow("unknown extension is a grid file") << "pic.dat" << "░▒▓" << "" << "pic.dat[*]";
        QTest::newRow("a name with spaces") << "my pic.vkl" << "░▒▓" << "" << "my pic.vkl[*]";
        QTest::newRow("NFO is imported") << "release.nfo" << "┌─┐" << "" << "release.nfo[*]";
        // The upper-case extension checks that the import is chosen regardless of case. This file
        // holds the box characters as encoded in the source, while release.nfo holds single bytes,
        // yet both must give the same row.
        QTest::newRow("TXT is imported") << "release.TXT" << "┌─┐" << "" << "release.TXT[*]";
        QTest::newRow("folder") << "folder.vkl" << "" << "Is a directory" << "Untitled[*]";
        // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero never
        // ends, so both have to be refused by file type before any reading.
        QTest::newRow("FIFO") << "pipe.nfo" << "" << "Not a regular file" << "Untitled[*]";
        QTest::newRow("device") << "/dev/zero" << "" << "Not a regular file" << "Untitled[*]";
        QTest::newRow("missing") << "gone.vkl" << "" << "No such file or directory" << "Untitled[*]";
        QTest::newRow("unreadable") << "locked.vkl" << "" << "Permission denied" << "Untitled[*]";
    }
    void openingByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, row0);
        QFETCH(QString, error);
        QFETCH(QString, title);
        // All the files are made for every row, whichever one it opens. mkdir and mkfifo fail on a
        // name that exists, so this relies on the folder being fresh each time.
        for (const char *grid : {"pic.vkl", "pic.dat", "my pic.vkl"})
            QVERIFY(WriteAll(path(grid), "\xB0\xB1\xB2"));
        QVERIFY(WriteAll(path("release.nfo"), "\xDA\xC4\xBF\r\n"));
        QVERIFY(WriteAll(path("release.TXT"), "┌─┐\n"));
        QVERIFY(QDir(dir->path()).mkdir("folder.vkl"));
        QCOMPARE(::mkfifo(QFile::encodeName(path("pipe.nfo")).constData(), 0600), 0);
        QVERIFY(WriteAll(path("locked.vkl"), "\xDB"));
        // Leaves write permission only, so the owner's read is denied. Root bypasses permission
        // bits, hence the skip for that row.
        QVERIFY(QFile::setPermissions(path("locked.vkl"), QFileDevice::WriteOwner));
        if (name == "locked.vkl" && ::geteuid() == 0)
            QSKIP("root reads any file");
        // A name starting with a slash, such as /dev/zero, is used as it is; the others are placed
        // in the test folder.
        const QString target = name.startsWith('/') ? name : path(name);
        BoxSeen seen;
        AnswerBox(&seen);
        QCOMPARE(form->openFile(target), error.isEmpty());
        QCOMPARE(RowText(Cells(), 0), row0);
        QCOMPARE(seen.shown, !error.isEmpty());
        // The message must hold the full path in double quotes as well as the reason.
        if (seen.shown)
            QVERIFY2(seen.text.contains('"' + target + '"') && seen.text.contains(error), qPrintable(seen.text));
        QCOMPARE(form->windowTitle(), title);
        QVERIFY(CanvasShowsGrid(*form));
    }

    void drops_data()
    {
        QTest::addColumn<QStringList>("urls");  // names in the folder, or whole URLs
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("row0");
        QTest::addColumn<QString>("said");      // in the error box, or the status bar
        // accepted depends only on the URL being a local file. A folder or an oversized file is
        // still accepted as a drop, and its error comes afterwards in the box.
        QTest::newRow("one grid file") << QStringList{"pic.vkl"} << true << "░▒▓" << "";
        QTest::newRow("one NFO") << QStringList{"release.nfo"} << true << "┌─┐" << "";
        QTest::newRow("several: the first, and a word") << QStringList{"release.nfo", "pic.vkl"} << true << "┌─┐"
                                                         << "2 files were dropped; only the first, \"release.nfo\"";
        QTest::newRow("not a local file") << QStringList{"https://example.org/pic.vkl"} << false << "" << "";
        QTest::newRow("a folder") << QStringList{"folder"} << true << "" << "Is a directory";
        QTest::newRow("10 GB") << QStringList{"huge.vkl"} << true << "" << "It is 10.0 GB";
        QTest::newRow("one byte past 1 MB: enough digits to tell") << QStringList{"just.vkl"} << true << ""
                                                                   << "It is 1,048,577 bytes; files of more than 1 MB";
        // Cut at the NUL, the name would be pic.vkl, which exists and would open with three shades
        // in row 0. The empty row expected here shows that did not happen.
        QTest::newRow("a NUL in the name is refused, not cut")
            << QStringList{QString("pic.vkl") + QChar(0) + ".nfo"} << true << ""
            << "Its name is not valid in the encoding of this system's file names";
    }
    void drops()
    {
        QFETCH(QStringList, urls);
        QFETCH(bool, accepted);
        QFETCH(QString, row0);
        QFETCH(QString, said);
        QVERIFY(WriteAll(path("pic.vkl"), "\xB0\xB1\xB2"));
        QVERIFY(WriteAll(path("release.nfo"), "\xDA\xC4\xBF\r\n"));
        QVERIFY(QDir(dir->path()).mkdir("folder"));
        QVERIFY(WriteAll(path("huge.vkl"), QByteArray()));
        // 10 << 30 is 10,737,418,240, too large for an int, so the shift is done in qint64.
        // Resizing sets the length without writing the data out.
        QVERIFY(QFile::resize(path("huge.vkl"), qint64(10) << 30));
        QVERIFY(WriteAll(path("just.vkl"), QByteArray()));
        QVERIFY(QFile::resize(path("just.vkl"), (1 << 20) + 1));
        QList<QUrl> list;
        // Entries containing :// are taken as whole URLs; the rest become file URLs inside the
        // test folder.
        for (const QString &u : urls)
            list << (u.contains("://") ? QUrl(u) : QUrl::fromLocalFile(path(u)));
        QMimeData data;
        data.setUrls(list);
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        BoxSeen seen;
        AnswerBox(&seen);
        // sendEvent delivers straight to the window, so the drop arrives even when the drag was
        // refused, and the window must refuse it again by itself.
        QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &drop);
        QCOMPARE(drop.isAccepted(), accepted);
        // The wording picks where to look: a text with "dropped" belongs in the status bar, any
        // other in the error box. The checks poll because the file may be opened only after the
        // drop event has returned.
        if (said.contains("dropped"))
            QTRY_VERIFY2(Part<QLabel>(*form, "NoteStatus")->text().contains(said), qPrintable(Part<QLabel>(*form, "NoteStatus")->text()));
        else if (!said.isEmpty())
            QTRY_VERIFY2(seen.shown && seen.text.contains(said), qPrintable(seen.text));
        else if (!row0.isEmpty())
            QTRY_COMPARE(RowText(Cells(), 0), row0);
        // Rows that expect no change have nothing to wait for, so pending events run first and a
        // late, unwanted opening would show up in the comparison.
        QCoreApplication::processEvents();
        QCOMPARE(RowText(Cells(), 0), row0);
        QVERIFY(CanvasShowsGrid(*form));
    }

    // The window opens one file; of several named on the command line, it says so.
    void severalFilesNamedOpenTheFirst()
    {
        QVERIFY(WriteAll(path("a.vkl"), "\xB0\xB1\xB2"));
        QVERIFY(WriteAll(path("b.vkl"), "\xDB"));
        // The result is true although the second file is left unopened: skipping it is a note, not
        // a failure.
        QVERIFY(form->openFiles({path("a.vkl"), path("b.vkl")}));
        QCOMPARE(RowText(Cells(), 0), QString("░▒▓"));
        QCOMPARE(Part<QLabel>(*form, "NoteStatus")->text(), QString("2 files were named; only the first, \"a.vkl\", was opened."));
    }

    void dropAsksAboutUnsavedChanges()
    {
        // Paints cell (0, 0), which marks the grid as modified. After Cancel row 0 must still hold
        // this single shade, not the three from pic.vkl.
        click({5, 5});
        QVERIFY(WriteAll(path("pic.vkl"), "\xB0\xB1\xB2"));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path("pic.vkl"))});
        BoxSeen seen;
        AnswerBox(&seen, QMessageBox::Cancel);
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &drop);
        QTRY_VERIFY(seen.shown);
        QVERIFY(seen.text.contains("modified"));
        QCOMPARE(RowText(Cells(), 0), QString("░"));
    }

    void pngAndBmpShowTheSamePixels_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::newRow("zoom 1") << 1;
        QTest::newRow("zoom 3") << 3;
    }
    void pngAndBmpShowTheSamePixels()
    {
        QFETCH(int, zoom);
        form->setCurrentChar(219);
        click({25, 40});
        form->setCurrentChar(178);
        click({205, 400});
        // The zoom is set after the clicks, so their coordinates are unscaled: (25, 40) is row 2,
        // column 2 with cells of 10 by 18. The exported size must not depend on it.
        form->setZoom(zoom);
        QStringList filters;
        AnswerFileDialog(path("shot.bmp"), &filters);
        QVERIFY(ExportPicture(*form));
        QCOMPARE(filters, (QStringList{"Bitmaps (*.bmp)", "PNG image (*.png)"}));
        // A name without .png or .bmp takes the chosen filter's format and extension.
        AnswerFileDialog(path("shot"), nullptr, "PNG image (*.png)");
        QVERIFY(ExportPicture(*form));
        const QByteArray bmp = ReadAll(path("shot.bmp")), png = ReadAll(path("shot.png"));
        QVERIFY(png.startsWith("\x89PNG"));
        // 800 x 900 pixels at 4 bytes each is 2,880,000, plus 54 bytes of BMP headers.
        QCOMPARE(bmp.size(), 2880054);
        QVERIFY(png.size() <= bmp.size());
        const QImage fromBmp = Decoded(bmp), fromPng = Decoded(png);
        QCOMPARE(fromPng.size(), QSize(800, 900));
        QCOMPARE(fromPng, fromBmp);
        QCOMPARE(fromPng, img->picture().convertToFormat(QImage::Format_RGB32));
        // Black on white: one bit a pixel.
        QImageReader reader(path("shot.png"));
        QCOMPARE(reader.read().depth(), 1);
    }

    void pngKeepsEveryColour_data()
    {
        QTest::addColumn<int>("colours");
        QTest::addColumn<int>("depth");
        // The depth expected is the smallest that holds the colours: 1 bit for two, an 8-bit
        // palette for up to 256, and 24 bits beyond that.
        QTest::newRow("two") << 2 << 1;
        QTest::newRow("two hundred") << 200 << 8;
        QTest::newRow("a thousand") << 1000 << 24;
    }
    void pngKeepsEveryColour()
    {
        QFETCH(int, colours);
        QFETCH(int, depth);
        QImage image(100, 40, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // The 4,000 pixels cycle through all the colours, at least four times each. Index
                // 300 gives red 44, green 40, blue 211; the green step keeps it apart from index
                // 44, which has the same red and blue.
                const int i = (y * image.width() + x) % colours;
                image.setPixel(x, y, qRgb(i % 256, i / 256 * 40, 255 - i % 256));
            }
        const QByteArray png = nfo::EncodePng(image);
        QImage back;
        QVERIFY(back.loadFromData(png));
        // Qt loads a 24-bit PNG into a 32-bit image, so 32 is counted as 24 here.
        QCOMPARE(back.depth() == 32 ? 24 : back.depth(), depth);
        QCOMPARE(back.convertToFormat(QImage::Format_RGB32), image);
    }

    void clicksLandOnTheSameCellsAtEveryZoom_data()
    {
        QTest::addColumn<int>("zoom");
        for (int z = 1; z <= 4; ++z)
            QTest::newRow(qPrintable(QString("zoom %1").arg(z))) << z;
    }
    void clicksLandOnTheSameCellsAtEveryZoom()
    {
        QFETCH(int, zoom);
        form->setZoom(zoom);
        QCOMPARE(img->size(), QSize(800, 900) * zoom);
        QCOMPARE(Part<QLabel>(*form, "ZoomStatus")->text(), QString("Zoom %1x").arg(zoom));
        QCOMPARE(form->frame()->verticalScrollBar()->singleStep(), 8 * zoom);
        // Delivers the repaint caused by the zoom before the spy is installed; otherwise it would
        // be recorded and the painted area would be more than one cell.
        QCoreApplication::processEvents();
        PaintSpy spy;
        img->installEventFilter(&spy);
        // Cell (2, 3) at this zoom: the same spot of the picture.
        click(QPoint(3 * 10 + 4, 2 * 18 + 9) * zoom);
        QCoreApplication::processEvents();
        img->removeEventFilter(&spy);
        QCOMPARE(int(Cells()[2][3]), 176);
        QCOMPARE(RowText(Cells(), 2), QString("   ░"));
        // Only the cell, scaled, is repainted.
        QCOMPARE(spy.painted.boundingRect(), QRect(QPoint(30, 36) * zoom, QSize(10, 18) * zoom));
        // On the screen, each picture pixel is zoom x zoom pixels, never smoothed;
        // on a screen that scales (QT_SCALE_FACTOR=2), whole device pixels still.
        const qreal ratio = img->devicePixelRatioF();
        // The ratio is cast to int below to scale the expected image, which is exact only for
        // whole ratios.
        QCOMPARE(ratio, std::round(ratio));
        const QImage shown = img->grab(QRect(QPoint(30, 36) * zoom, QSize(10, 18) * zoom)).toImage();
        // Scaling uses Qt's default fast transformation, which repeats pixels without blending, so
        // any smoothing on the screen makes the comparison fail.
        QImage expected = img->picture().copy(30, 36, 10, 18).scaled(QSize(10, 18) * zoom * int(ratio));
        expected.setDevicePixelRatio(ratio);
        QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
        // The picture itself is never scaled.
        QCOMPARE(img->picture().size(), QSize(800, 900));
    }

    void theWindowHasTheIcon()
    {
        // Set once the first frame is out.
        QTRY_COMPARE_WITH_TIMEOUT(form->windowIcon().availableSizes().size(), 6, 20000);
        const QIcon icon = form->windowIcon();
        // Pixels read from an RGB32 image have alpha FF, which is why the constants below start
        // with it.
        const QImage small = icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_RGB32);
        // The frame's outer line, one pixel in from the edge.
        QCOMPARE(small.pixel(1, 8), 0xFF000000u);
        QCOMPARE(small.pixel(0, 8), 0xFFFFFFFFu);
    }

    void zoomingEndsAStroke()
    {
        // The press and first move cover columns 0 to 5. After zooming to 2, x = 310 is column 15;
        // had the old stroke gone on, columns 6 to 14 would be filled as well.
        SendMouse(img, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
        SendMouse(img, QEvent::MouseMove, {55, 5}, Qt::NoButton, Qt::LeftButton);
        Part<QAction>(*form, "ZoomIn1")->trigger();
        SendMouse(img, QEvent::MouseMove, {2 * 155, 10}, Qt::NoButton, Qt::LeftButton);
        SendMouse(img, QEvent::MouseButtonRelease, {2 * 155, 10}, Qt::LeftButton, Qt::NoButton);
        // Two steps: the stroke before the zoom, and the new one after it (from cell 15 on).
        QCOMPARE(RowText(Cells(), 0), QString("░░░░░░") + QString(9, ' ') + "░");
        // A single undo takes back column 15 alone, which shows that the zoom split the drag into
        // two undo steps.
        Part<QAction>(*form, "Undo1")->trigger();
        QCOMPARE(RowText(Cells(), 0), QString("░░░░░░"));
    }
};

// The test class is defined in a .cpp file, so moc's output is included at the end, once the class
// is complete.
NFO_TEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
