// The drawing code on the window's images: QImage is the GUI's, so this part
// is kept apart from what the converter links.
#include "BmpWriter.h"
#include "CellFonts.h"
#include "Cp437.h"
#include "Drawing.h"
#include "PngWriter.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace nfo {

// The view borrows the image's memory. The non-const bits() first detaches an image that shares
// its pixels, so writes through the view reach this image alone; the view must not outlive the
// image's buffer. The stride is counted in pixels, hence the division by 4.
Pixels PixelsOf(QImage &image)
{
    Q_ASSERT(image.depth() == 32);
    return {reinterpret_cast<std::uint32_t *>(image.bits()), image.width(), image.height(),
            image.bytesPerLine() / 4};
}

QImage NewCanvas(CellSize cs)
{
    const PixelPoint size = CanvasSize(cs);
    QImage canvas(size.x, size.y, QImage::Format_RGB32);
    // A QImage made from a size starts with undefined pixels, so it has to be filled before
    // anything reads it.
    canvas.fill(Qt::white);
    return canvas;
}

QRect PaintCell(int x, int y, QImage &canvas, std::uint8_t code, const GlyphAtlas &atlas, CellSize cs)
{
    // Straight to the glyph's copy: a cell painted is the stroke's unit of work.
    const PixelPoint at = SnappedOrigin(x, y, cs);
    return atlas.blit(PixelsOf(canvas), at.x, at.y, code);
}

void RedrawGrid(const Grid &grid, QImage &canvas, const GlyphAtlas &atlas, CellSize cs)
{
    // The Pixels argument selects the other overload, which does the drawing; this one does not
    // call itself.
    RedrawGrid(grid, PixelsOf(canvas), atlas, cs);
}

QImage GridImage(const Grid &grid, const GlyphAtlas &atlas)
{
    const CellSize cs = CellOf(atlas);
    QImage image(grid.width() * cs.width, grid.height() * cs.height, QImage::Format_RGB32);
    RedrawGrid(grid, image, atlas, cs);
    return image;
}

QRect RedrawCells(const Grid &grid, CellBounds block, QImage &canvas, const GlyphAtlas &atlas, CellSize cs,
                  QPoint origin)
{
    return RedrawCells(grid, block, PixelsOf(canvas), atlas, cs, origin);
}

QRect GlyphAtlas::blit(QImage &image, int x, int y, std::uint8_t code) const
{
    return blit(PixelsOf(image), x, y, code);
}

// Packs the 256 glyphs one after another, row by row. makeGlyph fills the mask and returns the
// glyph's width. m_bitRows stays empty, so bitRows() gives null for such an atlas and PictureOf
// offers no bits for it.
template<typename MakeGlyph>
void GlyphAtlas::build(int height, QRgb ink, QRgb paper, MakeGlyph makeGlyph)
{
    m_height = height;
    m_ink = ink;
    m_paper = paper;
    std::vector<std::uint8_t> mask;
    bool fixed = true;
    for (int c = 0; c < 256; ++c) {
        // The glyph's ink, one byte per pixel, width x height.
        const int w = makeGlyph(static_cast<std::uint8_t>(c), mask);
        m_offset[c] = static_cast<std::uint32_t>(m_pixels.size());
        m_width[c] = w;
        fixed = fixed && w == m_width[0];
        // Guesses that the other glyphs are as wide as this one: 10 by 20 pixels reserves 256 * 10
        // * 20 = 51,200. Wider glyphs still fit, as the resize below can grow the storage; `out`
        // is taken after it because growing moves the pixels.
        if (m_pixels.empty())
            m_pixels.reserve(std::size_t(256) * w * height);
        const std::size_t n = std::size_t(w) * height;
        m_pixels.resize(m_offset[c] + n);
        std::uint32_t *out = m_pixels.data() + m_offset[c];
        for (std::size_t i = 0; i < n; ++i)
            out[i] = mask[i] ? ink : paper;
    }
    // 0 stands for a face whose glyphs differ in width.
    m_fixedWidth = fixed ? m_width[0] : 0;
}

GlyphAtlas GlyphAtlas::FromQFont(const QFont &font, QRgb ink, QRgb paper)
{
    const QFontMetrics fm(font);
    std::array<int, 256> widths{};
    std::array<QImage, 256> images;
    const int height = std::max(1, fm.height());
    for (int c = 0; c < 256; ++c) {
        const QString text(QChar(Cp437ToUnicode(static_cast<std::uint8_t>(c))));
        widths[c] = std::max(0, fm.horizontalAdvance(text));
        // A QImage of width 0 is null and can't be painted on, so it gets at least one column.
        // widths[c] stays 0, and the atlas then stores no pixels for that code.
        QImage img(std::max(1, widths[c]), height, QImage::Format_RGB32);
        img.fill(paper);
        QPainter p(&img);
        p.setFont(font);
        p.setPen(QColor::fromRgb(ink));
        // drawText takes the baseline, so the ascent puts the top of the line at row 0.
        p.drawText(0, fm.ascent(), text);
        images[c] = img;
    }
    GlyphAtlas atlas;
    // Qt antialiases; a pixel nearer the ink than the paper counts as ink.
    const int paperLevel = qGray(paper), inkLevel = qGray(ink);
    atlas.build(height, ink, paper, [&](std::uint8_t c, std::vector<std::uint8_t> &mask) {
        mask.assign(std::size_t(widths[c]) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < widths[c]; ++x) {
                const int g = qGray(images[c].pixel(x, y));
                // With black ink (0) and white paper (255), grey 127 is 127 from the ink and 128
                // from the paper, so it is ink; 128 is paper. A tie goes to paper.
                mask[std::size_t(y) * widths[c] + x] = std::abs(g - inkLevel) < std::abs(g - paperLevel);
            }
        return widths[c];
    });
    return atlas;
}

PictureLines LinesOf(const QImage &source)
{
    auto image = std::make_shared<const QImage>(
        source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32));
    return {image->size(),
            [image](int first, int count) {
                // Only read: the pixels are the image's own, shared with no copy.
                auto *bits = reinterpret_cast<std::uint32_t *>(const_cast<uchar *>(image->constScanLine(first)));
                // The band holds the image too, so its pixels stay valid even if the picture is
                // gone first.
                return PixelBand({bits, image->width(), count, image->bytesPerLine() / 4}, image);
            },
            {},
            {}};
}

namespace {

// What a writer makes, in memory.
QByteArray Collect(std::optional<FileError> (*write)(const PictureLines &, const ByteSink &, const Progress &),
                   const QImage &image)
{
    QByteArray bytes;
    const ByteSink into = [&bytes](std::span<const QByteArrayView> pieces) -> std::optional<FileError> {
        for (QByteArrayView piece : pieces)
            bytes.append(piece);
        return std::nullopt;
    };
    // On an error the bytes gathered so far are dropped, so callers see a failure as an empty
    // array.
    if (write(LinesOf(image), into, {}))
        return {};
    return bytes;
}

} // namespace

QByteArray EncodePng(const QImage &image)
{
    return Collect(WritePng, image);
}

QByteArray EncodeBmp(const QImage &image)
{
    return Collect(WriteBmp, image);
}

} // namespace nfo
