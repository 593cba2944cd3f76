// Pictures into glyphs: the converter's picture input, File > Import picture,
// and the reference picture shown under the glyphs.
#include "CanvasController.h"
#include "DialogAnswers.h"
#include "FileHelpers.h"
#include "GridText.h"
#include "PictureImportDialog.h"
#include "ProgramRun.h"
#include "ReferencePicture.h"

#include <QAction>
#include <QClipboard>
#include <QImageWriter>
#include <QMimeData>
#include <QProcess>
#include <QBuffer>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

Ran Run(const QStringList &args, const QString &folder)
{
    return RunProgram(QStringLiteral(NFOPAINT_PROGRAM), args, folder);
}

// The lines of a converter's UTF-8 output, without their trailing blanks.
QStringList Lines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        line.remove(QLatin1Char('\r'));
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// White, with black rectangles: in Terminus's 10 x 18 cells, columns 2-5 of
// rows 2-4 whole and the top half of row 5; the bottom half of row 7 in columns 10-13.
QImage Rectangles()
{
    QImage image(200, 180, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 36; y < 99; ++y)
        for (int x = 20; x < 60; ++x)
            image.setPixel(x, y, 0xFF000000);
    for (int y = 135; y < 144; ++y)
        for (int x = 100; x < 140; ++x)
            image.setPixel(x, y, 0xFF000000);
    return image;
}

QStringList RectanglesAsText(bool inverted)
{
    const QChar full(0x2588), upper(0x2580), lower(0x2584);
    QStringList rows(10, QString(20, QLatin1Char(' ')));
    for (int r = 2; r <= 4; ++r)
        rows[r].replace(2, 4, QString(4, full));
    rows[5].replace(2, 4, QString(4, upper));
    rows[7].replace(10, 4, QString(4, lower));
    if (inverted)
        for (QString &row : rows)
            for (QChar &c : row)
                c = c == full ? QLatin1Char(' ') : c == QLatin1Char(' ') ? full : c == upper ? lower : upper;
    return Lines(rows.join(QLatin1Char('\n')));
}

quint32 Crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char b : bytes) {
        crc ^= quint8(b);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

// A PNG of the given header alone and one row of data: what a reader sees before it decodes.
QByteArray PngHeader(quint32 width, quint32 height)
{
    auto chunk = [](const QByteArray &type, const QByteArray &data) {
        QByteArray out;
        QDataStream s(&out, QIODevice::WriteOnly);
        s << quint32(data.size());
        out += type + data;
        QDataStream t(&out, QIODevice::Append);
        t << Crc32(type + data);
        return out;
    };
    QByteArray ihdr;
    QDataStream s(&ihdr, QIODevice::WriteOnly);
    s << width << height << quint8(8) << quint8(0) << quint8(0) << quint8(0) << quint8(0);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", "x") + chunk("IEND", {});
}

} // namespace

class TestPicture : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString path(const QString &name) const { return dir->filePath(name); }

