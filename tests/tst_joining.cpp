/*
 * Checks that box lines drawn with the pen or computed as whole shapes join into the right code
 * page 437 glyphs. Table tests pin the choice of glyph for a set of arms and the line weights a
 * glyph stands for. Stroke tests turn text pictures into grids, send press, move and release
 * through a ToolCanvas, compare the result as text and then undo it. A randomised test holds
 * JoinedStroke against a JoiningPen walked over the same corners. A last slot prints the tables on
 * request instead of checking them.
 */
#include "BoxArms.h"
#include "Cp437.h"
#include "Document.h"
#include "Edit.h"
#include "JoiningPen.h"
#include "Mirror.h"
#include "Shapes.h"
#include "ToolCanvas.h"

#include <QTest>

#include <array>
#include <cstdio>
#include <map>
#include <random>

using namespace nfo;

namespace {

// Rows of UTF-8 box glyphs from the top-left cell, as code page 437.
Grid FromText(const QStringList &rows)
{
    // Cells that the rows don't cover keep what NewGrid puts there, so an empty list gives an
    // untouched grid. Rows may differ in length but must fit inside the grid. One QChar fills one
    // cell, and a character with no code page 437 code becomes '?'.
    Grid g = NewGrid();
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            g[r][c] = Cp437FromUnicode(rows[r][c].unicode()).value_or('?');
    return g;
}

QStringList ToText(const Grid &g, int rows, int cols)
{
    // Reads only the top-left window of rows by cols, which must lie inside the grid. Whatever is
    // outside that window doesn't show in the text.
    QStringList out;
    for (int r = 0; r < rows; ++r) {
        QString line;
        for (int c = 0; c < cols; ++c)
            line += QChar(Cp437ToUnicode(g[r][c]));
        out << line;
    }
    return out;
}

// A stroke: the glyph it draws with, whether it erases, and the cells the pointer reports.
struct Stroke {
    // Has to exist in code page 437, because Draw dereferences the lookup without a check.
    char16_t glyph;
    // Cells as row, then column, and never empty, since Draw takes both the first and the last.
    // Turning points are enough: the pen fills the cells between two reported ones, so {0, 0}, {0,
    // 4} draws five cells.
    QList<Cell> path;
    bool erase = false;
};

// A stroke as the window hands it to the pen: a press, a move to each
// further cell the pointer reports, and a release, with joining on.
void Draw(ToolCanvas &canvas, const Stroke &s)
{
    // The current character stays set in the controller, so it is set afresh before each press and
    // a stroke doesn't inherit the glyph of the one before.
    canvas.controller.setCurrentChar(*Cp437FromUnicode(s.glyph));
    const MouseButton button = s.erase ? MouseButton::mbMiddle : MouseButton::mbLeft;
    const ShiftState held{s.erase ? ShiftState::ssMiddle : ShiftState::ssLeft};
    canvas.controller.press(button, held, s.path.front());
    // A path of one cell makes no moves at all: the press and the release on that same cell are
    // the whole stroke.
    for (Cell c : s.path.mid(1))
        canvas.controller.move(held, c);
    canvas.controller.release(button, {}, s.path.back());
}

// The pen's cells with no shortcut taken: every step asks every neighbour.
struct EveryStepAsked {
    // The pen's reads and writes both go through this edit. The grid is only passed as const, so
    // it keeps its old picture while the stroke is walked.
    Edit edit;
    std::uint8_t codeAt(const Grid &g, Cell c) const { return edit.codeAt(g, c); }
    bool holds(const Grid &, Cell) const { return true; }
    void put(const Grid &g, Cell c, std::uint8_t code) { edit.put(g, c, code); }
};

// Needs at least four letters, in the order up, down, left, right. Letters other than S and D
// count as no arm: "SDND" gives Single, Double, None, Double.
Arms ArmsFromLetters(const QString &letters)
{
    auto weight = [&](int i) {
        return letters[i] == u'S' ? Weight::Single : letters[i] == u'D' ? Weight::Double : Weight::None;
    };
    return {weight(0), weight(1), weight(2), weight(3)};
}

} // namespace

// Lets addColumn and QFETCH carry a list of strokes inside a QVariant. The macro specialises a Qt
// template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(QList<Stroke>)

