/*
 * Checks the blank grid, the arithmetic between pixels and cells, the walk over a line's cells and
 * the scans over runs of bytes, and can print the CP437 table for an outside comparison. Where a
 * table of expected values would be too small, a slow and plain computation in the test is the
 * reference: floating-point division for TruncDiv, loops over single bytes for the scans. Qt Test
 * calls a function ending in _data first, then runs its partner once per row, with QFETCH reading
 * the row by column name. The tests share no state, so their order does not matter.
 */
#include "ByteRuns.h"
#include "CellGeometry.h"
#include "CellLine.h"
#include "Cp437.h"
#include "Grid.h"

#include <QTest>

#include <cstdio>

#include <climits>
#include <random>
#include <vector>

using namespace nfo;

// Lets a Cell travel in a QVariant, which the test table's Cell columns need.
Q_DECLARE_METATYPE(nfo::Cell)

namespace nfo {
// How QCOMPARE prints a cell when lists of them differ.
char *toString(const Cell &c)
{
    // QTest::toString allocates the text and QCOMPARE frees it. The function sits in nfo so that
    // argument-dependent lookup finds it for a Cell.
    return QTest::toString(QString("(%1, %2)").arg(c.row).arg(c.col));
}
} // namespace nfo

class TestGeometry : public QObject {
    Q_OBJECT
private slots:
    void newGridIsBlank()
    {
        const Grid g = NewGrid();
        // size() counts cells, not rows: 50 rows of 80 columns make 4000.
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
        // 799 / 10 = 79 and 899 / 18 = 49, the last column and row; that cell starts at 79 * 10 =
        // 790 and 49 * 18 = 882.
        QTest::newRow("bottom-right") << 799 << 899 << 49 << 79 << 790 << 882;
        // -5 / 10 is 0 in C++, so a point up to nine pixels left of the canvas still belongs to
        // column 0. Rounding down would give -1.
        QTest::newRow("less than a cell left truncates to 0") << -5 << 20 << 1 << 0 << 0 << 18;
        QTest::newRow("exactly one cell left") << -10 << -18 << -1 << -1 << -10 << -18;
        QTest::newRow("one cell and a pixel left") << -11 << -19 << -1 << -1 << -10 << -18;
        // Truncation goes toward zero, so multiplying back cannot overflow: INT_MIN / 10 * 10 is
        // -2147483640.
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
        // Going from the cell back to pixels must reach the same corner as snapping the point
        // itself.
        QCOMPARE(CellOrigin({row, col}, cs), (PixelPoint{originX, originY}));
    }

    void truncDivMatchesFloatingPoint()
    {
        // The step is 8323200, which takes 517 samples across the int range for each size. x is a
        // long long, so the last addition can pass INT_MAX without overflow.
        for (int size : {1, 7, 8, 10, 18, 1 << 19, (1 << 20) - 1, (1 << 20) + 3})
            for (long long x = INT_MIN; x <= INT_MAX; x += 65537LL * 127 + 1)
                for (int d : {-1, 0, 1}) {
                    const long long v = x + d;
                    // The first sample is INT_MIN itself, whose lower neighbour does not fit an
                    // int.
                    if (v < INT_MIN || v > INT_MAX)
                        continue;
                    QCOMPARE(TruncDiv(int(v), size), static_cast<int>(double(v) / size));
                }
        // No cell size yet, and the one quotient past the int range: defined answers, not a cast of infinity.
        for (int x : {INT_MIN, -5, 0, 5, INT_MAX})
            QCOMPARE(TruncDiv(x, 0), 0);
        // The true quotient, 2147483648, is one more than an int holds, so the result stops at
        // INT_MAX.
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
        // A char32_t can reach 0x10000 and end the loop; a 16-bit counter would wrap to 0 and
        // never finish.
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
        // A line leaves its start out, except here, where the start is also the target.
        QTest::newRow("one cell") << Cell{2, 2} << Cell{2, 2} << Cells{{2, 2}};
        QTest::newRow("row, start left out") << Cell{0, 0} << Cell{0, 4} << Cells{{0, 1}, {0, 2}, {0, 3}, {0, 4}};
        QTest::newRow("backwards") << Cell{0, 3} << Cell{0, 0} << Cells{{0, 2}, {0, 1}, {0, 0}};
        QTest::newRow("diagonal") << Cell{0, 0} << Cell{3, 3} << Cells{{1, 1}, {2, 2}, {3, 3}};
        // The column gains half a cell per row and a half rounds away from the start: 0.5 gives
        // column 1 in row 1, 1.5 gives column 2 in row 3.
        QTest::newRow("steep") << Cell{0, 0} << Cell{4, 2} << Cells{{1, 1}, {2, 1}, {3, 2}, {4, 2}};
        QTest::newRow("clipped to bounds")
            << Cell{0, -100000} << Cell{0, 100000} << Cells{{0, -1}, {0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}};
        // One row is gained over 4000000000 columns, a span too wide for an int. At column -1 just
        // under half the way is done, so the row is 0; at column 0 it is exactly half, which
        // rounds to row 1.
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
        // The bounds are first row, last row, first column and last column, all inclusive. Cells
        // outside them are skipped, not moved to the edge.
        ForEachCellOnLine(from, to, {-1, 5, -1, 5}, [&](Cell c) { got << c; });
        QCOMPARE(got, expected);
    }

