#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace nfo {

// Looks at a picture's cells eight at a time: a whole-picture step passes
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

// How many bytes of the word are not zero.
inline std::size_t NonZero(std::uint64_t x)
{
    constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7Fu;
    const std::uint64_t high = (((x & Low7) + Low7) | x) >> 7 & Ones;
    return std::size_t(high * Ones >> 56);
}

// Where the first byte other than `b` is among the n from p, or n.
inline std::size_t FirstOther(const std::uint8_t *p, std::size_t n, std::uint8_t b)
{
    static_assert(std::endian::native == std::endian::little);
    const std::uint64_t all = Ones * b;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        if (const std::uint64_t x = Word(p + i) ^ all)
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
    std::size_t count = 0, i = 0;
    for (; i + 8 <= n; i += 8)
        count += NonZero(Word(p + i) ^ Word(q + i));
    for (; i < n; ++i)
        count += p[i] != q[i];
    return count;
}

// How many of the n bytes from p are not `b`.
inline std::size_t Other(const std::uint8_t *p, std::size_t n, std::uint8_t b)
{
    const std::uint64_t all = Ones * b;
    std::size_t count = 0, i = 0;
    for (; i + 8 <= n; i += 8)
        count += NonZero(Word(p + i) ^ all);
    for (; i < n; ++i)
        count += p[i] != b;
    return count;
}

} // namespace bytes
} // namespace nfo
