/*
 * Turns mouse events into changes of the document's grid. press, move and release convert pixels
 * to a cell and branch on the active tool. Pen strokes are drawn and stored cell by cell as the
 * pointer moves, while shapes and floating blocks stay in an overlay that the canvas asks for
 * through hooks, until commit writes them to the document as one step. A press first closes the
 * pen stroke before it. Code that moves the selection or a floating block takes the overlay's
 * region before and after the change, so that both places are repainted.
 */
#include "CanvasController.h"

#include "CellLine.h"
#include "Document.h"
#include "Drawing.h"
#include "GlyphAtlas.h"
#include "ImageView.h"
#include "UMain.h"

#include <QFont>
#include <QPainter>
#include <QRegion>

#include <algorithm>

CanvasController::CanvasController(nfo::Document &document, ImageView *canvas, QObject *parent)
    : QObject(parent), m_document(document), m_canvas(canvas), m_pen(document), m_text(document)
{
    m_showText = [this](nfo::Cell c) { m_canvas->showPart(showCell(c)); };
    // A plain selection does not count here: it replaces no glyphs, and its outline is drawn by
    // paintOverlay.
    canvas->overlayCells = [this] { return !m_preview.empty() || m_floating.has_value(); };
    canvas->composeOverlay = [this](QImage &part, QPoint origin) { composeOverlay(part, origin); };
    canvas->paintOverlay = [this](QPainter &painter) { paintOverlay(painter); };
    connect(&document, &nfo::Document::cellsChanged, this, &CanvasController::showCells);
}

nfo::CellSize CanvasController::cellSize() const
{
    return {UMain::CellWidth, UMain::CellHeight};
}

// The atlas must not be null, since its glyph sizes are read at once to set the stroke margin.
void CanvasController::setAtlas(std::shared_ptr<const nfo::GlyphAtlas> atlas)
{
    m_atlas = std::move(atlas);
    // How many cells beyond the grid a stroke must still draw: a glyph wider
    // than the cell reaches back onto the canvas.
    int widest = 0;
    for (int c = 0; c < 256; ++c)
        widest = std::max(widest, m_atlas->width(static_cast<std::uint8_t>(c)));
    const nfo::CellSize cs = cellSize();
    // Whole cells a glyph can span, plus one. With cells 8 by 16, a widest glyph of 20 and a
    // height of 16, this is 1 + max(20 / 8, 16 / 16) = 3. The inner max keeps a zero cell size
    // from dividing by zero.
    m_strokeMargin = 1 + std::max(widest / std::max(1, cs.width), m_atlas->height() / std::max(1, cs.height));
}

// Not const, because the first use may create the atlas. The reference is to what m_atlas holds,
// so don't keep it across a setAtlas.
const nfo::GlyphAtlas &CanvasController::drawingAtlas()
{
    // Until the canvas is given its font, it draws in the default one.
    if (!m_atlas)
        setAtlas(std::make_shared<const nfo::GlyphAtlas>(nfo::GlyphAtlas::FromQFont(QFont())));
    return *m_atlas;
}

QRect CanvasController::draw(int X, int Y, ImageView *image, std::uint8_t code)
{
    return nfo::PaintCell(X, Y, image->picture(), code, drawingAtlas(), cellSize());
}

void CanvasController::redrawAll()
{
    nfo::RedrawGrid(m_document.grid(), m_canvas->picture(), drawingAtlas(), cellSize());
    m_canvas->update();
}

// Asks for no repaint: callers unite the returned rectangles and call showPart once for a whole
// move. The cell may lie beyond the grid, as strokes run on into the margin.
QRect CanvasController::paintAndStore(nfo::Cell cell, std::uint8_t code, nfo::StepKind kind)
{
    const nfo::PixelPoint at = nfo::CellOrigin(cell, cellSize());
    const QRect changed = draw(at.x, at.y, m_canvas, code);
    m_document.set(cell, code, kind);
    return changed;
}

void CanvasController::endPenStroke()
{
    // Without a last cell, the next move starts at its own position instead of drawing a line from
    // where this stroke ended.
    m_strokeCell.reset();
    m_pen.stop();
    m_document.endStep();
}

