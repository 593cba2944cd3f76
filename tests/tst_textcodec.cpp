/*
 * Checks the conversion between text bytes and a grid of code page 437 cells, both ways:
 * DecodeText on hand-made bytes and real files, the encoders on hand-made grids, and the two
 * chained as round trips. Most tests are table driven: a function ending in _data adds named rows,
 * and Qt Test then runs the function of the same name once per row, which fetches its columns by
 * name. The small helpers in front carry data between Qt's types and the standard ones. The tests
 * on real files read them from two directories that the build passes in as macros.
 */
#include "Cp437.h"
#include "FileHelpers.h"
#include "SauceRecord.h"
#include "TextCodec.h"

#include <QDir>
#include <QTest>

using namespace nfo;

namespace {

// A view, not a copy, so the array must outlive it. A temporary, as in Bytes(header + data), lives
// to the end of the full expression, which covers the call it is passed to.
std::span<const std::uint8_t> Bytes(const QByteArray &b)
{
    return {reinterpret_cast<const std::uint8_t *>(b.constData()), std::size_t(b.size())};
}

// Copies by length, not up to a NUL, so UTF-16 output, where every ASCII character brings a zero
// byte, is compared whole.
QByteArray Of(const std::string &s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

// The grid as Unicode lines, trailing blanks and blank rows left out.
QStringList Lines(const Grid &g)
{
    QStringList lines;
    for (const GridRow &row : g) {
        QString line;
        // Code 0 counts as a blank here, so a row that ends in zeros is trimmed like one that ends
        // in spaces.
        for (std::uint8_t code : row)
            line += QChar(code == 0 ? u' ' : Cp437ToUnicode(code));
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        lines << line;
    }
    // Only blank rows at the end go; those between lines stay as empty strings. A test that must
    // check the number of rows has to look at the block's counts or the grid's height instead.
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// Code page 437 bytes of Unicode text.
QByteArray Cp437(const QString &text)
{
    // Works on UTF-16 units, and one that has no code turns into '?'. Expected data made with this
    // should hold characters of the code page only, or a '?' would be compared unnoticed.
    QByteArray out;
    for (QChar ch : text)
        out += char(Cp437FromUnicode(ch.unicode()).value_or('?'));
    return out;
}

// Four rows of 64 codes: 219, for example, lands in row 219 / 64 = 3, column 219 % 64 = 27. The
// columns from 64 on stay as NewGrid made them.
Grid AllCodes()
{
    Grid g = NewGrid();
    for (int i = 0; i < 256; ++i)
        g[std::size_t(i / 64)][std::size_t(i % 64)] = std::uint8_t(i);
    return g;
}

// The macro must expand to a plain string literal, since QStringLiteral joins a prefix to it at
// compile time.
const QString Screens = QStringLiteral(NFOPAINT_SCREENS_DIR);

} // namespace

// Qt Test finds the tests through the meta-object, so a test has to be a private slot. A slot
// ending in _data is not run as a test but fills the table of its namesake.
class TestTextCodec : public QObject {
    Q_OBJECT
private slots:
    void decodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        // The encoding travels as int. The type here and the one in QFETCH must agree, or the
        // fetch fails at run time.
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QList<int>>("counts"); // lines, long lines, characters cut, unmapped

        const QString box = QStringLiteral("┌─┐ ░▒▓█"), text = QStringLiteral("│é│ Release");
        const QStringList both{box, text};
        // The same two lines in two encodings and with two line ends, so one expected list serves
        // the rows that build on them.
        const QByteArray utf8 = (box + "\n" + text + "\n").toUtf8();
        const QByteArray cp = Cp437(box) + "\r\n" + Cp437(text) + "\r\n";
        const auto E = [](TextEncoding e) { return int(e); };
        QTest::newRow("cp437 CR LF") << cp << both << E(TextEncoding::Cp437) << QList<int>{2, 0, 0, 0};
        QTest::newRow("utf-8 LF") << utf8 << both << E(TextEncoding::Utf8) << QList<int>{2, 0, 0, 0};
        QTest::newRow("utf-8 with BOM") << "\xEF\xBB\xBF" + utf8 << both << E(TextEncoding::Utf8) << QList<int>{2, 0, 0, 0};
        // Both marks are U+FEFF, in the byte order of the text that follows. The loop writes each
        // unit low byte first for LE and high byte first for BE: '┌', U+250C, becomes 0C 25 and 25
        // 0C.
        QByteArray le("\xFF\xFE"), be("\xFE\xFF");
        for (QChar ch : QString::fromUtf8(utf8)) {
            le += char(ch.unicode() & 0xFF), le += char(ch.unicode() >> 8);
            be += char(ch.unicode() >> 8), be += char(ch.unicode() & 0xFF);
        }
        QTest::newRow("utf-16 LE") << le << both << E(TextEncoding::Utf16LE) << QList<int>{2, 0, 0, 0};
        QTest::newRow("utf-16 BE") << be << both << E(TextEncoding::Utf16BE) << QList<int>{2, 0, 0, 0};
        QTest::newRow("lone CR") << QByteArray("ab\rcd\r\rx") << QStringList{"ab", "cd", "", "x"}
                                 << E(TextEncoding::Cp437) << QList<int>{4, 0, 0, 0};
        // CR CR LF ends "ab" without an empty line after it, while CR LF CR LF is two ends and
        // leaves one. That makes four lines, the third of them empty.
        QTest::newRow("CR CR LF is one end") << QByteArray("ab\r\r\ncd\r\n\r\nx") << QStringList{"ab", "cd", "", "x"}
                                             << E(TextEncoding::Cp437) << QList<int>{4, 0, 0, 0};
        // Tab stops are 8 columns apart. After "a" the tab fills columns 1 to 7, and after seven
        // digits it is a single blank.
        QTest::newRow("tabs") << QByteArray("a\tb\n\tc\n1234567\t8") << QStringList{"a       b", "        c", "1234567 8"}
                              << E(TextEncoding::Cp437) << QList<int>{3, 0, 0, 0};
        // A comment block is its five-letter mark and 64 bytes per line, so two lines match the 2
        // handed to Sauce. Were the block not recognised, it would have to show up as text.
        QByteArray comment = "COMNT" + QByteArray(64, 'C') + QByteArray(64, 'D');
        QTest::newRow("SAUCE with comments") << cp + "\x1A" + comment + Sauce(2, quint32(cp.size())) << both
                                             << E(TextEncoding::Cp437) << QList<int>{2, 0, 0, 0};
        // The size in the record, 7, is smaller than the text. All of the text must show, so the
        // decoder can't cut it at the recorded size.
        QTest::newRow("SAUCE with a wrong size") << cp + "\x1A" + Sauce(0, 7) << both << E(TextEncoding::Cp437)
                                                 << QList<int>{2, 0, 0, 0};
        QTest::newRow("SAUCE without its 0x1A") << cp + Sauce(0, 1) << both << E(TextEncoding::Cp437)
                                                << QList<int>{2, 0, 0, 0};
        // 7 + 119 + 2 bytes make 128, the length of a SAUCE record, and they begin with its mark
        // and version. A decoder that looked no further than that would swallow the whole text.
        QTest::newRow("text that spells SAUCE00 stays text")
            << "SAUCE00" + QByteArray(119, 'x') + "\r\n" << QStringList{"SAUCE00" + QString(119, 'x')}
            << E(TextEncoding::Cp437) << QList<int>{1, 0, 0, 0};
        QTest::newRow("CR CR CR LF is one end") << QByteArray("ab\r\r\r\ncd\r\r\r\n") << QStringList{"ab", "cd"}
                                                << E(TextEncoding::Cp437) << QList<int>{2, 0, 0, 0};
        // CRs merge into one end only when an LF closes the run. Here "ab" is followed by three
        // CRs and then a 'c', so three lines end: "ab" and two empty ones. The CR CR LF after "cd"
        // is one end again.
        QTest::newRow("CRs with no LF end a line each") << QByteArray("ab\r\r\rcd\r\r\n") << QStringList{"ab", "", "", "cd"}
                                                        << E(TextEncoding::Cp437) << QList<int>{4, 0, 0, 0};
        QTest::newRow("SAUCE after UTF-8") << utf8 + "\x1A" + Sauce(0, 99999) << both << E(TextEncoding::Utf8)
                                           << QList<int>{2, 0, 0, 0};
        // The 0x1A ends the text by itself. What follows is neither shown nor counted as lines,
        // and its FF byte has no say in the encoding.
        QTest::newRow("0x1A without SAUCE") << cp + "\x1A" + "garbage\xFF\r\nmore" << both << E(TextEncoding::Cp437)
                                            << QList<int>{2, 0, 0, 0};
        // Neighbouring lines use different letters, so a line lost, doubled or out of place makes
        // the comparison fail.
        QByteArray wide;
        for (int i = 0; i < 90; ++i)
            wide += QByteArray(120, char('A' + i % 26)) + "\r\n";
        QStringList wideLines;
        for (int i = 0; i < 90; ++i)
            wideLines << QString(120, QChar('A' + i % 26));
        QTest::newRow("120 columns, 90 lines, whole") << wide << wideLines << E(TextEncoding::Cp437)
                                                      << QList<int>{90, 0, 0, 0};
        QTest::newRow("empty") << QByteArray() << QStringList() << E(TextEncoding::Cp437) << QList<int>{0, 0, 0, 0};
        // Ā and ‰ have no code in the code page. Each becomes one '?' and adds one to the unmapped
        // count, the last of the four numbers, and the text still counts as UTF-8.
        QTest::newRow("unmappable") << QStringLiteral("aĀb‰c─\n").toUtf8() << QStringList{"a?b?c─"}
                                    << E(TextEncoding::Utf8) << QList<int>{1, 0, 0, 2};
        // Valid UTF-8 is not enough to be read as such. The euro sign is E2 82 AC, which shows as
        // Γé¼, and the emoji F0 9F 98 80 shows as ≡ƒÿÇ. Nothing is unmapped, since each byte has a
        // glyph.
        QTest::newRow("UTF-8 that text art would not hold is code page 437")
            << QStringLiteral("a€b😀c\n").toUtf8() << QStringList{"a\u0393\u00E9\u00BCb\u2261\u0192\u00FF\u00C7c"}
            << E(TextEncoding::Cp437) << QList<int>{1, 0, 0, 0};
        // DB B0 is well-formed UTF-8 for U+06F0, a digit of the Arabic script, but also the blocks
        // █░, which are far likelier in text art. The row below does the same with U+06F2 and
        // U+0731.
        QTest::newRow("█░█░ is code page 437, though valid UTF-8") << QByteArray("\xDB\xB0\xDB\xB0\r\n")
                                                                    << QStringList{"█░█░"} << E(TextEncoding::Cp437)
                                                                    << QList<int>{1, 0, 0, 0};
        QTest::newRow("█▓ and ▄▒ too") << QByteArray("\xDB\xB2 \xDC\xB1\r\n") << QStringList{"█▓ ▄▒"}
                                      << E(TextEncoding::Cp437) << QList<int>{1, 0, 0, 0};
        // C4 opens a two-byte character, and the next C4 can't continue it. The final C4 B3 would
        // be valid on its own, but one bad sequence turns the whole text to code page 437.
        QTest::newRow("bad UTF-8 is code page 437") << QByteArray("\xC4\xC4\xC4\xB3 ok") << QStringList{"───│ ok"}
                                                     << E(TextEncoding::Cp437) << QList<int>{1, 0, 0, 0};
        // C0 AF would be '/' spelled in two bytes where one is enough, a form that UTF-8 forbids.
        QTest::newRow("overlong UTF-8 is code page 437") << QByteArray("\xC0\xAF") << QStringList{"└»"}
                                                          << E(TextEncoding::Cp437) << QList<int>{1, 0, 0, 0};
        // The length is given because the data holds NULs, and the literal is split because 'a'
        // and 'b' are hex digits that would run on into the escapes before them. D800 is half a
        // pair and 'b' can't complete it, so it becomes '?' and counts as unmapped.
        QTest::newRow("lone surrogate in UTF-16") << QByteArray("\xFF\xFE" "a\0\x00\xD8" "b\0", 8)
                                                  << QStringList{"a?b"} << E(TextEncoding::Utf16LE)
                                                  << QList<int>{1, 0, 0, 1};
    }
    void decodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QFETCH(int, encoding);
        QFETCH(QList<int>, counts);
        const TextBlock b = DecodeText(Bytes(bytes));
        QCOMPARE(Lines(b.cells), lines);
        QCOMPARE(int(b.format.encoding), encoding);
        // The extra parentheses keep the preprocessor from taking the commas in the braces for
        // further macro arguments.
        QCOMPARE((QList<int>{b.lines, b.longLines, b.charsCut, b.unmapped}), counts);
    }

