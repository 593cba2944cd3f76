#pragma once

#include "Grid.h"
#include "TextFormat.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nfo {

// The largest picture's text, in UTF-16 with a few blanks to spare: a larger
// text file is not read.
inline constexpr std::int64_t MaxTextFile = std::int64_t(32) << 20;

// Text laid out in cells from the top-left corner, in a picture as wide as
// its widest line and as tall as its lines (at least a new picture's size,
// at most `cols` x `rows`), with what did not fit counted.
struct TextBlock {
    Grid cells;                  // blank where no character lands
    std::vector<int> widths;     // for each row taken: the cells up to its last character
    int rows = 0;                // rows that took a line
    int lines = 0;               // lines in the text
    int longLines = 0;           // loaded lines with characters past the last column
    int charsCut = 0;            // their characters past it, blanks not counted
    int charsBelow = 0;          // characters of the lines below the last row, blanks not counted
    int unmapped = 0;            // characters code page 437 lacks, laid out as '?'
    bool macBinary = false;      // a MacBinary header was skipped, and only the data read
    TextFormat format;
};

// Decodes a text file or clipboard text. A MacBinary II header is skipped,
// with what follows the data. The encoding is, in this order: a UTF-8 or
// UTF-16 byte-order mark, valid UTF-8 with a multi-byte sequence whose
// characters are all ones that text art holds (those of code page 437, Latin
// letters and signs, general punctuation, box drawing, blocks and shapes),
// or else code page 437 bytes. A SAUCE record at the end (with its comments and its
// 0x1A) is kept apart, and any 0x1A ends the text. LF, any run of CRs before
// an LF, and a CR on its own each end a line; a tab goes on to the next
// multiple of 8.
TextBlock DecodeText(std::span<const std::uint8_t> bytes, int cols = MaxCols, int rows = MaxRows);

// Codes that a text file cannot hold as themselves: a viewer reads them as
// NUL, tab, line end, end of file or escape.
constexpr bool UnsafeInText(std::uint8_t code)
{
    return code == 0 || code == 9 || code == 10 || code == 13 || code == 26 || code == 27;
}

struct UnsafeCells {
    int count = 0;
    Cell first{};
};
UnsafeCells FindUnsafeCells(const Grid &grid);

// The cells of `block`, one line per row, each ended by `lineEnd`, with the
// trailing blanks of each row and the trailing blank rows left out. Code page
// 437 writes the codes as bytes, the unsafe ones as spaces; UTF-8 writes each
// code's graphic, and 0 as a space.
std::string EncodeText(const Grid &grid, CellBounds block, TextEncoding encoding, std::string_view lineEnd);
inline std::string EncodeText(const Grid &grid, TextEncoding encoding, std::string_view lineEnd = "\r\n")
{
    return EncodeText(grid, grid.bounds(), encoding, lineEnd);
}

// The picture as a text file in `format`: its byte-order mark when it had
// one (UTF-16 always has), the text, and then its SAUCE record after a 0x1A,
// with the record's file size set to the text's.
std::string EncodeTextFile(const Grid &grid, const TextFormat &format);

// A block of exact codes, for the clipboard: its width and height in two
// bytes each, low byte first, then its codes row by row.
std::string EncodeCellBlock(const Grid &grid, CellBounds block);
// False, and the block untouched, unless the bytes are such a block that fits the largest picture.
bool DecodeCellBlock(std::span<const std::uint8_t> bytes, TextBlock &block);

} // namespace nfo
