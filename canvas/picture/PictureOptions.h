#pragma once

#include "CellFonts.h"
#include "Grid.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace nfo {

// The glyphs a picture may be drawn with.
enum PictureSymbols : unsigned {
    SymbolBlocks = 1, // █ ▀ ▄ ▌ ▐
    SymbolShades = 2, // ░ ▒ ▓
    SymbolBox = 4,    // the single and double box lines
    SymbolAscii = 8,  // the printable ASCII characters
};
enum class PictureDither { None, Ordered, Diffusion };

struct PictureOptions {
    int columns = 0; // 0: one cell for each cell of the glyphs' pixels
    unsigned symbols = SymbolBlocks | SymbolShades;
    bool invert = false; // ink for the light parts, not the dark
    PictureDither dither = PictureDither::None;
};

// "blocks,shades" and the like, as the converter's --symbols takes them; none on a bad name.
std::optional<unsigned> PictureSymbolsNamed(const QString &list);
std::optional<PictureDither> PictureDitherNamed(const QString &name);

// What the converter asks of the picture module, which alone of the program
// reads pictures (through Qt's GUI library) and matches glyphs (through
// chafa), so that other conversions load neither.
struct PictureRequest {
    QString path;
    CellFont font = CellFont::Terminus;
    int terminusPixels = 0;
    PictureOptions options;
};
struct PictureResult {
    Grid cells;
    QString failure; // why it did not convert, as a clause ("it is …"); empty when it did
};
// The module's way in: void (const PictureRequest &, PictureResult &).
inline constexpr char PictureModuleFile[] = "nfopaint-picture.so";
inline constexpr char PictureModuleEntry[] = "nfopaint_picture_cells";
using PictureEntry = void (*)(const PictureRequest &, PictureResult &);

// Whether a file's first bytes are those of a PNG, JPEG, GIF, BMP or WebP picture.
bool LooksLikePicture(QByteArrayView head);

} // namespace nfo
