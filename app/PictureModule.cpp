#include "CellFonts.h"
#include "GlyphAtlas.h"
#include "PictureGlyphs.h"

#include <QLoggingCategory>

#include <mutex>

// The picture reader's way in, for the converter: it alone loads Qt's GUI
// library and chafa, and only for a picture given to convert.
extern "C" __attribute__((visibility("default"))) void nfopaint_picture_cells(const nfo::PictureRequest &request,
                                                                             nfo::PictureResult &result)
{
    // Qt's image readers say on standard error what the failure says again.
    static std::once_flag quiet;
    std::call_once(quiet, [] { QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio=false")); });
    try {
        const auto atlas = nfo::CellFontAtlas(request.font, request.terminusPixels);
        result.cells = nfo::PictureToCells(nfo::ReadPictureImage(request.path), *atlas, request.options);
    } catch (const std::exception &e) {
        result.failure = QString::fromUtf8(e.what());
    }
}