void CanvasController::endStroke()
{
    // The pen's step is closed before layDown commits the block, so the two stay separate in the
    // history. A selection drag loses its anchor but keeps what it has selected so far.
    endPenStroke();
    if (m_shape) {
        m_shape.reset();
        setPreview({});
    }
    m_selectFrom.reset();
    layDown();
}

void CanvasController::setJoining(bool on)
{
    // The stroke ends under the old setting, because the flag decides whether moves go through
    // m_pen or paint directly.
    endStroke();
    m_joining = on;
}

void CanvasController::setTool(Tool tool)
{
    // Must come before the selection is cleared and the tool changes: layDown leaves a selection
    // on the block it placed, which tools other than Select then drop.
    endStroke();
    if (tool != Tool::Text)
        m_text.removeCaret();
    if (tool != Tool::Select)
        setSelection(std::nullopt);
    m_tool = tool;
    showCaret();
}

void CanvasController::showCaret()
{
    const auto caret = m_text.caret();
    const nfo::CellSize cs = cellSize();
    if (!caret) {
        m_canvas->setCaret({});
        return;
    }
    const nfo::PixelPoint at = nfo::CellOrigin(*caret, cs);
    m_canvas->setCaret(QRect(at.x, at.y, cs.width, cs.height));
}

// Empty when joining is off or the current glyph has no line weights; callers then paint plainly.
// It is asked for blanking too, so erasing goes through m_pen only while a line glyph is current.
std::optional<nfo::LineWeights> CanvasController::joiningWeights() const
{
    return m_joining ? nfo::LineWeightsOf(UMain::CurrentChar) : std::nullopt;
}

// Redraws from the document, not from a given code, so the cell must be stored first. It indexes
// the grid directly and needs a cell inside it.
QRect CanvasController::showCell(nfo::Cell cell)
{
    const nfo::PixelPoint at = nfo::CellOrigin(cell, cellSize());
    return draw(at.x, at.y, m_canvas, m_document.grid()[cell.row][cell.col]);
}

// A step of a joining stroke: the pen's cells, or the erased cells with their neighbours.
QRect CanvasController::joinTo(nfo::Cell to, nfo::StepKind kind)
{
    QRect changed;
    auto show = [&](nfo::Cell c) { changed |= showCell(c); };
    if (kind == nfo::StepKind::Blank) {
        const nfo::Cell from = m_strokeCell.value_or(to);
        // A cell beyond the grid has no entry for m_pen to work on, so it gets a plain blank,
        // drawn for the sake of glyphs that reach back onto the canvas.
        auto erase = [&](nfo::Cell c) {
            if (nfo::InGrid(c))
                m_pen.erase(c, show);
            else
                changed |= paintAndStore(c, nfo::BlankChar, kind);
        };
        // The line may leave the grid by the margin on each side: with a margin of 3, rows run
        // from -3 to GridRows + 2.
        const int m = m_strokeMargin;
        if (!m_strokeCell)
            erase(to);
        else
            nfo::ForEachCellOnLine(from, to, {-m, nfo::GridRows - 1 + m, -m, nfo::GridCols - 1 + m}, erase);
    } else if (!m_pen.started()) {
        // The stroke begins with this move, as with a press.
        const std::uint8_t before = nfo::InGrid(to) ? m_document.grid()[to.row][to.col] : nfo::BlankChar;
        // The cell's old code had to be read before this call overwrites it, since m_pen.start
        // takes it as well.
        changed |= paintAndStore(to, UMain::CurrentChar, kind);
        // The weights are dereferenced unchecked: penPress and penMove come here only after
        // joiningWeights returned a value.
        m_pen.start(to, before, *joiningWeights());
    } else {
        m_pen.extendTo(to, show);
    }
    // Set last, because the erasing line above still starts from the previous cell.
    m_strokeCell = to;
    return changed;
}