    void lineHasNoGaps()
    {
        // Every step moves to a neighbouring cell, and the line ends on its target.
        const Cell from{3, 1};
        // Steep and flat lines, going up, down, left and right. The targets lie inside the bounds,
        // so clipping cannot drop the final cell.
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
        // The lengths include zero and the values just below, at and just above 16, 64 and 4080,
        // where a wrong loop bound would show.
        for (const std::size_t n : {0u, 1u, 7u, 8u, 15u, 16u, 17u, 63u, 64u, 65u, 200u, 4079u, 4080u, 4081u, 9000u}) {
            std::vector<std::uint8_t> p(n), q(n);
            for (std::size_t i = 0; i < n; ++i) {
                // About four in five cells are 'a', which makes short runs. q repeats p except
                // where it gets 'c', a code p lacks, so the 'c' cells are exactly the differences.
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
                // delta is the change in the number of cells that differ from q. A cell equal to q
                // starts to differ once it is 'z', +1; a cell where q holds 'c' differed before
                // and still does, 0.
                std::vector<std::uint8_t> cells = p;
                std::ptrdiff_t delta = 0, want = 0;
                std::size_t end = from;
                for (; end < n && p[end] == p[from]; ++end)
                    want += int(q[end] != 'z') - int(q[end] != p[from]);
                QCOMPARE(from + bytes::Overwrite(cells.data() + from, q.data() + from, n - from, p[from], 'z', delta),
                         end);
                QCOMPARE(delta, want);
                // Cells before the start and from the end of the run onward must keep their codes.
                for (std::size_t i = 0; i < n; ++i)
                    QCOMPARE(cells[i], i >= from && i < end ? std::uint8_t('z') : p[i]);
            }
            QCOMPARE(bytes::Differing(p.data(), q.data(), n), differing);
            for (std::size_t from = 0; from < n; from += 1 + random() % 40) {
                // Both references stop at n when nothing is found, so the scans must then return
                // the whole remaining length.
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
            // Overwritten whole, four lanes at a look, against saved cells of both codes.
            std::replace(q.begin(), q.end(), 'c', 'x');
            std::ptrdiff_t delta = 0, want = 0;
            // Writing i + 1 < n keeps the final 'y' out and also works for n = 0, where n - 1
            // would wrap to a huge value. Turning 'x' into 'a' adds a difference where q has 'x'
            // and removes one where q has 'a'.
            for (std::size_t i = 0; i + 1 < n; ++i)
                want += int(q[i] == 'x') - int(q[i] == 'a');
            QCOMPARE(bytes::Overwrite(same.data(), q.data(), n, 'x', 'a', delta), n > 0 ? n - 1 : 0);
            QCOMPARE(delta, want);
            QVERIFY(std::all_of(same.begin(), same.end() - (n > 0), [](std::uint8_t c) { return c == 'a'; }));
        }
    }

};

QTEST_APPLESS_MAIN(TestGeometry)
#include "tst_geometry.moc"
