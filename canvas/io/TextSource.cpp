#include "TextCodec.h"

#include "Cp437.h"
#include "TextFileParts.h"

#include <algorithm>

namespace nfo {

using detail::PutFileSize;

namespace {

bool AllBlank(Grid::ConstRow cells)
{
    return std::all_of(cells.begin(), cells.end(), [](std::uint8_t c) { return c == BlankChar; });
}

// Whether a row still holds what its line gave when the file was opened;
// cells past either picture's width count as blanks.
bool RowAsOpened(const Grid &grid, const Grid &opened, int row)
{
    if (row >= opened.height())
        return false;
    const Grid::ConstRow now = grid[std::size_t(row)], then = opened[std::size_t(row)];
    const std::size_t common = std::min(now.size(), then.size());
    return std::equal(now.begin(), now.begin() + std::ptrdiff_t(common), then.begin())
           && AllBlank(now.subspan(common)) && AllBlank(then.subspan(common));
}

// ASCII, such as a line end, in the encoding.
std::string InEncoding(std::string_view ascii, TextEncoding encoding)
{
    if (encoding != TextEncoding::Utf16LE && encoding != TextEncoding::Utf16BE)
        return std::string(ascii);
    std::string out;
    for (char c : ascii)
        encoding == TextEncoding::Utf16LE ? (out += c, out += '\0') : (out += '\0', out += c);
    return out;
}

// The rows a save writes: the file's lines that the picture still has, and
// down to its last row with text.
int RowsToWrite(const Grid &grid, const TextFormat &format, const TextSource &source)
{
    int last = grid.height() - 1;
    const bool unicode = format.encoding != TextEncoding::Cp437;
    while (last >= 0) {
        const Grid::ConstRow row = grid[std::size_t(last)];
        if (std::any_of(row.begin(), row.end(), [unicode](std::uint8_t c) {
                return c != BlankChar && (unicode ? c != 0 : !UnsafeInText(c));
            }))
            break;
        --last;
    }
    return std::max(last + 1, std::min(grid.height(), int(source.lines.size())));
}

} // namespace

// The text file again, its untouched lines and everything around the text as
// they were.
std::string detail::EncodeFromSource(const Grid &grid, const TextFormat &format)
{
    const TextSource &source = *format.source;
    const std::string &in = source.bytes;
    const std::vector<bool> anew = RowsWrittenAnew(grid, format);
    const int rows = RowsToWrite(grid, format, source);
    const auto &lines = source.lines;
    if (rows == int(lines.size()) && std::none_of(anew.begin(), anew.begin() + rows, [](bool b) { return b; }))
        return in;
    const std::string lineEnd = InEncoding(format.lineEnd, format.encoding);
    // The file's last line, when nothing follows it, ends as the last line written ends.
    const bool endsOpen = !lines.empty() && lines.back().next == lines.back().end && source.below == source.textEnd;
    std::string data = in.substr(source.dataStart, source.textStart - source.dataStart);
    data.reserve(source.dataEnd - source.dataStart + std::size_t(rows) * 8);
    bool pendingEnd = false;
    for (int r = 0; r < rows; ++r) {
        if (pendingEnd)
            data += lineEnd;
        pendingEnd = false;
        if (!anew[std::size_t(r)]) {
            const TextSource::Line &line = lines[std::size_t(r)];
            data.append(in, line.start, line.next - line.start);
            pendingEnd = line.next == line.end;
            continue;
        }
        data += EncodeText(grid, {r, r, 0, grid.width() - 1}, format.encoding, "");
        if (r + 1 < rows || !endsOpen || source.below < source.textEnd)
            data += lineEnd;
    }
    if (source.below < source.textEnd) {
        if (pendingEnd)
            data += lineEnd;
        data.append(in, source.below, source.textEnd - source.below);
    }
    const std::size_t textSize = data.size();
    data.append(in, source.textEnd, source.dataEnd - source.textEnd);
    if (source.sauceRecord)
        PutFileSize(data, data.size() - (source.dataEnd - *source.sauceRecord), textSize);
    if (!source.macBinary)
        return data;
    // Inside its MacBinary wrapper: the header with the data fork's new
    // length and checksum, the fork padded to 128 bytes, the resource fork as it was.
    constexpr std::size_t Header = 128;
    std::string out = in.substr(0, Header);
    for (int i = 0; i < 4; ++i)
        out[83 + std::size_t(i)] = char(std::uint32_t(data.size()) >> (8 * (3 - i)) & 0xFF);
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < 124; ++i) {
        crc ^= std::uint16_t(std::uint8_t(out[i]) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = std::uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    out[124] = char(crc >> 8);
    out[125] = char(crc & 0xFF);
    out += data;
    out.append((Header - data.size() % Header) % Header, '\0');
    const std::size_t oldData = source.dataEnd - source.dataStart;
    const std::size_t resources = Header + (oldData + Header - 1) / Header * Header;
    if (resources < in.size())
        out.append(in, resources, std::string::npos);
    return out;
}

std::vector<bool> RowsWrittenAnew(const Grid &grid, const TextFormat &format)
{
    std::vector<bool> anew(std::size_t(grid.height()), true);
    if (!format.source)
        return anew;
    const TextSource &source = *format.source;
    const int lines = std::min(grid.height(), int(source.lines.size()));
    for (int r = 0; r < lines; ++r)
        anew[std::size_t(r)] = !RowAsOpened(grid, source.cells, r);
    return anew;
}

LineLossAt FirstLineLoss(const Grid &grid, const TextFormat &format)
{
    if (!format.source)
        return {};
    const std::vector<bool> anew = RowsWrittenAnew(grid, format);
    const auto &lines = format.source->lines;
    for (std::size_t r = 0; r < lines.size() && r < anew.size(); ++r)
        if (anew[r] && lines[r].lost)
            return {int(r), lines[r].lost};
    return {};
}

namespace {

template<typename Each>
void ForEachUnsafeCell(const Grid &grid, const TextFormat &format, Each each)
{
    if (format.encoding != TextEncoding::Cp437)
        return;
    const std::vector<bool> anew = RowsWrittenAnew(grid, format);
    for (int r = 0; r < grid.height(); ++r) {
        if (!anew[std::size_t(r)])
            continue;
        const Grid::ConstRow row = grid[std::size_t(r)];
        for (int c = 0; c < grid.width(); ++c)
            if (UnsafeInText(row[std::size_t(c)]))
                each(Cell{r, c});
    }
}

} // namespace

UnsafeCells FindUnsafeCells(const Grid &grid, const TextFormat &format)
{
    UnsafeCells found;
    ForEachUnsafeCell(grid, format, [&found](Cell c) {
        if (found.count++ == 0)
            found.first = c;
    });
    return found;
}

std::vector<Cell> CellsWrittenAsSpaces(const Grid &grid, const TextFormat &format)
{
    std::vector<Cell> cells;
    ForEachUnsafeCell(grid, format, [&cells](Cell c) { cells.push_back(c); });
    return cells;
}

} // namespace nfo
