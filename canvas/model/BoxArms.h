#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace nfo {

// The weight of one arm of a box-drawing glyph.
enum class Weight : std::uint8_t { None = 0, Single = 1, Double = 2 };

// The four arms of a cell, as a box-drawing glyph draws them.
struct Arms {
    Weight up = Weight::None, down = Weight::None, left = Weight::None, right = Weight::None;
    friend constexpr bool operator==(Arms, Arms) = default;
    // 0 to 80: the arms as a number in base 3.
    constexpr int index() const { return int(up) * 27 + int(down) * 9 + int(left) * 3 + int(right); }
    static constexpr Arms FromIndex(int i)
    {
        return {Weight(i / 27 % 3), Weight(i / 9 % 3), Weight(i / 3 % 3), Weight(i % 3)};
    }
};

struct BoxGlyph {
    std::uint8_t code;
    Arms arms;
};

namespace box {
inline constexpr Weight N = Weight::None, S = Weight::Single, D = Weight::Double;
} // namespace box

// The 40 box-drawing glyphs of code page 437: up, down, left, right.
inline constexpr std::array<BoxGlyph, 40> BoxGlyphs = [] {
    using namespace box;
    return std::array<BoxGlyph, 40>{{
        {179, {S, S, N, N}}, // │ U+2502 BOX DRAWINGS LIGHT VERTICAL
        {180, {S, S, S, N}}, // ┤ U+2524 BOX DRAWINGS LIGHT VERTICAL AND LEFT
        {181, {S, S, D, N}}, // ╡ U+2561 BOX DRAWINGS VERTICAL SINGLE AND LEFT DOUBLE
        {182, {D, D, S, N}}, // ╢ U+2562 BOX DRAWINGS VERTICAL DOUBLE AND LEFT SINGLE
        {183, {N, D, S, N}}, // ╖ U+2556 BOX DRAWINGS DOWN DOUBLE AND LEFT SINGLE
        {184, {N, S, D, N}}, // ╕ U+2555 BOX DRAWINGS DOWN SINGLE AND LEFT DOUBLE
        {185, {D, D, D, N}}, // ╣ U+2563 BOX DRAWINGS DOUBLE VERTICAL AND LEFT
        {186, {D, D, N, N}}, // ║ U+2551 BOX DRAWINGS DOUBLE VERTICAL
        {187, {N, D, D, N}}, // ╗ U+2557 BOX DRAWINGS DOUBLE DOWN AND LEFT
        {188, {D, N, D, N}}, // ╝ U+255D BOX DRAWINGS DOUBLE UP AND LEFT
        {189, {D, N, S, N}}, // ╜ U+255C BOX DRAWINGS UP DOUBLE AND LEFT SINGLE
        {190, {S, N, D, N}}, // ╛ U+255B BOX DRAWINGS UP SINGLE AND LEFT DOUBLE
        {191, {N, S, S, N}}, // ┐ U+2510 BOX DRAWINGS LIGHT DOWN AND LEFT
        {192, {S, N, N, S}}, // └ U+2514 BOX DRAWINGS LIGHT UP AND RIGHT
        {193, {S, N, S, S}}, // ┴ U+2534 BOX DRAWINGS LIGHT UP AND HORIZONTAL
        {194, {N, S, S, S}}, // ┬ U+252C BOX DRAWINGS LIGHT DOWN AND HORIZONTAL
        {195, {S, S, N, S}}, // ├ U+251C BOX DRAWINGS LIGHT VERTICAL AND RIGHT
        {196, {N, N, S, S}}, // ─ U+2500 BOX DRAWINGS LIGHT HORIZONTAL
        {197, {S, S, S, S}}, // ┼ U+253C BOX DRAWINGS LIGHT VERTICAL AND HORIZONTAL
        {198, {S, S, N, D}}, // ╞ U+255E BOX DRAWINGS VERTICAL SINGLE AND RIGHT DOUBLE
        {199, {D, D, N, S}}, // ╟ U+255F BOX DRAWINGS VERTICAL DOUBLE AND RIGHT SINGLE
        {200, {D, N, N, D}}, // ╚ U+255A BOX DRAWINGS DOUBLE UP AND RIGHT
        {201, {N, D, N, D}}, // ╔ U+2554 BOX DRAWINGS DOUBLE DOWN AND RIGHT
        {202, {D, N, D, D}}, // ╩ U+2569 BOX DRAWINGS DOUBLE UP AND HORIZONTAL
        {203, {N, D, D, D}}, // ╦ U+2566 BOX DRAWINGS DOUBLE DOWN AND HORIZONTAL
        {204, {D, D, N, D}}, // ╠ U+2560 BOX DRAWINGS DOUBLE VERTICAL AND RIGHT
        {205, {N, N, D, D}}, // ═ U+2550 BOX DRAWINGS DOUBLE HORIZONTAL
        {206, {D, D, D, D}}, // ╬ U+256C BOX DRAWINGS DOUBLE VERTICAL AND HORIZONTAL
        {207, {S, N, D, D}}, // ╧ U+2567 BOX DRAWINGS UP SINGLE AND HORIZONTAL DOUBLE
        {208, {D, N, S, S}}, // ╨ U+2568 BOX DRAWINGS UP DOUBLE AND HORIZONTAL SINGLE
        {209, {N, S, D, D}}, // ╤ U+2564 BOX DRAWINGS DOWN SINGLE AND HORIZONTAL DOUBLE
        {210, {N, D, S, S}}, // ╥ U+2565 BOX DRAWINGS DOWN DOUBLE AND HORIZONTAL SINGLE
        {211, {D, N, N, S}}, // ╙ U+2559 BOX DRAWINGS UP DOUBLE AND RIGHT SINGLE
        {212, {S, N, N, D}}, // ╘ U+2558 BOX DRAWINGS UP SINGLE AND RIGHT DOUBLE
        {213, {N, S, N, D}}, // ╒ U+2552 BOX DRAWINGS DOWN SINGLE AND RIGHT DOUBLE
        {214, {N, D, N, S}}, // ╓ U+2553 BOX DRAWINGS DOWN DOUBLE AND RIGHT SINGLE
        {215, {D, D, S, S}}, // ╫ U+256B BOX DRAWINGS VERTICAL DOUBLE AND HORIZONTAL SINGLE
        {216, {S, S, D, D}}, // ╪ U+256A BOX DRAWINGS VERTICAL SINGLE AND HORIZONTAL DOUBLE
        {217, {S, N, S, N}}, // ┘ U+2518 BOX DRAWINGS LIGHT UP AND LEFT
        {218, {N, S, N, S}}, // ┌ U+250C BOX DRAWINGS LIGHT DOWN AND RIGHT
    }};
}();

