#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace nfo {

// The file a text picture was opened from, as the io layer keeps it.
struct TextSource;

enum class TextEncoding : std::uint8_t { Cp437, Utf8, Utf16LE, Utf16BE };

// How a text file was written, so that saving it writes it back the same way.
struct TextFormat {
    TextEncoding encoding = TextEncoding::Cp437;
    bool byteOrderMark = false;
    // The one that most of its lines ended with: CR LF, LF or a lone CR.
    std::string lineEnd = "\r\n";
    // The comment block and the SAUCE record at its end, as they were; empty when none.
    std::string sauce;
    // The file as it was opened, when the picture came from one in this
    // encoding: a save writes each line that still holds what it held then
    // with its own bytes, and keeps everything around the text.
    std::shared_ptr<const TextSource> source;
    friend bool operator==(const TextFormat &, const TextFormat &) = default;
};

} // namespace nfo
