#include "TheDrawFont.h"

#include "Cp437.h"

#include <algorithm>
#include <cstring>

namespace nfo {

namespace {

constexpr std::string_view Signature("\x13TheDraw FONTS file\x1A", 20);
constexpr std::string_view FaceMark("\x55\xAA\x00\xFF", 4);
// A face's header: its mark, name, four unused bytes, type, spacing, block size and 94 offsets.
constexpr std::size_t FaceHeader = 4 + 1 + 12 + 4 + 1 + 1 + 2 + 94 * 2;
constexpr std::uint16_t Undefined = 0xFFFF;
constexpr std::uint8_t Clear = 0;

// Of an outline face's letters: the parts of the outline, by the codes 'A'
// to 'N' that the file draws them with, as the format's public description
// (Roy/SAC) gives them: the top and left edges double, the bottom and
// right single, so that the letters stand out. '@' is outside the letter,
// 'O' inside it and '&' TheDraw's mark below it; all are blank.
std::uint8_t OutlinePart(std::uint8_t part)
{
    static constexpr std::uint8_t Style0[] = {
        0xCD, // A  ═ horizontal, double
        0xC4, // B  ─ horizontal, single
        0xB3, // C  │ vertical, single
        0xBA, // D  ║ vertical, double
        0xD5, // E  ╒ outer corner, top left
        0xBB, // F  ╗ outer corner, top right
        0xD6, // G  ╓ inner corner, up to right
        0xBF, // H  ┐ inner corner, right to down
        0xC8, // I  ╚ inner corner, bottom left
        0xBE, // J  ╛ inner corner, bottom right
        0xC0, // K  └ outer corner, bottom left
        0xBD, // L  ╜ outer corner, bottom right
        0xB5, // M  ╡
        0xC7, // N  ╟
    };
    if (part >= 'A' && part <= 'N')
        return Style0[part - 'A'];
    return ' ';
}

bool Blank(std::uint8_t c)
{
    return c == 0 || c == ' ' || c == 0xFF;
}

// The glyph of a shape's complement, where code page 437 has one.
std::optional<std::uint8_t> Inverse(std::uint8_t c)
{
    if (Blank(c))
        return 0xDB;
    switch (c) {
    case 0xDB: return ' ';
    case 0xDF: return 0xDC;
    case 0xDC: return 0xDF;
    case 0xDD: return 0xDE;
    case 0xDE: return 0xDD;
    case 0xB0: return 0xB2;
    case 0xB2: return 0xB0;
    case 0xB1: return 0xB1;
    default: return std::nullopt;
    }
}

std::uint16_t Word(std::string_view bytes, std::size_t at)
{
    return std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
}

} // namespace

std::uint8_t TheDrawFace::LitShape(std::uint8_t character, std::uint8_t attribute)
{
    const bool ink = (attribute & 0x0F) != 0, paper = (attribute & 0xF0) != 0;
    if (ink && paper)
        return 0xDB;
    if (ink)
        return Blank(character) ? ' ' : character;
    if (paper)
        return Inverse(character).value_or(character);
    return ' ';
}

std::vector<std::shared_ptr<const TheDrawFace>> TheDrawFace::ReadAll(std::string_view bytes, LetteringError &error)
{
    std::vector<std::shared_ptr<const TheDrawFace>> faces;
    // Letters may share their cells in the file; a copy each is kept, up to this many in all.
    constexpr std::size_t MostCells = 16 << 20;
    std::size_t cellsKept = 0;
    if (!bytes.starts_with(Signature)) {
        error.reason = "it does not begin with TheDraw's signature";
        return faces;
    }
    std::size_t at = Signature.size();
    while (at + FaceHeader <= bytes.size() && bytes.substr(at, 4) == FaceMark) {
        auto face = std::make_shared<TheDrawFace>();
        const std::size_t nameLength = std::min<std::size_t>(std::uint8_t(bytes[at + 4]), 12);
        std::string name(bytes.substr(at + 5, nameLength));
        name = name.substr(0, name.find('\0'));
        face->m_name = name;
        const std::uint8_t type = std::uint8_t(bytes[at + 21]);
        if (type > 2) {
            error.reason = "face \"" + name + "\" is of an unknown type";
            return {};
        }
        face->m_kind = type == 0 ? Kind::TheDrawOutline : type == 1 ? Kind::TheDrawBlock : Kind::TheDrawColour;
        face->m_spacing = std::min<int>(std::uint8_t(bytes[at + 22]), 40);
        const std::size_t size = Word(bytes, at + 23);
        const std::size_t dataAt = at + FaceHeader;
        if (dataAt + size > bytes.size()) {
            error.reason = "face \"" + name + "\" declares more letters than the file holds";
            return {};
        }
        const std::string_view data = bytes.substr(dataAt, size);
        const bool colour = face->m_kind == Kind::TheDrawColour;
        std::vector<int> widths;
        for (std::size_t i = 0; i < 94; ++i) {
            const std::uint16_t offset = Word(bytes, at + 25 + 2 * i);
            if (offset == Undefined)
                continue;
            if (std::size_t(offset) + 2 > data.size()) {
                error.reason = "a letter of face \"" + name + "\" lies past the face's end";
                return {};
            }
            Letter &letter = face->m_letters[i];
            letter.width = std::uint8_t(data[offset]);
            letter.height = std::uint8_t(data[offset + 1]);
            letter.rows.assign(1, {});
            int row = 0, col = 0;
            // Each cell a character (and in a colour face its attribute); 0x0D ends a row, 0 the letter.
            for (std::size_t p = offset + 2; p < data.size() && data[p] != 0;) {
                const std::uint8_t c = std::uint8_t(data[p++]);
                if (c == 0x0D) {
                    ++row;
                    col = 0;
                    if (row < letter.height)
                        letter.rows.emplace_back();
                    continue;
                }
                std::uint8_t shown = c;
                if (colour) {
                    if (p >= data.size())
                        break;
                    shown = LitShape(c, std::uint8_t(data[p++]));
                }
                // TheDraw's mark of where a letter's own width ends, drawn as nothing.
                if (c == '&')
                    shown = Clear;
                if (row < letter.height && col < letter.width) {
                    letter.rows.back().push_back(shown);
                    if (++cellsKept > MostCells) {
                        error.reason = "its letters hold more cells than a font can";
                        return {};
                    }
                }
                ++col;
            }
            letter.defined = true;
            widths.push_back(letter.width);
            face->m_height = std::max(face->m_height, letter.height);
        }
        if (widths.empty()) {
            error.reason = "face \"" + name + "\" has no letters";
            return {};
        }
        std::nth_element(widths.begin(), widths.begin() + std::ptrdiff_t(widths.size() / 2), widths.end());
        face->m_spaceWidth = widths[widths.size() / 2];
        faces.push_back(face);
        at = dataAt + size;
        // A face may end with a zero before the next one's mark.
        while (at < bytes.size() && bytes[at] == 0 && bytes.substr(at, 4) != FaceMark)
            ++at;
    }
    if (faces.empty())
        error.reason = "it holds no face";
    return faces;
}

const TheDrawFace::Letter *TheDrawFace::letterFor(char32_t c) const
{
    if (c < '!' || c > '~')
        return nullptr;
    if (const Letter &l = letter(c); l.defined)
        return &l;
    const char32_t other = c >= 'a' && c <= 'z' ? c - 32 : c >= 'A' && c <= 'Z' ? c + 32 : c;
    if (const Letter &l = letter(other); l.defined)
        return &l;
    return nullptr;
}

LetteringRows TheDrawFace::draw(std::u32string_view text, LetteringLayout, int) const
{
    std::vector<std::u32string> rows(static_cast<std::size_t>(m_height));
    bool first = true;
    for (char32_t c : text) {
        const Letter *l = c == ' ' ? nullptr : letterFor(c);
        if (c != ' ' && !l)
            continue;
        if (!first)
            for (std::u32string &row : rows)
                row.append(std::size_t(m_spacing), U' ');
        first = false;
        const int width = l ? l->width : m_spaceWidth;
        for (int r = 0; r < m_height; ++r) {
            for (int col = 0; col < width; ++col) {
                std::uint8_t cell = l ? l->at(r, col) : Clear;
                if (m_kind == Kind::TheDrawOutline)
                    cell = OutlinePart(cell);
                rows[std::size_t(r)] += cell == Clear ? U' ' : Cp437ToUnicode(cell);
            }
        }
    }
    return LetteringRows{std::move(rows)};
}

} // namespace nfo
