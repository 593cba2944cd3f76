#include "PngWriter.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nfo {

namespace {

// A colour's place in the palette: the first few are searched in order,
// the rest looked up.
class ColourIndex {
public:
    // The colour's index, added at the end when new; -1 when the palette is full.
    int find(QRgb c)
    {
        const std::size_t near = std::min<std::size_t>(m_colours.size(), 8);
        for (std::size_t i = 0; i < near; ++i)
            if (m_colours[i] == c)
                return int(i);
        if (m_colours.size() > near)
            if (const auto it = m_rest.find(c); it != m_rest.end())
                return it->second;
        if (m_colours.size() == 256)
            return -1;
        if (m_colours.size() >= 8)
            m_rest.emplace(c, int(m_colours.size()));
        m_colours.push_back(c);
        return int(m_colours.size() - 1);
    }
    const std::vector<QRgb> &colours() const { return m_colours; }

private:
    std::vector<QRgb> m_colours;
    std::unordered_map<QRgb, int> m_rest;
};

// The picture's colours in order of first sight, or none when there are more than 256.
std::vector<QRgb> Palette(const PictureLines &picture)
{
    ColourIndex index;
    const int step = picture.bandLines();
    for (int first = 0; first < picture.size.height(); first += step) {
        const PixelBand band = picture.band(first, std::min(step, picture.size.height() - first));
        const int width = band.width(), lines = band.height();
        for (int y = 0; y < lines; ++y) {
            const QRgb *line = band.line(y);
            QRgb last = ~line[0];
            for (int x = 0; x < width; ++x) {
                const QRgb c = line[x] | 0xFF000000u;
                if (c == last)
                    continue;
                last = c;
                if (index.find(c) < 0)
                    return {};
            }
        }
    }
    return index.colours();
}

// A row's pixels as palette indices, `Depth` bits each, the first in the high bits.
template<int Depth>
void PackRow(const QRgb *line, int width, ColourIndex &index, std::uint8_t *out)
{
    constexpr int PerByte = 8 / Depth;
    QRgb last = ~line[0];
    unsigned i = 0;
    for (int x = 0; x < width; x += PerByte) {
        unsigned byte = 0;
        for (int b = 0; b < PerByte; ++b) {
            if (x + b < width) {
                const QRgb c = line[x + b] | 0xFF000000u;
                if (c != last)
                    i = unsigned(index.find(c)), last = c;
            } else {
                i = 0;
            }
            byte = byte << Depth | i;
        }
        *out++ = std::uint8_t(byte);
    }
}

// Two colours, the palette's first and `second`: a pixel's bit says which,
// found by one compare and no lookup, eight pixels a byte.
void PackTwoColours(const QRgb *line, int width, QRgb second, std::uint8_t *out)
{
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        unsigned byte = 0;
        for (int b = 0; b < 8; ++b)
            byte = byte << 1 | unsigned((line[x + b] | 0xFF000000u) == second);
        *out++ = std::uint8_t(byte);
    }
    if (x < width) {
        unsigned byte = 0;
        int b = 0;
        for (; x < width; ++x, ++b)
            byte = byte << 1 | unsigned((line[x] | 0xFF000000u) == second);
        *out = std::uint8_t(byte << (8 - b));
    }
}

// What libpng writes goes out to the sink in pieces of about 64 kB. Once the
// sink fails, the rest is dropped and its error kept: libpng's own way out of
// a failed write is a longjmp, which would skip our destructors.
struct PngOutput {
    const ByteSink &sink;
    std::string pending;
    std::optional<FileError> error;
    // libpng's message, copied while it is still there: the jump frees it.
    char libpngError[256] = {};

    void flush()
    {
        if (pending.empty() || error)
            return;
        const QByteArrayView piece(pending.data(), qsizetype(pending.size()));
        keep([&] { error = sink(std::span(&piece, 1)); });
        pending.clear();
    }
    // Runs `f`, any failure of it kept as the write's error: this is called
    // from inside libpng, whose C frames no exception may cross.
    template<typename F>
    void keep(F f)
    {
        try {
            f();
        } catch (const std::bad_alloc &) {
            error = FileError{FileError::Kind::Write, QStringLiteral("There was not enough memory to make the PNG")};
        } catch (...) {
            error = FileError{FileError::Kind::Write, QStringLiteral("The PNG could not be written")};
        }
    }
};

constexpr std::size_t PieceBytes = 1 << 16;

void WriteData(png_structp png, png_bytep data, png_size_t length)
{
    auto *out = static_cast<PngOutput *>(png_get_io_ptr(png));
    if (out->error)
        return;
    out->keep([&] { out->pending.append(reinterpret_cast<const char *>(data), length); });
    if (out->pending.size() >= PieceBytes)
        out->flush();
}

void FlushData(png_structp) {}

