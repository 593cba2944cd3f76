#include "Lettering.h"

#include "FigletFont.h"
#include "TheDrawFont.h"
#include "Unzip.h"

#include "Cp437.h"

#include <algorithm>

namespace nfo {

const char *KindName(LetteringFont::Kind kind)
{
    switch (kind) {
    case LetteringFont::Kind::Figlet: return "FIGlet";
    case LetteringFont::Kind::Toilet: return "TOIlet";
    case LetteringFont::Kind::TheDrawBlock: return "TheDraw block";
    case LetteringFont::Kind::TheDrawOutline: return "TheDraw outline";
    case LetteringFont::Kind::TheDrawColour: return "TheDraw colour";
    }
    return "";
}

std::vector<std::shared_ptr<const LetteringFont>> ReadLetteringFont(std::string_view bytes, LetteringError &error)
{
    std::vector<std::shared_ptr<const LetteringFont>> faces;
    if (bytes.size() > MaxFontFile) {
        error.reason = "it is larger than a font can be";
        return faces;
    }
    std::string unzipped;
    if (IsZip(bytes)) {
        std::optional<std::string> inside = FirstFileOfZip(bytes, MaxFontFile, error.reason);
        if (!inside)
            return faces;
        unzipped = std::move(*inside);
        bytes = unzipped;
    }
    if (bytes.starts_with("flf2a") || bytes.starts_with("tlf2a")) {
        if (auto font = FigletFont::Read(bytes, error))
            faces.push_back(std::move(font));
        return faces;
    }
    if (bytes.starts_with("\x13TheDraw")) {
        for (auto &face : TheDrawFace::ReadAll(bytes, error))
            faces.push_back(std::move(face));
        return faces;
    }
    error.reason = "it is neither a FIGfont nor a TheDraw font";
    return faces;
}

Grid LetteringCells(const LetteringRows &lettering, std::u32string &lacking)
{
    Grid cells(std::max(1, lettering.width()), std::max(1, int(lettering.rows.size())));
    for (std::size_t r = 0; r < lettering.rows.size(); ++r)
        for (std::size_t c = 0; c < lettering.rows[r].size(); ++c) {
            const char32_t ch = lettering.rows[r][c];
            if (const auto code = Cp437FromUnicode(ch))
                cells[r][c] = *code;
            else if (lacking.find(ch) == std::u32string::npos)
                lacking += ch;
        }
    return cells;
}

LetteringRows DrawLettering(const LetteringFont &font, std::u32string_view text, LetteringLayout layout,
                            int outlineStyle)
{
    LetteringRows all;
    std::size_t width = 0;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find(U'\n', start);
        if (end == std::u32string_view::npos)
            end = text.size();
        LetteringRows line = font.draw(text.substr(start, end - start), layout, outlineStyle);
        for (std::u32string &row : line.rows) {
            width = std::max(width, row.size());
            all.rows.push_back(std::move(row));
        }
        start = end + 1;
    }
    for (std::u32string &row : all.rows)
        row.resize(width, U' ');
    return all;
}

} // namespace nfo
