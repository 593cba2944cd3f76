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
// comment block really starts there.
std::span<const std::uint8_t> WithoutSauce(std::span<const std::uint8_t> bytes, bool &found)
{
    found = false;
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
    found = true;
    return bytes.first(marked ? end - 1 : end);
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
    // The next character without taking it.
    char32_t peek(int ahead = 0)
    {
        const std::size_t keep = m_at;
        char32_t c = next();
        for (int i = 0; i < ahead && c != NoChar; ++i)
            c = next();
        m_at = keep;
        return c;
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
    bytes = WithoutSauce(bytes, out.sauce);
    if (StartsWith(bytes, 0, "\xFF\xFE")) {
        out.encoding = TextEncoding::Utf16LE;
        return bytes.subspan(2);
    }
    if (StartsWith(bytes, 0, "\xFE\xFF")) {
        out.encoding = TextEncoding::Utf16BE;
        return bytes.subspan(2);
    }
    const bool bom = StartsWith(bytes, 0, "\xEF\xBB\xBF");
    if (bom)
        bytes = bytes.subspan(3);
    // In these encodings the byte 0x1A is always the character itself.
    const auto eof = std::find(bytes.begin(), bytes.end(), std::uint8_t(EndOfText));
    bytes = bytes.first(std::size_t(eof - bytes.begin()));
    out.encoding = TextEncoding::Utf8;
    guess = !bom;
    return bytes;
}

} // namespace

namespace {

// Lays the characters out in cells, counting what does not fit. Trying, it
// gives up at the first malformed sequence; `multiByte` tells whether there
// was any character beyond ASCII.
template<TextEncoding E, bool Trying = false>
bool Layout(std::span<const std::uint8_t> body, int cols, int rows, TextBlock &out, bool *multiByte = nullptr)
{
    Reader<E> reader(body);
    constexpr bool unicode = E != TextEncoding::Cp437;
    int row = 0, col = 0;
    bool lineHasText = false, cutThisLine = false;
    auto endLine = [&] {
        ++out.lines;
        if (row < rows) {
            out.rows = row + 1;
            out.longLines += cutThisLine;
        }
        ++row;
        col = 0;
        lineHasText = cutThisLine = false;
    };
    for (char32_t c = reader.next(); c != NoChar; c = reader.next()) {
        if constexpr (Trying)
            if (c == BadChar)
                return false;
        if (c == EndOfText && unicode)
            break;
        if (c == '\n') {
            endLine();
            continue;
        }
        if (c == '\r') {
            // CR LF and CR CR LF end one line, like a lone CR.
            if (reader.peek() == '\n')
                reader.next();
            else if (reader.peek() == '\r' && reader.peek(1) == '\n')
                reader.next(), reader.next();
            endLine();
            continue;
        }
        lineHasText = true;
        if (c == '\t') {
            col = (col / 8 + 1) * 8;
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
        if (row >= rows) {
            ++out.charsBelow;
            continue;
        }
        if (col >= cols) {
            ++out.charsCut;
            cutThisLine = true;
            continue;
        }
        out.cells[std::size_t(row)][std::size_t(col)] = code;
        ++col;
        out.widths[std::size_t(row)] = std::uint8_t(col);
    }
    if (lineHasText)
        endLine();
    if constexpr (E == TextEncoding::Utf8)
        if (multiByte)
            *multiByte = reader.sawMultiByte();
    return true;
}

} // namespace

TextBlock DecodeText(std::span<const std::uint8_t> bytes, int cols, int rows)
{
    TextBlock out;
    cols = std::clamp(cols, 0, out.cells.width());
    rows = std::clamp(rows, 0, std::min(out.cells.height(), int(out.widths.size())));
    bool guess;
    const auto body = Body(bytes, out, guess);
    if (guess) {
        // Valid UTF-8 with a multi-byte sequence is UTF-8; plain ASCII lays
        // out the same either way; anything else is code page 437.
        TextBlock tried = out;
        bool multiByte = false;
        if (Layout<TextEncoding::Utf8, true>(body, cols, rows, tried, &multiByte)) {
            tried.encoding = multiByte ? TextEncoding::Utf8 : TextEncoding::Cp437;
            return tried;
        }
        out.encoding = TextEncoding::Cp437;
    }
    switch (out.encoding) {
    case TextEncoding::Cp437: Layout<TextEncoding::Cp437>(body, cols, rows, out); break;
    case TextEncoding::Utf8: Layout<TextEncoding::Utf8>(body, cols, rows, out); break;
    case TextEncoding::Utf16LE: Layout<TextEncoding::Utf16LE>(body, cols, rows, out); break;
    case TextEncoding::Utf16BE: Layout<TextEncoding::Utf16BE>(body, cols, rows, out); break;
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
    const bool utf8 = encoding == TextEncoding::Utf8;
    auto writtenAsSpace = [utf8](std::uint8_t code) {
        return code == BlankChar || (utf8 ? code == 0 : UnsafeInText(code));
    };
    block = grid.clip(block);
    std::string out;
    std::size_t kept = 0; // the length up to the last row with text
    const auto &graphics = Utf8Graphics();
    for (int r = block.firstRow; r <= block.lastRow; ++r) {
        const Grid::ConstRow row = grid[std::size_t(r)];
        int end = block.lastCol + 1;
        while (end > block.firstCol && writtenAsSpace(row[std::size_t(end - 1)]))
            --end;
        for (int c = block.firstCol; c < end; ++c) {
            const std::uint8_t code = row[std::size_t(c)];
            if (utf8)
                out += graphics[code];
            else
                out += writtenAsSpace(code) ? ' ' : char(code);
        }
        if (end > block.firstCol)
            kept = out.size() + lineEnd.size();
        out += lineEnd;
    }
    out.resize(kept);
    return out;
}

std::string EncodeCellBlock(const Grid &grid, CellBounds block)
{
    block = grid.clip(block);
    const int cols = block.lastCol - block.firstCol + 1, rows = block.lastRow - block.firstRow + 1;
    if (cols <= 0 || rows <= 0)
        return {};
    std::string out;
    out.reserve(2 + std::size_t(cols * rows));
    out += char(cols);
    out += char(rows);
    for (int r = block.firstRow; r <= block.lastRow; ++r)
        out.append(reinterpret_cast<const char *>(grid[std::size_t(r)].data()) + block.firstCol, std::size_t(cols));
    return out;
}

bool DecodeCellBlock(std::span<const std::uint8_t> bytes, TextBlock &block)
{
    if (bytes.size() < 2)
        return false;
    const int cols = bytes[0], rows = bytes[1];
    TextBlock decoded;
    if (cols < 1 || cols > decoded.cells.width() || rows < 1 || rows > decoded.cells.height()
        || bytes.size() != 2 + std::size_t(cols * rows))
        return false;
    block = std::move(decoded);
    block.rows = block.lines = rows;
    for (int r = 0; r < rows; ++r) {
        std::memcpy(block.cells[std::size_t(r)].data(), bytes.data() + 2 + r * cols, std::size_t(cols));
        block.widths[std::size_t(r)] = std::uint8_t(cols);
    }
    return true;
}

} // namespace nfo
