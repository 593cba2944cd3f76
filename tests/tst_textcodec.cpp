#include "Cp437.h"
#include "FileHelpers.h"
#include "TextCodec.h"

#include <QDir>
#include <QTest>

using namespace nfo;

namespace {

std::span<const std::uint8_t> Bytes(const QByteArray &b)
{
    return {reinterpret_cast<const std::uint8_t *>(b.constData()), std::size_t(b.size())};
}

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
        for (std::uint8_t code : row)
            line += QChar(code == 0 ? u' ' : Cp437ToUnicode(code));
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        lines << line;
    }
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// Code page 437 bytes of Unicode text.
QByteArray Cp437(const QString &text)
{
    QByteArray out;
    for (QChar ch : text)
        out += char(Cp437FromUnicode(ch.unicode()).value_or('?'));
    return out;
}

QByteArray Sauce(int comments, quint32 fileSize)
{
    QByteArray s("SAUCE00");
    s += QByteArray(35, ' ') + QByteArray(20, ' ') + QByteArray(20, ' ') + QByteArray("20261221");
    for (int i = 0; i < 4; ++i)
        s += char(fileSize >> (8 * i) & 0xFF);
    s += QByteArray(104 - s.size(), '\0');
    s += char(comments);
    s += QByteArray(128 - s.size(), '\0');
    return s;
}

Grid AllCodes()
{
    Grid g = NewGrid();
    for (int i = 0; i < 256; ++i)
        g[std::size_t(i / 64)][std::size_t(i % 64)] = std::uint8_t(i);
    return g;
}

const QString Screens = QStringLiteral(NFOPAINT_SCREENS_DIR);

} // namespace

class TestTextCodec : public QObject {
    Q_OBJECT
private slots:
    void decodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QList<int>>("counts"); // lines, long lines, characters cut, unmapped