void CanvasController::penPress(MouseButton button, nfo::Cell cell)
{
    // Any button but the left blanks. press has already turned the right one away and ended the
    // previous stroke, so this starts a new step.
    const bool paints = button == MouseButton::mbLeft;
    if (joiningWeights()) {
        m_canvas->showPart(joinTo(cell, paints ? nfo::StepKind::Paint : nfo::StepKind::Blank));
        return;
    }
    m_canvas->showPart(paintAndStore(cell, paints ? UMain::CurrentChar : nfo::BlankChar,
                                   paints ? nfo::StepKind::Paint : nfo::StepKind::Blank));
    m_strokeCell = cell;
}

void CanvasController::penMove(ShiftState shift, nfo::Cell to)
{
    nfo::StepKind kind;
    // The whole state is compared, not one bit: Left alone paints, but Left with Shift matches
    // neither case and ends the stroke. Moving with no button held ends it too.
    if (shift == ShiftState{ShiftState::ssLeft})
        kind = nfo::StepKind::Paint;
    else if (shift == ShiftState{ShiftState::ssMiddle})
        kind = nfo::StepKind::Blank;
    else {
        // A modifier or a second button breaks the stroke off; it starts anew.
        endPenStroke();
        return;
    }
    if (joiningWeights()) {
        m_canvas->showPart(joinTo(to, kind));
        return;
    }
    const std::uint8_t code = kind == nfo::StepKind::Paint ? UMain::CurrentChar : nfo::BlankChar;
    // With no earlier cell the line is just the cell under the pointer. The old value is taken
    // here before the next line replaces it.
    const nfo::Cell from = m_strokeCell.value_or(to);
    m_strokeCell = to;
    const int m = m_strokeMargin;
    const nfo::CellBounds bounds{-m, nfo::GridRows - 1 + m, -m, nfo::GridCols - 1 + m};
    QRect changed;
    // Mouse events can skip cells. If one reports column 3 and the next column 7 of a row, the
    // line also paints columns 4 to 6.
    nfo::ForEachCellOnLine(from, to, bounds, [&](nfo::Cell c) { changed |= paintAndStore(c, code, kind); });
    m_canvas->showPart(changed);
}

namespace {

// Moves a cell to the nearest one on the grid, so (-2, 5) becomes (0, 5). Shapes and selections
// thus stop at the edge when the pointer leaves the canvas.
nfo::Cell InsideGrid(nfo::Cell c)
{
    return {std::clamp(c.row, 0, nfo::GridRows - 1), std::clamp(c.col, 0, nfo::GridCols - 1)};
}

// Bounds include their last row and column.
bool Contains(nfo::CellBounds b, nfo::Cell c)
{
    return c.row >= b.firstRow && c.row <= b.lastRow && c.col >= b.firstCol && c.col <= b.lastCol;
}

// The last row is inclusive, hence the minus one: 3 rows placed at row 4 cover rows 4 to 6. The
// result may reach beyond the grid.
nfo::CellBounds BlockAt(const Block &block, nfo::Cell at)
{
    return {at.row, at.row + block.rows - 1, at.col, at.col + block.cols - 1};
}

// The default serves Frame. Other tools don't get here, since release asks only while a shape is
// being dragged and setTool drops the shape before changing the tool.
nfo::StepKind ShapeKind(CanvasController::Tool tool)
{
    switch (tool) {
    case CanvasController::Tool::Line: return nfo::StepKind::Line;
    case CanvasController::Tool::Rectangle: return nfo::StepKind::Rectangle;
    default: return nfo::StepKind::Frame;
    }
}

} // namespace

