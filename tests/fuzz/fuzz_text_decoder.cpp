// Text decoding of arbitrary bytes: it must not crash, must stay within the
// grid, and what it decodes must come back the same through our own UTF-8.
#include "TextCodec.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace nfo;
    const TextBlock block = DecodeText({data, size});
    if (block.rows > GridRows || block.lines < block.rows || block.longLines > block.rows)
        std::abort();
    for (int r = 0; r < GridRows; ++r)
        if (block.widths[std::size_t(r)] > GridCols || (r >= block.rows && block.widths[std::size_t(r)] != 0))
            std::abort();
    Grid expected = block.cells;
    for (auto &row : expected)
        for (auto &code : row)
            if (code == 0)
                code = BlankChar;
    const std::string utf8 = EncodeText(block.cells, TextEncoding::Utf8);
    const TextBlock back = DecodeText({reinterpret_cast<const std::uint8_t *>(utf8.data()), utf8.size()});
    // Unless the picture's last rows spell out a whole SAUCE record, date and all.
    if (back.sauce)
        return 0;
    if (back.cells != expected || back.unmapped != 0 || back.charsCut != 0)
        std::abort();
    return 0;
}
