#include "FigletFont.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace nfo {

namespace {

// The layout bits.
constexpr int Equal = 1, Lowline = 2, Hierarchy = 4, Pair = 8, BigX = 16, Hardblank = 32, Fit = 64, Smush = 128;

// A line of lettering stops growing past this many columns.
constexpr int MostDrawn = 100000;

// The German letters that follow the printable ASCII ones in every FIGfont.
constexpr char32_t Deutsch[] = {196, 214, 220, 228, 246, 252, 223};

// A font's lines: UTF-8 for TOIlet, bytes as Latin-1 for FIGlet.
class Lines {
public:
    Lines(std::string_view text, bool utf8) : m_text(text), m_utf8(utf8) {}
    bool next(std::u32string &line)
    {
        if (m_at >= m_text.size())
            return false;
        std::size_t end = m_text.find('\n', m_at);
        if (end == std::string_view::npos)
            end = m_text.size();
        line.clear();
        const std::string_view raw = m_text.substr(m_at, end - m_at);
        m_at = end + 1;
        for (std::size_t i = 0; i < raw.size();) {
            const auto b = static_cast<unsigned char>(raw[i]);
            if (!m_utf8 || b < 0x80) {
                line += char32_t(b);
                ++i;
                continue;
            }
            const int n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            char32_t c = n == 4 ? b & 7 : n == 3 ? b & 15 : n == 2 ? b & 31 : 0xFFFD;
            int k = 1;
            for (; k < n && i + k < raw.size() && (static_cast<unsigned char>(raw[i + k]) & 0xC0) == 0x80; ++k)
                c = (c << 6) | (static_cast<unsigned char>(raw[i + k]) & 63);
            line += k == n && n > 1 ? c : char32_t(0xFFFD);
            i += std::size_t(k);
        }
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
    bool m_utf8;
};

bool IsSpace(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A letter's row without its end marks: blanks at its end, then every copy of the last character.
void StripEndMarks(std::u32string &row)
{
    while (!row.empty() && IsSpace(row.back()))
        row.pop_back();
    if (row.empty())
        return;
    const char32_t mark = row.back();
    while (!row.empty() && row.back() == mark)
        row.pop_back();
}

// A number as C's strtol reads it with base 0: 0x hex, a leading 0 octal, a sign.
std::optional<long> CodeTag(const std::u32string &line)
{
    std::string ascii;
    for (char32_t c : line) {
        if (IsSpace(c) && !ascii.empty())
            break;
        if (!IsSpace(c))
            ascii += c < 128 ? char(c) : '?';
    }
    if (ascii.empty())
        return std::nullopt;
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(ascii.c_str(), &end, 0);
    if (end == ascii.c_str() || errno != 0)
        return std::nullopt;
    return value;
}

bool In(char32_t c, std::u32string_view set)
{
    return set.find(c) != std::u32string_view::npos;
}

// Drawing one line, letter by letter, as figlet adds characters to its output line.
class Drawer {
public:
    Drawer(int height, char32_t hardblank, int mode, bool rightToLeft)
        : m_rows(std::size_t(height)), m_hardblank(hardblank), m_mode(mode), m_rtl(rightToLeft)
    {
    }

    void add(const std::vector<std::u32string> &letter)
    {
        m_previousWidth = m_width;
        m_width = letter.empty() ? 0 : int(letter.front().size());
        const int amount = smushAmount(letter);
        const int length = int(m_rows.front().size());
        for (std::size_t row = 0; row < m_rows.size(); ++row) {
            std::u32string &line = m_rows[row];
            const std::u32string &part = letter[row];
            if (m_rtl) {
                std::u32string joined = part;
                for (int k = 0; k < amount; ++k) {
                    const int at = m_width - amount + k;
                    if (at >= 0 && at < int(joined.size()) && k < int(line.size()))
                        joined[std::size_t(at)] = smushed(joined[std::size_t(at)], line[std::size_t(k)]);
                }
                joined += line.substr(std::min<std::size_t>(std::size_t(amount), line.size()));
                line = std::move(joined);
            } else {
                for (int k = 0; k < amount && k < int(part.size()); ++k) {
                    const int at = length - amount + k;
                    if (at >= 0)
                        line[std::size_t(at)] = smushed(line[std::size_t(at)], part[std::size_t(k)]);
                }
                line += part.substr(std::min<std::size_t>(std::size_t(amount), part.size()));
            }
        }
    }

    int width() const { return int(m_rows.front().size()); }

    LetteringRows rows() const
    {
        LetteringRows out{m_rows};
        for (std::u32string &row : out.rows)
            std::replace(row.begin(), row.end(), m_hardblank, U' ');
        return out;
    }

private:
    // How many columns the letter moves left over what is there.
    int smushAmount(const std::vector<std::u32string> &letter) const
    {
        if ((m_mode & (Smush | Fit)) == 0)
            return 0;
        int most = m_width;
        const int length = int(m_rows.front().size());
        for (std::size_t row = 0; row < m_rows.size(); ++row) {
            const std::u32string &line = m_rows[row];
            const std::u32string &part = letter[row];
            auto at = [](const std::u32string &s, int i) {
                return i >= 0 && i < int(s.size()) ? s[std::size_t(i)] : char32_t(0);
            };
            auto blank = [](char32_t c) { return c == 0 || c == ' '; };
            char32_t left = 0, right = 0;
            int amount = 0;
            if (m_rtl) {
                int charEdge = int(part.size());
                while (charEdge > 0 && blank(at(part, charEdge)))
                    --charEdge;
                int lineEdge = 0;
                while (at(line, lineEdge) == ' ')
                    ++lineEdge;
                left = at(part, charEdge);
                right = at(line, lineEdge);
                amount = lineEdge + m_width - 1 - charEdge;
            } else {
                int lineEdge = length;
                while (lineEdge > 0 && blank(at(line, lineEdge)))
                    --lineEdge;
                int charEdge = 0;
                while (at(part, charEdge) == ' ')
                    ++charEdge;
                left = at(line, lineEdge);
                right = at(part, charEdge);
                amount = charEdge + length - 1 - lineEdge;
            }
            if (!left || left == ' ')
                ++amount;
            else if (right && smushed(left, right))
                ++amount;
            most = std::min(most, amount);
        }
        return most;
    }

    // The one character two overlapping ones become, or 0 where they do not merge.
    char32_t smushed(char32_t left, char32_t right) const
    {
        if (left == ' ')
            return right;
        if (right == ' ')
            return left;
        if (m_previousWidth < 2 || m_width < 2)
            return 0;
        if ((m_mode & Smush) == 0)
            return 0;
        if ((m_mode & 63) == 0) {
            if (left == m_hardblank)
                return right;
            if (right == m_hardblank)
                return left;
            return m_rtl ? left : right;
        }
        if ((m_mode & Hardblank) && left == m_hardblank && right == m_hardblank)
            return left;
        if (left == m_hardblank || right == m_hardblank)
            return 0;
        if ((m_mode & Equal) && left == right)
            return left;
        if (m_mode & Lowline) {
            if (left == '_' && In(right, U"|/\\[]{}()<>"))
                return right;
            if (right == '_' && In(left, U"|/\\[]{}()<>"))
                return left;
        }
        if (m_mode & Hierarchy) {
            const std::u32string_view classes[] = {U"|", U"/\\", U"[]", U"{}", U"()", U"<>"};
            for (std::size_t a = 0; a < 6; ++a)
                for (std::size_t b = a + 1; b < 6; ++b) {
                    if (In(left, classes[a]) && In(right, classes[b]))
                        return right;
                    if (In(right, classes[a]) && In(left, classes[b]))
                        return left;
                }
        }
        if (m_mode & Pair) {
            for (std::u32string_view pair : {U"[]", U"{}", U"()"})
                if ((left == pair[0] && right == pair[1]) || (left == pair[1] && right == pair[0]))
                    return '|';
        }
        if (m_mode & BigX) {
            if (left == '/' && right == '\\')
                return '|';
            if (left == '\\' && right == '/')
                return 'Y';
            if (left == '>' && right == '<')
                return 'X';
        }
        return 0;
    }

    std::vector<std::u32string> m_rows;
    char32_t m_hardblank;
    int m_mode;
    bool m_rtl;
    int m_width = 0;
    int m_previousWidth = 0;
};

} // namespace

std::shared_ptr<FigletFont> FigletFont::Read(std::string_view text, LetteringError &error)
{
    auto font = std::make_shared<FigletFont>();
    font->m_toilet = text.starts_with("tlf2a");
    if (!font->m_toilet && !text.starts_with("flf2a")) {
        error.reason = "it does not begin with flf2a or tlf2a";
        return nullptr;
    }
    Lines lines(text, font->m_toilet);
    std::u32string header;
    lines.next(header);
    if (header.size() < 6) {
        error.reason = "its header has no hardblank";
        return nullptr;
    }
    font->m_hardblank = header[5];
    std::vector<long> numbers;
    for (std::size_t i = 6; i < header.size() && numbers.size() < 7;) {
        while (i < header.size() && IsSpace(header[i]))
            ++i;
        std::size_t end = i;
        while (end < header.size() && !IsSpace(header[end]))
            ++end;
        if (end == i)
            break;
        const std::optional<long> n = CodeTag(header.substr(i, end - i));
        if (!n)
            break;
        numbers.push_back(*n);
        i = end;
    }
    if (numbers.size() < 5) {
        error.reason = "its header lacks the height, the baseline, the length, the layout or the comment lines";
        return nullptr;
    }
    // Letters of more rows than this are no lettering; nor is a negative count.
    constexpr long MostRows = 256, MostComments = 100000;
    constexpr std::size_t MostColumns = 10000;
    if (numbers[0] < 1 || numbers[0] > MostRows || numbers[4] < 0 || numbers[4] > MostComments) {
        error.reason = "its header's height or comment lines are out of range";
        return nullptr;
    }
    font->m_height = int(numbers[0]);
    const long oldLayout = numbers[3];
    font->m_rightToLeft = numbers.size() > 5 && numbers[5] == 1;
    if (numbers.size() > 6)
        font->m_layout = int(numbers[6] & (Smush | Fit | 63));
    else
        font->m_layout = oldLayout == 0 ? Fit : oldLayout < 0 ? 0 : int(oldLayout & 31) | Smush;
    std::u32string line;
    for (long i = 0; i < numbers[4]; ++i)
        if (!lines.next(line)) {
            error.reason = "it ends inside its comment";
            return nullptr;
        }
    bool wide = false;
    auto readLetter = [&](std::vector<std::u32string> &rows) {
        rows.assign(std::size_t(font->m_height), {});
        for (std::u32string &row : rows) {
            if (!lines.next(row))
                return false;
            StripEndMarks(row);
            if (row.size() > MostColumns) {
                wide = true;
                return false;
            }
        }
        return true;
    };
    std::vector<std::u32string> rows;
    for (char32_t c = ' '; c <= '~'; ++c) {
        if (!readLetter(rows))
            break;
        font->m_letters[c] = rows;
    }
    for (char32_t c : Deutsch) {
        if (font->m_letters.size() < 95 || !readLetter(rows))
            break;
        font->m_letters[c] = rows;
    }
    // Code-tagged letters: a line with the code, then the rows.
    while (font->m_letters.size() >= 102 && lines.next(line)) {
        const std::optional<long> code = CodeTag(line);
        if (!code || !readLetter(rows))
            break;
        if (*code >= 0 && *code <= 0x10FFFF)
            font->m_letters[char32_t(*code)] = rows;
    }
    if (wide) {
        error.reason = "a letter is wider than " + std::to_string(MostColumns) + " columns";
        return nullptr;
    }
    if (font->m_letters.empty()) {
        error.reason = "it holds no letters";
        return nullptr;
    }
    return font;
}

LetteringRows FigletFont::draw(std::u32string_view text, LetteringLayout layout, int) const
{
    int mode = m_layout;
    switch (layout) {
    case LetteringLayout::Font: break;
    case LetteringLayout::Full: mode = 0; break;
    case LetteringLayout::Fitted: mode = Fit; break;
    case LetteringLayout::Smushed: mode = (m_layout & 63) | Smush; break;
    }
    Drawer drawer(m_height, m_hardblank, mode, m_rightToLeft);
    for (char32_t c : text) {
        if (c == '\t')
            c = ' ';
        auto found = m_letters.find(c);
        if (found == m_letters.end())
            found = m_letters.find(0);
        if (found == m_letters.end())
            continue;
        // Every row as long as the longest, as figlet's output lines are.
        std::vector<std::u32string> letter = found->second;
        std::size_t width = 0;
        for (const std::u32string &row : letter)
            width = std::max(width, row.size());
        for (std::u32string &row : letter)
            row.resize(width, U' ');
        drawer.add(letter);
        // Past any picture's width nothing more is worth drawing.
        if (drawer.width() > MostDrawn)
            break;
    }
    return drawer.rows();
}

} // namespace nfo
