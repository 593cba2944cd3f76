#include "ByteRuns.h"
#include "CellGeometry.h"
#include "CellLine.h"
#include "Cp437.h"
#include "Grid.h"
#include "Shapes.h"

#include <QTest>

#include <cstdio>

#include <climits>
#include <random>
#include <vector>

using namespace nfo;

Q_DECLARE_METATYPE(nfo::Cell)

namespace nfo {
// How QCOMPARE prints a cell when lists of them differ.
char *toString(const Cell &c)
{
    return QTest::toString(QString("(%1, %2)").arg(c.row).arg(c.col));
}
} // namespace nfo

class TestGeometry : public QObject {
    Q_OBJECT
private slots:
    void newGridIsBlank()
    {
        const Grid g = NewGrid();
        QCOMPARE(g.size(), size_t(4000));
        for (const GridRow &row : g)
            for (std::uint8_t c : row)
                QCOMPARE(c, BlankChar);
    }

    void cellOfPoint_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("originX");
        QTest::addColumn<int>("originY");
        QTest::newRow("top-left") << 0 << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("last pixel of first cell") << 9 << 17 << 0 << 0 << 0 << 0;
        QTest::newRow("first pixel of next cell") << 10 << 18 << 1 << 1 << 10 << 18;
        QTest::newRow("bottom-right") << 799 << 899 << 49 << 79 << 790 << 882;
        QTest::newRow("less than a cell left truncates to 0") << -5 << 20 << 1 << 0 << 0 << 18;
        QTest::newRow("exactly one cell left") << -10 << -18 << -1 << -1 << -10 << -18;
        QTest::newRow("one cell and a pixel left") << -11 << -19 << -1 << -1 << -10 << -18;
        QTest::newRow("INT_MIN") << INT_MIN << INT_MIN << INT_MIN / 18 << INT_MIN / 10 << INT_MIN / 10 * 10
                                 << INT_MIN / 18 * 18;
        QTest::newRow("INT_MAX") << INT_MAX << INT_MAX << INT_MAX / 18 << INT_MAX / 10 << INT_MAX / 10 * 10
                                 << INT_MAX / 18 * 18;
    }
    void cellOfPoint()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(int, originX);
        QFETCH(int, originY);
        const CellSize cs{10, 18};
        QCOMPARE(CellOfPoint(x, y, cs), (Cell{row, col}));
        QCOMPARE(SnappedOrigin(x, y, cs), (PixelPoint{originX, originY}));
        QCOMPARE(CellOrigin({row, col}, cs), (PixelPoint{originX, originY}));
    }

    void truncDivMatchesFloatingPoint()
    {
        for (int size : {1, 7, 8, 10, 18, 1 << 19, (1 << 20) - 1, (1 << 20) + 3})
            for (long long x = INT_MIN; x <= INT_MAX; x += 65537LL * 127 + 1)
                for (int d : {-1, 0, 1}) {
                    const long long v = x + d;
                    if (v < INT_MIN || v > INT_MAX)
                        continue;
                    QCOMPARE(TruncDiv(int(v), size), static_cast<int>(double(v) / size));
                }
        // No cell size yet, and the one quotient past the int range: defined answers, not a cast of infinity.
        for (int x : {INT_MIN, -5, 0, 5, INT_MAX})
            QCOMPARE(TruncDiv(x, 0), 0);
        QCOMPARE(TruncDiv(INT_MIN, -1), INT_MAX);
        QCOMPARE(TruncDiv(-7, -2), 3);
    }

    void canvasSize_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("canvasW");
        QTest::addColumn<int>("canvasH");
        QTest::newRow("10x18") << 10 << 18 << 800 << 900;
        QTest::newRow("8x12") << 8 << 12 << 640 << 600;
    }
    void canvasSize()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, canvasW);
        QFETCH(int, canvasH);
        QCOMPARE(CanvasSize({w, h}), (PixelPoint{canvasW, canvasH}));
    }

    // For the check against Python's cp437 codec: each code and its
    // character, then each character that has a code, and the code.
    void dumpCp437()
    {
        if (!qEnvironmentVariableIsSet("NFOPAINT_DUMP_CP437"))
            QSKIP("only for the check against an independent table");
        for (int code = 0; code < 256; ++code)
            std::printf("%d %04X\n", code, unsigned(Cp437ToUnicode(std::uint8_t(code))));
        for (char32_t u = 0; u <= 0xFFFF; ++u)
            if (const auto code = Cp437FromUnicode(u))
                std::printf("F %04X %d\n", unsigned(u), int(*code));
    }

    void line_data()
    {
        using Cells = QList<Cell>;
        QTest::addColumn<Cell>("from");
        QTest::addColumn<Cell>("to");
        QTest::addColumn<Cells>("expected");
        QTest::newRow("one cell") << Cell{2, 2} << Cell{2, 2} << Cells{{2, 2}};
        QTest::newRow("row, start left out") << Cell{0, 0} << Cell{0, 4} << Cells{{0, 1}, {0, 2}, {0, 3}, {0, 4}};
        QTest::newRow("backwards") << Cell{0, 3} << Cell{0, 0} << Cells{{0, 2}, {0, 1}, {0, 0}};
        QTest::newRow("diagonal") << Cell{0, 0} << Cell{3, 3} << Cells{{1, 1}, {2, 2}, {3, 3}};
        QTest::newRow("steep") << Cell{0, 0} << Cell{4, 2} << Cells{{1, 1}, {2, 1}, {3, 2}, {4, 2}};
        QTest::newRow("clipped to bounds")
            << Cell{0, -100000} << Cell{0, 100000} << Cells{{0, -1}, {0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}};
        QTest::newRow("far off both sides, 128-bit steps")
            << Cell{0, -2000000000} << Cell{1, 2000000000}
            << Cells{{0, -1}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}};
        QTest::newRow("down the left edge, outside")
            << Cell{-1, -1} << Cell{5, -1} << Cells{{0, -1}, {1, -1}, {2, -1}, {3, -1}, {4, -1}, {5, -1}};
        QTest::newRow("wholly outside") << Cell{-50, -50} << Cell{-40, -40} << Cells{};
    }
    void line()
    {
        QFETCH(Cell, from);
        QFETCH(Cell, to);
        QFETCH(QList<Cell>, expected);
        QList<Cell> got;
        ForEachCellOnLine(from, to, {-1, 5, -1, 5}, [&](Cell c) { got << c; });
        QCOMPARE(got, expected);
    }

    void lineHasNoGaps()
    {
        // Every step moves to a neighbouring cell, and the line ends on its target.
        const Cell from{3, 1};
        for (Cell to : {Cell{40, 77}, Cell{49, 0}, Cell{0, 79}, Cell{25, 26}}) {
            Cell prev = from;
            ForEachCellOnLine(from, to, {0, GridRows - 1, 0, GridCols - 1}, [&](Cell c) {
                QVERIFY(std::abs(c.row - prev.row) <= 1 && std::abs(c.col - prev.col) <= 1);
                prev = c;
            });
            QCOMPARE(prev, to);
        }
    }

    // The scans of many cells at a look against a cell at a time, at lengths
    // around the vector's and the count's folds.
    void byteScansMatchACellAtATime()
    {
        std::mt19937 random(11);
        for (const std::size_t n : {0u, 1u, 7u, 8u, 15u, 16u, 17u, 63u, 64u, 65u, 200u, 4079u, 4080u, 4081u, 9000u}) {
            std::vector<std::uint8_t> p(n), q(n);
            for (std::size_t i = 0; i < n; ++i) {
                p[i] = random() % 5 ? 'a' : 'b';
                q[i] = random() % 5 ? p[i] : 'c';
            }
            std::size_t count = 0, differing = 0;
            for (std::size_t i = 0; i < n; ++i) {
                count += p[i] == 'a';
                differing += p[i] != q[i];
            }
            QCOMPARE(bytes::Count(p.data(), n, 'a'), count);
            // Overwritten from each place as far as its code goes, counted against q.
            for (std::size_t from = 0; from < n; from += 1 + random() % 300) {
                std::vector<std::uint8_t> cells = p;
                std::ptrdiff_t delta = 0, want = 0;
                std::size_t end = from;
                for (; end < n && p[end] == p[from]; ++end)
                    want += int(q[end] != 'z') - int(q[end] != p[from]);
                QCOMPARE(from + bytes::Overwrite(cells.data() + from, q.data() + from, n - from, p[from], 'z', delta),
                         end);
                QCOMPARE(delta, want);
                for (std::size_t i = 0; i < n; ++i)
                    QCOMPARE(cells[i], i >= from && i < end ? std::uint8_t('z') : p[i]);
            }
            QCOMPARE(bytes::Differing(p.data(), q.data(), n), differing);
            for (std::size_t from = 0; from < n; from += 1 + random() % 40) {
                std::size_t other = from, of = from;
                while (other < n && p[other] == p[from])
                    ++other;
                while (of < n && p[of] != 'b')
                    ++of;
                QCOMPARE(from + bytes::FirstOther(p.data() + from, n - from, p[from]), other);
                QCOMPARE(from + bytes::FirstOf(p.data() + from, n - from, 'b'), of);
            }
            // A long stretch of one code, its end found past the vector's looks.
            std::vector<std::uint8_t> same(n, 'x');
            if (n > 0)
                same[n - 1] = 'y';
            QCOMPARE(bytes::FirstOther(same.data(), n, 'x'), n > 0 ? n - 1 : 0);
        }
    }

    // The fill's runs against a flood of one cell at a time, over pictures of
    // a few codes strewn at random, from every kind of cell.
    void fillRegionIsTheConnectedCells_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("codes");
        QTest::addColumn<bool>("eightWay");
        QTest::newRow("two codes, 4-connected") << 37 << 23 << 2 << false;
        QTest::newRow("two codes, 8-connected") << 37 << 23 << 2 << true;
        QTest::newRow("three codes, rows longer than a word") << 203 << 9 << 3 << false;
        QTest::newRow("one code: every cell") << 80 << 50 << 1 << false;
        QTest::newRow("one column") << 1 << 40 << 2 << true;
    }
    void fillRegionIsTheConnectedCells()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, codes);
        QFETCH(bool, eightWay);
        std::mt19937 random(7);
        Grid grid(width, height);
        // Mostly one code, so that regions grow large and wind.
        for (std::size_t i = 0; i < grid.size(); ++i)
            grid.data()[i] = std::uint8_t(random() % 3 ? 'a' : 'a' + random() % unsigned(codes));
        for (int seed = 0; seed < 20; ++seed) {
            const Cell start{int(random() % unsigned(height)), int(random() % unsigned(width))};
            std::vector<bool> want(grid.size());
            std::vector<Cell> todo{start};
            want[std::size_t(grid.index(start))] = true;
            while (!todo.empty()) {
                const Cell c = todo.back();
                todo.pop_back();
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc) {
                        const Cell n{c.row + dr, c.col + dc};
                        if ((!eightWay && dr != 0 && dc != 0) || !grid.contains(n) || grid.at(n) != grid.at(start)
                            || want[std::size_t(grid.index(n))])
                            continue;
                        want[std::size_t(grid.index(n))] = true;
                        todo.push_back(n);
                    }
            }
            std::vector<bool> got(grid.size());
            int lastEnd = -1;
            for (const shapes::RowRun &run : shapes::FillRegion(grid, start, eightWay)) {
                // In order, apart, and each a whole stretch of the code.
                QVERIFY(grid.index({run.row, run.first}) > lastEnd);
                lastEnd = grid.index({run.row, run.last});
                QVERIFY(run.first == 0 || grid.at({run.row, run.first - 1}) != grid.at(start));
                QVERIFY(run.last == width - 1 || grid.at({run.row, run.last + 1}) != grid.at(start));
                for (int c = run.first; c <= run.last; ++c)
                    got[std::size_t(grid.index({run.row, c}))] = true;
            }
            QCOMPARE(got, want);
        }
    }
};

QTEST_APPLESS_MAIN(TestGeometry)
#include "tst_geometry.moc"
