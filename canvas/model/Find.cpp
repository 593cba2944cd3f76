#include "Find.h"

#include <algorithm>
#include <cstring>
#include <functional>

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
            // The first character by memchr, in both its cases where case does not matter.
            const std::uint8_t *hit = static_cast<const std::uint8_t *>(std::memchr(at, folded[0], std::size_t(end - at) - n + 1));
            if (!matchCase && folded[0] >= 'a' && folded[0] <= 'z') {
                const auto *upper = static_cast<const std::uint8_t *>(
                    std::memchr(at, folded[0] - 32, std::size_t((hit ? hit : end - n + 1) - at)));
                if (upper)
                    hit = upper;
            }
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
