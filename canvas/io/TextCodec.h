#pragma once

#include "Grid.h"
#include "TextFormat.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nfo {

// The largest picture's text, in UTF-16 with a few blanks to spare: a larger
// text file is not read.
inline constexpr std::int64_t MaxTextFile = std::int64_t(32) << 20;

// Text laid out in cells from the top-left corner, in a picture as wide as
// its widest line and as tall as its lines (at least a new picture's width
// and one row, at most `cols` x `rows`), with what did not fit counted.
struct TextBlock {
    Grid cells;                  // blank where no character lands
    std::vector<int> widths;     // for each row taken: the cells up to its last character
    int rows = 0;                // rows that took a line
    int lines = 0;               // lines in the text
    int longLines = 0;           // loaded lines with characters past the last column
    int charsCut = 0;            // their characters past it, blanks not counted
    int charsBelow = 0;          // characters of the lines below the last row, blanks not counted
    int unmapped = 0;            // characters code page 437 lacks, laid out as '?'
    int ansiCodes = 0;           // ANSI escape sequences: cursor moves laid out, the rest dropped
    int ansiDropped = 0;         // those dropped: colours, modes, moves up and the like
    bool macBinary = false;      // a MacBinary header was skipped, and only the data read
    // Where a 0x1A ended the text with bytes after it that are not a SAUCE
    // block: the line it is on, and how many bytes follow it; -1 when none.
    int endMarkLine = -1;
    std::size_t bytesAfterEnd = 0;
    TextFormat format;
};

// What a line of a text file held that its cells do not: a save that
// writes the line anew loses it.
enum LineLoss : std::uint8_t {
    LostColumns = 1,    // characters past the last column
    LostCharacters = 2, // characters code page 437 lacks, shown as '?'
    LostControls = 4,   // control characters of UTF-8 or UTF-16 text, shown as their glyphs
    LostAnsi = 8,       // ANSI escape sequences, laid out or dropped
};

// A text file as it was opened: its bytes, where each of its lines lies in
// them, and the picture they gave.
struct TextSource {
    struct Line {
        std::size_t start, end, next; // its characters, then its line end up to the next line
        std::uint8_t lost = 0;        // LineLoss flags
    };
    std::string bytes;
    // The text file within a MacBinary wrapper (its data fork), else all of it.
    std::size_t dataStart = 0, dataEnd = 0;
    std::size_t textStart = 0; // after a byte-order mark
    // Where the text stops: a 0x1A, the comment block, the SAUCE record or the data's end.
    std::size_t textEnd = 0;
    // The SAUCE record's 128 bytes, when there is one.
    std::optional<std::size_t> sauceRecord;
    std::vector<Line> lines; // each row's line
    std::size_t below = 0;   // where the lines past the last row start; textEnd when none
    bool macBinary = false;
    Grid cells;              // the picture as opened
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
// The same for a file opened as a picture: its format keeps the file as its source.
TextBlock DecodeTextFile(std::string bytes);

// Codes that a text file cannot hold as themselves: a viewer reads them as
// NUL, tab, line end, end of file or escape.
constexpr bool UnsafeInText(std::uint8_t code)
{
    return code == 0 || code == 9 || code == 10 || code == 13 || code == 26 || code == 27;
}

// Where a row's text ends, between `first` and `last`: after its last cell
// that is not written as a space. Unicode text writes NUL as a space; code
// page 437 text every code that it cannot hold.
inline int TextRowEnd(Grid::ConstRow row, int first, int last, bool unicode)
{
    int end = last + 1;
    while (end > first && (row[std::size_t(end - 1)] == BlankChar
                           || (unicode ? row[std::size_t(end - 1)] == 0 : UnsafeInText(row[std::size_t(end - 1)]))))
        --end;
    return end;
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
// with the record's file size set to the text's. With a source in the same
// encoding, the file as it was opened with only the lines that changed
// written anew (trailing blanks trimmed, the source's usual line end), and
// everything around the text (a MacBinary wrapper, the byte-order mark, what
// follows a 0x1A, the comment block and the SAUCE record) as it was, the
// record's file size updated.
std::string EncodeTextFile(const Grid &grid, const TextFormat &format);

// Which of the file's lines each row is, for a save in `format`: a row that
// holds what a line gave when the file was opened is that line, found again
// in order after lines were inserted or deleted above it, and is written as
// its own bytes; any other row is written anew from its cells, and `line`
// says which line it took the place of (-1 for a row that is new).
struct RowLines {
    std::vector<int> line;
    std::vector<bool> anew;
};
RowLines MatchRows(const Grid &grid, const TextFormat &format);
// The first row written anew whose line held what its cells do not show, and what.
struct LineLossAt {
    int row = -1;
    std::uint8_t lost = 0;
};
LineLossAt FirstLineLoss(const Grid &grid, const TextFormat &format);
// The cells that a text file cannot hold as themselves, among those written anew.
UnsafeCells FindUnsafeCells(const Grid &grid, const TextFormat &format);
// Those cells, which a code page 437 save writes as spaces.
std::vector<Cell> CellsWrittenAsSpaces(const Grid &grid, const TextFormat &format);

// A block of exact codes, for the clipboard: its width and height in two
// bytes each, low byte first, then its codes row by row.
std::string EncodeCellBlock(const Grid &grid, CellBounds block);
// The same written into `out`, which holds CellBlockBytes of it: 0 for a block outside the grid.
std::size_t CellBlockBytes(const Grid &grid, CellBounds block);
void WriteCellBlock(const Grid &grid, CellBounds block, char *out);
// False, and the block untouched, unless the bytes are such a block that fits the largest picture.
bool DecodeCellBlock(std::span<const std::uint8_t> bytes, TextBlock &block);

} // namespace nfo
