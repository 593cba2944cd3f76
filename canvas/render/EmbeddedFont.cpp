/*
 * Embeds the font file's bytes in read-only data when the program is assembled, between two
 * labels, and returns them as a span whose length is the labels' distance.
 */
#include "EmbeddedFont.h"

__asm__(".section .rodata\n"
        ".balign 16\n"
        "nfopaint_terminus_otb_begin:\n"
        ".incbin \"" NFOPAINT_FONT_FILE "\"\n"
        "nfopaint_terminus_otb_end:\n"
        ".previous\n");

extern "C" const unsigned char nfopaint_terminus_otb_begin[];
extern "C" const unsigned char nfopaint_terminus_otb_end[];

namespace nfo {

std::span<const unsigned char> EmbeddedTerminusFont()
{
    return {nfopaint_terminus_otb_begin,
            static_cast<std::size_t>(nfopaint_terminus_otb_end - nfopaint_terminus_otb_begin)};
}

} // namespace nfo
