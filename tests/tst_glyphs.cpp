#include "Cp437.h"
#include "GlyphCheck.h"
#include "PcFontReference.h"
#include "Drawing.h"
#include "GlyphAtlas.h"
#include "PngWriter.h"
#include "CellFonts.h"
#include "TerminalFont.h"

#include <QTest>

#include <QFile>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <climits>
#include <random>

using namespace nfo;

namespace {

// The cell size that fits Atlas96(), whose strike is 18 pixels high.
constexpr CellSize Cell10x18{10, 18};

// The glyph as the installed Terminus file has it, read independently of our font code.
class ReferenceFont {
public:
    // Picks the strike with exactly this height. If the file has none, no size is selected, so
    // callers must pass a height that exists.
    explicit ReferenceFont(int strikeHeight)
    {
        FT_Init_FreeType(&m_lib);
        FT_New_Face(m_lib, NFOPAINT_FONT_FILE, 0, &m_face);
        for (int i = 0; i < m_face->num_fixed_sizes; ++i)
            if (m_face->available_sizes[i].height == strikeHeight)
                FT_Select_Size(m_face, i);
    }
    ~ReferenceFont()
    {
        // The face goes first, because FT_Done_FreeType also destroys the faces that still belong
        // to the library.
        FT_Done_Face(m_face);
        FT_Done_FreeType(m_lib);
    }
    // x and y count from the cell's top left corner. The glyph is loaded again on each call, so
    // calls may come in any order of codes.
    bool ink(std::uint8_t code, int x, int y)
    {
        // Mono rendering gives one bit per pixel, the leftmost pixel in the highest bit of a byte.
        FT_Load_Char(m_face, Cp437ToUnicode(code), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
        const FT_GlyphSlot g = m_face->glyph;
        const int bx = x - g->bitmap_left;
        // The ascender is in 26.6 fixed point, so the shift by 6 yields whole pixels. bitmap_top
        // is the height of the bitmap's first row above the baseline: with an ascender of 14 and a
        // bitmap_top of 10, the bitmap starts at row 4 of the cell, and y = 6 is its row 2.
        const int by = y - (int(m_face->size->metrics.ascender >> 6) - g->bitmap_top);
        // FreeType crops the bitmap to the ink, so a pixel of the cell outside it is blank and
        // must not be looked up.
        if (bx < 0 || by < 0 || bx >= int(g->bitmap.width) || by >= int(g->bitmap.rows))
            return false;
        // For bx = 10 this reads byte 1 and shifts by 5, which brings the third bit from the left
        // down to the lowest place.
        return (g->bitmap.buffer[by * g->bitmap.pitch + bx / 8] >> (7 - bx % 8)) & 1;
    }

private:
    FT_Library m_lib = nullptr;
    FT_Face m_face = nullptr;
};

QStringList AtlasCell(const GlyphAtlas &atlas, std::uint8_t code)
{
    QStringList rows;
    for (int y = 0; y < atlas.height(); ++y) {
        QString row;
        for (int x = 0; x < atlas.width(code); ++x)
            row += atlas.inkAt(code, x, y) ? '1' : '0';
        rows << row;
    }
    return rows;
}

std::shared_ptr<const GlyphAtlas> Atlas96()
{
    // 14 points at 96 dpi are 14 * 96 / 72 = 18.67 pixels, requested as 19 and served by the
    // strike of 18.
    return SharedTerminalAtlas(TerminalFont::RequestedPixelSize(14, 96));
}

// Pixels of the canvas that differ from white outside `allowed`.
int InkOutside(const QImage &canvas, const QRect &allowed)
{
    int n = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        // Reading the line as QRgb needs a canvas of 32 bits per pixel. A null QRect contains no
        // point, so callers pass QRect() to count ink on the whole canvas.
        const QRgb *line = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x)
            if (line[x] != 0xFFFFFFFF && !allowed.contains(x, y))
                ++n;
    }
    return n;
}

} // namespace

