// Lettering fonts: FIGlet and TOIlet fonts against the programs that define
// them, TheDraw faces against their files, and the command line's errors.
#include "Cp437.h"
#include "FileHelpers.h"
#include "Lettering.h"
#include "ProgramRun.h"
#include "TheDrawFont.h"

#include <QDir>
#include <QRegularExpression>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace nfo;

namespace {

Ran Run(const QString &program, const QStringList &args)
{
    return RunProgram(program, args);
}

// Lines without their trailing blanks, and no blank lines at the end.
QStringList Trimmed(const QByteArray &out)
{
    QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'));
    for (QString &line : lines)
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::vector<std::shared_ptr<const LetteringFont>> ReadFile(const QString &path)
{
    const QByteArray bytes = ReadAll(path);
    LetteringError error;
    return ReadLetteringFont(std::string_view(bytes.constData(), std::size_t(bytes.size())), error);
}

const QString Tdf = QStringLiteral(NFOPAINT_FIXTURES "/tdf");

} // namespace

class TestLettering : public QObject {
    Q_OBJECT

private slots:
    // With the font's own layout, a lettering is what figlet prints for a
    // FIGlet font and toilet for a TOIlet one, zipped or not.
    void asFigletAndToiletPrint_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("text");
        const char *texts[] = {"Hello World 42", "[Team] {RiP}!", "/\\ XY <> () A_B|C"};
        for (const char *font : {"standard", "big", "banner", "block", "lean", "mini", "script", "shadow", "slant",
                                 "small", "smshadow", "smslant", "digital", "bubble", "term", "ivrit"})
            for (const char *text : texts)
                QTest::addRow("figlet %s: %s", font, text) << "figlet" << font << text;
        for (const char *font : {"pagga", "ascii9", "smascii12", "emboss"})
            for (const char *text : texts)
                QTest::addRow("toilet %s: %s", font, text) << "toilet" << font << text;
    }
    void asFigletAndToiletPrint()
    {
        QFETCH(QString, tool);
        QFETCH(QString, font);
        QFETCH(QString, text);
        // A right-to-left font is set against the right edge by figlet unless told to start at the left.
        const QStringList left = font == "ivrit" ? QStringList{"-l"} : QStringList();
        const Ran reference = Run(tool, QStringList{"-w", "10000", "-f", font} + left + QStringList{text});
        QVERIFY2(reference.code == 0, qPrintable(tool + " is missing: scripts/setup.sh installs it"));
        const Ran ours = Run(NFOPAINT_PROGRAM, QStringList{"--lettering", font} + text.split(' '));
        QCOMPARE(ours.code, 0);
        QCOMPARE(Trimmed(ours.outBytes), Trimmed(reference.outBytes));
    }

    // Every face of every TheDraw file reads; each letter it defines draws
    // at its own width, the face's height, with its spacing between two.
    void everyTheDrawFace()
    {
        const QStringList files = QDir(Tdf).entryList({"*.tdf"}, QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 20);
        int faces = 0;
        for (const QString &file : files) {
            const auto read = ReadFile(Tdf + "/" + file);
            QVERIFY2(!read.empty(), qPrintable(file));
            for (const auto &any : read) {
                const auto &face = static_cast<const TheDrawFace &>(*any);
                ++faces;
                for (char32_t c = '!'; c <= '~'; ++c) {
                    const TheDrawFace::Letter &letter = face.letter(c);
                    if (!letter.defined)
                        continue;
                    QVERIFY(letter.height <= face.height());
                    const LetteringRows one = face.draw(std::u32string(1, c), LetteringLayout::Font, 0);
                    QCOMPARE(int(one.rows.size()), face.height());
                    QCOMPARE(one.width(), letter.width);
                    const LetteringRows two = face.draw(std::u32string(2, c), LetteringLayout::Font, 0);
                    QCOMPARE(two.width(), 2 * letter.width + face.spacing());
                }
            }
        }
        QVERIFY(faces > 20);
    }

    // A letter the face lacks is drawn in its other case; one it lacks in
    // both is left out; a space is a blank of the face's usual width.
    void theDrawCaseAndSpace()
    {
        QByteArray bytes = ReadAll(Tdf + "/basic.tdf");
        // The offsets of 'a' and of '~' marked undefined, as a face without them has them.
        constexpr int Offsets = 20 + 25;
        for (const char c : {'a', '~'})
            bytes[Offsets + 2 * (c - '!')] = bytes[Offsets + 2 * (c - '!') + 1] = char(0xFF);
        LetteringError error;
        const auto read = ReadLetteringFont(std::string_view(bytes.constData(), std::size_t(bytes.size())), error);
        QVERIFY(!read.empty());
        const auto &face = static_cast<const TheDrawFace &>(*read.front());
        QVERIFY(face.letter('A').defined && !face.letter('a').defined);
        const LetteringRows upper = face.draw(U"A", LetteringLayout::Font, 0);
        QCOMPARE(face.draw(U"a", LetteringLayout::Font, 0).rows, upper.rows);
        QCOMPARE(face.draw(U"A~", LetteringLayout::Font, 0).rows, upper.rows);
        const LetteringRows spaced = face.draw(U"A A", LetteringLayout::Font, 0);
        const std::size_t gap = std::size_t(upper.width() + face.spacing());
        QVERIFY(spaced.width() > int(gap) + upper.width());
        for (const std::u32string &row : spaced.rows)
            QCOMPARE(row.substr(gap, std::size_t(spaced.width()) - gap - std::size_t(upper.width()) - std::size_t(face.spacing())),
                     std::u32string(std::size_t(spaced.width()) - gap - std::size_t(upper.width()) - std::size_t(face.spacing()), U' '));
    }

