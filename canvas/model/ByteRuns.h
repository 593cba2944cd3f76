#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace nfo {

// Looks at a picture's cells sixteen or more at a time: a whole-picture step passes
// over ten million of them, and a byte at a time costs it tens of
// milliseconds.
namespace bytes {

constexpr std::uint64_t Ones = 0x0101010101010101u;

inline std::uint64_t Word(const std::uint8_t *p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Sixteen cells at a look, in the vector unit: GCC makes these its own
// compares and subtractions on any target.
using Lanes = std::uint8_t __attribute__((vector_size(16)));
// The same, read and written anywhere in a picture's cells.
using LanesAnywhere = std::uint8_t __attribute__((vector_size(16), aligned(1), may_alias));

inline Lanes LanesAt(const std::uint8_t *p)
{
    return *reinterpret_cast<const LanesAnywhere *>(p);
}

inline void PutLanes(std::uint8_t *p, Lanes v)
{
    *reinterpret_cast<LanesAnywhere *>(p) = v;
}

// Whether every lane of a compare's answer is true.
inline bool All(Lanes v)
{
#ifdef __SSE2__
    return _mm_movemask_epi8(__m128i(v)) == 0xFFFF;
#else
    std::uint64_t half[2];
    std::memcpy(half, &v, sizeof half);
    return (half[0] & half[1]) == ~std::uint64_t(0);
#endif
}

// The sum of the lanes, each at most 255.
inline std::size_t Sum(Lanes v)
{
    constexpr std::uint64_t Even = 0x00FF00FF00FF00FFu;
    std::uint64_t half[2];
    std::memcpy(half, &v, sizeof half);
    std::size_t sum = 0;
    for (const std::uint64_t h : half)
        sum += std::size_t((((h & Even) + (h >> 8 & Even)) * 0x0001000100010001u) >> 48);
    return sum;
}

// How many of the n lanes' worth from p match, by `same(at)`, sixteen at a
// time: each lane counts up to 255 before the lanes are summed.
template<typename Same>
std::size_t CountSame(std::size_t n, Same same)
{
    std::size_t count = 0, i = 0;
    while (n - i >= 16) {
        Lanes matched{};
        for (std::size_t k = std::min<std::size_t>((n - i) / 16, 255); k > 0; --k, i += 16)
            matched -= Lanes(same(i));
        count += Sum(matched);
    }
    return count;
}

// Where the first byte other than `b` is among the n from p, or n.
inline std::size_t FirstOther(const std::uint8_t *p, std::size_t n, std::uint8_t b)
{
    static_assert(std::endian::native == std::endian::little);
    // Most stretches of a picture's cells are short: a few cells by hand first.
    const std::size_t hand = std::min<std::size_t>(n, 16);
    for (std::size_t i = 0; i < hand; ++i)
        if (p[i] != b)
            return i;
    const Lanes all = Lanes{} + b;
    std::size_t i = hand;
    for (; n - i >= 64; i += 64)
        if (!All(Lanes(LanesAt(p + i) == all) & Lanes(LanesAt(p + i + 16) == all) & Lanes(LanesAt(p + i + 32) == all)
                 & Lanes(LanesAt(p + i + 48) == all)))
            break;
    const std::uint64_t word = Ones * b;
    for (; n - i >= 8; i += 8)
        if (const std::uint64_t x = Word(p + i) ^ word)
            return i + std::size_t(std::countr_zero(x) >> 3);
    while (i < n && p[i] == b)
        ++i;
    return i;
}

// Where the first `b` is among the n from p, or n.
inline std::size_t FirstOf(const std::uint8_t *p, std::size_t n, std::uint8_t b)
{
    const void *at = std::memchr(p, b, n);
    return at ? std::size_t(static_cast<const std::uint8_t *>(at) - p) : n;
}

// How many of the n bytes from p differ from those from q.
inline std::size_t Differing(const std::uint8_t *p, const std::uint8_t *q, std::size_t n)
{
    std::size_t same = CountSame(n, [&](std::size_t i) { return LanesAt(p + i) == LanesAt(q + i); });
    for (std::size_t i = n / 16 * 16; i < n; ++i)
        same += p[i] == q[i];
    return n - same;
}

// How many of the n bytes from p are `b`.
inline std::size_t Count(const std::uint8_t *p, std::size_t n, std::uint8_t b)
{
    const Lanes all = Lanes{} + b;
    std::size_t same = CountSame(n, [&](std::size_t i) { return LanesAt(p + i) == all; });
    for (std::size_t i = n / 16 * 16; i < n; ++i)
        same += p[i] == b;
    return same;
}

// The cells from `cells` on that hold `before`, as far as n and the first
// that does not, get `after`, in one pass that also reads the saved cells
// beside them; returns how many. `differing` gains what that does to the
// count of cells that differ from the saved ones.
inline std::size_t Overwrite(std::uint8_t *cells, const std::uint8_t *saved, std::size_t n, std::uint8_t before,
                             std::uint8_t after, std::ptrdiff_t &differing)
{
    const Lanes befores = Lanes{} + before, afters = Lanes{} + after;
    std::size_t i = 0;
    const auto put = [&](std::size_t at, Lanes &savedBefore, Lanes &savedAfter) {
        const Lanes s = LanesAt(saved + at);
        savedBefore -= Lanes(s == befores);
        savedAfter -= Lanes(s == afters);
        PutLanes(cells + at, afters);
    };
    // Four lanes' worth at a look; each lane counts up to 4 a look, 252 before they are summed.
    bool other = false;
    while (!other && n - i >= 64) {
        Lanes savedBefore{}, savedAfter{};
        for (std::size_t k = std::min<std::size_t>((n - i) / 64, 63); k > 0; --k, i += 64) {
            const Lanes a = LanesAt(cells + i), b = LanesAt(cells + i + 16), c = LanesAt(cells + i + 32),
                        d = LanesAt(cells + i + 48);
            if (!All(Lanes(a == befores) & Lanes(b == befores) & Lanes(c == befores) & Lanes(d == befores))) {
                other = true;
                break;
            }
            for (std::size_t at = i; at < i + 64; at += 16)
                put(at, savedBefore, savedAfter);
        }
        differing += std::ptrdiff_t(Sum(savedBefore)) - std::ptrdiff_t(Sum(savedAfter));
    }
    // Then a lane's worth at a time: at most three of them, or as far as the first other cell.
    Lanes savedBefore{}, savedAfter{};
    for (; n - i >= 16 && All(Lanes(LanesAt(cells + i) == befores)); i += 16)
        put(i, savedBefore, savedAfter);
    differing += std::ptrdiff_t(Sum(savedBefore)) - std::ptrdiff_t(Sum(savedAfter));
    for (; i < n && cells[i] == before; ++i) {
        differing += int(saved[i] == before) - int(saved[i] == after);
        cells[i] = after;
    }
    return i;
}

} // namespace bytes
} // namespace nfo
