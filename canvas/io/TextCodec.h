#pragma once

#include "Grid.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace nfo {

enum class TextEncoding : std::uint8_t { Cp437, Utf8, Utf16LE, Utf16BE };

// Text laid out in cells from the top-left corner, as far as `cols` × `rows`
// reach, with what did not fit counted.
struct TextBlock {
    Grid cells = NewGrid();                  // blank where no character lands
    std::array<std::uint8_t, GridRows> widths{}; // cells up to each row's last character
    int rows = 0;                            // rows that took a line
    int lines = 0;                           // lines in the text
    int longLines = 0;                       // loaded lines that went past the last column
    int charsCut = 0;                        // their characters past it
    int charsBelow = 0;                      // characters of the lines below the last row
    int unmapped = 0;                        // characters code page 437 lacks, laid out as '?'
    TextEncoding encoding = TextEncoding::Cp437;
    bool sauce = false;                      // a SAUCE record was found and left out
};

// Decodes a text file or clipboard text. The encoding is, in this order: a
// UTF-8 or UTF-16 byte-order mark, valid UTF-8 with a multi-byte sequence, or
// else code page 437 bytes. A SAUCE record at the end (with its comments and
// its 0x1A) is left out, and any 0x1A ends the text. CR LF, LF, CR and CR CR
// LF each end a line; a tab goes on to the next multiple of 8.
TextBlock DecodeText(std::span<const std::uint8_t> bytes, int cols = GridCols, int rows = GridRows);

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

// A block of exact codes, for the clipboard: its width and height in a byte
// each, then its codes row by row.
std::string EncodeCellBlock(const Grid &grid, CellBounds block);
// False, and the block untouched, unless the bytes are such a block that fits a new picture.
bool DecodeCellBlock(std::span<const std::uint8_t> bytes, TextBlock &block);

} // namespace nfo