private slots:
    void init() { dir = std::make_unique<QTemporaryDir>(); }
    void cleanup()
    {
        DropPendingAnswers();
        dir.reset();
    }

    // Block art drawn by the converter to PNG comes back as the same cells,
    // in each font: the glyphs are matched as that font draws them.
    void blockArtComesBack_data()
    {
        QTest::addColumn<QString>("font");
        for (const char *font : {"terminus", "vga", "vga9", "ega", "cga"})
            QTest::newRow(font) << QString::fromLatin1(font);
    }
    void blockArtComesBack()
    {
        QFETCH(QString, font);
        const QStringList art = {QString::fromUtf8("██  ▀▀▄▄▌▐ █▀▄"), QString::fromUtf8(" ▐▌ ▄▀ ██▄▄▀▀  ▌"),
                                 QString::fromUtf8("▀▄▀▄▐▌▐▌█ █ ▄ ▀")};
        QVERIFY(WriteAll(path("art.txt"), art.join(QLatin1Char('\n')).toUtf8() + '\n'));
        QCOMPARE(Run({"--convert-to", "png", "--font", font, "-o", "art.png", "art.txt"}, dir->path()).code, 0);
        const Ran back = Run({"--convert-to", "txt", "--font", font, "-o", "-", "art.png"}, dir->path());
        QCOMPARE(back.code, 0);
        QCOMPARE(Lines(QString::fromUtf8(back.outBytes)), art);
        QVERIFY(!back.outBytes.contains('\r')); // UTF-8 text of a picture ends its lines with LF
    }

    // A black rectangle on white: █ where it covers whole cells, ▀ or ▄ where
    // half of one; --invert gives the complement. The picture is known by its
    // contents, whatever its name.
    void rectanglesAsBlocks_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("invert");
        QTest::newRow("png") << "png" << "r.png" << false;
        QTest::newRow("png inverted") << "png" << "r.png" << true;
        QTest::newRow("bmp named .dat") << "bmp" << "r.dat" << false;
        QTest::newRow("webp, lossless") << "webp" << "r.webp" << false;
    }
    void rectanglesAsBlocks()
    {
        QFETCH(QString, format);
        QFETCH(QString, name);
        QFETCH(bool, invert);
        QImageWriter writer(path(name), format.toLatin1());
        if (format == QLatin1String("webp"))
            writer.setQuality(100);
        QVERIFY2(writer.write(Rectangles()), qPrintable(writer.errorString()));
        QStringList args{"--convert-to", "txt", "-o", "-", name};
        if (invert)
            args << "--invert";
        const Ran ran = Run(args, dir->path());
        QCOMPARE(ran.code, 0);
        QCOMPARE(Lines(QString::fromUtf8(ran.outBytes)), RectanglesAsText(invert));
    }

    // The smallest picture and the widest result.
    void sizes()
    {
        QImage one(1, 1, QImage::Format_RGB32);
        one.fill(Qt::black);
        QVERIFY(one.save(path("one.png")));
        Ran ran = Run({"--convert-to", "txt", "-o", "-", "one.png"}, dir->path());
        QCOMPARE(ran.code, 0);
        QCOMPARE(Lines(QString::fromUtf8(ran.outBytes)), QStringList{QString(QChar(0x2588))});
        QVERIFY(Rectangles().save(path("r.png")));
        ran = Run({"--convert-to", "nfo", "--columns", "1000", "-o", "wide.nfo", "r.png"}, dir->path());
        QCOMPARE(ran.code, 0);
        const QList<QByteArray> lines = ReadAll(path("wide.nfo")).split('\n');
        // The first rectangle's cells end at column 300 (60 / 200 of 1,000),
        // in the rows of its place in the picture's shape (36 to 99 of 180 of 500 rows).
        // Each pixel is five cells wide here, its edges smoothed into shades.
        QVERIFY(lines[150].size() >= 300 && lines[150].size() <= 305);
        QCOMPARE(lines[150].mid(110, 180), QByteArray(180, '\xDB'));
        QCOMPARE(lines[150].left(90), QByteArray(90, ' '));
    }

    // Pictures that cannot be drawn: each fails on its own line, and the
    // run's exit status says so.
    void badPictures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("said");
        QTest::newRow("does not decode") << QByteArray("\x89PNG\r\n\x1a\nnot a picture at all", 28) << QStringList()
                                         << 1 << "p.png: it is not a picture that can be read (";
        QTest::newRow("too many pixels") << PngHeader(30000, 30000) << QStringList() << 1
                                         << "p.png: it is 30,000 x 30,000 pixels; pictures of up to 100 million "
                                            "pixels can be imported";
        QImage tall(20, 4000, QImage::Format_RGB32);
        tall.fill(Qt::white);
        QByteArray tallPng;
        QBuffer buffer(&tallPng);
        buffer.open(QIODevice::WriteOnly);
        tall.save(&buffer, "png");
        QTest::newRow("too tall") << tallPng << QStringList{"--columns", "100"} << 1
                                  << "p.png: it would be 11,111 rows tall; a picture may have up to 10,000, which it "
                                     "has at up to 90 columns";
        QTest::newRow("columns 0") << tallPng << QStringList{"--columns", "0"} << 2
                                   << "--columns takes a whole number from 1 to 1000";
        QTest::newRow("unknown symbols") << tallPng << QStringList{"--symbols", "blocks,braille"} << 2
                                         << "--symbols takes blocks, shades, box and ascii";
        QTest::newRow("unknown dither") << tallPng << QStringList{"--dither", "floyd"} << 2
                                        << "--dither takes none, ordered or diffusion";
    }
    void badPictures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, said);
        QVERIFY(WriteAll(path("p.png"), bytes));
        const Ran ran = Run(QStringList{"--convert-to", "nfo"} + args + QStringList{"p.png"}, dir->path());
        QCOMPARE(ran.code, code);
        QVERIFY2(ran.err.contains(said), qPrintable(ran.err));
        QVERIFY(!QFile::exists(path("p.nfo")));
    }

    // File > Import picture: the dialog's preview cells come in floating at
    // the first cell in view; Enter lays them down as one undo step.
    void importFloatsThePreview()
    {
        auto form = NewShownForm();
        QVERIFY(Rectangles().save(path("r.png")));
        nfo::Grid shown(0, 0);
        WhenModal([&](QWidget *w) {
            auto *dialog = qobject_cast<PictureImportDialog *>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->findChild<QSpinBox *>("Columns")->value(), 20);
            shown = dialog->cells();
            dialog->accept();
        }, "PictureImportDialog");
        QVERIFY(form->importPicture(path("r.png")));
        QCOMPARE(shown.width(), 20);
        QVERIFY(form->canvas().hasFloating());
        QCOMPARE(RowText(form->document().Cells(), 2).trimmed(), QString());
        form->EnterClick();
        QVERIFY(!form->canvas().hasFloating());
        QStringList rows;
        for (int r = 0; r < 10; ++r)
            rows << RowText(form->document().Cells(), r).left(20);
        QCOMPARE(Lines(rows.join(QLatin1Char('\n'))), RectanglesAsText(false));
        form->Undo1Click();
        QCOMPARE(RowText(form->document().Cells(), 2).trimmed(), QString());

        // A file that is no picture says so, naming it.
        QVERIFY(WriteAll(path("bad.png"), "\x89PNG\r\n\x1a\njunk"));
        BoxSeen seen;
        AnswerBox(&seen);
        QVERIFY(!form->importPicture(path("bad.png")));
        QVERIFY(seen.shown);
        QVERIFY2(seen.text.contains(QString("Cannot import \"%1\": it is not a picture").arg(path("bad.png"))),
                 qPrintable(seen.text));
    }

    // A text document grows for the picture as part of the step that lays
    // it down: one undo takes back both. Escape leaves the growth alone, as
    // a step of its own.
    void importGrowsATextDocumentInOneStep()
    {
        auto form = NewShownForm();
        QVERIFY(Rectangles().save(path("r.png")));
        QVERIFY(WriteAll(path("short.nfo"), "x\r\n"));
        QVERIFY(form->openFile(path("short.nfo")));
        const QSize before(form->document().Cells().width(), form->document().Cells().height());
        QCOMPARE(before.height(), 1);
        for (const bool escape : {false, true}) {
            WhenModal([](QWidget *w) { qobject_cast<QDialog *>(w)->accept(); }, "PictureImportDialog");
            QVERIFY(form->importPicture(path("r.png")));
            QCOMPARE(form->document().Cells().height(), 10);
            if (escape)
                form->EscapeClick();
            else
                form->EnterClick();
            QCOMPARE(RowText(form->document().Cells(), 3).left(6).trimmed(),
                     escape ? QString() : QString(4, QChar(0x2588)));
            form->Undo1Click();
            QCOMPARE(form->document().Cells().height(), before.height());
            QCOMPARE(RowText(form->document().Cells(), 0).trimmed(), QString("x"));
        }
        QVERIFY(!form->document().canUndo());
    }

    // The reference picture shows under blank cells, lightened; ink stays;
    // Ctrl+R hides it. It is never in an export, a save or the clipboard, and
    // it comes back with the file.
    void referenceUnderTheGlyphs()
    {
        auto form = NewShownForm();
        ShowWholeCanvas(*form);
        QImage grey(800, 900, QImage::Format_RGB32);
        grey.fill(QColor(0, 0, 0));
        QVERIFY(grey.save(path("ref.png")));
        const QByteArray saved("\xDB\r\n\r\n\r\n\r\n\r\n", 11);
        QVERIFY(WriteAll(path("doc.nfo"), saved));
        QVERIFY(form->openFile(path("doc.nfo")));
        QVERIFY(form->chooseReference(path("ref.png")));
        auto pixelAt = [&](QPoint p) { return form->frame()->img->grab().toImage().pixel(p); };
        const QPoint blank(5 * CellWidth + 3, 3 * CellHeight + 3), ink(3, 3);
        // Black at 50 % over white paper: mid grey.
        QCOMPARE(qGray(pixelAt(blank)), 128);
        QCOMPARE(pixelAt(ink), 0xFF000000u);
        Part<QAction>(*form, "Opacity25")->trigger();
        QCOMPARE(qGray(pixelAt(blank)), 192);
        QVERIFY(form->findChild<QAction *>("ShowReference1")->shortcuts().contains(QKeySequence("Ctrl+R")));
        Part<QAction>(*form, "ShowReference1")->trigger();
        QCOMPARE(pixelAt(blank), 0xFFFFFFFFu);
        Part<QAction>(*form, "ShowReference1")->trigger();
        QCOMPARE(qGray(pixelAt(blank)), 192);

        // Alt and the arrows move it while it shows: Alt+Up is then its key, not Insert line's.
        QVERIFY(form->findChild<QAction *>("InsertLine1")->shortcut().isEmpty());
        form->MoveReferenceClick(1, 0, true);
        QCOMPARE(form->reference().place(), QPointF(CellWidth, 0));
        QCOMPARE(pixelAt({3, 3 * CellHeight + 3}), 0xFFFFFFFFu);

        // Not in an export, the file or the clipboard.
        form->document().set({0, 1}, 'x', nfo::StepKind::Paint);
        form->document().endStep();
        form->Undo1Click();
        QVERIFY(form->Save1Click());
        QCOMPARE(ReadAll(path("doc.nfo")), saved);
        AnswerFileDialog(path("out.png"));
        QVERIFY(ExportPicture(*form));
        const QImage exported = QImage(path("out.png")).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(exported.pixel(blank), 0xFFFFFFFFu);
        form->Copy1Click();
        const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied && !copied->hasImage());

        // The file opens again with its picture, its opacity and its place.
        form.reset();
        form = NewShownForm(false);
        QVERIFY(form->openFile(path("doc.nfo")));
        QVERIFY(form->reference().has());
        QCOMPARE(form->reference().opacity(), 25);
        QCOMPARE(form->reference().place(), QPointF(CellWidth, 0));
        QVERIFY(form->findChild<QAction *>("ShowReference1")->isChecked());
        // Another file has none.
        QVERIFY(WriteAll(path("other.nfo"), "x\r\n"));
        QVERIFY(form->openFile(path("other.nfo")));
        QVERIFY(!form->reference().has());
        QVERIFY(!form->findChild<QAction *>("ShowReference1")->isEnabled());
        QCOMPARE(form->findChild<QAction *>("InsertLine1")->shortcut(), QKeySequence("Alt+Up"));
    }
};

QTEST_MAIN(TestPicture)
#include "tst_picture.moc"