class TestJoining : public QObject {
    Q_OBJECT
private slots:
    // The table's exact sets map to their own glyphs.
    // The other 40 sets, by the rule: a missing arm costs 3, an extra arm 2,
    // an arm of the other weight 1; a tie keeps the weight drawn; a lone stub
    // is the line of its axis, and a weight change along one axis the line of
    // the weight drawn. Arms up, down, left, right: None, Single, Double.
    void nearestGlyphs_data()
    {
        // QFETCH finds these columns by name and type, so both must match in the test below.
        QTest::addColumn<QString>("arms");
        QTest::addColumn<QString>("inSingle"); // drawn in single lines
        QTest::addColumn<QString>("inDouble"); // drawn in double lines
        QTest::newRow("NNNS") << "NNNS" << "─" << "─";
        QTest::newRow("NNND") << "NNND" << "═" << "═";
        QTest::newRow("NNSN") << "NNSN" << "─" << "─";
        QTest::newRow("NNSD") << "NNSD" << "─" << "═";
        QTest::newRow("NNDN") << "NNDN" << "═" << "═";
        QTest::newRow("NNDS") << "NNDS" << "─" << "═";
        QTest::newRow("NSNN") << "NSNN" << "│" << "│";
        QTest::newRow("NSSD") << "NSSD" << "┬" << "╤";
        QTest::newRow("NSDS") << "NSDS" << "┬" << "╤";
        QTest::newRow("NDNN") << "NDNN" << "║" << "║";
        QTest::newRow("NDSD") << "NDSD" << "╥" << "╦";
        QTest::newRow("NDDS") << "NDDS" << "╥" << "╦";
        QTest::newRow("SNNN") << "SNNN" << "│" << "│";
        QTest::newRow("SNSD") << "SNSD" << "┴" << "╧";
        QTest::newRow("SNDS") << "SNDS" << "┴" << "╧";
        QTest::newRow("SSSD") << "SSSD" << "┼" << "╪";
        QTest::newRow("SSDS") << "SSDS" << "┼" << "╪";
        QTest::newRow("SDNN") << "SDNN" << "│" << "║";
        QTest::newRow("SDNS") << "SDNS" << "├" << "╟";
        // A worked tie: ╞ has the lower arm in the wrong weight and ╠ the upper one, so each costs
        // 1 and the weight drawn decides.
        QTest::newRow("SDND") << "SDND" << "╞" << "╠";
        QTest::newRow("SDSN") << "SDSN" << "┤" << "╢";
        QTest::newRow("SDSS") << "SDSS" << "┼" << "╫";
        // Here ┼, ╪, ╫ and ╬ each have two arms of the other weight and cost 2, so the weight
        // drawn settles both axes at once.
        QTest::newRow("SDSD") << "SDSD" << "┼" << "╬";
        QTest::newRow("SDDN") << "SDDN" << "╡" << "╣";
        QTest::newRow("SDDS") << "SDDS" << "┼" << "╬";
        QTest::newRow("SDDD") << "SDDD" << "╪" << "╬";
        QTest::newRow("DNNN") << "DNNN" << "║" << "║";
        QTest::newRow("DNSD") << "DNSD" << "╨" << "╩";
        QTest::newRow("DNDS") << "DNDS" << "╨" << "╩";
        QTest::newRow("DSNN") << "DSNN" << "│" << "║";
        QTest::newRow("DSNS") << "DSNS" << "├" << "╟";
        QTest::newRow("DSND") << "DSND" << "╞" << "╠";
        QTest::newRow("DSSN") << "DSSN" << "┤" << "╢";
        QTest::newRow("DSSS") << "DSSS" << "┼" << "╫";
        QTest::newRow("DSSD") << "DSSD" << "┼" << "╬";
        QTest::newRow("DSDN") << "DSDN" << "╡" << "╣";
        QTest::newRow("DSDS") << "DSDS" << "┼" << "╬";
        QTest::newRow("DSDD") << "DSDD" << "╪" << "╬";
        QTest::newRow("DDSD") << "DDSD" << "╫" << "╬";
        QTest::newRow("DDDS") << "DDDS" << "╫" << "╬";
    }
    void nearestGlyphs()
    {
        QFETCH(QString, arms);
        QFETCH(QString, inSingle);
        QFETCH(QString, inDouble);
        const Arms want = ArmsFromLetters(arms);
        QCOMPARE(QChar(Cp437ToUnicode(GlyphForArms(want, Weight::Single))), inSingle.front());
        QCOMPARE(QChar(Cp437ToUnicode(GlyphForArms(want, Weight::Double))), inDouble.front());
    }

