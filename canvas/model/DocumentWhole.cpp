// Steps of the whole picture: an edit written run by run, the fill, and the
// flip, each done in a pass or two over the cells.
#include "Document.h"

#include "ByteRuns.h"
#include "Mirror.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace nfo {

namespace {

// The block mirrored in place, each glyph mirrored too, a row at a time
// through `scratch`. Returns whether any cell changed; `differing` gains
// what the flip does to the count of cells that differ from `saved`, when given.
bool FlipCells(Grid &grid, CellBounds b, Axis axis, const Grid *saved, std::ptrdiff_t &differing)
{
    const auto &mirror = axis == Axis::Horizontal ? MirrorH : MirrorV;
    const auto n = std::size_t(b.lastCol - b.firstCol + 1);
    const auto at = [&](int r) { return std::size_t(r) * std::size_t(grid.width()) + std::size_t(b.firstCol); };
    std::vector<std::uint8_t> scratch(2 * n);
    bool changed = false;
    // A row of the block takes `flipped`: counted against the saved row, then written.
    const auto put = [&](int r, const std::uint8_t *flipped) {
        std::uint8_t *row = grid.data() + at(r);
        changed = changed || std::memcmp(row, flipped, n) != 0;
        if (saved) {
            const std::uint8_t *was = saved->data() + at(r);
            differing += std::ptrdiff_t(bytes::Differing(flipped, was, n)) - std::ptrdiff_t(bytes::Differing(row, was, n));
        }
        std::memcpy(row, flipped, n);
    };
    if (axis == Axis::Horizontal) {
        for (int r = b.firstRow; r <= b.lastRow; ++r) {
            MirrorCells(grid.data() + at(r), scratch.data(), n, mirror, true);
            put(r, scratch.data());
        }
        return changed;
    }
    for (int top = b.firstRow, bottom = b.lastRow; top <= bottom; ++top, --bottom) {
        MirrorCells(grid.data() + at(bottom), scratch.data(), n, mirror, false);
        MirrorCells(grid.data() + at(top), scratch.data() + n, n, mirror, false);
        put(top, scratch.data());
        if (bottom != top)
            put(bottom, scratch.data() + n);
    }
    return changed;
}

} // namespace

bool Document::flipBlock(CellBounds block, Axis axis, bool counting)
{
    std::ptrdiff_t differing = 0;
    const bool changedAny = FlipCells(m_grid, block, axis, counting ? &m_saved : nullptr, differing);
    m_differing += int(differing);
    for (int r = block.firstRow; r <= block.lastRow; ++r)
        changed(m_grid.index({r, block.firstCol}), block.lastCol - block.firstCol + 1);
    return changedAny;
}

bool Document::flip(CellBounds block, Axis axis)
{
    endStep();
    block = m_grid.clip(block);
    const bool was = isModified();
    m_changed.clear();
    if (block.empty() || !flipBlock(block, axis, !resized()))
        return false;
    // Flipped once more, it is as it was: the step is the flip itself, whatever its size.
    const ShapeOp op = axis == Axis::Horizontal ? ShapeOp::FlipHorizontal : ShapeOp::FlipVertical;
    if (m_recording) {
        const CellChange step = CellChange::shape({op, block.firstCol, block.firstRow, block.lastRow, block.lastCol})
                                    .startingStep(StepKind::Flip);
        m_history.pushRecorded({&step, 1});
    }
    told(was, false);
    if (m_recording)
        emit stepRecorded();
    return true;
}

