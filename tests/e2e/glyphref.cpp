// Prints the bitmap of every code page 437 palette glyph, read straight from
// the font file (Terminus, or an IBM PC font), so the end-to-end suite has a reference that does not
// come from the editor's own code. Further arguments "code:hex" ask for other
// codes by their Unicode characters, which the caller takes from its own table.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <vector>

static const unsigned short Unicode[256 - 176] = {
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C,
    0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518,
    0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580};

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &face))
        return 1;
    // A strike height, or 0 for a face of pixel outlines (the IBM PC fonts):
    // one pixel a hundred units, the cell as high as ascender and descender reach.
    int strike = std::atoi(argv[2]);
    if (strike == 0) {
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(face->units_per_EM / 100)))
            return 1;
        strike = int((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    }
    for (int i = 0; i < face->num_fixed_sizes; ++i)
        if (face->available_sizes[i].height == strike)
            FT_Select_Size(face, i);
    const int asc = int(face->size->metrics.ascender >> 6);
    std::vector<std::pair<int, unsigned long>> wanted;
    for (int code = 176; code <= 223; ++code)
        wanted.emplace_back(code, Unicode[code - 176]);
    for (int i = 3; i < argc; ++i) {
        char *colon = nullptr;
        const int code = int(std::strtol(argv[i], &colon, 10));
        if (colon && *colon == ':')
            wanted.emplace_back(code, std::strtoul(colon + 1, nullptr, 16));
    }
    for (auto [code, unicode] : wanted) {
        FT_Load_Char(face, unicode, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
        const FT_GlyphSlot g = face->glyph;
        const int w = int(g->advance.x >> 6);
        std::printf("%d %d %d ", code, w, strike);
        for (int y = 0; y < strike; ++y)
            for (int x = 0; x < w; ++x) {
                const int bx = x - g->bitmap_left, by = y - (asc - g->bitmap_top);
                const bool on = bx >= 0 && by >= 0 && bx < int(g->bitmap.width) && by < int(g->bitmap.rows)
                                && ((g->bitmap.buffer[by * g->bitmap.pitch + bx / 8] >> (7 - bx % 8)) & 1);
                std::putchar(on ? '1' : '0');
            }
        std::putchar('\n');
    }
    return 0;
}