    void lineWeights()
    {
        // A plain line has arms along one axis only, yet reports its weight for the other axis
        // too. That is what lets a stroke with ─ turn a corner and go on as │.
        QCOMPARE(int(LineWeightsOf(196)->horizontal), int(Weight::Single));
        QCOMPARE(int(LineWeightsOf(196)->vertical), int(Weight::Single));
        QCOMPARE(int(LineWeightsOf(216)->horizontal), int(Weight::Double)); // ╪
        QCOMPARE(int(LineWeightsOf(216)->vertical), int(Weight::Single));
        QCOMPARE(int(LineWeightsOf(186)->horizontal), int(Weight::Double)); // ║ alone serves both
        // A code that isn't a line glyph gives an empty optional, so callers must test before they
        // dereference.
        QVERIFY(!LineWeightsOf(219));
    }

    void strokes_data()
    {
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<QList<Stroke>>("strokes");
        QTest::addColumn<QStringList>("expected");
        auto path = [](std::initializer_list<Cell> cells) { return QList<Cell>(cells); };
        QTest::newRow("single box in four strokes")
            << QStringList{}
            << QList<Stroke>{{u'─', path({{0, 0}, {0, 4}})}, {u'─', path({{0, 4}, {3, 4}})},
                             {u'─', path({{3, 4}, {3, 0}})}, {u'─', path({{3, 0}, {0, 0}})}}
            << QStringList{"┌───┐", "│   │", "│   │", "└───┘"};
        QTest::newRow("double box in one stroke")
            << QStringList{}
            << QList<Stroke>{{u'═', path({{0, 0}, {0, 3}, {2, 3}, {2, 0}, {0, 0}})}}
            << QStringList{"╔══╗", "║  ║", "╚══╝"};
        // The glyph supplies a weight per axis, not the shape drawn: ╪ is double across and single
        // down, so its corners come out as ╒ ╕ ╘ ╛.
        QTest::newRow("the NFO frame with ╪")
            << QStringList{}
            << QList<Stroke>{{u'╪', path({{0, 0}, {0, 3}})}, {u'╪', path({{0, 3}, {2, 3}})},
                             {u'╪', path({{2, 3}, {2, 0}})}, {u'╪', path({{2, 0}, {0, 0}})}}
            << QStringList{"╒══╕", "│  │", "╘══╛"};
        QTest::newRow("single vertical crossed by a double horizontal")
            << QStringList{" │ ", " │ ", " │ "} << QList<Stroke>{{u'═', path({{1, 0}, {1, 2}})}}
            << QStringList{" │ ", "═╪═", " │ "};
        QTest::newRow("double vertical crossed by a single horizontal")
            << QStringList{" ║ ", " ║ ", " ║ "} << QList<Stroke>{{u'─', path({{1, 0}, {1, 2}})}}
            << QStringList{" ║ ", "─╫─", " ║ "};
        QTest::newRow("mixed tees from the side")
            << QStringList{" │  ║ ", " │  ║ ", " │  ║ "}
            << QList<Stroke>{{u'═', path({{1, 0}, {1, 1}})}, {u'─', path({{1, 3}, {1, 4}})}}
            << QStringList{" │  ║ ", "═╡ ─╢ ", " │  ║ "};
        QTest::newRow("mixed tees to the right")
            << QStringList{"│  ║ ", "│  ║ ", "│  ║ "}
            << QList<Stroke>{{u'═', path({{1, 1}, {1, 0}})}, {u'─', path({{1, 4}, {1, 3}})}}
            << QStringList{"│  ║ ", "╞═ ╟─", "│  ║ "};
        QTest::newRow("mixed tees from above and below")
            << QStringList{"           ", "═════ ─────", "           "}
            << QList<Stroke>{{u'│', path({{0, 1}, {1, 1}})}, {u'│', path({{2, 3}, {1, 3}})},
                             {u'║', path({{0, 7}, {1, 7}})}, {u'║', path({{2, 9}, {1, 9}})}}
            << QStringList{" │     ║   ", "═╧═╤═ ─╨─╥─", "   │     ║ "};
        // Each stroke ends on the last cell of an existing line. The ═ there has arms both ways,
        // but its outer side has no neighbour, so the result is a corner such as ╒ and not a tee.
        QTest::newRow("mixed corners at the ends of lines")
            << QStringList{"          ", "═══  ─── ", "          "}
            << QList<Stroke>{{u'│', path({{2, 0}, {1, 0}})}, {u'│', path({{0, 2}, {1, 2}})},
                             {u'║', path({{0, 5}, {1, 5}})}, {u'║', path({{2, 7}, {1, 7}})}}
            << QStringList{"  │  ║    ", "╒═╛  ╙─╖  ", "│      ║  "};
        QTest::newRow("NFO header box with a dividing row")
            << QStringList{}
            << QList<Stroke>{{u'═', path({{0, 0}, {0, 6}, {4, 6}, {4, 0}, {0, 0}})},
                             {u'═', path({{2, 0}, {2, 6}})}, {u'═', path({{0, 3}, {4, 3}})}}
            << QStringList{"╔══╦══╗", "║  ║  ║", "╠══╬══╣", "║  ║  ║", "╚══╩══╝"};
        // The four neighbours lose the arm that pointed at the erased cell. A line left with a
        // single stub stays a full ─ or │, so here only the middle changes.
        QTest::newRow("an erase in the middle of a cross")
            << QStringList{" │ ", "─┼─", " │ "} << QList<Stroke>{{u'─', path({{1, 1}}), true}}
            << QStringList{" │ ", "─ ─", " │ "};
        QTest::newRow("erasing the right arm of a cross")
            << QStringList{" │  ", "─┼─ ", " │  "} << QList<Stroke>{{u'─', path({{1, 2}}), true}}
            << QStringList{" │  ", "─┤  ", " │  "};
        // From {0, 0} to {1, 3} the pen goes right twice. At {0, 2} one row and one column remain,
        // and the tie goes to the row: down to {1, 2}, then right to {1, 3}.
        QTest::newRow("a diagonal jump goes along the longer axis first")
            << QStringList{} << QList<Stroke>{{u'─', path({{0, 0}, {1, 3}})}}
            << QStringList{"──┐ ", "  └─"};
        // Steps outside the grid draw nothing and leave no arm behind: the cell at {0, 3} stays ─
        // although the stroke goes on upwards. The second stroke enters from the left, and ║ draws
        // ═ because its weight serves both axes.
        QTest::newRow("a stroke along the edge of the grid, and off it")
            << QStringList{} << QList<Stroke>{{u'─', path({{0, 0}, {0, 3}, {-3, 3}})}, {u'║', path({{2, -4}, {2, 1}})}}
            << QStringList{"────", "    ", "══  "};
    }
    void strokes()
    {
        QFETCH(QStringList, start);
        QFETCH(QList<Stroke>, strokes);
        QFETCH(QStringList, expected);
        ToolCanvas canvas(FromText(start), ToolKind::Pen, 176, true);
        for (const Stroke &s : strokes)
            Draw(canvas, s);
        // Only the window the expected rows span is compared, its width taken from the first row,
        // so those rows must be equally long. This has to come before undoAll, which takes the
        // strokes back.
        QCOMPARE(ToText(canvas.doc.Cells(), expected.size(), expected.front().size()), expected);
        // One undo step per stroke, neighbours included.
        QCOMPARE(canvas.undoAll(), int(strokes.size()));
        // Compares the whole grid, so a cell changed outside the window above and not restored
        // fails here.
        QVERIFY(canvas.doc.Cells() == FromText(start));
    }

