#pragma once

#include <cstdint>
#include <string>

namespace nfo {

enum class TextEncoding : std::uint8_t { Cp437, Utf8, Utf16LE, Utf16BE };

// How a text file was written, so that saving it writes it back the same way.
struct TextFormat {
    TextEncoding encoding = TextEncoding::Cp437;
    bool byteOrderMark = false;
    // The one that most of its lines ended with: CR LF or LF.
    std::string lineEnd = "\r\n";
    // The comment block and the SAUCE record at its end, as they were; empty when none.
    std::string sauce;
    friend bool operator==(const TextFormat &, const TextFormat &) = default;
};

} // namespace nfo