void CanvasController::press(MouseButton button, ShiftState shift, int X, int Y)
{
    // Any press ends the pen's stroke before it: a second button breaks it off.
    endPenStroke();
    const nfo::CellSize cs = cellSize();
    // A right press has ended the pen stroke by now but does nothing more; a shape being dragged
    // goes on. The size test guards the division into cells.
    if (cs.width <= 0 || cs.height <= 0 || button == MouseButton::mbRight)
        return;
    const bool left = button == MouseButton::mbLeft;
    const nfo::Cell cell = nfo::CellOfPoint(X, Y, cs);
    switch (m_tool) {
    case Tool::Pen: penPress(button, cell); return;
    case Tool::Text:
        if (!left) {
            penPress(button, cell);
            return;
        }
        m_text.placeCaret(cell);
        showCaret();
        return;
    case Tool::Line:
    case Tool::Rectangle:
    case Tool::Frame:
        if (m_shape) {
            // A second button cancels the shape.
            m_shape.reset();
            setPreview({});
            return;
        }
        // Both ends start at the pressed cell, so a click without a move draws a shape of one
        // cell. The glyph is fixed here for the whole drag.
        m_shape = ShapeDrag{InsideGrid(cell), InsideGrid(cell), left ? UMain::CurrentChar : nfo::BlankChar,
                            (shift.value & ShiftState::ssShift) != 0};
        setPreview(shapeCells());
        return;
    case Tool::Fill: {
        if (!nfo::InGrid(cell))
            return;
        const std::uint8_t code = left ? UMain::CurrentChar : nfo::BlankChar;
        shapes::CellCodes cells;
        // The region is collected in full before commit writes anything, so the new glyphs can't
        // influence the search.
        for (nfo::Cell c : shapes::FillRegion(m_document.grid(), cell, (shift.value & ShiftState::ssShift) != 0))
            cells.push_back({c, code});
        commit(cells, nfo::StepKind::Fill);
        return;
    }
    case Tool::Select:
        if (left)
            selectPress(cell, (shift.value & ShiftState::ssCtrl) != 0);
        else
            penPress(button, cell);
        return;
    }
}

void CanvasController::move(ShiftState shift, int X, int Y)
{
    const nfo::CellSize cs = cellSize();
    if (cs.width <= 0 || cs.height <= 0)
        return;
    const nfo::Cell to = nfo::CellOfPoint(X, Y, cs);
    // Only the button bits are compared, so a block can be dragged with Ctrl or Shift held, but
    // not with a second button down. penMove is stricter and rejects modifiers.
    const bool leftOnly = (shift.value & (ShiftState::ssLeft | ShiftState::ssMiddle | ShiftState::ssRight))
                          == ShiftState::ssLeft;
    switch (m_tool) {
    case Tool::Pen: penMove(shift, to); return;
    case Tool::Text:
    case Tool::Select:
        // Without the left button these tools still blank with the middle one, and penMove ends
        // the stroke when no button is held.
        if (!(shift.value & ShiftState::ssLeft)) {
            penMove(shift, to);
            return;
        }
        if (m_tool == Tool::Text)
            return;
        // Nothing is selected until the pointer reaches another cell, so a plain click only clears
        // the old selection.
        if (m_selectFrom && InsideGrid(to) != *m_selectFrom) {
            setSelection(shapes::Span(*m_selectFrom, to));
        } else if (m_grab && m_floating && leftOnly) {
            // Keeps the grabbed cell under the pointer. A block at (4, 8) grabbed at (6, 10) has
            // offset (2, 2); with the pointer at (9, 12) it moves to (7, 10).
            const nfo::Cell at{to.row - m_grab->offset.row, to.col - m_grab->offset.col};
            if (at != m_floating->at) {
                const QRegion before = overlayRegion();
                m_floating->at = at;
                m_canvas->showPart(before + overlayRegion());
            }
        }
        return;
    case Tool::Line:
    case Tool::Rectangle:
    case Tool::Frame:
        if (!m_shape)
            return;
        m_shape->to = InsideGrid(to);
        // Read again on each move, so pressing or letting go of Shift during the drag switches the
        // filling.
        m_shape->filled = (shift.value & ShiftState::ssShift) != 0;
        setPreview(shapeCells());
        return;
    case Tool::Fill: return;
    }
}

void CanvasController::release(ShiftState)
{
    endPenStroke();
    if (m_shape) {
        // The cells must be taken before the shape is reset, as shapeCells returns nothing without
        // one. The preview goes before the commit, so it no longer covers the stored glyphs.
        const shapes::CellCodes cells = shapeCells();
        m_shape.reset();
        setPreview({});
        commit(cells, ShapeKind(m_tool));
    }
    m_selectFrom.reset();
    if (m_grab) {
        // Copied out before the grab is cleared. It is true for a block lifted from the selection
        // by this very drag; a block that was already floating, such as a pasted one, stays
        // floating after the release.
        const bool drops = m_grab->dropOnRelease;
        m_grab.reset();
        if (drops)
            layDown();
    }
}

