#pragma once

#include "Lettering.h"

#include <array>
#include <cstdint>

namespace nfo {

// One face of a TheDraw font collection (.tdf): block letters of code page
// 437 characters, outline letters drawn in a chosen style, or colour
// letters drawn in one colour as a DOS screen lights them.
class TheDrawFace : public LetteringFont {
public:
    // The faces of a collection, back to back; none, with `error`, when the
    // bytes hold none that reads.
    static std::vector<std::shared_ptr<const TheDrawFace>> ReadAll(std::string_view bytes, LetteringError &error);

    Kind kind() const override { return m_kind; }
    std::string faceName() const override { return m_name; }
    int height() const override { return m_height; }
    LetteringRows draw(std::u32string_view text, LetteringLayout layout, int outlineStyle) const override;

    int spacing() const { return m_spacing; }
    // A letter as its cells, row by row: code page 437 codes, 0 for a cell
    // left clear (where a row of the file ends before the letter's width).
    struct Letter {
        int width = 0;
        int height = 0;
        const std::uint8_t *cells = nullptr;
        bool defined = false;
        std::uint8_t at(int row, int col) const { return cells[row * width + col]; }
    };
    // The letter of a character from '!' to '~' as the file defines it.
    Letter letter(char32_t c) const;

    // What a cell of a colour face lights: the character where its
    // foreground is not black, the whole cell where only its background is
    // lit, as the code page 437 glyph of that shape; the character itself
    // where no glyph has it. The background's high bit is a bright colour,
    // as the scene's iCE colour mode showed it, not a blink.
    static std::uint8_t LitShape(std::uint8_t character, std::uint8_t attribute);

    // The outline styles a face can be drawn in, as TheDraw numbers them from 0.
    static constexpr int OutlineStyles = 19;

private:
    // The letter drawn for a character: its other case when it has none.
    std::optional<Letter> letterFor(char32_t c) const;

    Kind m_kind = Kind::TheDrawBlock;
    std::string m_name;
    int m_spacing = 0;
    int m_height = 0;
    int m_spaceWidth = 0;
    struct Place {
        int width = 0, height = 0;
        std::size_t first = 0;
        bool defined = false;
    };
    std::array<Place, 94> m_letters;
    // Every letter's cells, one after another; letters of one offset share theirs.
    std::vector<std::uint8_t> m_cells;
};

} // namespace nfo
