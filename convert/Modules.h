#pragma once

#include <string>

namespace nfo {

// The named way into one of the program's modules (the window, the picture
// reader), which lie beside the program in the build and in its library
// folder when installed; null with the reason when it cannot be loaded.
void *ModuleEntry(const char *file, const char *entry, std::string &reason);

} // namespace nfo
