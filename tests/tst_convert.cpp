// The converter, run as the real program with no display, against what the
// window writes for the same files.
#include "CellFonts.h"
#include "DialogAnswers.h"
#include "FileHelpers.h"
#include "GlyphCheck.h"
#include "PcFontReference.h"
#include "ProgramRun.h"
#include "SauceRecord.h"
#include "WindowPart.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// The converter run in `folder`, given `input` on its standard input.
Ran Run(const QStringList &args, const QString &folder, const QByteArray &input = {},
        const QString &program = QStringLiteral(NFOPAINT_PROGRAM))
{
    return RunProgram(program, args, folder, input);
}

// Sets or clears a folder's append-only flag; false where that cannot be done.
bool SetAppendOnly(const QString &folder, bool on)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        ::close(fd);
    return done;
}

// A shell line in `folder`, "$0" standing for the converter.
Ran RunInShell(const QString &line, const QString &folder)
{
    return Run({"-c", line, QStringLiteral(NFOPAINT_PROGRAM)}, folder, {}, QStringLiteral("/bin/sh"));
}

QImage Pixels(const QString &path)
{
    // One common format lets two pictures be compared by color, whatever palette or depth their
    // files use. A file that cannot be read gives a null image, and two null images compare equal.
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

// A grid file with box, block and shade codes, and a word.
QByteArray SomeGrid()
{
    // One byte for each cell, row after row: 80 x 50 makes 4000, and the cell at a row and column
    // lies at row * 80 + column.
    QByteArray cells(4000, ' ');
    const char codes[] = "\xC9\xCD\xCD\xBB\xB0\xB1\xB2\xDB\xDC\xDF nfopaint \xC8\xBC";
    // Rows 0, 7 and so on to 49 get the 22 codes, each row starting at the column of its own
    // number: row 7 starts at byte 7 * 80 + 7 = 567. Row 49 ends at column 70, so no row runs over
    // its end.
    for (int row = 0; row < 50; row += 7)
        for (int i = 0; codes[i]; ++i)
            cells[row * 80 + (row + i) % 80] = codes[i];
    return cells;
}

// A UTF-8 line with one character that code page 437 lacks.
QByteArray WithUnmapped(int lines)
{
    QByteArray text;
    // The bytes C4 80 are U+0100, the one character lacking, so the count of unmapped characters
    // equals the count of lines. A line takes 20 bytes; 9000 of them make 180,000.
    for (int i = 0; i < lines; ++i)
        text += "\xE2\x95\x94\xE2\x95\x90 line \xC4\x80 \xE2\x96\x93\r\n";
    return text;
}

// All 256 codes, in order from the top-left, in a grid file.
QByteArray EveryCode()
{
    QByteArray cells(4000, ' ');
    for (int code = 0; code < 256; ++code)
        cells[code] = char(code);
    return cells;
}

// A text that a SAUCE record of character art ends, naming a font with
// these flags.
QByteArray TextWithSauceFont(const QByteArray &font, int flags)
{
    const QByteArray text = "\xDB\xB0 sauce\r\n";
    QByteArray record = Sauce(0, quint32(text.size()));
    record[94] = 1; // character art
    record[95] = 1; // ANSi
    record[105] = char(flags);
    record.replace(106, font.size(), font);
    return text + '\x1A' + record;
}

} // namespace

class TestConvert : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString path(const QString &name) const { return dir->filePath(name); }
    QString fixture(const QString &name) const
    {
        return QStringLiteral(NFOPAINT_FIXTURES "/") + name;
    }
    // The file in the scratch folder, from a fixture or made.
    QString place(const QString &source)
    {
        // The folder part of a fixture's name is dropped: "nfo/hlg-ddk2.nfo" lands as
        // "hlg-ddk2.nfo" at the top of the scratch folder.
        const QString name = QFileInfo(source).fileName();
        if (source == QLatin1String("grid.vkl"))
            WriteAll(path(name), SomeGrid());
        else
            QFile::copy(fixture(source), path(name));
        return path(name);
    }

