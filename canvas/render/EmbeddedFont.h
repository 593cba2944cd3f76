#pragma once

#include <cstddef>
#include <span>

namespace nfo {

// The Terminus .otb file, linked into the program so that the glyphs never
// depend on the fonts installed on the machine.
std::span<const unsigned char> EmbeddedTerminusFont();

} // namespace nfo
