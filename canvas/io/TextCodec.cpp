#include "TextCodec.h"

#include "Cp437.h"

#include <algorithm>
#include <cstring>

namespace nfo {

namespace {

constexpr std::size_t SauceSize = 128;
constexpr std::size_t CommentLine = 64;
constexpr char32_t EndOfText = 0x1A;
constexpr char32_t NoChar = char32_t(-1);
constexpr char32_t BadChar = char32_t(-2);

bool StartsWith(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view tag)
{
    return at + tag.size() <= bytes.size() && std::memcmp(bytes.data() + at, tag.data(), tag.size()) == 0;
}

// A record with no 0x1A before it is taken only when its fixed fields hold
// what a SAUCE writer puts there, so that text that merely contains "SAUCE00"
// near its end stays text: no line end up to the data type, a date of eight
// digits, and a known data type.
bool PlausibleRecord(std::span<const std::uint8_t> record)
{
    constexpr std::size_t DateAt = 82, DataTypeAt = 94;
    for (std::size_t i = 0; i <= DataTypeAt; ++i)
        if (record[i] == '\r' || record[i] == '\n')
            return false;
    for (std::size_t i = DateAt; i < DateAt + 8; ++i)
        if (record[i] < '0' || record[i] > '9')
            return false;
    return record[DataTypeAt] <= 8;
}

// The bytes before a SAUCE record: found only by its fixed place at the end.
// Its size and line fields are never used; its comment count only where the
// comment block really starts there. `kept` gets the block and the record.
std::span<const std::uint8_t> WithoutSauce(std::span<const std::uint8_t> bytes, std::string &kept)
{
    kept.clear();
    if (bytes.size() < SauceSize || !StartsWith(bytes, bytes.size() - SauceSize, "SAUCE00"))
        return bytes;
    std::size_t end = bytes.size() - SauceSize;
    const std::size_t comments = bytes[end + 104];
    const std::size_t block = 5 + comments * CommentLine;
    if (comments > 0 && end >= block && StartsWith(bytes, end - block, "COMNT"))
        end -= block;
    const bool marked = end > 0 && bytes[end - 1] == EndOfText;
    if (!marked && !PlausibleRecord(bytes.last(SauceSize)))
        return bytes;
    kept.assign(reinterpret_cast<const char *>(bytes.data()) + end, bytes.size() - end);
    return bytes.first(marked ? end - 1 : end);
}

// A MacBinary II header: 128 bytes whose CRC-16/XMODEM over the first 124 is
// in the next two; the data fork follows it, its length at bytes 83 to 86.
std::span<const std::uint8_t> WithoutMacBinary(std::span<const std::uint8_t> bytes, bool &found)
{
    found = false;
    constexpr std::size_t Header = 128;
    if (bytes.size() < Header || bytes[0] != 0 || bytes[1] < 1 || bytes[1] > 63)
        return bytes;
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < 124; ++i) {
        crc ^= std::uint16_t(bytes[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = std::uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    if (crc != (bytes[124] << 8 | bytes[125]))
        return bytes;
    const std::size_t length = std::size_t(bytes[83]) << 24 | std::size_t(bytes[84]) << 16
                               | std::size_t(bytes[85]) << 8 | bytes[86];
    found = true;
    return bytes.subspan(Header, std::min(length, bytes.size() - Header));
}

// The length of a valid UTF-8 sequence at `at`, or 0: no overlong forms, no
// surrogates, nothing past U+10FFFF.
std::size_t Utf8Length(std::span<const std::uint8_t> s, std::size_t at, char32_t &cp)
{
    const std::uint8_t b = s[at];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    std::size_t n;
    char32_t min;
    if ((b & 0xE0) == 0xC0) {
        n = 2, min = 0x80, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3, min = 0x800, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4, min = 0x10000, cp = b & 0x07;
    } else {
        return 0;
    }
    if (at + n > s.size())
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((s[at + i] & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (s[at + i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// Hands out the text's characters one by one: code page 437 bytes are codes
// already; the others are Unicode, mapped later.
template<TextEncoding E>
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> s) : m_s(s) {}

    // The next character; NoChar at the end, BadChar for a malformed sequence.
    char32_t next()
    {
        if (m_at >= m_s.size())
            return NoChar;
        if constexpr (E == TextEncoding::Cp437) {
            return m_s[m_at++];
        } else if constexpr (E == TextEncoding::Utf8) {
            if (m_s[m_at] < 0x80)
                return m_s[m_at++];
            char32_t cp;
            const std::size_t n = Utf8Length(m_s, m_at, cp);
            m_at += n ? n : 1;
            m_multiByte |= n > 1;
            return n ? cp : BadChar;
        } else {
            const char32_t unit = unit16();
            if (unit == NoChar)
                return BadChar;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                const std::size_t keep = m_at;
                const char32_t low = unit16();
                if (low != NoChar && low >= 0xDC00 && low <= 0xDFFF)
                    return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                m_at = keep;
                return BadChar;
            }
            return unit >= 0xDC00 && unit <= 0xDFFF ? BadChar : unit;
        }
    }
    bool sawMultiByte() const { return m_multiByte; }
    // After a CR: how many lines the CR and the CRs right after it end. A run
    // of CRs with an LF after it ends one line, and the LF is taken too; a
    // run without one ends a line per CR, and what follows it is left.
    int lineEndsOfCr(bool &withLf)
    {
        int crs = 1;
        std::size_t before = m_at;
        char32_t c = next();
        while (c == '\r') {
            ++crs;
            before = m_at;
            c = next();
        }
        withLf = c == '\n';
        if (withLf)
            return 1;
        m_at = before;
        return crs;
    }

private:
    char32_t unit16()
    {
        if (m_at + 2 > m_s.size()) {
            m_at = m_s.size();
            return NoChar;
        }
        const std::uint8_t a = m_s[m_at], b = m_s[m_at + 1];
        m_at += 2;
        return E == TextEncoding::Utf16LE ? char32_t(a | b << 8) : char32_t(b | a << 8);
    }

    std::span<const std::uint8_t> m_s;
    std::size_t m_at = 0;
    bool m_multiByte = false;
};

// The text's bytes and encoding, with any byte-order mark and SAUCE record
// left out and the text ended at its first 0x1A byte. Without a mark, UTF-8
// is only a guess, to be tried.
std::span<const std::uint8_t> Body(std::span<const std::uint8_t> bytes, TextBlock &out, bool &guess)
{
    guess = false;
    bytes = WithoutMacBinary(bytes, out.macBinary);
    bytes = WithoutSauce(bytes, out.format.sauce);
    out.format.byteOrderMark = true;
    if (StartsWith(bytes, 0, "\xFF\xFE")) {
        out.format.encoding = TextEncoding::Utf16LE;
        return bytes.subspan(2);
    }
    if (StartsWith(bytes, 0, "\xFE\xFF")) {
        out.format.encoding = TextEncoding::Utf16BE;
        return bytes.subspan(2);
    }
    const bool bom = StartsWith(bytes, 0, "\xEF\xBB\xBF");
    out.format.byteOrderMark = bom;
    if (bom)
        bytes = bytes.subspan(3);
    // In these encodings the byte 0x1A is always the character itself.
    const auto eof = std::find(bytes.begin(), bytes.end(), std::uint8_t(EndOfText));
    bytes = bytes.first(std::size_t(eof - bytes.begin()));
    out.format.encoding = TextEncoding::Utf8;
    guess = !bom;
    return bytes;
}

} // namespace

namespace {

// The lines as they are read: each row's codes up to its last character.
struct Rows {
    std::vector<std::uint8_t> codes;
    std::vector<std::size_t> starts{0};
    int widest = 0; // trailing blanks left out
};

// Whether a character is one that text art written in UTF-8 holds: one that
// code page 437 has, a Latin letter or sign, general punctuation, or box
// drawing, a block or a shape. Code page 437 bytes that happen to be valid
// UTF-8 give Arabic, Syriac, CJK and the like instead.
bool LikelyInTextArt(char32_t c)
{
    return Cp437FromUnicode(c) || (c >= 0xA0 && c <= 0x24F) || (c >= 0x2000 && c <= 0x206F)
           || (c >= 0x2500 && c <= 0x25FF);
}

// Lays the characters out in rows, counting what does not fit. Trying, it
// gives up at the first malformed sequence, or at a character text art would
// not hold; `multiByte` tells whether there was any character beyond ASCII.
template<TextEncoding E, bool Trying = false>
bool Layout(std::span<const std::uint8_t> body, int cols, int rows, TextBlock &out, Rows &laid,
            bool *multiByte = nullptr)
{
    Reader<E> reader(body);
    constexpr bool unicode = E != TextEncoding::Cp437;
    int row = 0, col = 0, inked = 0;
    bool lineHasText = false, cutThisLine = false;
    int crLines = 0, lfLines = 0;
    auto endLine = [&] {
        ++out.lines;
        if (row < rows) {
            out.rows = row + 1;
            out.longLines += cutThisLine;
            out.widths.push_back(col);
            laid.widest = std::max(laid.widest, inked);
            laid.starts.push_back(laid.codes.size());
        }
        ++row;
        col = inked = 0;
        lineHasText = cutThisLine = false;
    };
    for (char32_t c = reader.next(); c != NoChar; c = reader.next()) {
        if constexpr (Trying)
            if (c == BadChar || (c >= 0x80 && !LikelyInTextArt(c)))
                return false;
        if (c == EndOfText && unicode)
            break;
        if (c == '\n') {
            ++lfLines;
            endLine();
            continue;
        }
        if (c == '\r') {
            bool withLf = false;
            const int ends = reader.lineEndsOfCr(withLf);
            crLines += withLf;
            for (int i = 0; i < ends; ++i)
                endLine();
            continue;
        }
        lineHasText = true;
        if (c == '\t') {
            const int to = (col / 8 + 1) * 8;
            if (row < rows)
                for (; col < std::min(to, cols); ++col)
                    laid.codes.push_back(BlankChar);
            col = std::max(col, to);
            continue;
        }
        std::uint8_t code;
        if constexpr (!unicode) {
            code = std::uint8_t(c);
        } else if (auto mapped = Cp437FromUnicode(c)) {
            code = *mapped;
        } else {
            code = '?';
            if (row < rows && col < cols)
                ++out.unmapped;
        }
        const bool blank = code == BlankChar;
        if (row >= rows) {
            out.charsBelow += !blank;
            continue;
        }
        if (col >= cols) {
            out.charsCut += !blank;
            cutThisLine |= !blank;
            ++col;
            continue;
        }
        laid.codes.push_back(code);
        ++col;
        if (!blank)
            inked = col;
    }
    if (lineHasText)
        endLine();
    out.format.lineEnd = lfLines > crLines ? "\n" : "\r\n";
    if constexpr (E == TextEncoding::Utf8)
        if (multiByte)
            *multiByte = reader.sawMultiByte();
    return true;
}

} // namespace

TextBlock DecodeText(std::span<const std::uint8_t> bytes, int cols, int rows)
{
    TextBlock out;
    cols = std::clamp(cols, 0, MaxCols);
    rows = std::clamp(rows, 0, MaxRows);
    bool guess;
    const auto body = Body(bytes, out, guess);
    Rows laid;
    bool laidOut = false;
    if (guess) {
        // Valid UTF-8 with a multi-byte sequence, whose characters text art
        // would hold, is UTF-8; plain ASCII lays out the same either way;
        // anything else is code page 437.
        TextBlock tried = out;
        bool multiByte = false;
        if (Layout<TextEncoding::Utf8, true>(body, cols, rows, tried, laid, &multiByte)) {
            tried.format.encoding = multiByte ? TextEncoding::Utf8 : TextEncoding::Cp437;
            out = std::move(tried);
            laidOut = true;
        } else {
            laid = Rows{};
            out.format.encoding = TextEncoding::Cp437;
        }
    }
    if (!laidOut)
        switch (out.format.encoding) {
        case TextEncoding::Cp437: Layout<TextEncoding::Cp437>(body, cols, rows, out, laid); break;
        case TextEncoding::Utf8: Layout<TextEncoding::Utf8>(body, cols, rows, out, laid); break;
        case TextEncoding::Utf16LE: Layout<TextEncoding::Utf16LE>(body, cols, rows, out, laid); break;
        case TextEncoding::Utf16BE: Layout<TextEncoding::Utf16BE>(body, cols, rows, out, laid); break;
        }
    out.cells = Grid(std::min(std::max(GridCols, laid.widest), std::max(cols, 1)),
                     std::min(std::max(GridRows, out.rows), std::max(rows, 1)));
    for (int r = 0; r < out.rows; ++r) {
        const std::size_t from = laid.starts[std::size_t(r)], to = laid.starts[std::size_t(r) + 1];
        const std::size_t n = std::min(to - from, std::size_t(out.cells.width()));
        std::copy_n(laid.codes.begin() + std::ptrdiff_t(from), n, out.cells[std::size_t(r)].begin());
        out.widths[std::size_t(r)] = std::min(out.widths[std::size_t(r)], out.cells.width());
    }
    return out;
}

UnsafeCells FindUnsafeCells(const Grid &grid)
{
    UnsafeCells found;
    const std::uint8_t *cells = grid.data();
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
        int end = block.lastCol + 1;
        while (end > block.firstCol && writtenAsSpace(row[std::size_t(end - 1)]))
            --end;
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
        const char hi = char(cp >> 8), lo = char(cp & 0xFF);
        units += encoding == TextEncoding::Utf16LE ? lo : hi;
        units += encoding == TextEncoding::Utf16LE ? hi : lo;
    }
    return units;
}

std::string EncodeTextFile(const Grid &grid, const TextFormat &format)
{
    std::string out;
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
    const auto size = std::uint32_t(out.size());
    out += char(EndOfText);
    const std::size_t record = out.size() + format.sauce.size() - SauceSize;
    out += format.sauce;
    constexpr std::size_t FileSizeAt = 90;
    for (int i = 0; i < 4; ++i)
        out[record + FileSizeAt + std::size_t(i)] = char(size >> (8 * i) & 0xFF);
    return out;
}

std::string EncodeCellBlock(const Grid &grid, CellBounds block)
{
    block = grid.clip(block);
    const int cols = block.lastCol - block.firstCol + 1, rows = block.lastRow - block.firstRow + 1;
    if (cols <= 0 || rows <= 0)
        return {};
    std::string out;
    out.reserve(4 + std::size_t(cols) * std::size_t(rows));
    for (int n : {cols, rows})
        out += char(n & 0xFF), out += char(n >> 8);
    for (int r = block.firstRow; r <= block.lastRow; ++r)
        out.append(reinterpret_cast<const char *>(grid[std::size_t(r)].data()) + block.firstCol, std::size_t(cols));
    return out;
}

bool DecodeCellBlock(std::span<const std::uint8_t> bytes, TextBlock &block)
{
    if (bytes.size() < 4)
        return false;
    const int cols = bytes[0] | bytes[1] << 8, rows = bytes[2] | bytes[3] << 8;
    if (cols < 1 || cols > MaxCols || rows < 1 || rows > MaxRows
        || bytes.size() != 4 + std::size_t(cols) * std::size_t(rows))
        return false;
    TextBlock decoded;
    decoded.cells = Grid(std::max(cols, GridCols), std::max(rows, GridRows));
    decoded.rows = decoded.lines = rows;
    decoded.widths.assign(std::size_t(rows), cols);
    for (int r = 0; r < rows; ++r)
        std::memcpy(decoded.cells[std::size_t(r)].data(), bytes.data() + 4 + std::size_t(r) * std::size_t(cols),
                    std::size_t(cols));
    block = std::move(decoded);
    return true;
}

} // namespace nfo