        const QString box = QStringLiteral("┌─┐ ░▒▓█"), text = QStringLiteral("│é│ Release");
        const QStringList both{box, text};
        const QByteArray utf8 = (box + "\n" + text + "\n").toUtf8();
        const QByteArray cp = Cp437(box) + "\r\n" + Cp437(text) + "\r\n";
        const auto E = [](TextEncoding e) { return int(e); };
        QTest::newRow("cp437 CR LF") << cp << both << E(TextEncoding::Cp437) << QList<int>{2, 0, 0, 0};
        QTest::newRow("utf-8 LF") << utf8 << both << E(TextEncoding::Utf8) << QList<int>{2, 0, 0, 0};
        QTest::newRow("utf-8 with BOM") << "\xEF\xBB\xBF" + utf8 << both << E(TextEncoding::Utf8) << QList<int>{2, 0, 0, 0};
        QByteArray le("\xFF\xFE"), be("\xFE\xFF");
        for (QChar ch : QString::fromUtf8(utf8)) {
            le += char(ch.unicode() & 0xFF), le += char(ch.unicode() >> 8);
            be += char(ch.unicode() >> 8), be += char(ch.unicode() & 0xFF);
        }
        QTest::newRow("utf-16 LE") << le << both << E(TextEncoding::Utf16LE) << QList<int>{2, 0, 0, 0};
        QTest::newRow("utf-16 BE") << be << both << E(TextEncoding::Utf16BE) << QList<int>{2, 0, 0, 0};
        QTest::newRow("lone CR") << QByteArray("ab\rcd\r\rx") << QStringList{"ab", "cd", "", "x"}
                                 << E(TextEncoding::Cp437) << QList<int>{4, 0, 0, 0};
        QTest::newRow("CR CR LF is one end") << QByteArray("ab\r\r\ncd\r\n\r\nx") << QStringList{"ab", "cd", "", "x"}
                                             << E(TextEncoding::Cp437) << QList<int>{4, 0, 0, 0};
        QTest::newRow("tabs") << QByteArray("a\tb\n\tc\n1234567\t8") << QStringList{"a       b", "        c", "1234567 8"}
                              << E(TextEncoding::Cp437) << QList<int>{3, 0, 0, 0};
        QByteArray comment = "COMNT" + QByteArray(64, 'C') + QByteArray(64, 'D');
        QTest::newRow("SAUCE with comments") << cp + "\x1A" + comment + Sauce(2, quint32(cp.size())) << both
                                             << E(TextEncoding::Cp437) << QList<int>{2, 0, 0, 0};
        QTest::newRow("SAUCE with a wrong size") << cp + "\x1A" + Sauce(0, 7) << both << E(TextEncoding::Cp437)
                                                 << QList<int>{2, 0, 0, 0};
        QTest::newRow("SAUCE without its 0x1A") << cp + Sauce(0, 1) << both << E(TextEncoding::Cp437)
                                                << QList<int>{2, 0, 0, 0};
        QTest::newRow("text that spells SAUCE00 stays text")
            << "SAUCE00" + QByteArray(119, 'x') + "\r\n" << QStringList{"SAUCE00" + QString(73, 'x')}
            << E(TextEncoding::Cp437) << QList<int>{1, 1, 46, 0};
        QTest::newRow("SAUCE after UTF-8") << utf8 + "\x1A" + Sauce(0, 99999) << both << E(TextEncoding::Utf8)
                                           << QList<int>{2, 0, 0, 0};
        QTest::newRow("0x1A without SAUCE") << cp + "\x1A" + "garbage\xFF\r\nmore" << both << E(TextEncoding::Cp437)
                                            << QList<int>{2, 0, 0, 0};
        QByteArray wide;
        for (int i = 0; i < 90; ++i)
            wide += QByteArray(120, char('A' + i % 26)) + "\r\n";
        QStringList wideLines;
        for (int i = 0; i < GridRows; ++i)
            wideLines << QString(GridCols, QChar('A' + i % 26));
        QTest::newRow("120 columns, 90 lines") << wide << wideLines << E(TextEncoding::Cp437)
                                               << QList<int>{90, 50, 50 * 40, 0};
        QTest::newRow("empty") << QByteArray() << QStringList() << E(TextEncoding::Cp437) << QList<int>{0, 0, 0, 0};
        QTest::newRow("unmappable") << QStringLiteral("a€b😀c\n").toUtf8() << QStringList{"a?b?c"}
                                    << E(TextEncoding::Utf8) << QList<int>{1, 0, 0, 2};
        QTest::newRow("bad UTF-8 is code page 437") << QByteArray("\xC4\xC4\xC4\xB3 ok") << QStringList{"───│ ok"}
                                                     << E(TextEncoding::Cp437) << QList<int>{1, 0, 0, 0};
        QTest::newRow("overlong UTF-8 is code page 437") << QByteArray("\xC0\xAF") << QStringList{"└»"}
                                                          << E(TextEncoding::Cp437) << QList<int>{1, 0, 0, 0};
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
        QCOMPARE(int(b.encoding), encoding);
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
        Grid expected = g;
        for (auto &row : expected)
            for (auto &code : row)
                if (code == 0 || (e == TextEncoding::Cp437 && UnsafeInText(code)))
                    code = BlankChar;
        const std::string text = EncodeText(g, e);
        const TextBlock back = DecodeText({reinterpret_cast<const std::uint8_t *>(text.data()), text.size()});
        QCOMPARE(int(back.encoding), encoding);
        QVERIFY(back.cells == expected);
        if (e == TextEncoding::Utf8)
            QVERIFY(!Of(text).startsWith("\xEF\xBB\xBF"));
    }

    void roundTripsRealScreens_data()
    {
        QTest::addColumn<QString>("file");
        const QStringList files = QDir(Screens).entryList({"*.txt"}, QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 3);
        for (const QString &f : files)
            QTest::newRow(qPrintable(f)) << f;
    }
    void roundTripsRealScreens()
    {
        QFETCH(QString, file);
        const QByteArray original = ReadAll(Screens + "/" + file);
        const TextBlock screen = DecodeText(Bytes(original));
        QCOMPARE(int(screen.encoding), int(TextEncoding::Utf8));
        QCOMPARE(screen.lines, 25);
        // The installer has an overline and two multiplication signs.
        QCOMPARE(screen.unmapped, file == "installer.txt" ? 3 : 0);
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
        QCOMPARE(u.count, 4);
        QCOMPARE(u.first, (Cell{3, 5}));
        QCOMPARE(Of(EncodeText(g, TextEncoding::Cp437)), QByteArray("\r\n\r\n\r\n      a\r\n"));
        QCOMPARE(Of(EncodeText(g, TextEncoding::Utf8)),
                 QString("\r\n\r\n\r\n     ○a\r\n→←\r\n\r\n\r\n" + QString(79, ' ') + "♪\r\n").toUtf8());
    }

    void cellBlocks()
    {
        const Grid g = AllCodes();
        const std::string bytes = EncodeCellBlock(g, {1, 3, 60, 79});
        QCOMPARE(bytes.size(), std::size_t(2 + 20 * 3));
        TextBlock b;
        QVERIFY(DecodeCellBlock({reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()}, b));
        QCOMPARE(b.rows, 3);
        QCOMPARE(int(b.widths[0]), 20);
        QCOMPARE(int(b.cells[2][0]), int(g[3][60]));
        for (const QByteArray bad : {QByteArray(), QByteArray("\x02\x01" "a", 3), QByteArray("\x51\x01") + QByteArray(81, 'a'),
                                     QByteArray("\x00\x00", 2)})
            QVERIFY(!DecodeCellBlock(Bytes(bad), b));
    }
};

QTEST_GUILESS_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
