/*
 * Turns a grid of CP437 cells into bytes in two forms: text for files, and a compact binary block
 * that DecodeCellBlock reads back. EncodeTextFile hands a format with a source to
 * EncodeFromSource; otherwise it joins the byte order mark, the encoded rows and the SAUCE data,
 * in that order. EncodeText also serves EncodeFromSource, which calls it for one changed row at a
 * time. CellBlockBytes gives the size of the buffer that WriteCellBlock fills.
 */
#include "TextCodec.h"

#include "Cp437.h"
#include "TextFileParts.h"

#include <algorithm>
#include <cstring>

namespace nfo {

using detail::EndOfText;
using detail::SauceSize;
using detail::PutFileSize;
using detail::Utf8Length;

UnsafeCells FindUnsafeCells(const Grid &grid)
{
    UnsafeCells found;
    const std::uint8_t *cells = grid.data();
    // The count rises only for an unsafe cell and is 0 before just one of those rises, so first
    // keeps the earliest such cell.
    for (std::size_t i = 0; i < grid.size(); ++i)
        if (UnsafeInText(cells[i]) && found.count++ == 0)
            found.first = grid.cellOf(int(i));
    return found;
}

namespace {

// Each code's graphic in UTF-8; 0 is a space.
const std::array<std::string, 256> &Utf8Graphics()
{
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int code = 0; code < 256; ++code) {
            const char32_t u = code == 0 ? U' ' : Cp437ToUnicode(std::uint8_t(code));
            std::string &s = t[std::size_t(code)];
            if (u < 0x80) {
                s += char(u);
            } else if (u < 0x800) {
                s += char(0xC0 | u >> 6);
                s += char(0x80 | (u & 0x3F));
            } else {
                // Three bytes is the longest form made here, and the reserve in EncodeText counts
                // on it: U+2502 gives E2 94 82.
                s += char(0xE0 | u >> 12);
                s += char(0x80 | (u >> 6 & 0x3F));
                s += char(0x80 | (u & 0x3F));
            }
        }
        return t;
    }();
    return table;
}

} // namespace

std::string EncodeText(const Grid &grid, CellBounds block, TextEncoding encoding, std::string_view lineEnd)
{
    const bool unicode = encoding != TextEncoding::Cp437;
    // A code that is unsafe in CP437 text becomes a space instead of being dropped, so the cells
    // after it keep their columns.
    auto writtenAsSpace = [unicode](std::uint8_t code) {
        return code == BlankChar || (unicode ? code == 0 : UnsafeInText(code));
    };
    // UTF-16 is written as UTF-8 first, then each character widened.
    const bool wide = encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE;
    block = grid.clip(block);
    std::string out;
    // Room for every cell at its longest (three bytes in UTF-8) and every line end.
    if (!block.empty())
        out.reserve(std::size_t(block.lastRow - block.firstRow + 1)
                    * (std::size_t(block.lastCol - block.firstCol + 1) * (unicode ? 3 : 1) + lineEnd.size()));
    std::size_t kept = 0; // the length up to the last row with text
    const auto &graphics = Utf8Graphics();
    for (int r = block.firstRow; r <= block.lastRow; ++r) {
        const Grid::ConstRow row = grid[std::size_t(r)];
        // One past the last column to write; when it equals firstCol, the row adds just its line
        // end.
        const int end = TextRowEnd(row, block.firstCol, block.lastCol, unicode);
        if (unicode) {
            for (int c = block.firstCol; c < end; ++c)
                out += graphics[row[std::size_t(c)]];
        } else if (end > block.firstCol) {
            // A byte a cell: the row goes in at once.
            const std::size_t at = out.size();
            out.resize(at + std::size_t(end - block.firstCol));
            char *to = out.data() + at;
            for (int c = block.firstCol; c < end; ++c) {
                const std::uint8_t code = row[std::size_t(c)];
                *to++ = writtenAsSpace(code) ? ' ' : char(code);
            }
        }
        // Counts the line end before it is appended, so the last row with text keeps its own and
        // the resize cuts off the empty rows below. With no text at all, kept stays 0 and the
        // result is empty.
        if (end > block.firstCol)
            kept = out.size() + lineEnd.size();
        out += lineEnd;
    }
    out.resize(kept);
    if (!wide)
        return out;
    std::string units;
    units.reserve(out.size() * 2);
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t *>(out.data()), out.size());
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t cp;
        at += std::max<std::size_t>(1, Utf8Length(bytes, at, cp));
        // One 16-bit unit is enough for a graphic of at most three UTF-8 bytes: U+2502 becomes 02
        // 25 in UTF-16LE and 25 02 in UTF-16BE. Line ends are widened here too, so lineEnd must
        // come in as plain ASCII or UTF-8.
        const char hi = char(cp >> 8), lo = char(cp & 0xFF);
        units += encoding == TextEncoding::Utf16LE ? lo : hi;
        units += encoding == TextEncoding::Utf16LE ? hi : lo;
    }
    return units;
}

