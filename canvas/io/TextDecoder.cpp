#include "TextCodec.h"

#include "Cp437.h"
#include "TextFileParts.h"

#include <algorithm>
#include <cstring>

namespace nfo {

namespace detail {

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

} // namespace detail

namespace {

using detail::EndOfText;
using detail::SauceSize;
using detail::Utf8Length;

constexpr std::size_t CommentLine = 64;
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
    std::size_t pos() const { return m_at; }
    static constexpr std::size_t Unit = E == TextEncoding::Utf16LE || E == TextEncoding::Utf16BE ? 2 : 1;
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

// Where the parts of a text file lie, as offsets into its bytes.
struct Parts {
    std::size_t dataStart = 0, dataEnd = 0, textStart = 0, textEnd = 0;
    std::optional<std::size_t> sauceRecord;
};

// The text's bytes and encoding, with any byte-order mark and SAUCE record
// left out and the text ended at its first 0x1A byte. Without a mark, UTF-8
// is only a guess, to be tried.
std::span<const std::uint8_t> Body(std::span<const std::uint8_t> bytes, TextBlock &out, bool &guess, Parts &parts)
{
    const std::uint8_t *const file = bytes.data();
    auto at = [file](const std::uint8_t *p) { return std::size_t(p - file); };
    guess = false;
    bytes = WithoutMacBinary(bytes, out.macBinary);
    parts.dataStart = at(bytes.data());
    parts.dataEnd = parts.dataStart + bytes.size();
    bytes = WithoutSauce(bytes, out.format.sauce);
    if (out.format.sauce.size() >= SauceSize)
        parts.sauceRecord = parts.dataEnd - SauceSize;
    const std::size_t sauceStart = parts.dataEnd - out.format.sauce.size();
    out.format.byteOrderMark = true;
    auto text = [&](std::span<const std::uint8_t> body) {
        parts.textStart = at(body.data());
        parts.textEnd = parts.textStart + body.size();
        return body;
    };
    if (StartsWith(bytes, 0, "\xFF\xFE")) {
        out.format.encoding = TextEncoding::Utf16LE;
        return text(bytes.subspan(2));
    }
    if (StartsWith(bytes, 0, "\xFE\xFF")) {
        out.format.encoding = TextEncoding::Utf16BE;
        return text(bytes.subspan(2));
    }
    const bool bom = StartsWith(bytes, 0, "\xEF\xBB\xBF");
    out.format.byteOrderMark = bom;
    if (bom)
        bytes = bytes.subspan(3);
    // In these encodings the byte 0x1A is always the character itself.
    const auto eof = std::find(bytes.begin(), bytes.end(), std::uint8_t(EndOfText));
    const std::size_t kept = std::size_t(eof - bytes.begin());
    if (eof != bytes.end() && at(bytes.data()) + kept + 1 < sauceStart)
        out.bytesAfterEnd = sauceStart - (at(bytes.data()) + kept + 1);
    out.format.encoding = TextEncoding::Utf8;
    guess = !bom;
    return text(bytes.first(kept));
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
// Where the lines lie, for a source: offsets into the file, the body's first
// byte at `base`.
struct LineSink {
    std::vector<TextSource::Line> *lines = nullptr;
    std::size_t base = 0;
    std::size_t below = 0, stop = 0;
};

// An ANSI control sequence, after its ESC: "[", parameters, and a final
// byte. Only the first parameter is kept; -1 when it was left out.
struct ControlSequence {
    char32_t final = 0;
    int first = -1;
    bool privateMode = false; // "?" and the like: a terminal's modes
};

template<TextEncoding E>
bool ReadControlSequence(Reader<E> &reader, ControlSequence &seq)
{
    Reader<E> look = reader;
    if (look.next() != '[')
        return false;
    int value = -1, params = 0;
    // A sequence is short; a long run of digits is text, not a code.
    for (int i = 0; i < 32; ++i) {
        const char32_t c = look.next();
        if (c >= '0' && c <= '9') {
            value = std::min(std::max(value, 0) * 10 + int(c - '0'), 1 << 20);
        } else if (c == ';' || c == ':') {
            if (params++ == 0)
                seq.first = value;
            value = -1;
        } else if (c >= 0x3C && c <= 0x3F) {
            seq.privateMode = true;
        } else if (c >= 0x40 && c <= 0x7E) {
            if (params == 0)
                seq.first = value;
            seq.final = c;
            reader = look;
            return true;
        } else if (c < 0x20 || c > 0x2F) {
            return false;
        }
    }
    return false;
}

template<TextEncoding E, bool Trying = false>
bool Layout(std::span<const std::uint8_t> body, int cols, int rows, TextBlock &out, Rows &laid,
            bool *multiByte = nullptr, LineSink *sink = nullptr)
{
    Reader<E> reader(body);
    constexpr bool unicode = E != TextEncoding::Cp437;
    constexpr std::size_t unit = Reader<E>::Unit;
    int row = 0, col = 0, inked = 0;
    bool lineHasText = false, cutThisLine = false;
    std::uint8_t lost = 0;
    std::size_t lineStart = 0;
    int crLines = 0, lfLines = 0, loneCrLines = 0;
    if (sink)
        sink->below = sink->stop = sink->base + body.size();
    // Where ESC[s saved the cursor.
    Cell saved{-1, 0};
    // The codes laid in this row so far; a cursor moved back writes over them.
    auto laidInRow = [&laid] { return int(laid.codes.size() - laid.starts.back()); };
    auto endLine = [&](std::size_t contentEnd, std::size_t next) {
        ++out.lines;
        if (row < rows) {
            out.rows = row + 1;
            out.longLines += cutThisLine;
            out.widths.push_back(std::max(col, laidInRow()));
            laid.widest = std::max(laid.widest, inked);
            laid.starts.push_back(laid.codes.size());
            if (sink)
                sink->lines->push_back({sink->base + lineStart, sink->base + contentEnd, sink->base + next,
                                        std::uint8_t(lost | (cutThisLine ? LostColumns : 0))});
        } else if (row == rows && sink) {
            sink->below = sink->base + lineStart;
        }
        ++row;
        col = inked = 0;
        lost = 0;
        lineStart = next;
        lineHasText = cutThisLine = false;
    };
    std::size_t before = 0;
    for (char32_t c = reader.next(); c != NoChar; before = reader.pos(), c = reader.next()) {
        if constexpr (Trying)
            if (c == BadChar || (c >= 0x80 && !LikelyInTextArt(c)))
                return false;
        if (c == EndOfText && unicode) {
            if (sink)
                sink->stop = sink->base + before;
            break;
        }
        if (c == '\n') {
            ++lfLines;
            endLine(before, reader.pos());
            continue;
        }
        if (c == '\r') {
            bool withLf = false;
            const int ends = reader.lineEndsOfCr(withLf);
            crLines += withLf;
            if (withLf) {
                endLine(before, reader.pos());
            } else {
                loneCrLines += ends;
                for (int i = 0; i < ends; ++i)
                    endLine(i == 0 ? before : lineStart, before + std::size_t(i + 1) * unit);
            }
            continue;
        }
        ControlSequence seq;
        if (c == 0x1B && ReadControlSequence(reader, seq)) {
            // Cursor moves are laid out; colours, modes and the rest are dropped.
            lineHasText = true;
            ++out.ansiCodes;
            if (row < rows)
                lost |= LostAnsi;
            const int n = std::clamp(seq.first, 1, 1 << 20);
            if (seq.privateMode) {
                ++out.ansiDropped;
            } else if (seq.final == 'C') {
                col = std::min(col + n, 1 << 20);
            } else if (seq.final == 'D') {
                col = std::max(col - n, 0);
            } else if (seq.final == 's') {
                saved = {row, col};
            } else if (seq.final == 'u' && saved.row == row) {
                col = saved.col;
            } else if (seq.final == 'B') {
                // Down, in the same column: the rows between are blank lines.
                const int keep = col;
                for (int i = 0; i < std::min(n, MaxRows + 1); ++i) {
                    endLine(i == 0 ? before : reader.pos(), reader.pos());
                    lineHasText = true;
                }
                col = keep;
            } else {
                ++out.ansiDropped;
            }
            continue;
        }
        if (unicode && c != '\t' && (c < 0x20 || c == 0x7F) && row < rows)
            lost |= LostControls;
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
            if (row < rows && col < cols) {
                ++out.unmapped;
                lost |= LostCharacters;
            }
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
        // The blanks a tab or a cursor move passed over go in first.
        const int laidHere = laidInRow();
        if (col == laidHere) {
            laid.codes.push_back(code);
        } else if (col < laidHere) {
            laid.codes[laid.starts.back() + std::size_t(col)] = code;
        } else {
            laid.codes.resize(laid.starts.back() + std::size_t(col), BlankChar);
            laid.codes.push_back(code);
        }
        ++col;
        if (!blank)
            inked = std::max(inked, col);
    }
    if (lineHasText)
        endLine(reader.pos(), reader.pos());
    // The end most lines have; CR LF where none is ahead.
    out.format.lineEnd = loneCrLines > lfLines && loneCrLines > crLines ? "\r" : lfLines > crLines ? "\n" : "\r\n";
    if constexpr (E == TextEncoding::Utf8)
        if (multiByte)
            *multiByte = reader.sawMultiByte();
    return true;
}

} // namespace

namespace {

TextBlock Decode(std::span<const std::uint8_t> bytes, int cols, int rows, TextSource *source)
{
    TextBlock out;
    cols = std::clamp(cols, 0, MaxCols);
    rows = std::clamp(rows, 0, MaxRows);
    bool guess;
    Parts parts;
    const auto body = Body(bytes, out, guess, parts);
    Rows laid;
    LineSink sink;
    if (source)
        sink = {&source->lines, parts.textStart};
    LineSink *const lines = source ? &sink : nullptr;
    bool laidOut = false;
    if (guess) {
        // Valid UTF-8 with a multi-byte sequence, whose characters text art
        // would hold, is UTF-8; plain ASCII lays out the same either way;
        // anything else is code page 437.
        TextBlock tried = out;
        bool multiByte = false;
        if (Layout<TextEncoding::Utf8, true>(body, cols, rows, tried, laid, &multiByte, lines)) {
            tried.format.encoding = multiByte ? TextEncoding::Utf8 : TextEncoding::Cp437;
            out = std::move(tried);
            laidOut = true;
            // As code page 437, its control bytes are codes, written back as themselves.
            if (source && !multiByte)
                for (TextSource::Line &line : source->lines)
                    line.lost &= std::uint8_t(~LostControls);
        } else {
            laid = Rows{};
            if (source)
                source->lines.clear();
            out.format.encoding = TextEncoding::Cp437;
        }
    }
    if (!laidOut)
        switch (out.format.encoding) {
        case TextEncoding::Cp437: Layout<TextEncoding::Cp437>(body, cols, rows, out, laid, nullptr, lines); break;
        case TextEncoding::Utf8: Layout<TextEncoding::Utf8>(body, cols, rows, out, laid, nullptr, lines); break;
        case TextEncoding::Utf16LE: Layout<TextEncoding::Utf16LE>(body, cols, rows, out, laid, nullptr, lines); break;
        case TextEncoding::Utf16BE: Layout<TextEncoding::Utf16BE>(body, cols, rows, out, laid, nullptr, lines); break;
        }
    out.cells = Grid(std::min(std::max(GridCols, laid.widest), std::max(cols, 1)),
                     std::min(std::max(1, out.rows), std::max(rows, 1)));
    for (int r = 0; r < out.rows; ++r) {
        const std::size_t from = laid.starts[std::size_t(r)], to = laid.starts[std::size_t(r) + 1];
        const std::size_t n = std::min(to - from, std::size_t(out.cells.width()));
        std::copy_n(laid.codes.begin() + std::ptrdiff_t(from), n, out.cells[std::size_t(r)].begin());
        out.widths[std::size_t(r)] = std::min(out.widths[std::size_t(r)], out.cells.width());
    }
    const bool unicode = out.format.encoding != TextEncoding::Cp437 && out.format.encoding != TextEncoding::Utf8;
    if (source) {
        // A UTF-16 text stops at its 0x1A character, found as it was read.
        const std::size_t stop = unicode ? sink.stop : parts.textEnd;
        const std::size_t sauceStart = parts.dataEnd - out.format.sauce.size();
        if (unicode && stop < parts.textEnd && stop + 2 < sauceStart)
            out.bytesAfterEnd = sauceStart - (stop + 2);
        source->dataStart = parts.dataStart;
        source->dataEnd = parts.dataEnd;
        source->textStart = parts.textStart;
        source->textEnd = stop;
        source->sauceRecord = parts.sauceRecord;
        source->below = std::min(sink.below, stop);
        source->macBinary = out.macBinary;
        if (out.bytesAfterEnd > 0) {
            // The line the 0x1A is on: a line of its own after a line end, else the last one.
            const std::size_t unit = unicode ? 2 : 1;
            const std::uint8_t last = stop >= parts.textStart + unit
                                          ? bytes[out.format.encoding == TextEncoding::Utf16BE ? stop - 1 : stop - unit]
                                          : std::uint8_t('\n');
            out.endMarkLine = out.lines + (last == '\n' || last == '\r' ? 1 : 0);
        }
    }
    return out;
}

} // namespace

TextBlock DecodeText(std::span<const std::uint8_t> bytes, int cols, int rows)
{
    return Decode(bytes, cols, rows, nullptr);
}

TextBlock DecodeTextFile(std::string bytes)
{
    auto source = std::make_shared<TextSource>();
    source->bytes = std::move(bytes);
    const auto &kept = source->bytes;
    TextBlock out = Decode(std::span(reinterpret_cast<const std::uint8_t *>(kept.data()), kept.size()), MaxCols, MaxRows,
                           source.get());
    source->cells = out.cells;
    out.format.source = std::move(source);
    return out;
}

} // namespace nfo
