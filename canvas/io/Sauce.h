#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nfo {

// The font a SAUCE record names for its text (TInfoS), and whether its
// letter spacing asks for the nine-pixel cell.
struct SauceFont {
    std::string name;
    bool nineDots = false;
};

// Of the comment block and SAUCE record that end a text file, as its format
// keeps them: the font the record names, when it is a record of character
// or binary text that names one.
std::optional<SauceFont> SauceFontOf(std::string_view sauce);

} // namespace nfo
