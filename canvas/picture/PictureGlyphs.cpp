#include "PictureGlyphs.h"

#include "CellFonts.h"
#include "Cp437.h"
#include "GlyphAtlas.h"

#include <QImageReader>
#include <QLocale>
#include <QPainter>

#include <chafa.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace nfo {

namespace {

QString Tr(const char *text)
{
    return QString::fromUtf8(text);
}

// 30,000: numbers as the messages show them, grouped whatever the locale.
QString Grouped(long long n)
{
    QLocale english(QLocale::English);
    english.setNumberOptions({});
    return english.toString(n);
}

// The codes each choice of glyphs stands for, matched by their shapes; the
// shades are matched by how much ink they hold (see FillMap).
std::vector<std::uint8_t> ShapedCodes(unsigned symbols)
{
    std::vector<std::uint8_t> codes{BlankChar};
    if (symbols & SymbolBlocks)
        codes.insert(codes.end(), {0xDB, 0xDF, 0xDC, 0xDD, 0xDE});
    if (symbols & SymbolBox)
        for (int code = 0xB3; code <= 0xDA; ++code)
            codes.push_back(std::uint8_t(code));
    if (symbols & SymbolAscii)
        for (int code = 0x21; code <= 0x7E; ++code)
            codes.push_back(std::uint8_t(code));
    return codes;
}

template<typename T, void (*Unref)(T *)>
struct Unreffer {
    void operator()(T *p) const { Unref(p); }
};
using SymbolMap = std::unique_ptr<ChafaSymbolMap, Unreffer<ChafaSymbolMap, chafa_symbol_map_unref>>;
using CanvasConfig = std::unique_ptr<ChafaCanvasConfig, Unreffer<ChafaCanvasConfig, chafa_canvas_config_unref>>;
using Canvas = std::unique_ptr<ChafaCanvas, Unreffer<ChafaCanvas, chafa_canvas_unref>>;

void AddGlyph(ChafaSymbolMap *map, std::uint8_t code, std::vector<std::uint8_t> &rgba, int w, int h)
{
    const gunichar u = Cp437ToUnicode(code);
    chafa_symbol_map_add_glyph(map, u, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), w, h, w * 4);
    chafa_symbol_map_add_by_range(map, u, u);
}