void CanvasController::selectPress(nfo::Cell cell, bool ctrl)
{
    // A press is tried against the floating block, then the selection, then taken as the start of
    // a new selection. Grabbing a floating block only notes where it was held.
    if (m_floating) {
        if (Contains(BlockAt(m_floating->block, m_floating->at), cell)) {
            m_grab = Grab{{cell.row - m_floating->at.row, cell.col - m_floating->at.col}, false};
            return;
        }
        // A click outside lays it down, and starts afresh.
        layDown();
    }
    if (m_selection && Contains(*m_selection, cell)) {
        const nfo::CellBounds s = *m_selection;
        const QRegion before = overlayRegion();
        // Lifting only copies: the document keeps the original cells until layDown, and the
        // overlay shows them blank meanwhile. With Ctrl there is no origin, so nothing is blanked
        // and the block is a duplicate.
        m_floating = Floating{Block::Lift(m_document.grid(), s), {s.firstRow, s.firstCol},
                              ctrl ? std::nullopt : std::optional(s),
                              ctrl ? nfo::StepKind::Duplicate : nfo::StepKind::Move};
        m_selection.reset();
        m_canvas->showPart(before + overlayRegion());
        m_grab = Grab{{cell.row - s.firstRow, cell.col - s.firstCol}, true};
        return;
    }
    setSelection(std::nullopt);
    m_selectFrom = InsideGrid(cell);
}

shapes::CellCodes CanvasController::shapeCells() const
{
    if (!m_shape)
        return {};
    // The shape is built for the tool active now, which holds because setTool ends the drag before
    // it switches.
    switch (m_tool) {
    case Tool::Line: return shapes::Line(m_shape->from, m_shape->to, m_shape->code);
    case Tool::Rectangle: return shapes::Rectangle(m_shape->from, m_shape->to, m_shape->code, m_shape->filled);
    default: return shapes::Frame(m_shape->from, m_shape->to, m_shape->code);
    }
}

// Repaints only the cells whose preview changed: moving a drag back leaves no trace.
void CanvasController::setPreview(shapes::CellCodes cells)
{
    const nfo::CellSize cs = cellSize();
    // The same numbering as the document's changed cells: row 2, column 5 is 2 * GridCols + 5.
    // Cells must be inside the grid, which InsideGrid ensures for a shape's two ends.
    auto index = [](nfo::Cell c) { return std::size_t(c.row * nfo::GridCols + c.col); };
    // Runs of neighbouring cells go in one request: a request costs more than a cell.
    QRect run;
    auto repaint = [&](nfo::Cell c) {
        const nfo::PixelPoint at = nfo::CellOrigin(c, cs);
        const QRect cell(at.x, at.y, cs.width, cs.height);
        // QRect's right and bottom are its last pixels, so a neighbour begins one further: a run
        // from x 16, 8 wide, has right 23, and the next cell starts at 24. The equal sizes keep
        // the union a plain rectangle without extra cells.
        const bool below = cell.left() == run.left() && cell.width() == run.width() && cell.top() == run.bottom() + 1;
        const bool beside = cell.top() == run.top() && cell.height() == run.height() && cell.left() == run.right() + 1;
        if (below || beside) {
            run |= cell;
            return;
        }
        // The cell doesn't extend the run, so the run is sent and a new one begins. The very first
        // run is empty and is skipped.
        if (!run.isEmpty())
            m_canvas->showPart(run);
        run = cell;
    };
    // Old cells are marked; a new cell shown as before keeps its slot.
    for (const shapes::CellCode &old : m_preview)
        m_previewAt[index(old.cell)] |= 0x8000;
    for (const shapes::CellCode &cell : cells) {
        // A slot holds code + 1, at most 256, leaving the top bit free as the mark. An old code 65
        // is stored as 66 and marked as 0x8042; if the new code is 65 too, the masked values match
        // and there is no repaint. Storing next also removes the mark.
        std::uint16_t &slot = m_previewAt[index(cell.cell)];
        const std::uint16_t next = std::uint16_t(cell.code + 1);
        if ((slot & 0x7FFF) != next)
            repaint(cell.cell);
        slot = next;
    }
    // Slots still marked belong to cells the new preview left out. Zeroing one means a cell listed
    // twice is repainted once.
    for (const shapes::CellCode &old : m_preview) {
        std::uint16_t &slot = m_previewAt[index(old.cell)];
        if (slot & 0x8000) {
            // Not in the new preview.
            repaint(old.cell);
            slot = 0;
        }
    }
    // Replaced only now, since both passes over the old cells needed the previous list.
    m_preview = std::move(cells);
    if (!run.isEmpty())
        m_canvas->showPart(run);
}

