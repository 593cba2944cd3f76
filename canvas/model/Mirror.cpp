#include "Mirror.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace nfo {

void MirrorCellsPortable(const std::uint8_t *from, std::uint8_t *to, std::size_t n, const MirrorTable256 &mirror,
                         bool reversed)
{
    static_assert(std::endian::native == std::endian::little);
    std::size_t i = 0;
    // Eight cells a word, read in order, the word's bytes looked up and written as one.
    for (; n - i >= 8; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, from + i, 8);
        std::uint64_t mirrored = 0;
        for (int k = 0; k < 8; ++k)
            mirrored |= std::uint64_t(mirror[(word >> (8 * k)) & 0xFF]) << (8 * k);
        if (reversed) {
            mirrored = __builtin_bswap64(mirrored);
            std::memcpy(to + n - 8 - i, &mirrored, 8);
        } else {
            std::memcpy(to + i, &mirrored, 8);
        }
    }
    for (; i < n; ++i)
        to[reversed ? n - 1 - i : i] = mirror[from[i]];
}

#if defined(__x86_64__)
namespace {

// Sixty-four cells at a look, where the processor looks a byte up in a table
// of 128 in one instruction: a flip of the whole picture is a lookup a cell.
// GCC 12's own header for the reversal warns of a value it leaves undefined
// on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void MirrorCellsWide(const std::uint8_t *from,
                                                                             std::uint8_t *to, std::size_t n,
                                                                             const MirrorTable256 &mirror,
                                                                             bool reversed)
{
    const __m512i low0 = _mm512_loadu_si512(mirror.data()), low1 = _mm512_loadu_si512(mirror.data() + 64);
    const __m512i high0 = _mm512_loadu_si512(mirror.data() + 128), high1 = _mm512_loadu_si512(mirror.data() + 192);
    alignas(64) std::uint8_t backwards[64];
    for (int k = 0; k < 64; ++k)
        backwards[k] = std::uint8_t(63 - k);
    const __m512i reverse = _mm512_load_si512(backwards);
    std::size_t i = 0;
    for (; n - i >= 64; i += 64) {
        const __m512i cells = _mm512_loadu_si512(from + i);
        // The low seven bits pick among 128; the top bit says which half of the table.
        const __m512i low = _mm512_permutex2var_epi8(low0, cells, low1);
        const __m512i high = _mm512_permutex2var_epi8(high0, cells, high1);
        __m512i mirrored = _mm512_mask_blend_epi8(_mm512_movepi8_mask(cells), low, high);
        if (reversed) {
            mirrored = _mm512_permutexvar_epi8(reverse, mirrored);
            _mm512_storeu_si512(to + n - 64 - i, mirrored);
        } else {
            _mm512_storeu_si512(to + i, mirrored);
        }
    }
    if (i < n)
        MirrorCellsPortable(from + i, reversed ? to : to + i, n - i, mirror, reversed);
}
#pragma GCC diagnostic pop

} // namespace
#endif

void MirrorCells(const std::uint8_t *from, std::uint8_t *to, std::size_t n, const MirrorTable256 &mirror, bool reversed)
{
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    if (wide) {
        MirrorCellsWide(from, to, n, mirror, reversed);
        return;
    }
#endif
    MirrorCellsPortable(from, to, n, mirror, reversed);
}

} // namespace nfo