// A map of the codes' glyphs as the atlas draws them, in their Unicode names;
// chafa's own shapes for them are left out.
SymbolMap GlyphMap(const GlyphAtlas &atlas, const std::vector<std::uint8_t> &codes)
{
    SymbolMap map(chafa_symbol_map_new());
    chafa_symbol_map_set_allow_builtin_glyphs(map.get(), FALSE);
    const int h = atlas.height();
    std::vector<std::uint8_t> rgba;
    for (const std::uint8_t code : codes) {
        const int w = atlas.width(code);
        rgba.assign(std::size_t(w) * std::size_t(h) * 4, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (atlas.inkAt(code, x, y))
                    std::fill_n(rgba.begin() + (std::ptrdiff_t(y) * w + x) * 4, 4, 0xFF);
        AddGlyph(map.get(), code, rgba, w, h);
    }
    return map;
}

// The glyphs that chafa gives a cell of one grey: blank, the shades and █,
// each as an even pattern of as much ink as the atlas's glyph has. chafa
// sees a glyph at 8 x 8, where a shade's own pattern of single pixels turns
// into a solid or a blank one, and picks these by their share of ink.
SymbolMap FillMap(const GlyphAtlas &atlas, unsigned symbols)
{
    static constexpr int Bayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                        {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                        {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    SymbolMap map(chafa_symbol_map_new());
    chafa_symbol_map_set_allow_builtin_glyphs(map.get(), FALSE);
    std::vector<std::uint8_t> codes{BlankChar, 0xB0, 0xB1, 0xB2};
    if (symbols & SymbolBlocks)
        codes.push_back(0xDB);
    std::vector<std::uint8_t> rgba;
    for (const std::uint8_t code : codes) {
        const int w = atlas.width(code), h = atlas.height();
        int ink = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ink += atlas.inkAt(code, x, y);
        const int on = int(std::lround(64.0 * ink / std::max(1, w * h)));
        rgba.assign(8 * 8 * 4, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (Bayer[y][x] < on)
                    std::fill_n(rgba.begin() + (y * 8 + x) * 4, 4, 0xFF);
        AddGlyph(map.get(), code, rgba, 8, 8);
    }
    return map;
}

ChafaDitherMode DitherOf(PictureDither dither)
{
    switch (dither) {
    case PictureDither::None: return CHAFA_DITHER_MODE_NONE;
    case PictureDither::Ordered: return CHAFA_DITHER_MODE_ORDERED;
    case PictureDither::Diffusion: return CHAFA_DITHER_MODE_DIFFUSION;
    }
    return CHAFA_DITHER_MODE_NONE;
}

} // namespace

QImage ReadPictureImage(const QString &path)
{
    // Qt's own limit (256 MB) would refuse the largest pictures we take; ours
    // is checked first, from the header, so that nothing larger is decoded.
    QImageReader::setAllocationLimit(int(MaxPicturePixels * 4 / (1024 * 1024)) + 1);
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > MaxPicturePixels) {
        throw PictureError(Tr("it is %1 x %2 pixels; pictures of up to 100 million pixels can be imported")
                               .arg(Grouped(size.width()), Grouped(size.height())));
    }
    QImage image = reader.read();
    if (image.isNull())
        throw PictureError(Tr("it is not a picture that can be read (%1)").arg(reader.errorString()));
    return image;
}

QImage OnPaper(const QImage &picture)
{
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_RGB32);
    QImage paper(picture.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter(&paper).drawImage(0, 0, picture);
    return paper;
}

int NaturalColumns(QSize picture, CellSize cell)
{
    return std::clamp(picture.width() / std::max(cell.width, 1), 1, MaxCols);
}

int RowsFor(QSize picture, CellSize cell, int columns)
{
    const double rows = double(columns) * cell.width * picture.height() / (double(picture.width()) * cell.height);
    return std::max(1, int(std::lround(std::min(rows, 1e9))));
}

Grid PictureToCells(const QImage &picture, const GlyphAtlas &atlas, const PictureOptions &options)
{
    const CellSize cell = CellOf(atlas);
    const int columns = std::clamp(options.columns > 0 ? options.columns : NaturalColumns(picture.size(), cell), 1,
                                   MaxCols);
    const int rows = RowsFor(picture.size(), cell, columns);
    if (rows > MaxRows) {
        int fits = columns;
        while (fits > 0 && RowsFor(picture.size(), cell, fits) > MaxRows)
            --fits;
        if (fits == 0)
            throw PictureError(Tr("it would be %1 rows tall even one column wide; a picture may have up to 10,000")
                                   .arg(Grouped(RowsFor(picture.size(), cell, 1))));
        throw PictureError(Tr("it would be %1 rows tall; a picture may have up to 10,000, which it has at up to %2 "
                              "columns")
                               .arg(Grouped(rows), Grouped(fits)));
    }

    const QImage flat = OnPaper(picture);
    const SymbolMap map = GlyphMap(atlas, ShapedCodes(options.symbols));
    const SymbolMap fill = options.symbols & SymbolShades ? FillMap(atlas, options.symbols) : SymbolMap();
    CanvasConfig config(chafa_canvas_config_new());
    chafa_canvas_config_set_geometry(config.get(), columns, rows);
    chafa_canvas_config_set_cell_geometry(config.get(), cell.width, cell.height);
    chafa_canvas_config_set_canvas_mode(config.get(), CHAFA_CANVAS_MODE_FGBG);
    chafa_canvas_config_set_symbol_map(config.get(), map.get());
    if (fill)
        chafa_canvas_config_set_fill_symbol_map(config.get(), fill.get());
    chafa_canvas_config_set_dither_mode(config.get(), DitherOf(options.dither));
    const guint32 ink = options.invert ? 0xFFFFFF : 0x000000;
    chafa_canvas_config_set_fg_color(config.get(), ink);
    chafa_canvas_config_set_bg_color(config.get(), ink ^ 0xFFFFFF);
    Canvas canvas(chafa_canvas_new(config.get()));
    chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_BGRA8_PREMULTIPLIED, flat.constBits(), flat.width(),
                                 flat.height(), int(flat.bytesPerLine()));

    Grid cells(columns, rows);
    for (int r = 0; r < rows; ++r) {
        Grid::Row row = cells[std::size_t(r)];
        for (int c = 0; c < columns; ++c)
            row[std::size_t(c)] = Cp437FromUnicode(char32_t(chafa_canvas_get_char_at(canvas.get(), c, r))).value_or(BlankChar);
    }
    return cells;
}

} // namespace nfo
