// A lettering font's reader on arbitrary bytes: it must not crash, loop or
// read past what it is given, and what it reads must draw. Built once for
// each reader: FUZZ_READER 1 the FIGfont reader, 2 TheDraw's, 3 the zip
// archive's in front of either.
#include "FigletFont.h"
#include "Lettering.h"
#include "TheDrawFont.h"

#include <cstdlib>

namespace {

void Draw(const nfo::LetteringFont &font)
{
    static const std::u32string text = U"NFO rocks! {[(<_|/\\>)]} \u00C4\u00DF \u2591";
    for (nfo::LetteringLayout layout : {nfo::LetteringLayout::Font, nfo::LetteringLayout::Full,
                                        nfo::LetteringLayout::Fitted, nfo::LetteringLayout::Smushed}) {
        const nfo::LetteringRows rows = nfo::DrawLettering(font, text, layout);
        for (const std::u32string &row : rows.rows)
            if (int(row.size()) != rows.width())
                std::abort();
        if (int(rows.rows.size()) % std::max(1, font.height()) != 0)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    nfo::LetteringError error;
#if FUZZ_READER == 1
    if (auto font = nfo::FigletFont::Read(bytes, error))
        Draw(*font);
#elif FUZZ_READER == 2
    for (const auto &face : nfo::TheDrawFace::ReadAll(bytes, error))
        Draw(*face);
#else
    for (const auto &face : nfo::ReadLetteringFont(bytes, error))
        Draw(*face);
#endif
    return 0;
}
