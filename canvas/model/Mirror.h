#pragma once

#include "BoxArms.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace nfo {

enum class Axis : std::uint8_t { Horizontal, Vertical };

// A box glyph's mirror image: the glyph whose arms are its arms mirrored.
constexpr std::optional<std::uint8_t> MirroredBox(std::uint8_t code, Axis axis)
{
    const auto arms = ArmsOf(code);
    if (!arms)
        return std::nullopt;
    const Arms want = axis == Axis::Horizontal ? Arms{arms->up, arms->down, arms->right, arms->left}
                                               : Arms{arms->down, arms->up, arms->left, arms->right};
    for (const BoxGlyph &g : BoxGlyphs)
        if (g.arms == want)
            return g.code;
    return std::nullopt;
}

struct MirrorPair {
    std::uint8_t a, b;
};

// Glyphs that are each other's mirror image left to right, beyond the box glyphs.
inline constexpr MirrorPair HorizontalPairs[] = {
    {221, 222}, // ▌ ▐ left and right half blocks
    {16, 17},   // ► ◄ pointers
    {26, 27},   // → ← arrows
    {40, 41},   // ( ) parentheses
    {60, 62},   // < > angle brackets
    {91, 93},   // [ ] square brackets
    {123, 125}, // { } braces
    {47, 92},   // / \ slashes
    {174, 175}, // « » guillemets
    {169, 170}, // ⌐ ¬ reversed and plain not signs
    {242, 243}, // ≥ ≤
};

// Glyphs that are each other's mirror image top to bottom.
inline constexpr MirrorPair VerticalPairs[] = {
    {220, 223}, // ▄ ▀ lower and upper half blocks
    {30, 31},   // ▲ ▼ triangles
    {24, 25},   // ↑ ↓ arrows
    {244, 245}, // ⌠ ⌡ halves of the integral sign
};

// Each code's mirror image; codes with none, such as shades, full blocks and
// letters, are themselves.
constexpr std::array<std::uint8_t, 256> MirrorTable(Axis axis)
{
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[std::size_t(c)] = MirroredBox(std::uint8_t(c), axis).value_or(std::uint8_t(c));
    const auto add = [&t](const auto &pairs) {
        for (const MirrorPair &p : pairs) {
            t[p.a] = p.b;
            t[p.b] = p.a;
        }
    };
    if (axis == Axis::Horizontal)
        add(HorizontalPairs);
    else
        add(VerticalPairs);
    return t;
}

inline constexpr std::array<std::uint8_t, 256> MirrorH = MirrorTable(Axis::Horizontal);
inline constexpr std::array<std::uint8_t, 256> MirrorV = MirrorTable(Axis::Vertical);

constexpr std::uint8_t Mirrored(std::uint8_t code, Axis axis)
{
    return (axis == Axis::Horizontal ? MirrorH : MirrorV)[code];
}

using MirrorTable256 = std::array<std::uint8_t, 256>;
// `to` gets the n cells of `from`, each glyph mirrored by `mirror`, and with
// `reversed` in the opposite order too: the row of a flip.
void MirrorCells(const std::uint8_t *from, std::uint8_t *to, std::size_t n, const MirrorTable256 &mirror,
                 bool reversed);
// The same on any processor: what MirrorCells does where it cannot do better.
void MirrorCellsPortable(const std::uint8_t *from, std::uint8_t *to, std::size_t n, const MirrorTable256 &mirror,
                         bool reversed);

// Mirrored twice, every code is itself again: a flip undoes itself.
static_assert([] {
    for (int c = 0; c < 256; ++c)
        if (MirrorH[MirrorH[std::size_t(c)]] != c || MirrorV[MirrorV[std::size_t(c)]] != c)
            return false;
    return true;
}());

// Every box glyph has an exact mirror image in code page 437.
static_assert([] {
    for (const BoxGlyph &g : BoxGlyphs)
        if (!MirroredBox(g.code, Axis::Horizontal) || !MirroredBox(g.code, Axis::Vertical))
            return false;
    return true;
}());

} // namespace nfo
