#pragma once

#include "CellGeometry.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

namespace nfo {

// The fonts a picture's cells can be drawn in: the Terminus stand-in, which
// the program carries, and the IBM PC's own, read from Debian's fonts-pc.
enum class CellFont : std::uint8_t { Terminus, Vga, Vga9, Ega, Cga };

struct CellFontInfo {
    CellFont font;
    const char *option;    // as the converter's --font names it
    const char *menuText;  // View > Font's item
    const char *shortName; // as the status bar shows it
    const char *file;      // in the fonts-pc folder; none for Terminus
    const char *family;    // as a message names it: "IBM VGA"
};

class GlyphAtlas;

std::span<const CellFontInfo> CellFonts();
const CellFontInfo &Info(CellFont font);

// Where fonts-pc puts its fonts; NFOPAINT_PC_FONTS names another folder.
QString PcFontFolder();
// The font's file, or an empty name for Terminus.
QString CellFontFile(CellFont font);
// The font named as the converter's --font names it, in any case.
std::optional<CellFont> CellFontNamed(QStringView option);
// The five names, for a usage message: "terminus, vga, vga9, ega or cga".
QString CellFontOptions();

// A PC font whose file is not there: its message names the package.
class CellFontMissing : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// "The IBM VGA font needs the package fonts-pc."
QString MissingFontMessage(CellFont font);
// Whether the font's file is there to be read.
bool CellFontPresent(CellFont font);

// The font's glyphs, made on first request and shared by everything drawing
// in it, from any thread; Terminus at `terminusPixels`. Throws CellFontMissing
// when its file is not there, and std::runtime_error when it does not read.
std::shared_ptr<const GlyphAtlas> CellFontAtlas(CellFont font, int terminusPixels);
// The cell a font's glyphs are drawn in: the width of code 176 by their height.
CellSize CellOf(const GlyphAtlas &atlas);

// The font that a SAUCE record's font name and letter spacing choose, by
// what each name drew on the PC: the 50-line VGA and 43-line EGA modes are
// the 8-line font. An empty name chooses nothing; a name we lack, too.
std::optional<CellFont> CellFontForSauce(std::string_view name, bool nineDots);

} // namespace nfo
