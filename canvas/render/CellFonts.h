#pragma once

#include <QString>

#include <cstdint>
#include <span>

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
};

std::span<const CellFontInfo> CellFonts();
const CellFontInfo &Info(CellFont font);

// Where fonts-pc puts its fonts; NFOPAINT_PC_FONTS names another folder.
QString PcFontFolder();
// The font's file, or an empty name for Terminus.
QString CellFontFile(CellFont font);

} // namespace nfo