// Overwrites four bytes in place, lowest first, so the record must already be in out: 1000 is
// stored as E8 03 00 00.
void detail::PutFileSize(std::string &out, std::size_t record, std::size_t size)
{
    constexpr std::size_t FileSizeAt = 90;
    for (int i = 0; i < 4; ++i)
        out[record + FileSizeAt + std::size_t(i)] = char(std::uint32_t(size) >> (8 * i) & 0xFF);
}

std::string EncodeTextFile(const Grid &grid, const TextFormat &format)
{
    if (format.source)
        return detail::EncodeFromSource(grid, format);
    std::string out;
    // UTF-16 gets its mark even with byteOrderMark off, and CP437 gets none even with it on.
    if (format.byteOrderMark || format.encoding == TextEncoding::Utf16LE || format.encoding == TextEncoding::Utf16BE)
        switch (format.encoding) {
        case TextEncoding::Utf8: out = "\xEF\xBB\xBF"; break;
        case TextEncoding::Utf16LE: out = "\xFF\xFE"; break;
        case TextEncoding::Utf16BE: out = "\xFE\xFF"; break;
        case TextEncoding::Cp437: break;
        }
    out += EncodeText(grid, format.encoding, format.lineEnd);
    if (format.sauce.size() < SauceSize)
        return out;
    // Measured before the end-of-text byte goes in, so it covers the mark and the text alone.
    const auto size = std::uint32_t(out.size());
    out += char(EndOfText);
    // The record is the last 128 bytes of sauce. After 1000 bytes of text, 200 bytes of sauce put
    // it at 1001 + 200 - 128 = 1073.
    const std::size_t record = out.size() + format.sauce.size() - SauceSize;
    out += format.sauce;
    PutFileSize(out, record, size);
    return out;
}

std::size_t CellBlockBytes(const Grid &grid, CellBounds block)
{
    block = grid.clip(block);
    return block.empty() ? 0
                         : 4 + std::size_t(block.lastCol - block.firstCol + 1) * std::size_t(block.lastRow - block.firstRow + 1);
}

// The caller's buffer must hold CellBlockBytes for the same grid and block. Columns come first,
// then rows, each as two bytes, low byte first: 80 by 25 starts 50 00 19 00 and takes 2004 bytes.
void WriteCellBlock(const Grid &grid, CellBounds block, char *out)
{
    block = grid.clip(block);
    if (block.empty())
        return;
    const int cols = block.lastCol - block.firstCol + 1, rows = block.lastRow - block.firstRow + 1;
    for (int n : {cols, rows})
        *out++ = char(n & 0xFF), *out++ = char(n >> 8);
    for (int r = block.firstRow; r <= block.lastRow; ++r, out += cols)
        std::memcpy(out, grid[std::size_t(r)].data() + block.firstCol, std::size_t(cols));
}

std::string EncodeCellBlock(const Grid &grid, CellBounds block)
{
    std::string out(CellBlockBytes(grid, block), '\0');
    WriteCellBlock(grid, block, out.data());
    return out;
}

bool DecodeCellBlock(std::span<const std::uint8_t> bytes, TextBlock &block)
{
    if (bytes.size() < 4)
        return false;
    const int cols = bytes[0] | bytes[1] << 8, rows = bytes[2] | bytes[3] << 8;
    // The exact length match keeps the row copies below inside bytes.
    if (cols < 1 || cols > MaxCols || rows < 1 || rows > MaxRows
        || bytes.size() != 4 + std::size_t(cols) * std::size_t(rows))
        return false;
    TextBlock decoded;
    // A small block sits at the top left of a grid of at least GridCols by GridRows; rows and
    // widths tell how far it reaches.
    decoded.cells = Grid(std::max(cols, GridCols), std::max(rows, GridRows));
    decoded.rows = decoded.lines = rows;
    decoded.widths.assign(std::size_t(rows), cols);
    for (int r = 0; r < rows; ++r)
        std::memcpy(decoded.cells[std::size_t(r)].data(), bytes.data() + 4 + std::size_t(r) * std::size_t(cols),
                    std::size_t(cols));
    // Assigned last, so refused input leaves the caller's block as it was.
    block = std::move(decoded);
    return true;
}

} // namespace nfo