int Document::applyRuns(const Edit &edit, bool counting)
{
    std::uint8_t *cells = m_grid.data();
    int written = 0;
    for (const EditRun &run : edit.runs()) {
        if (run.cell.row < 0 || run.cell.row >= m_grid.height() || run.cell.col < 0)
            continue;
        const int count = std::min(run.count, m_grid.width() - run.cell.col);
        const int at = m_grid.index(run.cell);
        if (!run.oneCode()) {
            for (int k = 0; k < count; ++k) {
                const std::uint8_t before = cells[at + k], after = edit.codeOf(run, run.cell.col + k);
                if (before == after)
                    continue;
                recordRun(at + k, 1, before, after);
                write(at + k, after, counting);
                changed(at + k, 1);
                ++written;
            }
            continue;
        }
        // Along the run, each stretch of cells that hold one code is a run of
        // the step. The cells told of are those from the first changed to the
        // last: a picture's stretches are short, and a list of them all would
        // be as long as the step. Where they are a few cells each, they are
        // found without a branch a stretch.
        if (count >= 32 && bytes::Differing(cells + at, cells + at + 1, std::size_t(count - 1)) > std::size_t(count / 16)) {
            written += overwriteBusy(at, count, run.code, counting);
            continue;
        }
        int first = -1, last = -1;
        for (int i = at, end = at + count; i < end;) {
            const std::uint8_t before = cells[i];
            if (before == run.code) {
                i += int(bytes::FirstOther(cells + i, std::size_t(end - i), before));
                continue;
            }
            const int n = overwrite(i, end - i, before, run.code, counting);
            first = first < 0 ? i : first;
            last = i + n;
            written += n;
            i += n;
        }
        if (first >= 0)
            changed(first, last - first);
    }
    return written;
}

int Document::overwriteBusy(int at, int count, std::uint8_t code, bool counting)
{
    std::uint8_t *cells = m_grid.data() + at;
    const auto n = std::size_t(count);
    const int first = int(bytes::FirstOther(cells, n, code));
    if (first == count)
        return 0;
    int last = count - 1;
    while (cells[last] == code)
        --last;
    const int written = count - int(bytes::Count(cells, n, code));
    if (counting) {
        const std::uint8_t *saved = m_saved.data() + at;
        m_differing += int(n - bytes::Count(saved, n, code)) - int(bytes::Differing(cells, saved, n));
    }
    if (m_recording) {
        // Each changed cell written down where the one before it went, unless
        // that one changed: no branch to guess wrong at every stretch. They
        // are joined into runs here, in a row's worth of scratch, so that
        // only the runs reach the step.
        m_busyScratch.resize(n, CellChange(0, 0, 0));
        CellChange *out = m_busyScratch.data();
        std::size_t kept = 0;
        // Eight cells at a read, so that no read of the cells waits on a
        // store of the changes, which the compiler must take might be them.
        const auto firstCell = std::bit_cast<std::uint64_t>(CellChange(at, 0, code));
        const auto put = [&](std::size_t i, std::uint64_t before) {
            out[kept] = std::bit_cast<CellChange>((firstCell + i) | before << 32);
            kept += before != code;
        };
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            const std::uint64_t eight = bytes::Word(cells + i);
            for (std::size_t k = 0; k < 8; ++k)
                put(i + k, eight >> (8 * k) & 0xFF);
        }
        for (; i < n; ++i)
            put(i, cells[i]);
        m_open.insert(m_open.end(), out, out + JoinRuns({out, kept}, out));
    }
    std::memset(cells, code, n);
    changed(at + first, last - first + 1);
    return written;
}

int Document::overwrite(int at, int most, std::uint8_t before, std::uint8_t code, bool counting)
{
    std::uint8_t *cells = m_grid.data() + at;
    const std::uint8_t *saved = counting ? m_saved.data() + at : nullptr;
    // Most stretches are short: the first cells one at a time.
    int n = 0;
    for (; n < 16 && n < most && cells[n] == before; ++n) {
        if (counting)
            m_differing += int(saved[n] == before) - int(saved[n] == code);
        cells[n] = code;
    }
    if (n == 16 && most > 16) {
        const auto left = std::size_t(most - 16);
        if (counting) {
            std::ptrdiff_t differing = 0;
            n += int(bytes::Overwrite(cells + 16, saved + 16, left, before, code, differing));
            m_differing += int(differing);
        } else {
            const int more = int(bytes::FirstOther(cells + 16, left, before));
            std::memset(cells + 16, code, std::size_t(more));
            n += more;
        }
    }
    recordRun(at, n, before, code);
    return n;
}

