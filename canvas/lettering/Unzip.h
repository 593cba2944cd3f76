#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nfo {

// Whether the bytes are a zip archive.
bool IsZip(std::string_view bytes);
// The first file of a zip archive held in memory, read through minizip, of at
// most `limit` bytes; none when it does not open or is larger, with `why`.
std::optional<std::string> FirstFileOfZip(std::string_view zip, std::size_t limit, std::string &why);

} // namespace nfo
