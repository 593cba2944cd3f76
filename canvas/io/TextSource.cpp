#include "TextCodec.h"

#include "Cp437.h"
#include "TextFileParts.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace nfo {

using detail::PutFileSize;

namespace {

// A row's cells up to its last one that is not a blank: cells past either
// picture's width count as blanks.
std::string_view Inked(Grid::ConstRow row)
{
    std::size_t n = row.size();
    while (n > 0 && row[n - 1] == BlankChar)
        --n;
    return {reinterpret_cast<const char *>(row.data()), n};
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

// The rows a save writes: down to the last that was one of the file's lines
// or has text.
int RowsToWrite(const Grid &grid, const TextFormat &format, const RowLines &match)
{
    int last = grid.height() - 1;
    const bool unicode = format.encoding != TextEncoding::Cp437;
    while (last >= 0 && match.line[std::size_t(last)] < 0) {
        const Grid::ConstRow row = grid[std::size_t(last)];
        if (std::any_of(row.begin(), row.end(), [unicode](std::uint8_t c) {
                return c != BlankChar && (unicode ? c != 0 : !UnsafeInText(c));
            }))
            break;
        --last;
    }
    return last + 1;
}

} // namespace

// The text file again, its untouched lines and everything around the text as
// they were.
std::string detail::EncodeFromSource(const Grid &grid, const TextFormat &format)
{
    const TextSource &source = *format.source;
    const std::string &in = source.bytes;
    const RowLines match = MatchRows(grid, format);
    const int rows = RowsToWrite(grid, format, match);
    const auto &lines = source.lines;
    if (rows == int(lines.size()) && std::none_of(match.anew.begin(), match.anew.begin() + rows, [](bool b) { return b; }))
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
        if (!match.anew[std::size_t(r)]) {
            const TextSource::Line &line = lines[std::size_t(match.line[std::size_t(r)])];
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

RowLines MatchRows(const Grid &grid, const TextFormat &format)
{
    const int rows = grid.height();
    RowLines match{std::vector<int>(std::size_t(rows), -1), std::vector<bool>(std::size_t(rows), true)};
    if (!format.source)
        return match;
    const TextSource &source = *format.source;
    const int lines = std::min(source.cells.height(), int(source.lines.size()));
    std::vector<std::string_view> now(static_cast<std::size_t>(rows)), then(static_cast<std::size_t>(lines));
    std::vector<std::size_t> nowHash(now.size()), thenHash(then.size());
    const std::hash<std::string_view> hash;
    for (int r = 0; r < rows; ++r)
        nowHash[std::size_t(r)] = hash(now[std::size_t(r)] = Inked(grid[std::size_t(r)]));
    for (int l = 0; l < lines; ++l)
        thenHash[std::size_t(l)] = hash(then[std::size_t(l)] = Inked(source.cells[std::size_t(l)]));
    auto same = [&](int r, int l) {
        return r < rows && l < lines && nowHash[std::size_t(r)] == thenHash[std::size_t(l)]
               && now[std::size_t(r)] == then[std::size_t(l)];
    };
    // Rows that hold text find their line again after lines inserted or
    // deleted, this far away; blank rows are too alike to tell.
    constexpr int Reach = 1024;
    int r = 0, l = 0;
    while (r < rows) {
        if (same(r, l)) {
            match.line[std::size_t(r)] = l++;
            match.anew[std::size_t(r)] = false;
            ++r;
            continue;
        }
        // A row changed in place, when the rows after it are still in step.
        bool moved = false;
        if (l < lines && !same(r + 1, l + 1))
            for (int k = 1; k <= Reach && !moved; ++k) {
                if (!now[std::size_t(r)].empty() && same(r, l + k)) {
                    l += k; // lines deleted
                    moved = true;
                } else if (r + k < rows && !then[std::size_t(l)].empty() && same(r + k, l)) {
                    r += k; // rows inserted, written anew
                    moved = true;
                }
            }
        if (moved)
            continue;
        match.line[std::size_t(r)] = l < lines ? l++ : -1;
        ++r;
    }
    return match;
}

LineLossAt FirstLineLoss(const Grid &grid, const TextFormat &format)
{
    if (!format.source)
        return {};
    const RowLines match = MatchRows(grid, format);
    const auto &lines = format.source->lines;
    for (std::size_t r = 0; r < match.line.size(); ++r)
        if (const int line = match.line[r]; match.anew[r] && line >= 0 && lines[std::size_t(line)].lost)
            return {int(r), lines[std::size_t(line)].lost};
    return {};
}

namespace {

template<typename Each>
void ForEachUnsafeCell(const Grid &grid, const TextFormat &format, Each each)
{
    if (format.encoding != TextEncoding::Cp437)
        return;
    const std::vector<bool> anew = MatchRows(grid, format).anew;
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