    // A joined shape, worked out along its border with the runs over empty
    // cells carried on, gives what the pen gives asking at every step: frames
    // of every size and straight and slanting lines, over pictures of random
    // box lines.
    void joinedShapesAgreeWithThePen()
    {
        // The fixed seed repeats the same pictures and corners on each run, so the round number in
        // a failure message is enough to find the case again.
        std::mt19937 rng(7);
        const std::uint8_t glyphs[] = {179, 186, 196, 205, 197, 206, 216, 215, 218, 201, 32, 32, 32, 32, 'x'};
        // Shared by all rounds on purpose of the check: anything left over from one shape that
        // affected the next would show as a mismatch.
        shapes::JoinScratch scratch;
        for (int round = 0; round < 400; ++round) {
            // Twelve columns by nine rows, matching the ranges of the random cells below.
            Grid g(12, 9);
            for (auto row : g)
                for (auto &c : row)
                    c = glyphs[rng() % std::size(glyphs)];
            const Cell a{int(rng() % 9), int(rng() % 12)}, b{int(rng() % 9), int(rng() % 12)};
            const std::uint8_t code = std::array<std::uint8_t, 4>{196, 205, 216, 179}[rng() % 4];
            const LineWeights w = *LineWeightsOf(code);
            const Cell tl{std::min(a.row, b.row), std::min(a.col, b.col)}, br{std::max(a.row, b.row), std::max(a.col, b.col)};
            // By round modulo 3: 0 is a closed frame that returns to its top-left corner, 1 a
            // horizontal line in the row of a, and 2 the direct way from a to b, usually slanting.
            std::vector<Cell> corners{a, b};
            if (round % 3 == 0)
                corners = {tl, {tl.row, br.col}, br, {br.row, tl.col}, tl};
            else if (round % 3 == 1)
                corners = {a, {a.row, b.col}};
            // Passes over a first leg without length, which is a single point or a frame one
            // column wide. A frame one row high stays in and runs out and back over the same
            // cells.
            if (corners.front() == corners[1])
                continue;
            shapes::CellCodes shape;
            shapes::JoinedStroke(g, corners, code, w, scratch, shape);
            EveryStepAsked pen;
            // The first cell is put by hand, since extendTo is called only for the later corners.
            // The put goes into the edit, so g.at below still gives the code that stood there
            // before the stroke.
            pen.put(g, corners.front(), code);
            JoiningPen walker;
            walker.start(corners.front(), g.at(corners.front()), w);
            for (std::size_t i = 1; i < corners.size(); ++i)
                walker.extendTo(g, corners[i], pen);
            std::map<std::pair<int, int>, int> want, got;
            pen.edit.forEachLast(g, [&](Cell c, std::uint8_t k) { want[{c.row, c.col}] = k; });
            // The shape may list a cell only once, so a failed emplace is an error even when both
            // codes agree.
            for (const shapes::CellCode &c : shape)
                QVERIFY2(got.emplace(std::pair(c.cell.row, c.cell.col), c.code).second, "a cell twice");
            // Comparing whole maps catches a missing cell and a surplus one as well as a wrong
            // code, including neighbours the stroke changed.
            QVERIFY2(got == want, qPrintable(QString("round %1").arg(round)));
        }
    }