class TestGlyphs : public QObject {
    Q_OBJECT
private slots:
    void strikeChoice_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("72 dpi: 14 px") << 72.0 << 8 << 14;
        QTest::newRow("96 dpi: 19 px, tie to 18") << 96.0 << 10 << 18;
        // 14 * 120 / 72 is 23.33, rounded to 23, which lies one pixel from both 22 and 24; the
        // smaller strike wins.
        QTest::newRow("120 dpi: 23 px, tie to 22") << 120.0 << 11 << 22;
        QTest::newRow("144 dpi: 28 px") << 144.0 << 14 << 28;
        // 37 pixels are more than the largest strike has, so the choice ends at 32.
        QTest::newRow("192 dpi: 37 px, largest") << 192.0 << 16 << 32;
    }
    void strikeChoice()
    {
        QFETCH(double, dpi);
        QFETCH(int, width);
        QFETCH(int, height);
        const auto atlas = SharedTerminalAtlas(TerminalFont::RequestedPixelSize(14, dpi));
        QCOMPARE(atlas->width(176), width);
        QCOMPARE(atlas->height(), height);
    }

    void paletteGlyphsMatchTerminus()
    {
        const auto atlas = Atlas96();
        ReferenceFont ref(18);
        QImage canvas = NewCanvas(Cell10x18);
        QCOMPARE(canvas.size(), QSize(800, 900));
        // These 48 codes fit side by side in one row of 80 columns, so no glyph paints over
        // another.
        for (int code = 176; code <= 223; ++code) {
            const int col = code - 176, row = 3;
            // The point lies inside the cell, not on its corner, so the comparison below also
            // relies on the snapping.
            PaintCell(col * 10 + 3, row * 18 + 5, canvas, std::uint8_t(code), *atlas, Cell10x18);
            int inkPixels = 0;
            for (int y = 0; y < 18; ++y)
                for (int x = 0; x < 10; ++x) {
                    const bool ink = ref.ink(std::uint8_t(code), x, y);
                    inkPixels += ink;
                    // Pixels must be pure black or pure white; a smoothed edge would fail here.
                    QVERIFY2(canvas.pixel(col * 10 + x, row * 18 + y) == (ink ? 0xFF000000u : 0xFFFFFFFFu),
                             qPrintable(QString("code %1 pixel %2,%3").arg(code).arg(x).arg(y)));
                }
            // Without this, a reference that found no glyph would agree with an empty cell and the
            // test would pass.
            QVERIFY2(inkPixels > 0, qPrintable(QString("code %1 has no ink").arg(code)));
        }
    }

    void everyGlyphOfAStrike_data()
    {
        QTest::addColumn<int>("strike");
        for (int strike : {12, 18, 32})
            QTest::newRow(qPrintable(QString("%1 px").arg(strike))) << strike;
    }
    // All 256 glyphs as FreeType has them, and what bold, underline and
    // strike-out change of them.
    void everyGlyphOfAStrike()
    {
        QFETCH(int, strike);
        const TerminalFont font(strike), bold(strike, true);
        QCOMPARE(font.height(), strike);
        const GlyphAtlas plain = GlyphAtlas::FromTerminal(font);
        const GlyphAtlas lined = GlyphAtlas::FromTerminal(font, 0xFF000000, 0xFFFFFFFF, {true, true});
        const GlyphAtlas thick = GlyphAtlas::FromTerminal(bold);
        // The underline sits one row below the ascender but is held inside the cell: with ascender
        // 14 and height 18 it is row 15, and the strike-out is row 14 / 2 + 1 = 8.
        const int underline = std::min(font.ascender() + 1, font.height() - 1), struck = font.ascender() / 2 + 1;
        ReferenceFont ref(strike);
        for (int code = 0; code < 256; ++code) {
            const auto c = std::uint8_t(code);
            const int w = plain.width(c);
            // The stroke that grows to the right needs a column of its own at the cell's edge.
            QCOMPARE(thick.width(c), w + 1);
            for (int y = 0; y < plain.height(); ++y)
                for (int x = 0; x < w; ++x) {
                    const QString at = QString("code %1 pixel %2,%3").arg(code).arg(x).arg(y);
                    const bool ink = ref.ink(c, x, y);
                    QVERIFY2(plain.inkAt(c, x, y) == ink, qPrintable(at));
                    QVERIFY2(lined.inkAt(c, x, y) == (ink || y == underline || y == struck), qPrintable(at));
                    // Emboldening widens each stroke by a pixel to the right.
                    QVERIFY2(thick.inkAt(c, x, y) == (ink || (x > 0 && ref.ink(c, x - 1, y))), qPrintable(at));
                }
        }
    }

    void paintCellSnapsToTheCell()
    {
        const auto atlas = Atlas96();
        QImage a = NewCanvas(Cell10x18), b = NewCanvas(Cell10x18);
        QCOMPARE(PaintCell(0, 0, a, 219, *atlas, Cell10x18), QRect(0, 0, 10, 18));
        // (9, 17) is the last pixel of the cell that starts at (0, 0), so both calls must draw the
        // same block and report the same rectangle.
        QCOMPARE(PaintCell(9, 17, b, 219, *atlas, Cell10x18), QRect(0, 0, 10, 18));
        QCOMPARE(a, b);
        QCOMPARE(InkOutside(a, QRect(0, 0, 10, 18)), 0);
        QCOMPARE(a.pixel(9, 17), 0xFF000000u);
    }

    void blankClearsAPaintedCell()
    {
        const auto atlas = Atlas96();
        QImage canvas = NewCanvas(Cell10x18);
        PaintCell(25, 40, canvas, 178, *atlas, Cell10x18);
        QVERIFY(InkOutside(canvas, QRect()) > 0);
        // Another pixel of the same cell: 25 / 10 and 29 / 10 are both 2, and so are 40 / 18 and
        // 53 / 18. Painting the blank must therefore wipe out what the first call drew.
        PaintCell(29, 53, canvas, BlankChar, *atlas, Cell10x18);
        QCOMPARE(InkOutside(canvas, QRect()), 0);
    }

    void drawingOutsideStaysInside_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QRect>("drawn");
        // -5 / 10 truncates to 0, so this click still draws in the first column, while -11 / 10 in
        // the next row gives column -1 and draws nothing.
        QTest::newRow("less than a cell left: column 0") << -5 << 20 << QRect(0, 18, 10, 18);
        QTest::newRow("one cell left") << -11 << 0 << QRect();
        QTest::newRow("right edge") << 800 << 0 << QRect();
        QTest::newRow("below") << 0 << 900 << QRect();
        QTest::newRow("last cell") << 799 << 899 << QRect(790, 882, 10, 18);
        QTest::newRow("INT_MIN") << INT_MIN << INT_MIN << QRect();
        QTest::newRow("INT_MAX") << INT_MAX << INT_MAX << QRect();
        QTest::newRow("INT_MIN, INT_MAX") << INT_MIN << INT_MAX << QRect();
    }
    void drawingOutsideStaysInside()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QRect, drawn);
        const auto atlas = Atlas96();
        QImage canvas = NewCanvas(Cell10x18);
        QCOMPARE(PaintCell(x, y, canvas, 219, *atlas, Cell10x18), drawn);
        // When the expected rectangle is empty, this requires the whole canvas to be white.
        QCOMPARE(InkOutside(canvas, drawn), 0);
    }

    void partlyOutsideDrawsTheVisiblePart()
    {
        const auto atlas = Atlas96();
        QImage canvas(7, 9, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        // The glyph is 10 by 18. With 4 columns and 11 rows cut off at the left and top, 6 by 7
        // remain.
        QCOMPARE(atlas->blit(canvas, -4, -11, 178), QRect(0, 0, 6, 7));
        // On a canvas of 7 by 9, a glyph placed at (3, 5) has room for 4 by 4 pixels.
        QCOMPARE(atlas->blit(canvas, 3, 5, 178), QRect(3, 5, 4, 4));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 3; ++x)
                QCOMPARE(canvas.pixel(x, y), atlas->inkAt(178, x + 4, y + 11) ? 0xFF000000u : 0xFFFFFFFFu);
    }

    void redrawFreshGridIsWhite()
    {
        const auto atlas = Atlas96();
        QImage canvas = NewCanvas(Cell10x18);
        // Paints something first, so that a redraw which skipped blank cells would leave this
        // block behind and fail.
        PaintCell(100, 100, canvas, 219, *atlas, Cell10x18);
        RedrawGrid(NewGrid(), canvas, *atlas, Cell10x18);
        QCOMPARE(InkOutside(canvas, QRect()), 0);
    }

    void redrawShowsOneBlock()
    {
        const auto atlas = Atlas96();
        Grid grid = NewGrid();
        grid[2][5] = 219;
        QImage canvas = NewCanvas(Cell10x18);
        RedrawGrid(grid, canvas, *atlas, Cell10x18);
        // Column 5 starts at 5 * 10 = 50 and row 2 at 2 * 18 = 36.
        QVERIFY(CellShowsGlyph(canvas, 50, 36, *atlas, 219));
        QCOMPARE(InkOutside(canvas, QRect(50, 36, 10, 18)), 0);
    }

    void redrawEqualsPaintingEveryCell_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::newRow("10x18") << 96.0;
        QTest::newRow("8x14") << 72.0;
        QTest::newRow("11x22") << 120.0;
    }
    void redrawEqualsPaintingEveryCell()
    {
        QFETCH(double, dpi);
        const auto atlas = SharedTerminalAtlas(TerminalFont::RequestedPixelSize(14, dpi));
        // Code 176 gives the cell's width, so the grid matches whichever strike the dpi selected.
        const CellSize cs{atlas->width(176), atlas->height()};
        std::mt19937 rng(7);
        Grid grid;
        for (auto &row : grid)
            for (auto &c : row)
                c = std::uint8_t(rng());
        QImage redrawn = NewCanvas(cs), painted = NewCanvas(cs);
        RedrawGrid(grid, redrawn, *atlas, cs);
        for (int r = 0; r < GridRows; ++r)
            for (int c = 0; c < GridCols; ++c)
                PaintCell(c * cs.width, r * cs.height, painted, grid[r][c], *atlas, cs);
        QCOMPARE(redrawn, painted);
    }

    // A picture of two colours goes to PNG straight from the glyphs' bits:
    // the same bytes as packing its pixels, whatever the cell's width, and
    // rows whose bits end inside a byte.
    void pngFromGlyphBitsEqualsPixels_data()
    {
        // Terminus at a screen's dots per inch, or a PC font (its dots per inch are then of no account).
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("font");
        QTest::addColumn<int>("columns");
        const int terminus = int(CellFont::Terminus);
        QTest::newRow("8x14, 80 columns") << 72.0 << terminus << 80;
        QTest::newRow("10x18, 13 columns") << 96.0 << terminus << 13;
        QTest::newRow("11x22, 7 columns") << 120.0 << terminus << 7;
        QTest::newRow("16x32, 1 column") << 192.0 << terminus << 1;
        QTest::newRow("VGA 8x16, 81 columns") << 96.0 << int(CellFont::Vga) << 81;
        QTest::newRow("VGA 9x16, 80 columns") << 96.0 << int(CellFont::Vga9) << 80;
        QTest::newRow("VGA 9x16, 7 columns") << 96.0 << int(CellFont::Vga9) << 7;
        QTest::newRow("EGA 8x14, 3 columns") << 96.0 << int(CellFont::Ega) << 3;
        QTest::newRow("CGA 8x8, 1 column") << 96.0 << int(CellFont::Cga) << 1;
    }
    void pngFromGlyphBitsEqualsPixels()
    {
        QFETCH(double, dpi);
        QFETCH(int, font);
        QFETCH(int, columns);
        const auto atlas = CellFontAtlas(CellFont(font), TerminalFont::RequestedPixelSize(14, dpi));
        const CellSize cs = CellOf(*atlas);
        std::mt19937 rng(11);
        Grid grid(columns, 300);
        for (std::size_t i = 0; i < grid.size(); ++i)
            grid.data()[i] = std::uint8_t(rng());
        const PictureLines picture = PictureOf(grid, atlas, cs);
        QVERIFY(picture.bits);
        PictureLines pixelsOnly = picture;
        pixelsOnly.bits = nullptr;
        auto png = [](const PictureLines &lines) {
            QByteArray bytes;
            const auto error = WritePng(lines, [&bytes](std::span<const QByteArrayView> pieces) {
                for (QByteArrayView piece : pieces)
                    bytes.append(piece);
                return std::optional<FileError>();
            });
            return error ? QByteArray() : bytes;
        };
        const QByteArray fromBits = png(picture);
        QVERIFY(!fromBits.isEmpty());
        QCOMPARE(fromBits, png(pixelsOnly));
        QImage expected = NewCanvas(cs).scaled(cs.width * columns, cs.height * 300);
        RedrawGrid(grid, expected, *atlas, cs);
        QCOMPARE(QImage::fromData(fromBits, "PNG").convertToFormat(QImage::Format_RGB32), expected);
    }

    // The IBM PC's fonts from fonts-pc: every glyph of the 256, pixel for
    // pixel as FreeType draws the file, in a cell of the font's own size.
    void pcFontsAsTheirFiles_data()
    {
        QTest::addColumn<int>("font");
        QTest::addColumn<QSize>("cell");
        QTest::newRow("IBM VGA 8 x 16") << int(CellFont::Vga) << QSize(8, 16);
        QTest::newRow("IBM VGA 9 x 16") << int(CellFont::Vga9) << QSize(9, 16);
        QTest::newRow("IBM EGA 8 x 14") << int(CellFont::Ega) << QSize(8, 14);
        QTest::newRow("IBM CGA 8 x 8") << int(CellFont::Cga) << QSize(8, 8);
    }
    void pcFontsAsTheirFiles()
    {
        QFETCH(int, font);
        QFETCH(QSize, cell);
        const QString file = CellFontFile(CellFont(font));
        QVERIFY2(QFile::exists(file), qPrintable(file + " is missing: the package fonts-pc installs it"));
        const GlyphAtlas atlas = GlyphAtlas::FromTerminal(TerminalFont(QFile::encodeName(file).toStdString()));
        QCOMPARE(QSize(atlas.fixedWidth(), atlas.height()), cell);
        ReferencePcFont reference(file);
        QVERIFY(reference.ok);
        for (int code = 0; code < 256; ++code)
            QCOMPARE(AtlasCell(atlas, std::uint8_t(code)), reference.cell(std::uint8_t(code), cell.width(), cell.height()));
        if (CellFont(font) != CellFont::Vga9)
            return;
        // The VGA's nine-dot mode: the line glyphs 0xC0-0xDF carry their eighth column into the ninth.
        for (const int code : {0xB3, 0xC4, 0xC5, 0xCD, 0xDB, int('A')})
            for (int y = 0; y < cell.height(); ++y)
                QCOMPARE(atlas.inkAt(std::uint8_t(code), 8, y),
                         code >= 0xC0 && code <= 0xDF && atlas.inkAt(std::uint8_t(code), 7, y));
    }

    // A file that is no pixel font is refused with its name.
    void notAPcFont()
    {
        try {
            TerminalFont font(NFOPAINT_FONT_FILE);
            QFAIL("the bitmap face was taken as a font of pixel outlines");
        } catch (const std::runtime_error &e) {
            QVERIFY2(QString(e.what()).contains(NFOPAINT_FONT_FILE), e.what());
        }
    }

    // A write that runs out of memory inside libpng's frames is the save's
    // error, not an exception through them.
    void pngWriteOutOfMemoryIsAnError()
    {
        // Noise of 256 colours: far more than one piece of PNG, so the first write is from inside libpng.
        QImage image(1024, 512, QImage::Format_RGB32);
        std::mt19937 rng(5);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(int(rng() % 256), 0, 0));
        int calls = 0;
        const auto error = WritePng(LinesOf(image), [&](std::span<const QByteArrayView>) -> std::optional<FileError> {
            ++calls;
            throw std::bad_alloc();
        });
        QVERIFY(error.has_value());
        QCOMPARE(error->reason, QString("There was not enough memory to make the PNG"));
        QCOMPARE(calls, 1);
    }
};

QTEST_APPLESS_MAIN(TestGlyphs)
#include "tst_glyphs.moc"