private slots:
    void init()
    {
        // Qt Test calls this before each data row as well, so no row sees the files of the one
        // before it.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }
    void cleanup()
    {
        // Qt Test calls cleanup after a failed row too. An answer still waiting for its dialog
        // would otherwise act on one that a later row opens. Resetting the folder then deletes it
        // with its contents.
        DropPendingAnswers();
        dir.reset();
    }

    // Each type from a grid file and from text files: pictures with the
    // window's exported pixels, text and grid files with the window's bytes.
    void everyTypeAsTheWindowWritesIt_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("type");
        // Five sources by five types, less the two pairs that cannot be grid files, make 23 rows.
        for (const char *source : {"grid.vkl", "nfo/hlg-ddk2.nfo", "screens/qbasic.txt", "nfo/backlash.nfo",
                                   "nfo/sggg-full-rpk.nfo"})
            for (const char *type : {"png", "bmp", "nfo", "txt", "vkl"})
                // The tall and the wide NFO cannot be grid files: see vklOnlyOf80By50.
                if (!(QByteArray(type) == "vkl" && (QByteArray(source).contains("backlash") || QByteArray(source).contains("sggg"))))
                    QTest::addRow("%s to %s", source, type) << source << type;
    }
    void everyTypeAsTheWindowWritesIt()
    {
        QFETCH(QString, source);
        QFETCH(QString, type);
        const QString input = place(source);
        QDir(dir->path()).mkdir("out");
        // The input is given by its bare name, which the program resolves from its working folder,
        // as it does with "out".
        const Ran ran = Run({"--convert-to", type, "--outdir", "out", QFileInfo(input).fileName()}, dir->path());
        QVERIFY2(ran.code == 0, qPrintable(ran.err));
        // Only the last extension is replaced: "hlg-ddk2.nfo" becomes "out/hlg-ddk2.png".
        const QString converted = path("out/" + QFileInfo(input).completeBaseName() + "." + type);
        QVERIFY(QFile::exists(converted));

        auto form = NewShownForm();
        QVERIFY(form->openFiles({input}));
        const QString written = path("window." + type);
        // The answer has to be set up before the command that opens the dialog: that call does not
        // return while the dialog is up, and the answer's timer fires inside the dialog's own
        // event loop.
        AnswerFileDialog(written);
        if (type == "png" || type == "bmp") {
            QVERIFY(ExportPicture(*form));
            const QImage expected = Pixels(written);
            // Without this check, two files that both failed to load would pass as equal pictures.
            QVERIFY(!expected.isNull());
            QCOMPARE(Pixels(converted), expected);
            // Byte for byte: the same palette, in the same order, the same rows.
            QCOMPARE(ReadAll(converted), ReadAll(written));
        } else {
            // Codes that NFO text cannot hold: the window asks, the converter writes spaces and says so.
            BoxSeen seen;
            // The box may not come up at all; seen.shown then stays false, and cleanup drops the
            // waiting answer. The file dialog's answer looks for another class of widget, so
            // neither answer takes the other's.
            AnswerBox(&seen, QMessageBox::AcceptRole);
            QVERIFY(form->Saveas1Click());
            // UTF-8 text keeps the input's line end (LF from a grid file), where Save as writes CR LF.
            const QByteArray end = type != "txt" ? "\r\n"
                                   : !source.endsWith(".vkl") && ReadAll(input).contains("\r\n") ? "\r\n" : "\n";
            // The replacement changes something only for txt with LF ends; in the other cases CR
            // LF is replaced by itself, and the files must match as they are.
            QCOMPARE(ReadAll(converted), ReadAll(written).replace("\r\n", end));
            // The converter must warn exactly when the window had to ask, so a warning too many
            // fails as well as one missing.
            QCOMPARE(ran.err.contains("hold codes that a text file cannot hold"), seen.shown);
        }
    }

    void zoomScalesPixelForPixel()
    {
        place("nfo/sggg-full-rpk.nfo");
        QVERIFY(Run({"--convert-to", "png", "sggg-full-rpk.nfo"}, dir->path()).code == 0);
        // Both runs write sggg-full-rpk.png, so the first picture is moved out of the way before
        // the second run.
        QVERIFY(QFile::rename(path("sggg-full-rpk.png"), path("one.png")));
        const Ran ran = Run({"--convert-to", "png", "--zoom", "3", "sggg-full-rpk.nfo"}, dir->path());
        QCOMPARE(ran.code, 0);
        const QImage one = Pixels(path("one.png"));
        const QImage three = Pixels(path("sggg-full-rpk.png"));
        // The sizes are compared first because the loop relies on them: they keep x / 3 and y / 3
        // inside the small picture. Pixel (7, 4) of the large one, for example, must equal pixel
        // (2, 1) of the small one.
        QCOMPARE(three.size(), one.size() * 3);
        for (int y = 0; y < three.height(); ++y)
            for (int x = 0; x < three.width(); ++x)
                if (three.pixel(x, y) != one.pixel(x / 3, y / 3))
                    QFAIL(qPrintable(QString("pixel %1, %2 is not its source's").arg(x).arg(y)));
    }

    // Bad files among good ones: each failure named on its own line, in the
    // order given, and the good files still converted.
    void failuresAmongGoodFiles()
    {
        place("grid.vkl");
        place("nfo/hlg-ddk2.nfo");
        QDir(dir->path()).mkdir("folder.nfo");
        QCOMPARE(::mkfifo(QFile::encodeName(path("fifo.nfo")).constData(), 0600), 0);
        QFile big(path("big.vkl"));
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize((1 << 20) + 1));
        big.close();
        const Ran ran = Run({"--convert-to", "png", "--outdir", "out", "grid.vkl", "missing.nfo", "folder.nfo",
                             "hlg-ddk2.nfo", "fifo.nfo", "big.vkl"},
                            dir->path());
        QCOMPARE(ran.code, 1);
        QCOMPARE(ran.errLines(),
                 (QStringList{"nfopaint: folder.nfo: the folder holds no files to convert",
                              "nfopaint: missing.nfo: " + QString::fromLocal8Bit(strerror(ENOENT)),
                              "nfopaint: fifo.nfo: Not a regular file",
                              "nfopaint: big.vkl: It is 1,048,577 bytes; files of more than 1 MB are not read"}));
        QCOMPARE(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), (QStringList{"grid.png", "hlg-ddk2.png"}));
    }

    void outputsThatWouldReplaceAnInput_data()
    {
        // An empty list of lines stands for a command that must succeed; a row with a line must be
        // refused with exactly that message.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("itself") << QStringList{"--convert-to", "nfo", "a.nfo"}
                                << QStringList{"nfopaint: a.nfo: its output \"a.nfo\" is this file itself; nothing "
                                               "was written"};
        QTest::newRow("another input") << QStringList{"--convert-to", "nfo", "b.txt", "c.vkl"}
                                       << QStringList{};
        // The output's path differs from the input's, but links/a.nfo leads to a.nfo, so comparing
        // the paths as text would miss that both are one file.
        QTest::newRow("through a link") << QStringList{"--convert-to", "nfo", "--outdir", "links", "a.nfo"}
                                        << QStringList{"nfopaint: a.nfo: its output \"links/a.nfo\" is this file "
                                                       "itself; nothing was written"};
    }
    void outputsThatWouldReplaceAnInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, lines);
        WriteAll(path("a.nfo"), "a\r\n");
        WriteAll(path("b.txt"), "b\r\n");
        WriteAll(path("b.nfo"), "old b\r\n");
        QDir(dir->path()).mkdir("sub");
        WriteAll(path("sub/a.txt"), "sub a\r\n");
        QDir(dir->path()).mkdir("links");
        // The link's target is relative and is resolved from the folder that holds the link, so
        // "../a.nfo" is the a.nfo of the scratch folder.
        QVERIFY(QFile::link("../a.nfo", path("links/a.nfo")));
        WriteAll(path("c.vkl"), SomeGrid());
        // c.vkl converts to c.nfo, b.txt to b.nfo, which is no input: both go.
        const bool refused = !lines.isEmpty();
        const Ran ran = Run(args, dir->path());
        QCOMPARE(ran.code, refused ? 1 : 0);
        QCOMPARE(ran.errLines(), lines);
        // The input must keep its bytes in the refused rows and in the accepted one. The link must
        // still be a link too, not a regular file put in its place.
        QCOMPARE(ReadAll(path("a.nfo")), QByteArray("a\r\n"));
        QCOMPARE(QFileInfo(path("links/a.nfo")).isSymLink(), true);
        QCOMPARE(QFile::exists(path("out/a.png")), false);
        if (args.contains("b.txt"))
            QCOMPARE(ReadAll(path(args.contains("out") ? "out/b.png" : "b.nfo")).isEmpty(), false);
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("said");
        QTest::newRow("unknown option") << QStringList{"--convert-to", "png", "--bogus", "a.nfo"}
                                        << "Unknown option 'bogus'";
        QTest::newRow("unknown type") << QStringList{"--convert-to", "jpg", "a.nfo"} << "Unknown type \"jpg\"";
        QTest::newRow("no files") << QStringList{"--convert-to", "png"} << "No files to convert";
        QTest::newRow("zoom out of range") << QStringList{"--convert-to", "png", "--zoom", "5", "a.nfo"}
                                           << "--zoom takes a whole number from 1 to 4";
        QTest::newRow("no type") << QStringList{"--outdir", "out", "a.nfo"} << "go with --convert-to";
        QTest::newRow("no value") << QStringList{"a.nfo", "--convert-to"} << "Missing value after '--convert-to'";
        QTest::newRow("zoom with a sign") << QStringList{"--convert-to", "png", "--zoom", "+2", "a.nfo"}
                                          << "--zoom takes a whole number from 1 to 4";
        QTest::newRow("zoom with a blank") << QStringList{"--convert-to", "png", "--zoom", " 2", "a.nfo"}
                                           << "--zoom takes a whole number from 1 to 4";
        QTest::newRow("-o with two files") << QStringList{"--convert-to", "png", "-o", "x.png", "a.nfo", "a.nfo"}
                                           << "-o names the output of one file; 2 were given";
        QTest::newRow("outdir -") << QStringList{"--convert-to", "png", "--outdir", "-", "a.nfo"}
                                  << "--outdir takes a folder, not \"-\"";
        QTest::newRow("outdir empty") << QStringList{"--convert-to", "png", "--outdir", "", "a.nfo"}
                                      << "--outdir takes a folder, not \"\"";
        QTest::newRow("standard input unnamed") << QStringList{"--convert-to", "png", "-"} << "name it with -o";
        QTest::newRow("eol of a picture") << QStringList{"--convert-to", "png", "--eol", "lf", "a.nfo"}
                                          << "--eol goes with nfo, diz, asc and txt";
        QTest::newRow("an option of no one's, no display") << QStringList{"--foo"} << "Unknown option 'foo'";
        QTest::newRow("width 0") << QStringList{"--convert-to", "png", "--width", "0", "a.nfo"}
                                 << "--width takes auto or a whole number from 1 to 1000, not \"0\"";
        QTest::newRow("height 5") << QStringList{"--convert-to", "png", "--height", "5", "a.nfo"}
                                  << "--height takes auto, not \"5\"";
        QTest::newRow("-o and a folder") << QStringList{"--convert-to", "png", "-o", "x.png", "."}
                                         << "-o names the output of one file; \".\" is a folder";
        QTest::newRow("unknown font") << QStringList{"--convert-to", "png", "--font", "topaz", "a.nfo"}
                                      << "--font takes terminus, vga, vga9, ega or cga, not \"topaz\"";
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, said);
        WriteAll(path("a.nfo"), "a\r\n");
        const Ran ran = Run(args, dir->path());
        QCOMPARE(ran.code, 2);
        QVERIFY2(ran.err.startsWith("nfopaint: ") && ran.err.contains(said), qPrintable(ran.err));
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"a.nfo"});
    }

    // Where the outputs go: beside their inputs, or below --outdir as they
    // lie below the inputs' common folder; names that would collide keep
    // their whole names; one file named twice is converted once.
    void outputNames_data()
    {
        // The inputs are the files to create, and args is what the program is given, which may
        // name a file twice or one that does not exist. The outputs must be there afterwards, and
        // the lines are the whole of standard error.
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("beside the input") << QStringList{"releases/x/FILE_ID.DIZ"}
                                          << QStringList{"releases/x/FILE_ID.DIZ"}
                                          << QStringList{"releases/x/FILE_ID.png"} << QStringList{};
        // The deepest folder common to the three inputs is "r", so what follows it is kept:
        // r/b/c/README.nfo goes to out/b/c/README.png.
        QTest::newRow("the common folder kept below --outdir")
            << QStringList{"r/a/FILE_ID.DIZ", "r/b/FILE_ID.DIZ", "r/b/c/README.nfo"}
            << QStringList{"--outdir", "out", "r/a/FILE_ID.DIZ", "r/b/FILE_ID.DIZ", "r/b/c/README.nfo"}
            << QStringList{"out/a/FILE_ID.png", "out/b/FILE_ID.png", "out/b/c/README.png"} << QStringList{};
        // Here the common folder is "r/a" itself, so nothing is left to keep below "out".
        QTest::newRow("one folder: flat") << QStringList{"r/a/x.nfo", "r/a/y.nfo"}
                                          << QStringList{"--outdir", "out", "r/a/x.nfo", "r/a/y.nfo"}
                                          << QStringList{"out/x.png", "out/y.png"} << QStringList{};
        // Both inputs would become a/FURY.png, and the second would overwrite the first. Both keep
        // their extension, not just the later one, and each gets its own note.
        QTest::newRow("the same name before the extension")
            << QStringList{"a/FURY.NFO", "a/FURY.DIZ"} << QStringList{"a/FURY.NFO", "a/FURY.DIZ"}
            << QStringList{"a/FURY.NFO.png", "a/FURY.DIZ.png"}
            << QStringList{"nfopaint: a/FURY.NFO: \"a/FURY.DIZ\" has the same name before its extension, so the "
                           "output keeps the whole name",
                           "nfopaint: a/FURY.DIZ: \"a/FURY.NFO\" has the same name before its extension, so the "
                           "output keeps the whole name"};
        // The two paths differ as text but name one file, so the program has to compare the files
        // themselves.
        QTest::newRow("the same file twice") << QStringList{"a/x.nfo"} << QStringList{"a/x.nfo", "./a/x.nfo"}
                                             << QStringList{"a/x.png"}
                                             << QStringList{"nfopaint: ./a/x.nfo: it is the same file as "
                                                            "\"a/x.nfo\", which is converted once"};
        QTest::newRow("-o") << QStringList{"a/x.nfo"} << QStringList{"-o", "named.png", "a/x.nfo"}
                            << QStringList{"named.png"} << QStringList{};
        // The message shows the newline as a backslash and an n, so one failure stays one line for
        // whoever reads the messages line by line. The output file keeps the real newline in its
        // name.
        QTest::newRow("a name with a newline, one line")
            << QStringList{"bad\nname.nfo"} << QStringList{"bad\nname.nfo", "missing\nx.nfo"}
            << QStringList{"bad\nname.png"}
            << QStringList{"nfopaint: missing\\nx.nfo: No such file or directory"};
    }
    void outputNames()
    {
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, args);
        QFETCH(QStringList, outputs);
        QFETCH(QStringList, lines);
        for (const QString &input : inputs) {
            // A bare name has "." as its folder, which exists already, and mkpath succeeds on it.
            QVERIFY(QDir(dir->path()).mkpath(QFileInfo(input).path()));
            QVERIFY(WriteAll(path(input), "\xDB one line\r\n"));
        }
        const Ran ran = Run(QStringList{"--convert-to", "png"} + args, dir->path());
        QCOMPARE(ran.errLines(), lines);
        // The notes on kept names and on repeated files are no failures: only the row with a
        // missing file ends with 1.
        QCOMPARE(ran.code, lines.join(' ').contains("No such") ? 1 : 0);
        // One line of text makes one row of 18 pixels. A missing or unreadable picture has the
        // height 0, so this checks that the file is there too.
        for (const QString &output : outputs)
            QVERIFY2(QImage(path(output)).height() == 18, qPrintable(output));
    }

    // Standard input in, standard output out, for any type; nothing else on standard output.
    void standardStreams_data()
    {
        QTest::addColumn<QString>("type");
        for (const char *type : {"png", "bmp", "nfo", "txt", "vkl"})
            QTest::newRow(type) << type;
    }
    void standardStreams()
    {
        QFETCH(QString, type);
        // Code page 437 bytes for a small box of two rows, neither UTF-8 nor ended by CR LF.
        const QByteArray text = "\xC9\xCD\xBB\n\xC8\xCD\xBC\n";
        QVERIFY(WriteAll(path("in.nfo"), text));
        // The "-" after -o is standard output and the last one standard input. The same bytes are
        // then converted from a file, which gives the expected output.
        const Ran streamed = Run({"--convert-to", type, "-o", "-", "-"}, dir->path(), text);
        QCOMPARE(streamed.code, 0);
        const QByteArray &out = streamed.outBytes;
        QCOMPARE(Run({"--convert-to", type, "-o", "file." + type, "in.nfo"}, dir->path()).code, 0);
        QCOMPARE(out, ReadAll(path("file." + type)));
        // The streamed run must leave no file of its own, so the listing holds just the input and
        // the output of the second run.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), (QStringList{"file." + type, "in.nfo"}));
    }

    // A pipe hands its bytes over a piece at a time: all of them are read.
    void largeInputThroughAPipe()
    {
        QByteArray text;
        for (int line = 0; text.size() < 1000000; ++line)
            text += QByteArray::number(line) + ' ' + QByteArray(100, char(0xB0 + line % 3)) + "\r\n";
        QVERIFY(WriteAll(path("big.nfo"), text));
        const Ran named = Run({"--convert-to", "nfo", "-o", "-", "big.nfo"}, dir->path());
        QCOMPARE(named.code, 0);
        QVERIFY(named.outBytes.size() > 1000000);
        const Ran piped = RunInShell("cat big.nfo | \"$0\" --convert-to nfo -o - -", dir->path());
        QCOMPARE(piped.code, 0);
        QVERIFY(piped.outBytes == named.outBytes);
    }

    // What cannot be read is an error, and the output named stays as it was.
    void unreadableStandardInput_data()
    {
        QTest::addColumn<QString>("redirect");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << "< ." << "Is a directory";
        QTest::newRow("closed") << "<&-" << "Bad file descriptor";
    }
    void unreadableStandardInput()
    {
        QFETCH(QString, redirect);
        QFETCH(QString, reason);
        QVERIFY(WriteAll(path("out.txt"), "kept"));
        const Ran ran = RunInShell("\"$0\" --convert-to txt -o out.txt - " + redirect, dir->path());
        QCOMPARE(ran.code, 1);
        QCOMPARE(ran.errLines(), QStringList{"nfopaint: Cannot read the standard input: " + reason + "."});
        QCOMPARE(ReadAll(path("out.txt")), QByteArray("kept"));
    }

    // A folder that only grows takes new files, though none can be renamed into it.
    void appendOnlyFolderGetsItsOutputs()
    {
        QVERIFY(QDir(dir->path()).mkdir("out"));
        QVERIFY(WriteAll(path("a.nfo"), "\xC9\xCD\xBB\r\n"));
        QVERIFY(WriteAll(path("b.nfo"), "b\r\n"));
        if (!SetAppendOnly(path("out"), true))
            QSKIP("this file system or user cannot make a folder append-only");
        const Ran ran = Run({"--convert-to", "png", "--outdir", "out", "a.nfo", "b.nfo"}, dir->path());
        const Ran again = Run({"--convert-to", "png", "-o", "out/a.png", "b.nfo"}, dir->path());
        SetAppendOnly(path("out"), false);
        QVERIFY2(ran.code == 0, qPrintable(ran.err));
        QCOMPARE(QDir(path("out")).entryList(QDir::Files), (QStringList{"a.png", "b.png"}));
        QCOMPARE(Pixels(path("out/a.png")).size(), QSize(800, 18));
        // Replacing would need a rename that the folder refuses: it says so, and keeps the file.
        QCOMPARE(again.code, 1);
        QCOMPARE(Pixels(path("out/a.png")).size(), QSize(800, 18));
    }

    // UTF-8 text is valid UTF-8, without the SAUCE record; it keeps the
    // input's line end unless --eol says; NFO text carries the record.
    void textOutputs_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("more");
        QTest::addColumn<QByteArray>("written");
        const QByteArray sauce = "SAUCE00" + QByteArray(87, ' ') + QByteArray(34, '\0');
        // E2 96 88 is U+2588 in UTF-8, the full block that code page 437 has at DB. The literal is
        // split before "a" because that letter would be read as one more hex digit.
        QTest::newRow("txt, its own LF, no SAUCE") << "txt" << QStringList{} << QByteArray("\xE2\x96\x88" "a\nb\n");
        QTest::newRow("txt, --eol crlf") << "txt" << QStringList{"--eol", "crlf"} << QByteArray("\xE2\x96\x88" "a\r\nb\r\n");
        // An empty "written" is not the expected output: for nfo the test builds the expected
        // start from the line end instead.
        QTest::newRow("nfo, CR LF with its SAUCE") << "nfo" << QStringList{} << QByteArray();
        // The value is in capitals here and in small letters above, and both must be accepted.
        QTest::newRow("nfo, --eol lf") << "nfo" << QStringList{"--eol", "LF"} << QByteArray();
    }
    void textOutputs()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, more);
        QFETCH(QByteArray, written);
        // The fields before the zeros take 7 + 35 + 20 + 20 + 8 = 90 bytes, and 38 zeros fill the
        // record to its 128.
        QByteArray record = "SAUCE00" + QByteArray(35, ' ') + QByteArray(20, ' ') + QByteArray(20, ' ') + "20261226";
        record += QByteArray(128 - record.size(), '\0');
        QVERIFY(WriteAll(path("s.nfo"), "\xDB" "a\nb\n\x1A" + record));
        const Ran ran = Run(QStringList{"--convert-to", type, "-o", "out." + type} + more + QStringList{"s.nfo"}, dir->path());
        QCOMPARE(ran.code, 0);
        const QByteArray out = ReadAll(path("out." + type));
        if (type == "txt") {
            QCOMPARE(out, written);
            // Bytes that are not valid UTF-8 would turn into replacement characters on decoding
            // and come back different.
            QVERIFY(QString::fromUtf8(out).toUtf8() == out);
            QCOMPARE(ran.errLines(), QStringList{"nfopaint: s.nfo: its SAUCE record was left out of the UTF-8 text"});
        } else {
            // Among the nfo rows, only the one with --eol lf has further arguments, so their
            // presence decides the line end.
            const QByteArray end = more.isEmpty() ? "\r\n" : "\n";
            // The record has to follow the 0x1A directly after the last line end. Just its first
            // bytes are checked, not its fields.
            QVERIFY(out.startsWith("\xDB" "a" + end + "b" + end + "\x1A" "SAUCE00"));
        }
    }

    // Every real file of the fixtures, the archive tree among them, in one
    // call: all convert, each below --outdir as it lies in the tree, and no
    // two FILE_ID.DIZ meet.
    void wholeArchiveTree()
    {
        QStringList files;
        QDirIterator it(QStringLiteral(NFOPAINT_FIXTURES), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (QFileInfo(file).fileName() != QLatin1String("README.md"))
                files << file;
        }
        const int dizzes = int(std::count_if(files.begin(), files.end(), [](const QString &f) {
            return QFileInfo(f).fileName().compare("FILE_ID.DIZ", Qt::CaseInsensitive) == 0;
        }));
        // An empty or wrong fixture folder would otherwise pass with nothing converted, so a least
        // number of files is required.
        QVERIFY2(files.size() >= 100 && dizzes >= 10, qPrintable(QString::number(dizzes)));
        const Ran ran = Run(QStringList{"--convert-to", "png", "-q", "--outdir", path("out")} + files, dir->path());
        QVERIFY2(ran.code == 0, qPrintable(ran.err));
        int pngs = 0, dizPngs = 0;
        // If two outputs had the same path, one would overwrite the other and the count of
        // pictures would fall below the count of inputs.
        QDirIterator out(path("out"), {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
        while (out.hasNext()) {
            ++pngs;
            // The prefix with its dot matches FILE_ID.png and also FILE_ID.DIZ.png, the form used
            // when another file has the same name before its extension.
            dizPngs += QFileInfo(out.next()).fileName().startsWith("FILE_ID.", Qt::CaseInsensitive);
        }
        QCOMPARE(pngs, int(files.size()));
        QCOMPARE(dizPngs, dizzes);
    }

    // A dangling link as the output folder is said to be one.
    void outdirALinkToNothing()
    {
        QVERIFY(WriteAll(path("a.nfo"), "a\r\n"));
        // The link "out" points to "gone", which is not there. The message has to name the folder,
        // not the file a.nfo, since the file is not at fault.
        QVERIFY(QFile::link(path("gone"), path("out")));
        const Ran ran = Run({"--convert-to", "png", "--outdir", "out", "a.nfo"}, dir->path());
        QCOMPARE(ran.code, 1);
        QCOMPARE(ran.errLines(), QStringList{"nfopaint: out: a link to a missing folder"});
    }

    void helpAndVersionNeedNoDisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("said");
        QTest::newRow("help") << "--help" << "--convert-to <TYPE>";
        QTest::newRow("version") << "--version" << "nfopaint 0.1";
    }
    void helpAndVersionNeedNoDisplay()
    {
        QFETCH(QString, option);
        QFETCH(QString, said);
        const Ran ran = Run({option}, dir->path());
        QCOMPARE(ran.code, 0);
        QVERIFY2(ran.out.contains(said), qPrintable(ran.out + ran.err));
        // Standard error must stay empty: a complaint about the absent display would show up here
        // even if the help itself was printed.
        QCOMPARE(ran.err, QString());
    }

    // Warnings as the window would give them, one line each, unless quiet;
    // and with eight at work, the lines of each file in the order of the files.
    void warningsInTheOrderOfTheFiles_data()
    {
        QTest::addColumn<bool>("quiet");
        QTest::newRow("said") << false;
        QTest::newRow("quiet") << true;
    }
    void warningsInTheOrderOfTheFiles()
    {
        QFETCH(bool, quiet);
        QStringList args{"--convert-to", "nfo", "--jobs", "8", "--outdir", "out"};
        if (quiet)
            args << "--quiet";
        QStringList expected;
        // The 24 files take three kinds in turn: f00.txt is missing, f01.txt has 9000 lines,
        // f02.txt has 2, and so on. With eight at work the missing ones are done long before the
        // large ones, so messages printed as they arise would come out of order.
        for (int i = 0; i < 24; ++i) {
            // Large files that take long, among missing ones that fail at once.
            const QString name = QString("f%1.txt").arg(i, 2, 10, QLatin1Char('0'));
            args << name;
            if (i % 3 == 0) {
                // This line is expected in the quiet run too: --quiet holds back warnings, not
                // failures.
                expected << "nfopaint: " + name + ": " + QString::fromLocal8Bit(strerror(ENOENT));
                continue;
            }
            const int lines = i % 3 == 1 ? 9000 : 2;
            WriteAll(path(name), WithUnmapped(lines));
            if (!quiet)
                expected << QString("nfopaint: %1: %2 characters are not in code page 437 and were loaded as \"?\"")
                                .arg(name)
                                .arg(lines);
        }
        // Cell 81 is 1 * 80 + 1, so it lies at column 1, row 1, both counted from 0 as in the
        // message. The codes 9 and 27 make the two cells that text cannot hold; the "x" beside the
        // first shows that its column is kept.
        QByteArray ctl(4000, ' ');
        ctl[81] = 9;
        ctl[82] = 'x';
        ctl[3000] = 27;
        WriteAll(path("ctl.vkl"), ctl);
        args << "ctl.vkl";
        if (!quiet)
            expected << "nfopaint: ctl.vkl: 2 cells hold codes that a text file cannot hold as it is (0, 9, 10, 13, "
                        "26 or 27), written as spaces; the first is at column 1, row 1";
        // Text after a 0x1A that ends the text is not silently dropped.
        WriteAll(path("credits.nfo"), "art\r\n\x1A" "credits\r\n");
        args << "credits.nfo";
        if (!quiet)
            expected << "nfopaint: credits.nfo: the text ends at a 0x1A on line 2; the 9 bytes after it are left out of "
                        "the picture";
        const Ran ran = Run(args, dir->path());
        // The missing files make the run end with 1 whether it is quiet or not.
        QCOMPARE(ran.code, 1);
        QCOMPARE(ran.errLines(), expected);
        // Row 0 is blank and becomes a bare line end. Row 1 is a blank, a space in place of the
        // code 9, and "x"; the blanks after it are dropped, which gives 2 + 3 + 2 = 7 bytes.
        QCOMPARE(ReadAll(path("out/ctl.nfo")).left(7), QByteArray("\r\n  x\r\n"));
    }

    // Each cell font's 256 glyphs, as FreeType draws the font's file: on the
    // canvas, in the window's PNG and in the converter's, which are the same
    // bytes. A click lands in the cell under the pointer at its size.
    void cellFontsEverywhere_data()
    {
        QTest::addColumn<int>("font");
        QTest::addColumn<QSize>("cell");
        QTest::newRow("Terminus") << int(nfo::CellFont::Terminus) << QSize(10, 18);
        QTest::newRow("VGA") << int(nfo::CellFont::Vga) << QSize(8, 16);
        QTest::newRow("VGA 9") << int(nfo::CellFont::Vga9) << QSize(9, 16);
        QTest::newRow("EGA") << int(nfo::CellFont::Ega) << QSize(8, 14);
        QTest::newRow("CGA") << int(nfo::CellFont::Cga) << QSize(8, 8);
    }
    void cellFontsEverywhere()
    {
        QFETCH(int, font);
        QFETCH(QSize, cell);
        const nfo::CellFontInfo &info = nfo::Info(nfo::CellFont(font));
        WriteAll(path("codes.vkl"), EveryCode());
        const Ran ran = Run({"--convert-to", "png", "--font", info.option, "-o", "converted.png", "codes.vkl"}, dir->path());
        QVERIFY2(ran.code == 0, qPrintable(ran.err));
        const QImage converted = Pixels(path("converted.png"));
        QCOMPARE(converted.size(), QSize(80 * cell.width(), 50 * cell.height()));

        auto form = NewShownForm();
        QVERIFY(form->openFiles({path("codes.vkl")}));
        form->FontClick(nfo::CellFont(font));
        QCOMPARE(form->cellFont(), nfo::CellFont(font));
        QCOMPARE(form->cellSize(), nfo::CellSize(cell.width(), cell.height()));
        QCOMPARE(Part<QLabel>(*form, "FontStatus")->text(), QString(info.shortName));
        QVERIFY(!form->isModified());
        const QImage canvas = form->frame()->img->picture();
        // Terminus is checked against its own glyphs elsewhere; here, that the canvas has them.
        std::optional<ReferencePcFont> reference;
        if (info.file)
            QVERIFY((reference.emplace(nfo::CellFontFile(nfo::CellFont(font))), reference->ok));
        for (int code = 0; code < 256; ++code) {
            const int x = code % 80 * cell.width(), y = code / 80 * cell.height();
            const QStringList expected = reference ? reference->cell(std::uint8_t(code), cell.width(), cell.height())
                                                   : ImageCell(canvas, x, y, cell.width(), cell.height());
            QCOMPARE(ImageCell(canvas, x, y, cell.width(), cell.height()), expected);
            QCOMPARE(ImageCell(converted, x, y, cell.width(), cell.height()), expected);
        }
        if (!reference)
            for (int code = 0; code < 256; ++code)
                QVERIFY(CellShowsGlyph(canvas, code % 80 * 10, code / 80 * 18, *form->canvasAtlas(), std::uint8_t(code)));
        AnswerFileDialog(path("window.png"));
        QVERIFY(ExportPicture(*form));
        QCOMPARE(ReadAll(path("window.png")), ReadAll(path("converted.png")));

        // At zoom 2, a click in the middle of cell (6, 5) paints that cell.
        form->setZoom(2);
        ShowWholeCanvas(*form);
        ImageView *img = form->frame()->img;
        const QPoint at = QPoint(5 * cell.width() + cell.width() / 2, 6 * cell.height() + cell.height() / 2) * 2;
        SendMouse(img, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        SendMouse(img, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(int(form->document().Cells()[6][5]), 176);
        QCOMPARE(int(form->document().Cells()[6][4]), int(' '));
        QCOMPARE(int(form->document().Cells()[5][5]), int(' '));
        QCOMPARE(img->size(), QSize(80 * cell.width(), 50 * cell.height()) * 2);
    }

    // A text opens in the font its SAUCE record names, and converts in it
    // unless --font says otherwise; a name we lack keeps Terminus, and says so.
    void sauceChoosesTheFont_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("font");
        QTest::addColumn<QString>("said");
        const QString none;
        QTest::newRow("IBM VGA") << QByteArray("IBM VGA") << 0 << none << int(nfo::CellFont::Vga) << none;
        QTest::newRow("IBM VGA, 8 pixels") << QByteArray("IBM VGA") << 0x02 << none << int(nfo::CellFont::Vga) << none;
        QTest::newRow("IBM VGA, 9 pixels") << QByteArray("IBM VGA") << 0x04 << none << int(nfo::CellFont::Vga9) << none;
        QTest::newRow("IBM VGA, 9 pixels and iCE colours")
            << QByteArray("IBM VGA") << 0x05 << none << int(nfo::CellFont::Vga9) << none;
        QTest::newRow("IBM VGA50") << QByteArray("IBM VGA50") << 0 << none << int(nfo::CellFont::Cga) << none;
        QTest::newRow("IBM EGA") << QByteArray("IBM EGA") << 0x04 << none << int(nfo::CellFont::Ega) << none;
        QTest::newRow("IBM EGA43") << QByteArray("IBM EGA43") << 0 << none << int(nfo::CellFont::Cga) << none;
        QTest::newRow("unknown name") << QByteArray("Amiga Topaz 1") << 0 << none << int(nfo::CellFont::Terminus)
                                      << "\"Amiga Topaz 1\"";
        QTest::newRow("no name") << QByteArray() << 0x04 << none << int(nfo::CellFont::Terminus) << none;
        QTest::newRow("--font over the record") << QByteArray("IBM VGA") << 0x04 << "ega" << int(nfo::CellFont::Ega)
                                                << none;
        QTest::newRow("--font terminus over the record")
            << QByteArray("IBM EGA") << 0 << "terminus" << int(nfo::CellFont::Terminus) << none;
    }
    void sauceChoosesTheFont()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, flags);
        QFETCH(QString, option);
        QFETCH(int, font);
        QFETCH(QString, said);
        const QByteArray bytes = TextWithSauceFont(name, flags);
        WriteAll(path("art.asc"), bytes);
        const QStringList more = option.isEmpty() ? QStringList() : QStringList{"--font", option};
        const Ran ran = Run(QStringList{"--convert-to", "png", "-o", "art.png"} + more + QStringList{"art.asc"}, dir->path());
        QVERIFY2(ran.code == 0, qPrintable(ran.err));
        QCOMPARE(ran.err.contains("SAUCE record names the font"), !said.isEmpty());
        QVERIFY2(ran.err.contains(said), qPrintable(ran.err));
        const auto atlas = nfo::CellFontAtlas(nfo::CellFont(font), 19);
        QCOMPARE(QImage(path("art.png")).size(), QSize(80 * atlas->width(176), atlas->height()));
        if (!option.isEmpty())
            return;

        auto form = NewShownForm();
        QVERIFY(form->openFiles({path("art.asc")}));
        QCOMPARE(form->cellFont(), nfo::CellFont(font));
        QCOMPARE(Part<QLabel>(*form, "NoteStatus")->toolTip().contains(said), true);
        // A font is no edit: the file saves back as it was, record and all.
        QVERIFY(!form->isModified());
        QVERIFY(form->Save1Click());
        QCOMPARE(ReadAll(path("art.asc")), bytes);
        // The window's own choice comes back for a picture that names none.
        form->New1Click();
        QCOMPARE(form->cellFont(), nfo::CellFont::Terminus);
    }

    // Without fonts-pc, the PC fonts are named as needing it: the converter
    // fails, and the window's items say why and cannot be chosen.
    void withoutFontsPc()
    {
        qputenv("NFOPAINT_PC_FONTS", path("no-such-folder").toLocal8Bit());
        const auto restore = qScopeGuard([] { qunsetenv("NFOPAINT_PC_FONTS"); });
        WriteAll(path("a.nfo"), "a\r\n");
        const Ran asked = Run({"--convert-to", "png", "--font", "vga9", "a.nfo"}, dir->path());
        QCOMPARE(asked.code, 1);
        QCOMPARE(asked.err, QString("nfopaint: The IBM VGA font needs the package fonts-pc.\n"));
        QVERIFY(!QFile::exists(path("a.png")));
        // Text and grid files need no font.
        QCOMPARE(Run({"--convert-to", "txt", "--font", "vga", "-o", "a.txt", "a.nfo"}, dir->path()).code, 0);
        WriteAll(path("named.asc"), TextWithSauceFont("IBM EGA", 0));
        const Ran named = Run({"--convert-to", "png", "named.asc", "a.nfo"}, dir->path());
        QCOMPARE(named.code, 1);
        QVERIFY2(named.err.contains("named.asc: its SAUCE record names a font that needs the package fonts-pc\n"), qPrintable(named.err));
        QVERIFY(QFile::exists(path("a.png")));

        auto form = NewShownForm();
        for (const nfo::CellFontInfo &info : nfo::CellFonts()) {
            auto *item = form->findChild<QAction *>(QStringLiteral("Font_%1").arg(info.option));
            QVERIFY(item);
            QCOMPARE(item->isEnabled(), !info.file);
            QCOMPARE(item->toolTip().contains("fonts-pc"), bool(info.file));
        }
        QVERIFY(form->openFiles({path("named.asc")}));
        QCOMPARE(form->cellFont(), nfo::CellFont::Terminus);
        QVERIFY(Part<QLabel>(*form, "NoteStatus")->toolTip().contains("needs the package fonts-pc"));
    }

    // A folder given is walked for text art and grid files, depth first in
    // name order, its tree kept below --outdir; a hard link and a symbolic
    // link elsewhere in it each get their output; a link to a folder is not
    // followed, so a loop ends; --include and --exclude change the choice.
    void foldersWalked_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("outputs");
        const QStringList all{"out/a/FILE_ID.png", "out/a/x.png", "out/b/deep/y.png", "out/b/x.png", "out/c/z.png",
                              "out/d/grid.png", "out/d/shout.png"};
        QTest::newRow("the text art and grid files") << QStringList{} << all;
        QTest::newRow("--include") << QStringList{"--include", "*.DIZ", "--include", "*/deep/*"}
                                   << QStringList{"out/a/FILE_ID.png", "out/b/deep/y.png"};
        QTest::newRow("--exclude") << QStringList{"--exclude", "b/*", "--exclude", "*.vkl"}
                                   << QStringList{"out/a/FILE_ID.png", "out/a/x.png", "out/c/z.png", "out/d/shout.png"};
        QTest::newRow("--include and --exclude") << QStringList{"--include", "*.md", "--exclude", "a/*"}
                                                 << QStringList{"out/b/notes.png"};
    }
    void foldersWalked()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, outputs);
        for (const char *folder : {"tree/a", "tree/b/deep", "tree/c", "tree/d"})
            QDir(dir->path()).mkpath(folder);
        WriteAll(path("tree/a/x.nfo"), "x\r\n");
        WriteAll(path("tree/a/FILE_ID.DIZ"), "diz\r\n");
        WriteAll(path("tree/b/deep/y.asc"), "y\r\n");
        WriteAll(path("tree/b/notes.md"), "notes\n");
        WriteAll(path("tree/README"), "no extension\n");
        WriteAll(path("tree/d/grid.vkl"), SomeGrid());
        WriteAll(path("tree/d/shout.NFO"), "SHOUT\r\n");
        QVERIFY(::link(QFile::encodeName(path("tree/a/x.nfo")).constData(), QFile::encodeName(path("tree/b/x.nfo")).constData()) == 0);
        QVERIFY(QFile::link("../a/x.nfo", path("tree/c/z.nfo")));
        QVERIFY(QFile::link("..", path("tree/c/loop")));
        const Ran ran = Run(QStringList{"--convert-to", "png", "--outdir", "out"} + args + QStringList{"tree"}, dir->path());
        QVERIFY2(ran.code == 0, qPrintable(ran.err));
        QStringList written;
        QDirIterator it(path("out"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            written << QDir(dir->path()).relativeFilePath(it.next());
        written.sort();
        QCOMPARE(written, outputs);
    }

    // The whole corpus as one folder: every text art file, into the same tree.
    void theCorpusAsAFolder()
    {
        const QString corpus = QStringLiteral(NFOPAINT_FIXTURES "/corpus");
        QStringList expected;
        QDirIterator it(corpus, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo file(it.next());
            if (QStringList{"nfo", "diz", "asc", "ans", "txt", "vkl"}.contains(file.suffix().toLower()))
                expected << QDir(corpus).relativeFilePath(file.path() + "/" + file.completeBaseName() + ".png");
        }
        expected.sort();
        QVERIFY(expected.size() >= 99);
        const Ran ran = Run({"--convert-to", "png", "-q", "--outdir", path("out"), corpus}, dir->path());
        QVERIFY2(ran.code == 0, qPrintable(ran.err));
        QStringList written;
        QDirIterator out(path("out"), QDir::Files, QDirIterator::Subdirectories);
        while (out.hasNext())
            written << QDir(path("out")).relativeFilePath(out.next());
        written.sort();
        QCOMPARE(written, expected);
    }

    // --width and --height: a picture as wide as the text, or as wide as
    // asked unless a line is longer, which is drawn whole with a warning.
    void widthAndHeight_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QSize>("cells");
        QTest::addColumn<QString>("said");
        QTest::newRow("the editor's width") << QStringList{} << QSize(80, 12) << QString();
        QTest::newRow("--width auto") << QStringList{"--width", "auto"} << QSize(45, 12) << QString();
        QTest::newRow("--width auto --height auto") << QStringList{"--width", "auto", "--height", "auto"}
                                                    << QSize(45, 10) << QString();
        QTest::newRow("--width 60") << QStringList{"--width", "60"} << QSize(60, 12) << QString();
        QTest::newRow("--width 40, a longer line")
            << QStringList{"--width", "40"} << QSize(45, 12)
            << "nfopaint: FILE_ID.DIZ: line 3 is 45 columns long, more than --width 40; it was drawn whole";
    }
    void widthAndHeight()
    {
        QFETCH(QStringList, args);
        QFETCH(QSize, cells);
        QFETCH(QString, said);
        // A DIZ of 45 columns and 10 lines, then two blank lines.
        QByteArray diz;
        for (int r = 0; r < 10; ++r)
            diz += (r == 2 ? QByteArray(44, '\xB0') + "!" : QByteArray("line ") + QByteArray::number(r)) + "\r\n";
        diz += "\r\n   \r\n";
        WriteAll(path("FILE_ID.DIZ"), diz);
        const Ran ran = Run(QStringList{"--convert-to", "png", "-o", "diz.png"} + args + QStringList{"FILE_ID.DIZ"},
                            dir->path());
        QCOMPARE(ran.code, 0);
        QCOMPARE(ran.errLines(), said.isEmpty() ? QStringList() : QStringList{said});
        QCOMPARE(QImage(path("diz.png")).size(), QSize(cells.width() * 10, cells.height() * 18));
    }

    void vklOnlyOf80By50()
    {
        place("nfo/backlash.nfo");
        const Ran ran = Run({"--convert-to", "vkl", "backlash.nfo"}, dir->path());
        QCOMPARE(ran.code, 1);
        QCOMPARE(ran.err, QString("nfopaint: backlash.nfo: Grid files hold 80 x 50 cells; this picture is 80 x 144\n"));
        // The refusal must not leave an empty or partial file behind.
        QVERIFY(!QFile::exists(path("backlash.vkl")));
    }

    // A FILE_ID.DIZ of 7 lines is a picture of 7 rows: its PNG is as tall as
    // them, and as a grid file it is padded with blanks to 80 x 50.
    void aShortTextIsAsTallAsItsLines()
    {
        QByteArray diz;
        for (int i = 1; i <= 7; ++i)
            diz += "\xDB line " + QByteArray::number(i) + "\r\n";
        QVERIFY(WriteAll(path("FILE_ID.DIZ"), diz));
        place("grid.vkl");
        QCOMPARE(Run({"--convert-to", "png", "FILE_ID.DIZ", "grid.vkl"}, dir->path()).code, 0);
        const QImage short7 = Pixels(path("FILE_ID.png")), full = Pixels(path("grid.png"));
        QCOMPARE(short7.width(), full.width());
        // Multiplying crosswise compares the heights without naming the cell's size: with rows of
        // 18 pixels, 126 * 50 and 900 * 7 are both 6300.
        QCOMPARE(short7.height() * 50, full.height() * 7);
        QCOMPARE(Run({"--convert-to", "vkl", "FILE_ID.DIZ"}, dir->path()).code, 0);
        QByteArray cells(4000, ' ');
        for (int i = 0; i < 7; ++i) {
            const QByteArray line = "\xDB line " + QByteArray::number(i + 1);
            // Each line is 8 bytes and replaces 8 blanks, so the array stays at 4000 bytes; the
            // third line, for example, starts at byte 160.
            cells.replace(i * 80, line.size(), line);
        }
        QCOMPARE(ReadAll(path("FILE_ID.vkl")), cells);
    }

    // On a terminal, a count of the files done, overwritten in place; into a pipe, none.
    void progressOnlyOnATerminal_data()
    {
        QTest::addColumn<bool>("quiet");
        QTest::newRow("counted") << false;
        QTest::newRow("-q: nothing at all") << true;
    }
    void progressOnlyOnATerminal()
    {
        QFETCH(bool, quiet);
        QStringList args{"--convert-to", "png"};
        if (quiet)
            args << "-q";
        for (int i = 0; i < 6; ++i) {
            const QString name = QString("p%1.vkl").arg(i);
            WriteAll(path(name), SomeGrid());
            args << name;
        }
        // QProcess reads standard error through a pipe, so this run must print no count even
        // without -q.
        const Ran piped = Run(args, dir->path());
        QCOMPARE(piped.code, 0);
        QCOMPARE(piped.err, QString());

        int master = -1, slave = -1;
        // A pseudo-terminal stands in for a real one: the program gets the slave end as its
        // standard error, and the test reads from the master end what would appear on the screen.
        QCOMPARE(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, slave, STDERR_FILENO);
        // The child has no use for the master end, which belongs to the test.
        posix_spawn_file_actions_addclose(&actions, master);
        std::vector<QByteArray> owned{NFOPAINT_PROGRAM};
        for (const QString &a : args)
            owned.push_back(QFile::encodeName(a));
        // The pointers lead into the byte arrays of "owned", so they are taken only after the last
        // one was added: growing the vector could move the arrays. The same goes for the
        // environment below, and both lists must end with a null pointer.
        std::vector<char *> argv;
        for (QByteArray &a : owned)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<QByteArray> envOwned;
        for (const QString &e : Headless().toStringList())
            envOwned.push_back(e.toLocal8Bit());
        std::vector<char *> envp;
        for (QByteArray &e : envOwned)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const QByteArray here = QDir::currentPath().toLocal8Bit();
        // The spawned program inherits the working folder of the test, so the test moves into the
        // scratch folder for the call. It moves back before the checks below, since a failed check
        // returns at once.
        QVERIFY(QDir::setCurrent(dir->path()));
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, NFOPAINT_PROGRAM, &actions, nullptr, argv.data(), envp.data());
        QDir::setCurrent(QString::fromLocal8Bit(here));
        posix_spawn_file_actions_destroy(&actions);
        ::close(slave);
        QCOMPARE(spawned, 0);
        QByteArray seen;
        char buffer[4096];
        // On Linux, read fails once the last slave end is closed, which ends the loop when the
        // program exits. The test's own slave end has to be closed before this, or the loop would
        // wait forever.
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            seen.append(buffer, n);
        ::close(master);
        // The wait comes after the reading: a program blocked on a full terminal buffer would
        // never end if the test waited for it first.
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (quiet) {
            QCOMPARE(seen, QByteArray());
            return;
        }
        QVERIFY2(seen.contains("6/6 files"), seen.constData());
        // A carriage return and the sequence that erases to the end of the line come last, so the
        // finished count does not stay on the screen.
        QVERIFY2(seen.endsWith("\r\033[K"), seen.constData());
        // A newline would put each count on a line of its own instead of over the one before it.
        QVERIFY(!seen.contains('\n'));
    }
};

// The macro supplies main with the application object that the window inside this process needs.
// The generated file is included after it because the Q_OBJECT class is declared in this source
// file, not in a header.
QTEST_MAIN(TestConvert)
#include "tst_convert.moc"