void CanvasController::commit(const shapes::CellCodes &cells, nfo::StepKind kind)
{
    // Closes whatever step was open, so these cells form a step of their own; the second call
    // closes that one.
    m_document.endStep();
    std::vector<int> changed;
    for (const shapes::CellCode &c : cells)
        if (m_document.set(c.cell, c.code, kind))
            changed.push_back(c.cell.row * nfo::GridCols + c.cell.col);
    m_document.endStep();
    showCells(changed);
}

void CanvasController::layDown()
{
    if (!m_floating)
        return;
    const QRegion before = overlayRegion();
    // The block is taken out and the overlay cleared before the commit, so the stored cells are no
    // longer covered by it.
    const Floating f = std::move(*m_floating);
    m_floating.reset();
    m_grab.reset();
    m_canvas->showPart(before);
    shapes::CellCodes cells;
    // The blanks go first so that the block can overwrite them where it overlaps its old place.
    // Moving columns 3 to 5 right by one blanks 3 to 5, then writes 4 to 6, leaving only column 3
    // blank.
    if (f.origin)
        for (int r = f.origin->firstRow; r <= f.origin->lastRow; ++r)
            for (int c = f.origin->firstCol; c <= f.origin->lastCol; ++c)
                cells.push_back({{r, c}, nfo::BlankChar});
    int clipped = f.clippedBefore;
    for (int r = 0; r < f.block.rows; ++r)
        for (int c = 0; c < f.block.cols; ++c) {
            // Kept wide until Clear has been ruled out, then narrowed to a glyph code. Clear cells
            // leave the document as it is and don't count as clipped.
            const std::int16_t code = f.block.at(r, c);
            const nfo::Cell to{f.at.row + r, f.at.col + c};
            if (code == Block::Clear)
                continue;
            if (nfo::InGrid(to))
                cells.push_back({to, std::uint8_t(code)});
            else
                ++clipped;
        }
    commit(cells, f.kind);
    const nfo::CellBounds placed = BlockAt(f.block, f.at);
    // A block dropped wholly off the grid gets no selection: one whose last row is -1 lies just
    // above it.
    if (placed.lastRow >= 0 && placed.lastCol >= 0 && placed.firstRow < nfo::GridRows && placed.firstCol < nfo::GridCols)
        setSelection(shapes::Span({placed.firstRow, placed.firstCol}, {placed.lastRow, placed.lastCol}));
    // Sent even when the count is zero, and last, after the document and the selection are up to
    // date.
    emit dropped(clipped);
}

bool CanvasController::cancel()
{
    // One call undoes one thing: the shape, else the floating block, else the selection. The
    // result tells whether there was anything to cancel.
    if (m_shape) {
        m_shape.reset();
        setPreview({});
        return true;
    }
    if (m_floating) {
        const QRegion before = overlayRegion();
        // Throwing a lifted block away needs no change to the document, whose original cells show
        // again once the overlay is gone.
        m_floating.reset();
        m_grab.reset();
        m_canvas->showPart(before);
        return true;
    }
    if (m_selection) {
        setSelection(std::nullopt);
        return true;
    }
    return false;
}

bool CanvasController::drop()
{
    if (!m_floating)
        return false;
    layDown();
    return true;
}