[[noreturn]] void Fail(png_structp png, png_const_charp message)
{
    auto *out = static_cast<PngOutput *>(png_get_error_ptr(png));
    std::snprintf(out->libpngError, sizeof out->libpngError, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void Warn(png_structp, png_const_charp) {}

// The rows, one at a time, as the header says they are packed.
struct RowSource {
    const PictureLines &picture;
    const std::vector<QRgb> &colours;
    int depth;
    std::size_t rowBytes;
    ColourIndex index;
    // The band now being written, as pixels or as bits.
    int bandFirst = 0, bandCount = 0;
    std::optional<PixelBand> pixels;
    std::vector<std::uint8_t> bits;

    const Progress &progress;
    bool stopped = false;

    RowSource(const PictureLines &p, const std::vector<QRgb> &c, int d, std::size_t bytes, const Progress &told)
        : picture(p), colours(c), depth(d), rowBytes(bytes), progress(told)
    {
        for (QRgb colour : colours)
            index.find(colour);
    }

    const std::uint8_t *row(int y, std::uint8_t *scratch)
    {
        if (y >= bandFirst + bandCount) {
            if (progress && !progress(y)) {
                stopped = true;
                return nullptr;
            }
            bandFirst = y;
            bandCount = std::min(picture.bandLines(), picture.size.height() - y);
            if (depth == 1 && picture.bits) {
                bits.resize(rowBytes * std::size_t(bandCount));
                picture.bits(bandFirst, bandCount, bits.data(), rowBytes);
            } else {
                pixels.reset();
                pixels.emplace(picture.band(bandFirst, bandCount));
            }
        }
        if (depth == 1 && picture.bits)
            return bits.data() + rowBytes * std::size_t(y - bandFirst);
        const QRgb *line = pixels->line(y - bandFirst);
        const int width = picture.size.width();
        if (colours.empty()) {
            std::uint8_t *out = scratch;
            for (int x = 0; x < width; ++x, out += 3)
                out[0] = std::uint8_t(qRed(line[x])), out[1] = std::uint8_t(qGreen(line[x])),
                out[2] = std::uint8_t(qBlue(line[x]));
            return scratch;
        }
        switch (depth) {
        // A picture of one colour has no second: no pixel is 0 with its alpha set.
        case 1: PackTwoColours(line, width, colours.size() > 1 ? colours[1] : 0u, scratch); break;
        case 2: PackRow<2>(line, width, index, scratch); break;
        case 4: PackRow<4>(line, width, index, scratch); break;
        default: PackRow<8>(line, width, index, scratch); break;
        }
        return scratch;
    }
};

// Everything libpng does, where its errors come back by longjmp: nothing
// here has a destructor to skip. Returns false on libpng's error.
bool Encode(png_structp png, png_infop info, RowSource &rows, const PngOutput &out, std::uint8_t *scratch,
            const png_color *palette, int paletteSize)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    const int width = rows.picture.size.width(), height = rows.picture.size.height();
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), rows.depth,
                 paletteSize ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (paletteSize)
        png_set_PLTE(png, info, palette, paletteSize);
    // No filter, which suits pictures of flat colour; chunks of 64 kB.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, PngCompressionLevel((rows.rowBytes + 1) * std::size_t(height)));
    png_set_compression_buffer_size(png, PieceBytes);
    png_write_info(png, info);
    // A failed write or a stop ends it: what is left would go nowhere.
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *row = out.error ? nullptr : rows.row(y, scratch);
        if (!row)
            return true;
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

} // namespace

int PngCompressionLevel(std::size_t rowBytes)
{
    return rowBytes > (std::size_t(8) << 20) ? 4 : Z_DEFAULT_COMPRESSION;
}

std::optional<FileError> WritePng(const PictureLines &picture, const ByteSink &sink, const Progress &progress)
{
    const int width = picture.size.width(), height = picture.size.height();
    if (width <= 0 || height <= 0)
        return FileError{FileError::Kind::Write, QStringLiteral("The picture is empty")};
    const std::vector<QRgb> colours =
        !picture.colours.empty() && picture.colours.size() <= 256 ? picture.colours : Palette(picture);
    const int depth = colours.empty()        ? 8
                      : colours.size() <= 2  ? 1
                      : colours.size() <= 4  ? 2
                      : colours.size() <= 16 ? 4
                                             : 8;
    std::vector<png_color> palette;
    for (QRgb c : colours)
        palette.push_back({png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
    const std::size_t rowBytes = colours.empty() ? std::size_t(width) * 3 : (std::size_t(width) * depth + 7) / 8;
    std::vector<std::uint8_t> scratch(rowBytes);
    RowSource rows(picture, colours, depth, rowBytes, progress);
    PngOutput out{sink, {}, {}};
    // Freed however this ends, a band that could not be made included.
    struct Writer {
        png_structp png = nullptr;
        png_infop info = nullptr;
        ~Writer() { png_destroy_write_struct(&png, info ? &info : nullptr); }
    } w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, Fail, Warn);
    w.info = w.png ? png_create_info_struct(w.png) : nullptr;
    if (!w.info)
        return FileError{FileError::Kind::Write, QStringLiteral("There was not enough memory to make the PNG")};
    png_set_write_fn(w.png, &out, WriteData, FlushData);
    const bool made = Encode(w.png, w.info, rows, out, scratch.data(), palette.data(), int(palette.size()));
    if (out.error)
        return out.error;
    if (rows.stopped)
        return FileError::Stopped();
    if (!made)
        return FileError{FileError::Kind::Write,
                         QStringLiteral("The PNG could not be made: %1").arg(QString::fromUtf8(out.libpngError))};
    out.flush();
    return out.error;
}

std::optional<FileError> SavePng(const QString &path, const PictureLines &picture, const Progress &progress)
{
    return WriteFileAtomically(path, [&](const ByteSink &write) { return WritePng(picture, write, progress); });
}

} // namespace nfo
