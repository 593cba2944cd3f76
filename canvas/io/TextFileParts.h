#pragma once

// What the text file's decoder, encoder and lossless save share, and nothing
// else includes.

#include "TextCodec.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace nfo::detail {

inline constexpr std::size_t SauceSize = 128;
inline constexpr char32_t EndOfText = 0x1A;

// The length of a valid UTF-8 sequence at `at`, or 0: no overlong forms, no
// surrogates, nothing past U+10FFFF.
std::size_t Utf8Length(std::span<const std::uint8_t> s, std::size_t at, char32_t &cp);

// Writes a text's size into the SAUCE record that starts at `record`.
void PutFileSize(std::string &out, std::size_t record, std::size_t size);

// The file as it was opened, the changed rows written anew.
std::string EncodeFromSource(const Grid &grid, const TextFormat &format);

} // namespace nfo::detail
