// Find and Replace on the cells: what matches, and what a replacement moves.
#include "Find.h"
#include "Cp437.h"

#include <QTest>

using namespace nfo;

namespace {

Grid Picture(const QStringList &rows, int width)
{
    Grid grid(width, int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const QByteArray bytes = rows[r].toLatin1();
        for (int c = 0; c < bytes.size() && c < width; ++c)
            grid[std::size_t(r)][std::size_t(c)] = std::uint8_t(bytes[c]);
    }
    return grid;
}

std::vector<std::uint8_t> Codes(const QByteArray &text)
{
    return {text.begin(), text.end()};
}

QString RowText(const Grid &grid, int row)
{
    QString line;
    for (std::uint8_t code : grid[std::size_t(row)])
        line += QChar(char16_t(code));
    return line;
}

QString Where(const std::vector<Cell> &cells)
{
    QStringList out;
    for (const Cell c : cells)
        out << QStringLiteral("%1,%2").arg(c.row).arg(c.col);
    return out.join(' ');
}

} // namespace

class TestFind : public QObject {
    Q_OBJECT

private slots:
    void matching_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QString>("found");
        const QStringList text{"Released: 10/14/97", "release DATE", "xreleasex"};
        QTest::newRow("either case") << text << QByteArray("release") << false << "0,0 1,0 2,1";
        QTest::newRow("match case") << text << QByteArray("release") << true << "1,0 2,1";
        QTest::newRow("capitals, either case") << text << QByteArray("DATE") << false << "1,8";
        QTest::newRow("a date") << text << QByteArray("10/14/97") << true << "0,10";
        QTest::newRow("glyphs") << QStringList{QString::fromLatin1("\xC9\xCD\xCD\xBB \xB0\xB0"), QString::fromLatin1("\xB0\xB0\xB0")} << QByteArray("\xB0\xB0")
                                << true << "0,5 1,0";
        QTest::newRow("not across a row's end") << QStringList{"    ab", "cd"} << QByteArray("abcd") << false << "";
        QTest::newRow("the whole of the longest row") << QStringList{"abcdef", "abcde"} << QByteArray("abcdef")
                                                      << true << "0,0";
        QTest::newRow("no overlaps") << QStringList{"aaaaa"} << QByteArray("aa") << true << "0,0 0,2";
        QTest::newRow("longer than a row") << QStringList{"abc"} << QByteArray("abcdefg") << true << "";
        QTest::newRow("accented letters keep their case") << QStringList{QString::fromLatin1("\x80\x87")} << QByteArray("\x87") << false
                                                          << "0,1";
    }
    void matching()
    {
        QFETCH(QStringList, rows);
        QFETCH(QByteArray, word);
        QFETCH(bool, matchCase);
        QFETCH(QString, found);
        int width = 0;
        for (const QString &row : rows)
            width = std::max(width, int(row.size()));
        const Grid grid = Picture(rows, width);
        QCOMPARE(Where(FindAll(grid, Codes(word), matchCase)), found);
    }

    // A replacement of another length moves the rest of its row as
    // insert-mode typing does; ink pushed past a grid picture's edge is
    // refused, and a text document says how wide it must become.
    void replacing_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("width");
        QTest::addColumn<QByteArray>("with");
        QTest::addColumn<bool>("widen");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("needs");
        QTest::addColumn<int>("blocked");
        QTest::newRow("same length") << QStringList{"a cat, a cat"} << 12 << QByteArray("dog") << false
                                     << QStringList{"a dog, a dog"} << 12 << -1;
        QTest::newRow("shorter") << QStringList{"a cat, a cat!"} << 13 << QByteArray("ox") << false
                                 << QStringList{"a ox, a ox!"} << 13 << -1;
        QTest::newRow("longer, into blanks") << QStringList{"a cat."} << 10 << QByteArray("tiger") << false
                                             << QStringList{"a tiger."} << 10 << -1;
        QTest::newRow("longer, past a grid's edge") << QStringList{"a cat is here"} << 13 << QByteArray("tiger")
                                                    << false << QStringList{"a cat is here"} << 13 << 0;
        QTest::newRow("longer, a text widens") << QStringList{"x", "a cat is here"} << 13 << QByteArray("tiger")
                                               << true << QStringList{"x", "a cat is here"} << 15 << -1;
        QTest::newRow("every row") << QStringList{"cat", "cat cat"} << 8 << QByteArray("c") << false
                                   << QStringList{"c", "c c"} << 8 << -1;
    }
    void replacing()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, width);
        QFETCH(QByteArray, with);
        QFETCH(bool, widen);
        QFETCH(QStringList, after);
        QFETCH(int, needs);
        QFETCH(int, blocked);
        Grid grid = Picture(rows, width);
        const std::vector<Cell> matches = FindAll(grid, Codes("cat"), true);
        const Replacing replacing = ReplaceMatches(grid, matches, 3, Codes(with), widen);
        QCOMPARE(replacing.width, needs);
        QCOMPARE(replacing.blockedRow.value_or(-1), blocked);
        if (needs == width && blocked < 0) {
            replacing.edit.forEachCell([&](Cell cell, std::uint8_t code) { grid.at(cell) = code; });
            for (int r = 0; r < grid.height(); ++r)
                QCOMPARE(RowText(grid, r).trimmed(), after[r]);
            QCOMPARE(replacing.count, int(matches.size()));
        }
    }
};

QTEST_APPLESS_MAIN(TestFind)
#include "tst_find.moc"
