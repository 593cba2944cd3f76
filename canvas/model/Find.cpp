#include "Find.h"

#include <algorithm>
#include <cstring>
#include <functional>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace nfo {

namespace {

std::uint8_t Folded(std::uint8_t c)
{
    return c >= 'A' && c <= 'Z' ? std::uint8_t(c + 32) : c;
}

bool Blank(std::uint8_t c)
{
    return c == BlankChar || c == 0;
}

// Where from `at` on (before `end`) a cell is `a` or `A` and the next `b` or
// `B`: a letter's two cases, and the next character's, looked for sixteen or
// thirty-two cells at a time, since they are looked for in every cell of a
// picture of ten million. The pair makes a false start rare.
struct Pair {
    std::uint8_t a, A, b, B;
};

bool PairAt(const std::uint8_t *p, const Pair &pair)
{
    return (p[0] == pair.a || p[0] == pair.A) && (p[1] == pair.b || p[1] == pair.B);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) const std::uint8_t *PairWide(const std::uint8_t *at, const std::uint8_t *end,
                                                              const Pair &pair)
{
    const __m256i a = _mm256_set1_epi8(char(pair.a)), A = _mm256_set1_epi8(char(pair.A));
    const __m256i b = _mm256_set1_epi8(char(pair.b)), B = _mm256_set1_epi8(char(pair.B));
    // The second load reaches one cell further: `end` is the last place a pair may start.
    for (; end - at >= 32; at += 32) {
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + 1));
        const __m256i first = _mm256_or_si256(_mm256_cmpeq_epi8(v0, a), _mm256_cmpeq_epi8(v0, A));
        const __m256i second = _mm256_or_si256(_mm256_cmpeq_epi8(v1, b), _mm256_cmpeq_epi8(v1, B));
        if (const unsigned mask = unsigned(_mm256_movemask_epi8(_mm256_and_si256(first, second))))
            return at + __builtin_ctz(mask);
    }
    for (; at < end; ++at)
        if (PairAt(at, pair))
            return at;
    return nullptr;
}

const std::uint8_t *PairNarrow(const std::uint8_t *at, const std::uint8_t *end, const Pair &pair)
{
    const __m128i a = _mm_set1_epi8(char(pair.a)), A = _mm_set1_epi8(char(pair.A));
    const __m128i b = _mm_set1_epi8(char(pair.b)), B = _mm_set1_epi8(char(pair.B));
    for (; end - at >= 16; at += 16) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 1));
        const __m128i first = _mm_or_si128(_mm_cmpeq_epi8(v0, a), _mm_cmpeq_epi8(v0, A));
        const __m128i second = _mm_or_si128(_mm_cmpeq_epi8(v1, b), _mm_cmpeq_epi8(v1, B));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(first, second))))
            return at + __builtin_ctz(mask);
    }
    for (; at < end; ++at)
        if (PairAt(at, pair))
            return at;
    return nullptr;
}

const std::uint8_t *FindPair(const std::uint8_t *at, const std::uint8_t *end, const Pair &pair)
{
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide ? PairWide(at, end, pair) : PairNarrow(at, end, pair);
}
#else
const std::uint8_t *FindPair(const std::uint8_t *at, const std::uint8_t *end, const Pair &pair)
{
    for (; at < end; ++at)
        if (PairAt(at, pair))
            return at;
    return nullptr;
}
#endif

std::uint8_t OtherCase(std::uint8_t c)
{
    return c >= 'a' && c <= 'z' ? std::uint8_t(c - 32) : c;
}

} // namespace

std::vector<Cell> FindAll(const Grid &grid, std::span<const std::uint8_t> word, bool matchCase)
{
    std::vector<Cell> found;
    if (word.empty() || int(word.size()) > grid.width())
        return found;
    const std::size_t n = word.size();
    std::vector<std::uint8_t> folded(word.begin(), word.end());
    if (!matchCase)
        std::transform(folded.begin(), folded.end(), folded.begin(), Folded);
    for (int r = 0; r < grid.height(); ++r) {
        const std::uint8_t *row = grid[std::size_t(r)].data();
        const std::uint8_t *end = row + grid.width();
        const std::uint8_t *at = row;
        while (at + n <= end) {
            // The first two characters, in both their cases where case does not matter.
            const std::uint8_t *hit = nullptr;
            if (n > 1)
                hit = FindPair(at, end - n + 1,
                               matchCase ? Pair{folded[0], folded[0], folded[1], folded[1]}
                                         : Pair{folded[0], OtherCase(folded[0]), folded[1], OtherCase(folded[1])});
            else
                for (const std::uint8_t *p = at; p < end && !hit; ++p)
                    hit = *p == folded[0] || (!matchCase && Folded(*p) == folded[0]) ? p : nullptr;
            if (!hit)
                break;
            const bool same = matchCase ? std::memcmp(hit, folded.data(), n) == 0
                                        : std::equal(folded.begin(), folded.end(), hit,
                                                     [](std::uint8_t w, std::uint8_t c) { return w == Folded(c); });
            if (same) {
                found.push_back({r, int(hit - row)});
                at = hit + n;
            } else {
                at = hit + 1;
            }
        }
    }
    return found;
}

Replacing ReplaceMatches(const Grid &grid, std::span<const Cell> matches, int wordLength,
                         std::span<const std::uint8_t> replacement, bool widen)
{
    Replacing out;
    out.width = grid.width();
    const int width = grid.width();
    std::vector<std::uint8_t> row;
    for (std::size_t i = 0; i < matches.size();) {
        const int r = matches[i].row;
        const Grid::ConstRow old = grid[std::size_t(r)];
        row.clear();
        int from = 0;
        for (; i < matches.size() && matches[i].row == r; ++i) {
            row.insert(row.end(), old.begin() + from, old.begin() + matches[i].col);
            row.insert(row.end(), replacement.begin(), replacement.end());
            from = matches[i].col + wordLength;
            ++out.count;
        }
        row.insert(row.end(), old.begin() + from, old.end());
        // What goes past the edge must be blank, or the picture must widen for it.
        int used = int(row.size());
        while (used > width && Blank(row[std::size_t(used - 1)]))
            --used;
        if (used > width) {
            if (!widen || used > MaxCols) {
                if (!out.blockedRow)
                    out.blockedRow = r;
                continue;
            }
            out.width = std::max(out.width, used);
        }
        // Cells past the edge are written once the picture has widened for them.
        row.resize(std::size_t(width), BlankChar);
        for (int c = 0; c < width; ++c)
            if (row[std::size_t(c)] != old[std::size_t(c)])
                out.edit.put(grid, {r, c}, row[std::size_t(c)]);
    }
    return out;
}

} // namespace nfo
