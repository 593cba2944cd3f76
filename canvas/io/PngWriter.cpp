#include "PngWriter.h"

#include <zlib.h>

#include <cstring>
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
        const QImage band = picture.band(first, std::min(step, picture.size.height() - first));
        const int width = band.width(), lines = band.height();
        for (int y = 0; y < lines; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(band.constScanLine(y));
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

void Put32(std::string &out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char(v >> shift & 0xFF);
}

// Chunks as they are made, handed on to the sink a few at a time.
class PngStream {
public:
    explicit PngStream(const ByteSink &sink) : m_sink(sink) {}
    ~PngStream()
    {
        if (m_deflating)
            deflateEnd(&m_z);
    }

    void raw(std::string_view bytes) { m_out += bytes; }
    void chunk(const char *type, const std::string &data)
    {
        Put32(m_out, std::uint32_t(data.size()));
        const std::size_t at = m_out.size();
        m_out.append(type, 4);
        m_out += data;
        const auto *bytes = reinterpret_cast<const Bytef *>(m_out.data() + at);
        Put32(m_out, std::uint32_t(crc32(0, bytes, uInt(m_out.size() - at))));
    }
    bool startImage()
    {
        std::memset(&m_z, 0, sizeof m_z);
        m_deflating = deflateInit(&m_z, Z_DEFAULT_COMPRESSION) == Z_OK;
        return m_deflating;
    }
    // Compresses a row, its filter byte first; at the end, whatever is left.
    std::optional<FileError> row(const std::string &data, bool last)
    {
        m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
        m_z.avail_in = uInt(data.size());
        int result;
        do {
            m_z.next_out = m_buffer;
            m_z.avail_out = sizeof m_buffer;
            result = deflate(&m_z, last ? Z_FINISH : Z_NO_FLUSH);
            if (result == Z_STREAM_ERROR)
                return FileError{FileError::Kind::Write, QStringLiteral("The picture could not be compressed")};
            m_idat.append(reinterpret_cast<const char *>(m_buffer), sizeof m_buffer - m_z.avail_out);
        } while (m_z.avail_out == 0 || (last && result != Z_STREAM_END));
        if (m_idat.size() >= IdatBytes || last) {
            chunk("IDAT", m_idat);
            m_idat.clear();
        }
        return flush(false);
    }
    std::optional<FileError> flush(bool always)
    {
        if (m_out.empty() || (!always && m_out.size() < IdatBytes))
            return std::nullopt;
        const QByteArrayView piece(m_out.data(), qsizetype(m_out.size()));
        auto error = m_sink(std::span(&piece, 1));
        m_out.clear();
        return error;
    }

private:
    static constexpr std::size_t IdatBytes = 1 << 16;
    const ByteSink &m_sink;
    z_stream m_z{};
    bool m_deflating = false;
    Bytef m_buffer[1 << 15];
    std::string m_idat;
    std::string m_out;
};

std::optional<FileError> WritePng(const PictureLines &picture, const ByteSink &sink)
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
    PngStream png(sink);
    png.raw("\x89PNG\r\n\x1A\n");
    std::string header;
    Put32(header, std::uint32_t(width));
    Put32(header, std::uint32_t(height));
    header += char(depth);
    header += char(colours.empty() ? 2 : 3); // RGB, or a palette
    header += std::string(3, '\0');          // deflate, adaptive filters, no interlace
    png.chunk("IHDR", header);
    ColourIndex index;
    if (!colours.empty()) {
        std::string palette;
        for (std::size_t i = 0; i < colours.size(); ++i) {
            index.find(colours[i]);
            palette += char(qRed(colours[i]));
            palette += char(qGreen(colours[i]));
            palette += char(qBlue(colours[i]));
        }
        png.chunk("PLTE", palette);
    }
    if (!png.startImage())
        return FileError{FileError::Kind::Write, QStringLiteral("The picture could not be compressed")};
    // Each row after its filter byte: none, which suits pictures of flat colour.
    const std::size_t rowBytes = colours.empty() ? std::size_t(width) * 3 : (std::size_t(width) * depth + 7) / 8;
    std::string row(1 + rowBytes, '\0');
    const int step = picture.bandLines();
    for (int first = 0; first < height; first += step) {
        const QImage band = picture.band(first, std::min(step, height - first));
        for (int y = 0; y < band.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(band.constScanLine(y));
            auto *out = reinterpret_cast<std::uint8_t *>(row.data() + 1);
            if (colours.empty()) {
                for (int x = 0; x < width; ++x, out += 3)
                    out[0] = std::uint8_t(qRed(line[x])), out[1] = std::uint8_t(qGreen(line[x])),
                    out[2] = std::uint8_t(qBlue(line[x]));
            } else {
                switch (depth) {
                // A picture of one colour has no second: no pixel is 0 with its alpha set.
                case 1: PackTwoColours(line, width, colours.size() > 1 ? colours[1] : 0u, out); break;
                case 2: PackRow<2>(line, width, index, out); break;
                case 4: PackRow<4>(line, width, index, out); break;
                default: PackRow<8>(line, width, index, out); break;
                }
            }
            if (auto error = png.row(row, first + y == height - 1))
                return error;
        }
    }
    png.chunk("IEND", {});
    return png.flush(true);
}

} // namespace

QByteArray EncodePng(const QImage &image)
{
    QByteArray bytes;
    const ByteSink into = [&bytes](std::span<const QByteArrayView> pieces) -> std::optional<FileError> {
        for (QByteArrayView piece : pieces)
            bytes.append(piece);
        return std::nullopt;
    };
    if (WritePng(LinesOf(image), into))
        return {};
    return bytes;
}

std::optional<FileError> SavePng(const QString &path, const PictureLines &picture)
{
    return WriteFileAtomically(path, [&picture](const ByteSink &write) { return WritePng(picture, write); });
}

} // namespace nfo
