// Text decoding of arbitrary bytes: it must not crash, must stay within the
// limits, and what it decodes must come back the same through our own UTF-8.
#include "TextCodec.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace nfo;
    const TextBlock block = DecodeText({data, size});
    const Grid &cells = block.cells;
    if (block.rows > cells.height() || block.lines < block.rows || block.longLines > block.rows
        || cells.width() < GridCols || cells.width() > MaxCols || cells.height() < 1
        || cells.height() > MaxRows || block.widths.size() != std::size_t(block.rows))
        std::abort();
    for (int width : block.widths)
        if (width > cells.width())
            std::abort();
    Grid expected = block.cells;
    for (auto &row : expected)
        for (auto &code : row)
            if (code == 0)
                code = BlankChar;
    const std::string utf8 = EncodeText(block.cells, TextEncoding::Utf8);
    const TextBlock back = DecodeText({reinterpret_cast<const std::uint8_t *>(utf8.data()), utf8.size()});
    // Unless the picture's last rows spell out a whole SAUCE record, date and all.
    if (!back.format.sauce.empty())
        return 0;
    // Trailing blanks and blank rows are not written, so the picture read back may be smaller.
    if (back.cells.width() > expected.width() || back.cells.height() > expected.height()
        || back.cells.resized(expected.width(), expected.height()) != expected || back.unmapped != 0
        || back.charsCut != 0)
        std::abort();
    return 0;
}
