#include "TheDrawFont.h"

#include "Cp437.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace nfo {

namespace {

constexpr std::string_view Signature("\x13TheDraw FONTS file\x1A", 20);
constexpr std::string_view FaceMark("\x55\xAA\x00\xFF", 4);
// A face's header: its mark, name, four unused bytes, type, spacing, block size and 94 offsets.
constexpr std::size_t FaceHeader = 4 + 1 + 12 + 4 + 1 + 1 + 2 + 94 * 2;
constexpr std::uint16_t Undefined = 0xFFFF;
constexpr std::uint8_t Clear = 0;

// Of an outline face's letters: the parts of the outline (its lines,
// corners and joins), by the codes 'A' to 'N' that the file draws them with,
// in each of TheDraw's 19 outline styles. Styles 0 to 15 are the mixes of
// single and double lines, 0 all single and 15 all double; 9 is the one the
// format's public description (Roy/SAC) shows. 16 to 18 draw in blocks. '@' is outside the letter, 'O'
// inside it and '&' TheDraw's mark below it; all are blank.
constexpr std::u16string_view OutlineStyleParts[TheDrawFace::OutlineStyles] = {
    u"──││┌┐┌┐└┘└┘┤├", u"═─││╒╕┌┐╘╛└┘╡├", u"─═││┌┐╒╕└┘╘╛┤╞", u"══││╒╕╒╕╘╛╘╛╡╞",
    u"──║│╓┐┌╖└╜╙┘╢├", u"═─║│╔╕┌╖╘╝╙┘╣├", u"─═║│╓┐╒╗└╜╚╛╢╞", u"══║│╔╕╒╗╘╝╚╛╣╞",
    u"──│║┌╖╓┐╙┘└╜┤╟", u"═─│║╒╗╓┐╚╛└╜╡╟", u"─═│║┌╖╔╕╙┘╘╝┤╠", u"══│║╒╗╔╕╚╛╘╝╡╠",
    u"──║║╓╖╓╖╙╜╙╜╢╟", u"═─║║╔╗╓╖╚╝╙╜╣╟", u"─═║║╓╖╔╗╙╜╚╝╢╠", u"══║║╔╗╔╗╚╝╚╝╣╠",
    u"▄▄██▄▄▄▄██████", u"▀▀██████▀▀▀▀██", u"▀▄▐▌▐▌▄▄▀▀▐▌██",
};

std::uint8_t OutlinePart(std::uint8_t part, int style)
{
    const std::u16string_view parts = OutlineStyleParts[std::clamp(style, 0, TheDrawFace::OutlineStyles - 1)];
    if (part >= 'A' && std::size_t(part - 'A') < parts.size())
        return Cp437FromUnicode(parts[std::size_t(part - 'A')]).value_or(' ');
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

// What a cell of a colour face lights, in the glyph of its shape.
std::uint8_t Lit(std::uint8_t character, std::uint8_t attribute)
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

std::uint16_t Word(std::string_view bytes, std::size_t at)
{
    return std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
}

} // namespace

std::uint8_t TheDrawFace::LitShape(std::uint8_t character, std::uint8_t attribute)
{
    return Lit(character, attribute);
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
        // Roughly a cell a byte of the data: one growth for most faces.
        face->m_cells.reserve(size + size / 2);
        std::array<std::uint16_t, 94> offsets{};
        for (std::size_t i = 0; i < 94; ++i)
            offsets[i] = Word(bytes, at + 25 + 2 * i);
        // In the order of their offsets, so that letters of one offset follow each other.
        std::array<std::uint8_t, 94> order{};
        for (std::size_t i = 0; i < 94; ++i)
            order[i] = std::uint8_t(i);
        std::sort(order.begin(), order.end(),
                  [&](std::uint8_t a, std::uint8_t b) { return std::pair(offsets[a], a) < std::pair(offsets[b], b); });
        for (std::size_t k = 0; k < 94; ++k) {
            const std::size_t i = order[k];
            const std::uint16_t offset = offsets[i];
            if (offset == Undefined)
                continue;
            if (std::size_t(offset) + 2 > data.size()) {
                error.reason = "a letter of face \"" + name + "\" lies past the face's end";
                return {};
            }
            Place &place = face->m_letters[i];
            // Letters of one offset (a lowercase drawn as its capital) share their cells.
            if (k > 0 && offsets[order[k - 1]] == offset) {
                place = face->m_letters[order[k - 1]];
                widths.push_back(place.width);
                continue;
            }
            place.width = std::uint8_t(data[offset]);
            place.height = std::uint8_t(data[offset + 1]);
            place.first = face->m_cells.size();
            const std::size_t cells = std::size_t(place.width) * std::size_t(place.height);
            cellsKept += cells;
            if (cellsKept > MostCells) {
                error.reason = "its letters hold more cells than a font can";
                return {};
            }
            face->m_cells.resize(place.first + cells, Clear);
            std::uint8_t *out = face->m_cells.data() + place.first;
            // Each cell a character (and in a colour face its attribute); 0x0D ends a row, 0 the letter.
            auto cellsOf = [&](auto withAttributes) {
                const auto *p = reinterpret_cast<const std::uint8_t *>(data.data()) + offset + 2;
                const auto *end = reinterpret_cast<const std::uint8_t *>(data.data()) + data.size();
                int row = 0, col = 0;
                while (p < end && *p != 0) {
                    const std::uint8_t c = *p++;
                    if (c == 0x0D) {
                        ++row;
                        col = 0;
                        continue;
                    }
                    std::uint8_t shown = c;
                    if constexpr (withAttributes.value) {
                        if (p >= end)
                            break;
                        shown = Lit(c, *p++);
                    }
                    // TheDraw's mark of where a letter's own width ends, drawn as nothing.
                    if (c == '&')
                        shown = Clear;
                    if (row < place.height && col < place.width)
                        out[row * place.width + col] = shown;
                    ++col;
                }
            };
            if (colour)
                cellsOf(std::true_type{});
            else
                cellsOf(std::false_type{});
            place.defined = true;
            widths.push_back(place.width);
            face->m_height = std::max(face->m_height, place.height);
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

TheDrawFace::Letter TheDrawFace::letter(char32_t c) const
{
    const Place &p = m_letters[std::size_t(c - '!')];
    return {p.width, p.height, m_cells.data() + p.first, p.defined};
}

std::optional<TheDrawFace::Letter> TheDrawFace::letterFor(char32_t c) const
{
    if (c < '!' || c > '~')
        return std::nullopt;
    if (const Letter l = letter(c); l.defined)
        return l;
    const char32_t other = c >= 'a' && c <= 'z' ? c - 32 : c >= 'A' && c <= 'Z' ? c + 32 : c;
    if (const Letter l = letter(other); l.defined)
        return l;
    return std::nullopt;
}

LetteringRows TheDrawFace::draw(std::u32string_view text, LetteringLayout, int outlineStyle) const
{
    // The letters first, for the line's width; a space is a blank letter.
    std::vector<std::optional<Letter>> letters;
    std::size_t width = 0;
    for (char32_t c : text) {
        std::optional<Letter> l = c == ' ' ? std::optional(Letter{m_spaceWidth, 0, nullptr, false}) : letterFor(c);
        if (!l)
            continue;
        width += std::size_t(l->width) + (letters.empty() ? 0 : std::size_t(m_spacing));
        letters.push_back(l);
    }
    LetteringRows out{std::vector<std::u32string>(std::size_t(m_height), std::u32string(width, U' '))};
    std::size_t x = 0;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const Letter &l = *letters[i];
        if (i > 0)
            x += std::size_t(m_spacing);
        for (int r = 0; r < l.height; ++r) {
            char32_t *row = out.rows[std::size_t(r)].data() + x;
            for (int col = 0; col < l.width; ++col) {
                std::uint8_t cell = l.at(r, col);
                if (m_kind == Kind::TheDrawOutline)
                    cell = OutlinePart(cell, outlineStyle);
                if (cell != Clear && cell != ' ')
                    row[col] = Cp437ToUnicode(cell);
            }
        }
        x += std::size_t(l.width);
    }
    return out;
}

} // namespace nfo