int Document::fill(Cell start, bool eightWay, std::uint8_t code, StepKind kind)
{
    endStep();
    if (!m_grid.contains(start) || m_grid.at(start) == code)
        return 0;
    const bool was = isModified(), counting = !resized();
    const std::uint8_t before = m_grid.at(start);
    const int W = m_grid.width(), H = m_grid.height();
    std::uint8_t *cells = m_grid.data();
    m_changed.clear();
    int written = 0;
    // Takes the run of `before` through column `col` of `row`, writing it as
    // it goes: a cell taken holds another code, so no cell is taken twice and
    // nothing else marks them. Returns the run's last column; `first` its first.
    const auto take = [&](int row, int col, int &first) {
        std::uint8_t *cellsOfRow = cells + std::size_t(row) * std::size_t(W);
        for (first = col; first > 0 && cellsOfRow[first - 1] == before;)
            --first;
        const int at = row * W + first;
        const int n = overwrite(at, W - first, before, code, counting);
        changed(at, n);
        written += n;
        return first + n - 1;
    };
    // The same for a row known to hold only `before`.
    const auto takeWhole = [&](int row) {
        const int at = row * W;
        if (counting) {
            overwrite(at, W, before, code, true);
        } else {
            std::memset(cells + at, code, std::size_t(W));
            recordRun(at, W, before, code);
        }
        changed(at, W);
        written += W;
    };
    // Where to look for more: the columns of a row beside a run taken in the
    // row before it, `dir` away. Looking back, the columns of that run itself
    // are left out: they are taken, so a filled row is not looked at again.
    struct Seed {
        int row, from, to, dir, runFirst, runLast;
    };
    std::vector<Seed> seeds;
    const int spread = eightWay ? 1 : 0;
    const auto look = [&](int row, int from, int to, int dir, int first, int last) {
        from = std::max(from, 0), to = std::min(to, W - 1);
        if (row >= 0 && row < H && from <= to)
            seeds.push_back({row, from, to, dir, first, last});
    };
    // Beside a run taken in `row`, found from the run `parent` of the row
    // `dir` before it: the row before, but for the parent's own columns.
    const auto back = [&](int row, int first, int last, int dir, int parentFirst, int parentLast) {
        look(row - dir, first - spread, parentFirst - 1, -dir, first, last);
        look(row - dir, parentLast + 1, last + spread, -dir, first, last);
    };
    int first = 0;
    const int last = take(start.row, start.col, first);
    look(start.row - 1, first - spread, last + spread, -1, first, last);
    look(start.row + 1, first - spread, last + spread, 1, first, last);
    while (!seeds.empty()) {
        const Seed s = seeds.back();
        seeds.pop_back();
        const std::uint8_t *row = cells + std::size_t(s.row) * std::size_t(W);
        for (int col = s.from; col <= s.to;) {
            col += int(bytes::FirstOf(row + col, std::size_t(s.to - col + 1), before));
            if (col > s.to)
                break;
            const int end = take(s.row, col, first);
            back(s.row, first, end, s.dir, s.runFirst, s.runLast);
            // A whole row taken: the whole rows after it are taken in turn,
            // with nothing beside them to look at.
            int r = s.row;
            if (first == 0 && end == W - 1) {
                while (r + s.dir >= 0 && r + s.dir < H
                       && bytes::FirstOther(cells + std::size_t(r + s.dir) * std::size_t(W), std::size_t(W), before)
                              == std::size_t(W))
                    takeWhole(r += s.dir);
            }
            look(r + s.dir, first - spread, end + spread, s.dir, first, end);
            col = end + 1;
        }
    }
    // One step of runs, each cell once.
    m_openIndexed = false;
    wrote(written, kind, was, true);
    endStep();
    return written;
}

} // namespace nfo