    void roundTripsEveryCode_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::newRow("code page 437") << int(TextEncoding::Cp437);
        QTest::newRow("UTF-8") << int(TextEncoding::Utf8);
    }
    void roundTripsEveryCode()
    {
        QFETCH(int, encoding);
        const auto e = TextEncoding(encoding);
        const Grid g = AllCodes();
        // The grid that should come back: code 0 is a blank in either encoding, and code page 437
        // also loses the codes that are control characters in a text file. UTF-8 keeps those,
        // because it writes their glyphs.
        Grid expected = g;
        for (auto &row : expected)
            for (auto &code : row)
                if (code == 0 || (e == TextEncoding::Cp437 && UnsafeInText(code)))
                    code = BlankChar;
        const std::string text = EncodeText(g, e);
        const TextBlock back = DecodeText({reinterpret_cast<const std::uint8_t *>(text.data()), text.size()});
        // No mark is written, so the decoder has to find the encoding from the content alone.
        QCOMPARE(int(back.format.encoding), encoding);
        // Blank rows at the end are not written, so the text is as tall as its last one with ink.
        QVERIFY(back.cells.height() <= expected.height());
        // The decoded grid is grown to the full size first, which puts back the blank rows that
        // the text left out.
        QVERIFY(back.cells.resized(expected.width(), expected.height()) == expected);
        if (e == TextEncoding::Utf8)
            QVERIFY(!Of(text).startsWith("\xEF\xBB\xBF"));
    }

    // Every pair of codes past 127, exported as NFO, reads back the same, but
    // for pairs that are also UTF-8 for a Latin letter or sign or a character
    // of code page 437, which read as that.
    void pairsExportedAsNfoReadBack()
    {
        // Counts the pairs that read back as something else, to prove below that the exception
        // does occur and stays rare.
        int latin = 0;
        for (int a = 128; a < 256; ++a)
            for (int b = 128; b < 256; ++b) {
                Grid g = NewGrid();
                g[0][0] = std::uint8_t(a), g[0][1] = std::uint8_t(b);
                const std::string nfo = EncodeText(g, TextEncoding::Cp437);
                const TextBlock back = DecodeText({reinterpret_cast<const std::uint8_t *>(nfo.data()), nfo.size()});
                // FF FE and FE FF at the start are UTF-16's marks, and read as them.
                if (back.cells.resized(g.width(), g.height()) == g || (a + b == 0xFF + 0xFE && a >= 0xFE))
                    continue;
                // Decodes the pair as two-byte UTF-8, five bits from the first and six from the
                // second. The cells ├⌐ are C3 A9, which gives 3 << 6 | 0x29 = 0xE9, é, and is thus
                // allowed to differ.
                const char32_t u = char32_t((a & 0x1F) << 6 | (b & 0x3F));
                QVERIFY2(int(back.format.encoding) == int(TextEncoding::Utf8)
                             && ((u >= 0xA0 && u <= 0x24F) || Cp437FromUnicode(u)),
                         qPrintable(QString("%1 %2").arg(a).arg(b)));
                ++latin;
            }
        // There are 128 * 128 = 16384 pairs, so at most 1637 may differ. Should the decoder start
        // to take more two-byte sequences for UTF-8, this limit is what catches it.
        QVERIFY(latin > 0 && latin < 128 * 128 / 10);
    }

    void roundTripsRealScreens_data()
    {
        QTest::addColumn<QString>("file");
        const QStringList files = QDir(Screens).entryList({"*.txt"}, QDir::Files, QDir::Name);
        // With a wrong directory there would be no rows and nothing would be tested, so the number
        // is checked. It has to change when a screen is added or removed.
        QCOMPARE(files.size(), 3);
        for (const QString &f : files)
            QTest::newRow(qPrintable(f)) << f;
    }
    void roundTripsRealScreens()
    {
        QFETCH(QString, file);
        const QByteArray original = ReadAll(Screens + "/" + file);
        const TextBlock screen = DecodeText(Bytes(original));
        QCOMPARE(int(screen.format.encoding), int(TextEncoding::Utf8));
        QCOMPARE(screen.lines, 25);
        // The installer has an overline and two multiplication signs.
        QCOMPARE(screen.unmapped, file == "installer.txt" ? 3 : 0);
        // Starts from the decoded cells, not the file. The characters that did not map are gone by
        // then, so both encodings can be expected to bring back the same picture.
        for (TextEncoding e : {TextEncoding::Cp437, TextEncoding::Utf8}) {
            Grid expected = screen.cells;
            // QBasic's arrows are codes 26 and 27, which code page 437 text writes as spaces.
            for (auto &row : expected)
                for (auto &code : row)
                    if (e == TextEncoding::Cp437 && UnsafeInText(code))
                        code = BlankChar;
            const std::string text = EncodeText(screen.cells, e);
            QVERIFY(DecodeText({reinterpret_cast<const std::uint8_t *>(text.data()), text.size()}).cells == expected);
        }
    }

    void exportsBytes_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("expected");
        // Row 0 fills all 80 columns and still gets its CR LF. Row 1 is blank and leaves a bare
        // line end, row 2 keeps its leading blanks but not the trailing ones, and the blank rows
        // after it write nothing.
        QTest::newRow("cp437: full row keeps its CR LF, blanks trimmed")
            << int(TextEncoding::Cp437)
            << QByteArray("\xDB") + QByteArray(78, 'x') + "\xC4\r\n\r\n  a\r\n";
        QTest::newRow("utf-8: graphics, no BOM")
            << int(TextEncoding::Utf8)
            << QString("█" + QString(78, 'x') + "─\r\n\r\n  a\r\n").toUtf8();
    }
    void exportsBytes()
    {
        QFETCH(int, encoding);
        QFETCH(QByteArray, expected);
        Grid g = NewGrid();
        g[0][0] = 219;
        for (int c = 1; c < 79; ++c)
            g[0][std::size_t(c)] = 'x';
        g[0][79] = 196;
        g[2][2] = 'a';
        QCOMPARE(Of(EncodeText(g, TextEncoding(encoding))), expected);
        // A blank picture has no last row with ink, so it gives no bytes at all, not even a line
        // end.
        QCOMPARE(Of(EncodeText(NewGrid(), TextEncoding(encoding))), QByteArray());
    }

    void unsafeCodesAreSpacesInCodePage437()
    {
        Grid g = NewGrid();
        g[3][5] = 9;
        g[3][6] = 'a';
        g[4][0] = 26;
        g[4][1] = 27;
        g[7][79] = 13;
        const UnsafeCells u = FindUnsafeCells(g);
        // The four are codes 9, 26, 27 and 13. The first is the topmost and then leftmost one, row
        // 3, column 5.
        QCOMPARE(u.count, 4);
        QCOMPARE(u.first, (Cell{3, 5}));
        // Code 9 becomes a space, so six of them stand before the 'a'. Rows 4 and 7 held unsafe
        // codes only; as spaces they are blank, and the text ends with row 3. In UTF-8 those rows
        // have ink and the text runs on to row 7.
        QCOMPARE(Of(EncodeText(g, TextEncoding::Cp437)), QByteArray("\r\n\r\n\r\n      a\r\n"));
        QCOMPARE(Of(EncodeText(g, TextEncoding::Utf8)),
                 QString("\r\n\r\n\r\n     ○a\r\n→←\r\n\r\n\r\n" + QString(79, ' ') + "♪\r\n").toUtf8());
    }

    // The picture is as large as the text, within the limits; only what lies
    // past them is cut, and only characters other than blanks are counted.
    void sizeFollowsTheText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<int>>("counts"); // rows taken, lines, long lines, characters cut, below
        QTest::newRow("small: a new picture's width, its own lines") << QByteArray("a\n") << QSize(80, 1) << QList<int>{1, 1, 0, 0, 0};
        QTest::newRow("93 columns") << QByteArray(93, 'x') << QSize(93, 1) << QList<int>{1, 1, 0, 0, 0};
        QTest::newRow("trailing blanks do not widen") << QByteArray(10, 'x') + QByteArray(200, ' ') + "\t\t"
                                                      << QSize(80, 1) << QList<int>{1, 1, 0, 0, 0};
        // Eleven tabs lead to column 88, so the x is the 89th column. Tabs widen the picture only
        // when something other than a blank comes after them.
        QTest::newRow("tabs do") << QByteArray(11, '\t') + "x" << QSize(89, 1) << QList<int>{1, 1, 0, 0, 0};
        QTest::newRow("144 lines") << QByteArray("l\n").repeated(144) << QSize(80, 144) << QList<int>{144, 144, 0, 0, 0};
        // A picture is at most 1000 columns wide: 200 of the 1200 characters are cut, from one
        // long line.
        QTest::newRow("1,200 columns") << QByteArray(1200, 'x') << QSize(1000, 1) << QList<int>{1, 1, 1, 200, 0};
        // The y stands past the last column and is the one character counted as cut. The blanks
        // around it lose nothing.
        QTest::newRow("blanks past the last column are not counted")
            << QByteArray(1000, 'x') + QByteArray(50, ' ') + "y" + QByteArray(9, ' ') << QSize(1000, 1)
            << QList<int>{1, 1, 1, 1, 0};
        QTest::newRow("blank lines at the end are lines") << QByteArray("a\r\n\r\n  \r\n") << QSize(80, 3)
                                                          << QList<int>{3, 3, 0, 0, 0};
        // A grid has at least one row, while the count of rows taken from the text is 0. The two
        // numbers differ here on purpose.
        QTest::newRow("no text: one row") << QByteArray() << QSize(80, 1) << QList<int>{0, 0, 0, 0, 0};
        // Past the limit of 10000 rows come six more lines, so 10006 in all. Two of them are blank
        // and four hold one z, which makes 4 characters below.
        QTest::newRow("10,005 lines") << QByteArray("z\n").repeated(10000) + QByteArray("z\n \n\nz\nz\nz")
                                      << QSize(80, 10000) << QList<int>{10000, 10006, 0, 0, 4};
    }
    void sizeFollowsTheText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QFETCH(QList<int>, counts);
        const TextBlock b = DecodeText(Bytes(bytes));
        QCOMPARE(QSize(b.cells.width(), b.cells.height()), size);
        QCOMPARE((QList<int>{b.rows, b.lines, b.longLines, b.charsCut, b.charsBelow}), counts);
        // One width is kept per row taken from the text, not per row of the grid; for empty text
        // that is 0 against 1.
        QCOMPARE(int(b.widths.size()), b.rows);
    }

    // ANSI escape codes: cursor moves laid out, everything else dropped and
    // counted; an ESC that begins no sequence is code 27, as ever.
    void ansiCodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("codes");
        QTest::addColumn<int>("dropped");
        QTest::newRow("forward: blanks") << QByteArray("a\x1B[32Cb") << QStringList{"a" + QString(32, ' ') + "b"} << 1 << 0;
        QTest::newRow("forward by one, no number") << QByteArray("a\x1B[Cb") << QStringList{"a b"} << 1 << 0;
        QTest::newRow("colours dropped") << QByteArray("ab\x1B[1;33mcd\x1B[0m") << QStringList{"abcd"} << 2 << 2;
        // From column 6 back by 3 is column 3, where x and y replace d and e. The f stays, because
        // moving back does not erase.
        QTest::newRow("back, and written over") << QByteArray("abcdef\x1B[3Dxy") << QStringList{"abcxyf"} << 1 << 0;
        QTest::newRow("back past the start") << QByteArray("ab\x1B[9Dz") << QStringList{"zb"} << 1 << 0;
        QTest::newRow("saved and restored") << QByteArray("a\x1B[sbbbb\x1B[uX") << QStringList{"aXbbb"} << 2 << 0;
        // A restore works within the line it was saved on. Here it is dropped and X simply follows
        // "bc"; the save itself is counted as a code but not as dropped.
        QTest::newRow("restored on another line: dropped") << QByteArray("a\x1B[s\nbc\x1B[uX") << QStringList{"a", "bcX"} << 2 << 1;
        QTest::newRow("down, in the same column") << QByteArray("ab\x1B[2Bc\r\nd") << QStringList{"ab", "", "  c", "d"} << 1 << 0;
        QTest::newRow("modes, clear and up: dropped") << QByteArray("\x1B[?7h\x1B[2J\x1B[Atext") << QStringList{"text"} << 3 << 3;
        // A move counts towards the tab stops: from column 3 the tab goes on to column 8, not 8
        // columns further.
        QTest::newRow("tab after a move") << QByteArray("\x1B[3C\tx") << QStringList{"        x"} << 1 << 0;
        QTest::newRow("no sequence: the glyph") << QByteArray("\x1B[\xB0 \x1Bq") << QStringList{"\u2190[\u2591 \u2190q"}
                                                << 0 << 0;
    }
    void ansiCodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, rows);
        QFETCH(int, codes);
        QFETCH(int, dropped);
        const TextBlock b = DecodeText(Bytes(bytes));
        // Built without Lines, because blank rows at the end must count here and code 0 must not
        // pass for a blank in the cells that a move skips.
        QStringList shown;
        for (const Grid::ConstRow row : b.cells) {
            QString text;
            for (std::uint8_t code : row)
                text += QChar(Cp437ToUnicode(code));
            while (text.endsWith(' '))
                text.chop(1);
            shown << text;
        }
        QCOMPARE(shown, rows);
        QCOMPARE(b.ansiCodes, codes);
        QCOMPARE(b.ansiDropped, dropped);
    }

    // A real NFO with its runs of blanks packed as ESC[nC, and colour codes
    // between its lines, shows as the NFO itself.
    void packedBlanksOfARealNfo()
    {
        QFile f(QStringLiteral(NFOPAINT_NFO_DIR "/backlash.nfo"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray original = f.readAll();
        QByteArray packed;
        int runs = 0;
        for (const QByteArray &line : original.split('\n')) {
            QByteArray out;
            for (qsizetype i = 0; i < line.size();) {
                qsizetype j = i;
                while (j < line.size() && line[j] == ' ')
                    ++j;
                // Runs of four or more blanks are packed, unless they reach the end of the line,
                // where no character follows the move. For "ab     c" the run at column 2 becomes
                // ESC[5C, and the c that ended it is copied below.
                if (j - i >= 4 && j < line.size()) {
                    out += "\x1B[" + QByteArray::number(j - i) + "C";
                    ++runs;
                } else {
                    out += line.mid(i, j - i);
                }
                if (j < line.size())
                    out += line[j];
                i = j + 1;
            }
            packed += out + "\x1B[0m\n";
        }
        // Splitting gives one piece more than there are LFs, and each piece got a code and an LF.
        // Without the last pair, the LFs and the colour codes are both as many as in the original,
        // which the final check relies on.
        packed.chop(QByteArray("\x1B[0m\n").size());
        // Guards against a file with hardly any runs, for which the comparison would prove little.
        QVERIFY(runs > 100);
        const TextBlock want = DecodeText(Bytes(original)), got = DecodeText(Bytes(packed));
        QVERIFY(got.cells == want.cells);
        // The codes that were not dropped must be exactly the moves packed above.
        QCOMPARE(got.ansiCodes - got.ansiDropped, runs);
        QCOMPARE(got.ansiDropped, int(original.count('\n')));
    }

    // Real files: what each shows opens whole, at its own size (its lines, and
    // at least 80 columns), with its line end.
    void realNfos_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("lineEnd");
        QTest::addColumn<bool>("macBinary");
        QTest::newRow("144 lines, LF") << "backlash.nfo" << QSize(80, 144) << 144 << "\n" << false;
        QTest::newRow("MacBinary") << "pns-wb2k.nfo" << QSize(80, 70) << 70 << "\r\n" << true;
        QTest::newRow("93 columns") << "sggg-full-rpk.nfo" << QSize(93, 17) << 17 << "\r\n" << false;
        // The repeated CRs are not kept: the line end reported for this file, and so used for
        // saving it, is plain CR LF.
        QTest::newRow("CR CR CR LF") << "hlg-ddk2.nfo" << QSize(80, 49) << 49 << "\r\n" << false;
    }
    void realNfos()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QFETCH(int, rows);
        QFETCH(QString, lineEnd);
        QFETCH(bool, macBinary);
        QFile f(QStringLiteral(NFOPAINT_NFO_DIR "/") + file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const TextBlock b = DecodeText(Bytes(bytes));
        QCOMPARE(QSize(b.cells.width(), b.cells.height()), size);
        QCOMPARE(b.rows, rows);
        QCOMPARE(QString::fromStdString(b.format.lineEnd), lineEnd);
        QCOMPARE(b.macBinary, macBinary);
        // None of the three counts can be negative, so a sum of 0 means that each is 0.
        QCOMPARE(b.charsCut + b.charsBelow + b.unmapped, 0);
        QCOMPARE(int(b.format.encoding), int(TextEncoding::Cp437));
        // Every row is the file's line, as it stands after the header.
        const QByteArray body = macBinary ? bytes.mid(128, 5269) : bytes;
        QList<QByteArray> lines = body.split('\n');
        if (lines.back().isEmpty())
            lines.removeLast();
        QCOMPARE(int(lines.size()), rows);
        for (int r = 0; r < rows; ++r) {
            QByteArray line;
            // Expands tabs as the decoder must: with 3 characters so far a tab adds 5 blanks, with
            // 8 it adds 8.
            for (char ch : lines[r])
                line += ch == '\t' ? QByteArray(8 - line.size() % 8, ' ') : QByteArray(1, ch);
            while (line.endsWith('\r'))
                line.chop(1);
            // Compares raw codes, as many as the line is long and with its trailing blanks, so the
            // line must not be longer than the row. Cells to the right of it are not looked at.
            const QByteArray shown(reinterpret_cast<const char *>(b.cells[std::size_t(r)].data()), qsizetype(line.size()));
            QCOMPARE(shown, line);
        }
    }

    void macBinaryHeader_data()
    {
        QTest::addColumn<bool>("goodCrc");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("skipped, with a 0x1A in it and a fork after the data") << true << QStringList{"NFO", "art"};
        QTest::newRow("a wrong CRC is text") << false << QStringList{};
    }
    void macBinaryHeader()
    {
        QFETCH(bool, goodCrc);
        QFETCH(QStringList, lines);
        const QByteArray data = "NFO\r\nart\r\n";
        // A MacBinary header made by hand: the name's length in byte 1, the name from byte 2, the
        // data's length in bytes 83 to 86 with the high byte first, and the CRC in bytes 124 and
        // 125. The data is 10 bytes, so "RESOURCE FORK" after it must not show.
        QByteArray header(128, '\0');
        header[1] = 5;
        header.replace(2, 5, "x.nfo");
        // This byte would end the text if the header were read as text, which is how the wrong CRC
        // is told apart below.
        header[20] = '\x1A';
        for (int i = 0; i < 4; ++i)
            header[83 + i] = char(data.size() >> (8 * (3 - i)) & 0xFF);
        // CRC-16 with the polynomial 0x1021, starting at 0 and taking the high bit first, over the
        // 124 bytes before it. It has to be computed after the fields above are set.
        quint16 crc = 0;
        for (int i = 0; i < 124; ++i) {
            crc ^= quint16(quint8(header[i]) << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = quint16(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
        }
        if (!goodCrc)
            crc ^= 1;
        header[124] = char(crc >> 8);
        header[125] = char(crc & 0xFF);
        const TextBlock b = DecodeText(Bytes(header + data + "RESOURCE FORK"));
        QCOMPARE(b.macBinary, goodCrc);
        if (goodCrc)
            QCOMPARE(Lines(b.cells), lines);
        else
            QCOMPARE(b.rows, 1); // the header's own 0x1A ends the text
    }

    // What a save of a text file writes: its encoding, mark, line end and SAUCE record.
    void textFileBytes_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<bool>("mark");
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<QByteArray>("expected");
        const auto E = [](TextEncoding e) { return int(e); };
        QTest::newRow("code page 437, CR LF") << E(TextEncoding::Cp437) << false << QByteArray("\r\n")
                                              << QByteArray("\xDA\xC4 A\r\n\r\n  \xB0\r\n");
        QTest::newRow("code page 437, LF") << E(TextEncoding::Cp437) << false << QByteArray("\n")
                                           << QByteArray("\xDA\xC4 A\n\n  \xB0\n");
        QTest::newRow("UTF-8") << E(TextEncoding::Utf8) << false << QByteArray("\n")
                               << QStringLiteral("┌─ A\n\n  ░\n").toUtf8();
        QTest::newRow("UTF-8 with its mark") << E(TextEncoding::Utf8) << true << QByteArray("\r\n")
                                             << "\xEF\xBB\xBF" + QStringLiteral("┌─ A\r\n\r\n  ░\r\n").toUtf8();
        QByteArray le("\xFF\xFE"), be("\xFE\xFF");
        for (QChar ch : QStringLiteral("┌─ A\r\n\r\n  ░\r\n")) {
            le += char(ch.unicode() & 0xFF), le += char(ch.unicode() >> 8);
            be += char(ch.unicode() >> 8), be += char(ch.unicode() & 0xFF);
        }
        // The mark flag is false, yet the expected bytes begin with FF FE: without a mark, UTF-16
        // would not be recognised when read back.
        QTest::newRow("UTF-16 LE, always marked") << E(TextEncoding::Utf16LE) << false << QByteArray("\r\n") << le;
        QTest::newRow("UTF-16 BE") << E(TextEncoding::Utf16BE) << true << QByteArray("\r\n") << be;
    }
    void textFileBytes()
    {
        QFETCH(int, encoding);
        QFETCH(bool, mark);
        QFETCH(QByteArray, lineEnd);
        QFETCH(QByteArray, expected);
        // Much larger than its content, to show that neither the blank columns nor the 297 blank
        // rows below reach the file.
        Grid g(120, 300);
        g[0][0] = 0xDA, g[0][1] = 0xC4, g[0][3] = 'A', g[2][2] = 0xB0;
        TextFormat format{TextEncoding(encoding), mark, lineEnd.toStdString(), {}, {}};
        QCOMPARE(Of(EncodeTextFile(g, format)), expected);
        // Read back, it is the same picture in the same format.
        const std::string bytes = EncodeTextFile(g, format);
        const TextBlock back = DecodeText({reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()});
        QCOMPARE(int(back.format.encoding), encoding);
        QCOMPARE(back.format.lineEnd, format.lineEnd);
        QCOMPARE(back.cells.resized(120, 300), g);
    }

    void sauceIsWrittenBackWithTheTextsSize()
    {
        // The A is written as \x41 because a plain A after \xB3 would be read as another hex
        // digit. Z is not one and can stand as it is further down.
        const QByteArray text = "\xDA\xC4\xBF\r\n\xB3\x41\xB3\r\n";
        const QByteArray comment = "COMNT" + QByteArray(64, 'C') + QByteArray(64, 'D');
        const QByteArray file = text + "\x1A" + comment + Sauce(2, 9999);
        TextBlock b = DecodeText(Bytes(file));
        // The comment block and the record are kept as they were, wrong size included, and without
        // the 0x1A before them.
        QCOMPARE(QByteArray::fromStdString(b.format.sauce), comment + Sauce(2, 9999));
        // One cell more: the record's file size is the new text's, the rest as it was.
        b.cells[1][3] = 'Z';
        const QByteArray grown = "\xDA\xC4\xBF\r\n\xB3\x41\xB3Z\r\n";
        // The new text is 5 + 6 = 11 bytes, so 11 replaces the 9999. The 0x1A is put back between
        // the text and the comments.
        QCOMPARE(Of(EncodeTextFile(b.cells, b.format)),
                 grown + "\x1A" + comment + Sauce(2, quint32(grown.size())));
        // Saved unchanged, a file whose record was right comes back byte for byte.
        const QByteArray exact = text + "\x1A" + comment + Sauce(2, quint32(text.size()));
        const TextBlock same = DecodeText(Bytes(exact));
        QCOMPARE(Of(EncodeTextFile(same.cells, same.format)), exact);
    }

    void cellBlocks()
    {
        const Grid g = AllCodes();
        // Rows 1 to 3 and columns 60 to 79, both ends included: 3 rows of 20 cells, after 4 bytes
        // for the width and height.
        const std::string bytes = EncodeCellBlock(g, {1, 3, 60, 79});
        QCOMPARE(bytes.size(), std::size_t(4 + 20 * 3));
        TextBlock b;
        QVERIFY(DecodeCellBlock({reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()}, b));
        QCOMPARE(b.rows, 3);
        QCOMPARE(int(b.widths[0]), 20);
        QCOMPARE(int(b.cells[2][0]), int(g[3][60]));
        // Too short, too long, wider than the largest picture, empty.
        for (const QByteArray &bad : {QByteArray(), QByteArray("\x02\x00\x01\x00" "a", 5),
                                     QByteArray("\x02\x00\x01\x00" "abc", 7),
                                     QByteArray("\xE9\x03\x01\x00", 4) + QByteArray(1001, 'a'),
                                     QByteArray("\x00\x00\x00\x00", 4)})
            QVERIFY(!DecodeCellBlock(Bytes(bad), b));
    }
};

// Runs without a GUI application, so no display is needed. The include after it brings in moc's
// output, which a Q_OBJECT class defined in a source file needs in order to link.
QTEST_GUILESS_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