void CanvasController::setSelection(std::optional<nfo::CellBounds> selection)
{
    // The old outline has to be repainted as well as the new one, so its region is taken before
    // the change.
    const QRegion before = overlayRegion();
    m_selection = selection;
    m_canvas->showPart(before + overlayRegion());
}

std::optional<nfo::CellBounds> CanvasController::selection() const
{
    if (m_floating)
        return BlockAt(m_floating->block, m_floating->at);
    return m_selection;
}

// Looks at m_selection alone. That is empty while a block floats, so the answer is then the whole
// grid and not the block's place.
nfo::CellBounds CanvasController::selectionOrAll() const
{
    return m_selection.value_or(nfo::CellBounds{0, nfo::GridRows - 1, 0, nfo::GridCols - 1});
}

void CanvasController::blank(nfo::CellBounds bounds, nfo::StepKind kind)
{
    // A floating block is laid down first, which may change the selection; bounds is a copy, so
    // the cells to blank stay as the caller gave them.
    endStroke();
    commit(shapes::Rectangle({bounds.firstRow, bounds.firstCol}, {bounds.lastRow, bounds.lastCol}, nfo::BlankChar,
                             true),
           kind);
}

int CanvasController::paste(Block block, nfo::Cell at, int alreadyClipped)
{
    // Lays down any block still floating, so the new one doesn't replace it unsaved.
    endStroke();
    if (block.empty())
        return alreadyClipped;
    const QRegion before = overlayRegion();
    m_selection.reset();
    int beyond = 0;
    for (int r = 0; r < block.rows; ++r)
        for (int c = 0; c < block.cols; ++c)
            beyond += block.at(r, c) != Block::Clear && !nfo::InGrid({at.row + r, at.col + c});
    // Counted before the block is moved from. Only alreadyClipped is stored, because the block may
    // still be dragged and layDown counts the cells beyond the grid anew. A full 3 by 3 block at
    // row -1 has 3 cells beyond; with 2 clipped before, the result is 5.
    m_floating = Floating{std::move(block), at, std::nullopt, nfo::StepKind::Paste, alreadyClipped};
    m_canvas->showPart(before + overlayRegion());
    return alreadyClipped + beyond;
}

void CanvasController::flip(nfo::Axis axis)
{
    // A floating block is mirrored where it is, without a history step, since the document doesn't
    // hold it yet.
    if (m_floating) {
        m_floating->block = m_floating->block.flipped(axis);
        m_canvas->showPart(overlayRegion());
        return;
    }
    const nfo::CellBounds b = selectionOrAll();
    endStroke();
    // Works on a lifted copy, so the commit can overwrite the same cells without losing codes
    // still to be placed.
    const Block flipped = Block::Lift(m_document.grid(), b).flipped(axis);
    shapes::CellCodes cells;
    for (int r = 0; r < flipped.rows; ++r)
        for (int c = 0; c < flipped.cols; ++c)
            cells.push_back({{b.firstRow + r, b.firstCol + c}, std::uint8_t(flipped.at(r, c))});
    commit(cells, nfo::StepKind::Flip);
}

nfo::Cell CanvasController::firstVisibleCell() const
{
    const QRect seen = m_canvas->visibleRegion().boundingRect();
    const int z = m_canvas->zoom();
    // The view is scaled by the zoom, so its pixels are divided back into picture pixels: at zoom
    // 2, view x 40 is picture x 20, which is column 2 with cells 8 wide.
    return InsideGrid(nfo::CellOfPoint(seen.left() / z, seen.top() / z, cellSize()));
}

QRect CanvasController::cellRect(nfo::CellBounds b) const
{
    const nfo::CellSize cs = cellSize();
    const nfo::PixelPoint at = nfo::CellOrigin({b.firstRow, b.firstCol}, cs);
    // Bounds are inclusive, hence the plus one: columns 2 to 4 with cells 8 wide give a width of
    // 24.
    return QRect(at.x, at.y, (b.lastCol - b.firstCol + 1) * cs.width, (b.lastRow - b.firstRow + 1) * cs.height);
}

