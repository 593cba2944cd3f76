#pragma once

#include "Grid.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nfo {

// How a lettering's letters stand beside each other: as the font says, each
// at its whole width, moved together until they touch, or merged where they
// touch by the font's smushing rules.
enum class LetteringLayout : std::uint8_t { Font, Full, Fitted, Smushed };

// A lettering: its rows of Unicode characters, all of one length.
struct LetteringRows {
    std::vector<std::u32string> rows;
    int width() const { return rows.empty() ? 0 : int(rows.front().size()); }
};

// A font that draws text as big letters: a FIGlet or TOIlet font, or a face
// of a TheDraw collection.
class LetteringFont {
public:
    enum class Kind : std::uint8_t { Figlet, Toilet, TheDrawBlock, TheDrawOutline, TheDrawColour };
    virtual ~LetteringFont() = default;
    virtual Kind kind() const = 0;
    // The face's own name, where it has one.
    virtual std::string faceName() const = 0;
    // The rows a line of lettering takes.
    virtual int height() const = 0;
    // Draws one line of text. `outlineStyle` is for an outline face (0 to 18).
    virtual LetteringRows draw(std::u32string_view text, LetteringLayout layout, int outlineStyle) const = 0;
};

// "FIGlet", "TOIlet", "TheDraw block" and so on.
const char *KindName(LetteringFont::Kind kind);

// Why a font file did not read, for "FILE: not a usable ... font (REASON)."
struct LetteringError {
    std::string reason;
};

// The faces a font file holds: one for a FIGlet or TOIlet font, one or more
// for a TheDraw collection. A file of more than this is no font.
inline constexpr std::size_t MaxFontFile = 16 << 20;
// Reads a font file's bytes (a zip of one is opened first); on failure the
// faces are empty and `error` says why.
std::vector<std::shared_ptr<const LetteringFont>> ReadLetteringFont(std::string_view bytes, LetteringError &error);

// The lettering as code page 437 cells, a row a row; a character code page
// 437 lacks is a blank there, and is added to `lacking` (each once).
Grid LetteringCells(const LetteringRows &lettering, std::u32string &lacking);

// Text of several lines drawn line under line, each at the font's height.
LetteringRows DrawLettering(const LetteringFont &font, std::u32string_view text, LetteringLayout layout,
                            int outlineStyle = 0);

} // namespace nfo