    // An outline face in TheDraw's styles: 0 all single lines, 5 double
    // above and on the left; the letters' shape is the same in all 19.
    void outlineStyles_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("0") << 0
                           << QStringList{" ┌────────┐   ┌─────────┐", " │  ┌──┐  │   └┐  ┌───┐ └┐",
                                          " │  │  │  │    │  │   │  │", " │  └──┘  │    │  └───┘  │",
                                          " │  ┌──┐  │    │  ┌───┐  │", " │  │  │  │    │  │   │  │",
                                          "┌┘  └┐┌┘  └┐  ┌┘  └───┘ ┌┘", "└────┘└────┘  └─────────┘"};
        QTest::newRow("5") << 5
                           << QStringList{" ╔════════╕   ╔═════════╕", " ║  ┌──╖  │   ╙╖  ┌───╖ ╘╕",
                                          " ║  │  ║  │    ║  │   ║  │", " ║  ╘══╝  │    ║  ╘═══╝  │",
                                          " ║  ┌──╖  │    ║  ┌───╖  │", " ║  │  ║  │    ║  │   ║  │",
                                          "╔╝  ╘╕╔╝  ╘╕  ╔╝  ╘═══╝ ┌┘", "╙────┘╙────┘  ╙─────────┘"};
    }
    void outlineStyles()
    {
        QFETCH(int, style);
        QFETCH(QStringList, rows);
        const auto read = ReadFile(Tdf + "/bigout.tdf");
        QVERIFY(!read.empty());
        const auto &face = static_cast<const TheDrawFace &>(*read.front());
        QCOMPARE(face.kind(), LetteringFont::Kind::TheDrawOutline);
        QStringList drawn;
        for (const std::u32string &row : face.draw(U"AB", LetteringLayout::Font, style).rows)
            drawn << QString::fromStdU32String(row).remove(QRegularExpression(QStringLiteral(" +$")));
        QCOMPARE(drawn, rows);
        const auto mask = [&](int s) {
            std::vector<bool> ink;
            for (const std::u32string &row : face.draw(U"AB", LetteringLayout::Font, s).rows)
                for (char32_t c : row)
                    ink.push_back(c != U' ');
            return ink;
        };
        for (int s = 0; s < TheDrawFace::OutlineStyles; ++s)
            QCOMPARE(mask(s), mask(0));
        // The command line draws the same, and knows the 19.
        const Ran ran = Run(NFOPAINT_PROGRAM, {"--lettering", Tdf + "/bigout.tdf", "--outline-style",
                                               QString::number(style), "AB"});
        QCOMPARE(ran.code, 0);
        QCOMPARE(Trimmed(ran.outBytes), rows);
        QCOMPARE(Run(NFOPAINT_PROGRAM, {"--lettering", Tdf + "/bigout.tdf", "--outline-style", "19", "AB"}).code, 2);
    }

    // A colour face's cells, in one colour: what a DOS screen lights.
    void colourCellsAsTheyLight_data()
    {
        QTest::addColumn<int>("character");
        QTest::addColumn<int>("attribute");
        QTest::addColumn<int>("lit");
        QTest::newRow("blank on blue") << int(' ') << 0x10 << 0xDB;
        QTest::newRow("upper half, black on red") << 0xDF << 0x40 << 0xDC;
        QTest::newRow("lower half, black on red") << 0xDC << 0x40 << 0xDF;
        QTest::newRow("left half, black on cyan") << 0xDD << 0x30 << 0xDE;
        QTest::newRow("light shade, black on cyan") << 0xB0 << 0x30 << 0xB2;
        QTest::newRow("medium shade, black on cyan") << 0xB1 << 0x30 << 0xB1;
        QTest::newRow("full block, black on green") << 0xDB << 0x20 << int(' ');
        QTest::newRow("upper half, white on black") << 0xDF << 0x0F << 0xDF;
        QTest::newRow("letter, yellow on blue") << int('A') << 0x1E << 0xDB;
        QTest::newRow("letter, black on blue: kept") << int('A') << 0x10 << int('A');
        QTest::newRow("both black") << 0xDB << 0x00 << int(' ');
        QTest::newRow("upper half, black on dark grey (iCE colours)") << 0xDF << 0x80 << 0xDC;
    }
    void colourCellsAsTheyLight()
    {
        QFETCH(int, character);
        QFETCH(int, attribute);
        QFETCH(int, lit);
        QCOMPARE(int(TheDrawFace::LitShape(std::uint8_t(character), std::uint8_t(attribute))), lit);
    }

    // The command line: a face by number and by name, the file written as
    // its type says, and the errors with their exit codes.
    void commandLine()
    {
        QTemporaryDir dir;
        const QString program = NFOPAINT_PROGRAM;
        const Ran byNumber = Run(program, {"--lettering", Tdf + "/udm1x.tdf:2", "NFO"});
        const Ran byName = Run(program, {"--lettering", Tdf + "/udm1x.tdf:UDM 1 Green", "NFO"});
        QCOMPARE(byNumber.code, 0);
        QCOMPARE(byName.outBytes, byNumber.outBytes);
        QVERIFY(byNumber.outBytes.contains("\xE2\x96\x88")); // a full block, in UTF-8
        const QString nfo = dir.filePath("title.nfo");
        QCOMPARE(Run(program, {"--lettering", Tdf + "/udm1x.tdf:2", "-o", nfo, "NFO"}).code, 0);
        QByteArray expected;
        for (const QString &line : Trimmed(byNumber.outBytes)) {
            for (const QChar c : line)
                expected += char(*Cp437FromUnicode(c.unicode()));
            expected += "\r\n";
        }
        QCOMPARE(ReadAll(nfo), expected);

        const Ran unknown = Run(program, {"--lettering", "no-such-font", "x"});
        QCOMPARE(unknown.code, 2);
        QVERIFY2(unknown.err.contains("/usr/share/figlet") && unknown.err.contains("nfopaint/fonts"),
                 qPrintable(unknown.err));
        WriteAll(dir.filePath("bad.flf"), "flf2a$ x\n");
        const Ran bad = Run(program, {"--lettering", dir.filePath("bad.flf"), "x"});
        QCOMPARE(bad.code, 1);
        QVERIFY2(bad.err.contains("bad.flf: not a usable FIGlet, TOIlet or TheDraw font ("), qPrintable(bad.err));
        WriteAll(dir.filePath("bad.tlf"), QByteArray("PK\x03\x04", 4) + QByteArray(40, 'z'));
        const Ran zip = Run(program, {"--lettering", dir.filePath("bad.tlf"), "x"});
        QCOMPARE(zip.code, 1);
        QVERIFY2(zip.err.contains("(the zip archive"), qPrintable(zip.err));
        QByteArray cut = ReadAll(Tdf + "/basic.tdf");
        cut.chop(1000);
        WriteAll(dir.filePath("cut.tdf"), cut);
        const Ran past = Run(program, {"--lettering", dir.filePath("cut.tdf"), "x"});
        QCOMPARE(past.code, 1);
        QVERIFY2(past.err.contains("more letters than the file holds"), qPrintable(past.err));
        const Ran wide = Run(program, {"--lettering", "banner", QString(200, 'W')});
        QCOMPARE(wide.code, 1);
        QVERIFY2(wide.err.contains("columns wide; a picture holds 1000"), qPrintable(wide.err));
        QCOMPARE(Run(program, {"--lettering", "standard", "--layout", "tight", "x"}).code, 2);
        QCOMPARE(Run(program, {"--lettering", "standard"}).code, 2);
    }

    // The layouts: full width keeps every letter's columns, fitting moves
    // them together, smushing merges them further.
    void layouts()
    {
        const QString program = NFOPAINT_PROGRAM;
        auto width = [&](const char *layout) {
            return Trimmed(Run(program, {"--lettering", "standard", "--layout", layout, "NFO"}).outBytes).value(1).size();
        };
        QVERIFY(width("full") > width("fitted"));
        QVERIFY(width("fitted") > width("smushed"));
        QCOMPARE(width("font"), width("smushed"));
        const Ran full = Run(program, {"--lettering", "standard", "--layout", "full", "NFO"});
        const Ran reference = Run("figlet", {"-w", "10000", "-W", "-f", "standard", "NFO"});
        QCOMPARE(Trimmed(full.outBytes), Trimmed(reference.outBytes));
        const Ran fitted = Run(program, {"--lettering", "standard", "--layout", "fitted", "NFO"});
        QCOMPARE(Trimmed(fitted.outBytes), Trimmed(Run("figlet", {"-w", "10000", "-k", "-f", "standard", "NFO"}).outBytes));
    }
};

QTEST_APPLESS_MAIN(TestLettering)
#include "tst_lettering.moc"
