#include "Sauce.h"

#include <cstddef>

namespace nfo {

namespace {

// Places in the record's 128 bytes.
constexpr std::size_t RecordSize = 128, DataType = 94, Flags = 105, FontName = 106, FontNameSize = 22;
constexpr unsigned char CharacterData = 1, BinaryText = 5;

} // namespace

std::optional<SauceFont> SauceFontOf(std::string_view sauce)
{
    if (sauce.size() < RecordSize)
        return std::nullopt;
    const std::string_view record = sauce.substr(sauce.size() - RecordSize);
    if (!record.starts_with("SAUCE"))
        return std::nullopt;
    const auto type = static_cast<unsigned char>(record[DataType]);
    if (type != CharacterData && type != BinaryText)
        return std::nullopt;
    std::string_view name = record.substr(FontName, FontNameSize);
    name = name.substr(0, name.find('\0'));
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    if (name.empty())
        return std::nullopt;
    // Letter spacing, bits 1-2: 10b is the nine-pixel font.
    const bool nine = ((static_cast<unsigned char>(record[Flags]) >> 1) & 3) == 2;
    return SauceFont{std::string(name), nine};
}

} // namespace nfo