    // For the check against the Unicode names: each box glyph's code, code
    // point and arms; the glyph the joining takes for each set of arms, drawn
    // in single and in double lines; and each code's mirror images.
    void dumpArms()
    {
        if (!qEnvironmentVariableIsSet("NFOPAINT_DUMP_ARMS"))
            QSKIP("only for the Unicode-name check");
        for (const BoxGlyph &g : BoxGlyphs)
            std::printf("%d %04X %d %d %d %d\n", g.code, unsigned(Cp437ToUnicode(g.code)), int(g.arms.up),
                        int(g.arms.down), int(g.arms.left), int(g.arms.right));
        // Four arms with three weights each make 3 × 3 × 3 × 3 = 81 sets, the one without arms
        // included.
        for (int i = 0; i < 81; ++i) {
            const Arms a = Arms::FromIndex(i);
            std::printf("J %d %d %d %d %d %d\n", int(a.up), int(a.down), int(a.left), int(a.right),
                        int(GlyphForArms(a, Weight::Single)), int(GlyphForArms(a, Weight::Double)));
        }
        // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
        // not end.
        for (int code = 0; code < 256; ++code)
            std::printf("M %d %d %d\n", code, int(Mirrored(std::uint8_t(code), Axis::Horizontal)),
                        int(Mirrored(std::uint8_t(code), Axis::Vertical)));
    }
};

// Supplies main and runs the private slots, calling a test once per row where it has a _data slot.
// As the Q_OBJECT class is defined in a source file, the moc output must be included after it.
QTEST_MAIN(TestJoining)
#include "tst_joining.moc"