constexpr std::optional<Arms> ArmsOf(std::uint8_t code)
{
    if (code < 179 || code > 218)
        return std::nullopt;
    return BoxGlyphs[code - 179].arms;
}

// How far a glyph is from the arms wanted: each wanted arm it lacks costs 3,
// each arm it has that is not wanted 2, each shared arm of the other weight 1.
constexpr int ArmsCost(Arms wanted, Arms glyph)
{
    auto one = [](Weight w, Weight g) {
        if (w == g)
            return 0;
        if (g == Weight::None)
            return 3;
        if (w == Weight::None)
            return 2;
        return 1;
    };
    return one(wanted.up, glyph.up) + one(wanted.down, glyph.down) + one(wanted.left, glyph.left)
           + one(wanted.right, glyph.right);
}

// Of two glyphs as far from the arms wanted, the one that keeps more of the
// weight being drawn on the arms where they differ.
constexpr int KeptWeight(Arms wanted, Arms glyph, Weight drawn)
{
    auto one = [drawn](Weight w, Weight g) { return w != Weight::None && g != Weight::None && w != g && g == drawn; };
    return int(one(wanted.up, glyph.up)) + int(one(wanted.down, glyph.down)) + int(one(wanted.left, glyph.left))
           + int(one(wanted.right, glyph.right));
}

// The glyph for a set of arms, while a line of the weight `drawn` is being
// drawn: the exact glyph where there is one, blank for no arms, the straight
// line of its axis for a lone arm, and otherwise the nearest glyph by cost,
// ties going to the weight drawn and then to the lower code.
constexpr std::uint8_t ChooseGlyph(Arms wanted, Weight drawn)
{
    if (wanted == Arms{})
        return 32;
    const int arms = int(wanted.up != Weight::None) + int(wanted.down != Weight::None)
                     + int(wanted.left != Weight::None) + int(wanted.right != Weight::None);
    if (arms == 1) {
        const Weight w = wanted.up != Weight::None   ? wanted.up
                         : wanted.down != Weight::None ? wanted.down
                         : wanted.left != Weight::None ? wanted.left
                                                       : wanted.right;
        const bool vertical = wanted.up != Weight::None || wanted.down != Weight::None;
        return vertical ? (w == Weight::Single ? 179 : 186) : (w == Weight::Single ? 196 : 205);
    }
    const BoxGlyph *best = &BoxGlyphs[0];
    for (const BoxGlyph &g : BoxGlyphs) {
        const int cost = ArmsCost(wanted, g.arms), bestCost = ArmsCost(wanted, best->arms);
        if (cost < bestCost || (cost == bestCost && KeptWeight(wanted, g.arms, drawn) > KeptWeight(wanted, best->arms, drawn)))
            best = &g;
    }
    return best->code;
}

// Every arm set's glyph, for each weight a line may be drawn in.
inline constexpr auto JoinTable = [] {
    std::array<std::array<std::uint8_t, 81>, 2> table{};
    for (int drawn = 0; drawn < 2; ++drawn)
        for (int i = 0; i < 81; ++i)
            table[drawn][i] = ChooseGlyph(Arms::FromIndex(i), drawn == 0 ? Weight::Single : Weight::Double);
    return table;
}();

constexpr std::uint8_t GlyphForArms(Arms arms, Weight drawn)
{
    return JoinTable[drawn == Weight::Double ? 1 : 0][arms.index()];
}

// A box glyph drawn over another: the glyph of both one's arms, each arm in
// the heavier of its weights; over any other glyph, itself.
constexpr std::uint8_t JoinedGlyph(std::uint8_t under, std::uint8_t over)
{
    const auto a = ArmsOf(under), b = ArmsOf(over);
    if (!a || !b)
        return over;
    const auto most = [](Weight x, Weight y) { return x > y ? x : y; };
    const Arms both{most(a->up, b->up), most(a->down, b->down), most(a->left, b->left), most(a->right, b->right)};
    return GlyphForArms(both, most(most(a->up, a->down), most(a->left, a->right)));
}

} // namespace nfo