// What the selection and a floating block cover, outline included.
QRegion CanvasController::overlayRegion() const
{
    QRegion r;
    // selection already answers with the floating block's place, so only the cells it was lifted
    // from are added below.
    if (auto s = selection())
        r += cellRect(*s);
    if (m_floating && m_floating->origin)
        r += cellRect(*m_floating->origin);
    return r;
}

// What the overlay shows in a cell, if anything: the preview, else a floating
// block, else the blank a move leaves behind.
std::optional<std::uint8_t> CanvasController::overlayAt(nfo::Cell c) const
{
    // The mask drops the mark setPreview uses, and the minus one turns the slot back into a code.
    // The cell must be on the grid.
    if (const std::uint16_t p = m_previewAt[std::size_t(c.row * nfo::GridCols + c.col)] & 0x7FFF)
        return std::uint8_t(p - 1);
    if (!m_floating)
        return std::nullopt;
    const Floating &f = *m_floating;
    // A Clear cell of the block falls through to the origin test. This gives the same picture as
    // layDown will, where the block is written over the blanks.
    if (Contains(BlockAt(f.block, f.at), c)) {
        const std::int16_t code = f.block.at(c.row - f.at.row, c.col - f.at.col);
        if (code != Block::Clear)
            return std::uint8_t(code);
    }
    if (f.origin && Contains(*f.origin, c))
        return nfo::BlankChar;
    return std::nullopt;
}

void CanvasController::composeOverlay(QImage &part, QPoint origin)
{
    const nfo::CellSize cs = cellSize();
    if (cs.width <= 0 || cs.height <= 0)
        return;
    // The last pixel is inclusive: a part 16 wide at x 0 ends at pixel 15, so with cells 8 wide it
    // covers columns 0 and 1, not 2.
    const nfo::CellBounds cells = shapes::Span(nfo::CellOfPoint(origin.x(), origin.y(), cs),
                                               nfo::CellOfPoint(origin.x() + part.width() - 1,
                                                                origin.y() + part.height() - 1, cs));
    const nfo::GlyphAtlas &atlas = drawingAtlas();
    for (int row = cells.firstRow; row <= cells.lastRow; ++row)
        for (int col = cells.firstCol; col <= cells.lastCol; ++col)
            if (const auto code = overlayAt({row, col})) {
                const nfo::PixelPoint at = nfo::CellOrigin({row, col}, cs);
                // Positions are relative to the part and may be negative where it cuts through a
                // cell: a cell at x 8 in a part starting at 12 is drawn at -4.
                atlas.blit(part, at.x - origin.x(), at.y - origin.y(), *code);
            }
}

void CanvasController::paintOverlay(QPainter &painter)
{
    if (auto s = selection()) {
        // Inverted, so that it shows on any glyph, and never part of the picture.
        painter.save();
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom edges one pixel past the rectangle's size.
        // Shrinking it keeps the outline within the cells that overlayRegion repaints.
        painter.drawRect(cellRect(*s).adjusted(0, 0, -1, -1));
        painter.restore();
    }
}

void CanvasController::showCells(const std::vector<int> &indices)
{
    if (indices.empty())
        return;
    const nfo::CellSize cs = cellSize();
    // Starts inside out, with the first past the last, so that the first index sets all four
    // sides.
    nfo::CellBounds box{nfo::GridRows, -1, nfo::GridCols, -1};
    for (int i : indices) {
        const int r = i / nfo::GridCols, c = i % nfo::GridCols;
        box = {std::min(box.firstRow, r), std::max(box.lastRow, r), std::min(box.firstCol, c),
               std::max(box.lastCol, c)};
    }
    const auto area = std::size_t(box.lastRow - box.firstRow + 1) * std::size_t(box.lastCol - box.firstCol + 1);
    // A change that fills much of its block is drawn row by row, in one pass:
    // redrawing an unchanged cell is cheaper than adding it to a region.
    if (indices.size() * 4 >= area) {
        m_canvas->showPart(nfo::RedrawCells(m_document.grid(), box, m_canvas->picture(), drawingAtlas(), cs));
        return;
    }
    QRegion changed;
    for (int i : indices)
        changed += showCell({i / nfo::GridCols, i % nfo::GridCols});
    m_canvas->showPart(changed);
}
