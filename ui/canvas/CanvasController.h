#pragma once

#include "Block.h"
#include "FillTool.h"
#include "ImageView.h"
#include "Mirror.h"
#include "PenTool.h"
#include "SelectTool.h"
#include "ShapeTool.h"
#include "TextTool.h"

#include <QObject>

#include <type_traits>
#include <memory>

class QKeyEvent;
namespace nfo {
class CanvasRenderer;
class Document;
enum class LineEdit;
struct TextBlock;
} // namespace nfo

// Between the canvas and the document: holds the active tool, hands it the
// cells of the mouse events under the gesture rules, writes what it returns
// through the document, and shows its overlay over the canvas. Only the
// button that began a gesture ends it; a second button is the tool's to
// answer (a shape drops its preview, the pen starts anew); the right button
// takes no part.
class CanvasController : public QObject, public CanvasOverlay {
    Q_OBJECT
public:
    CanvasController(nfo::Document &document, nfo::CanvasRenderer &renderer, ImageView *view,
                     QObject *parent = nullptr);
    // What the left button draws from now on.
    void setCurrentChar(std::uint8_t code) { m_current = code; }

    // Switching tools ends a drag, lays a floating block down, and keeps the
    // selection only for the Select tool.
    void setTool(ToolKind tool);
    ToolKind tool() const { return m_tool; }
    bool textMode() const { return m_tool == ToolKind::Text; }

    // `lower`: the pointer is in the cell's lower half, which half blocks draw in.
    void press(MouseButton button, ShiftState shift, nfo::Cell cell, bool lower = false);
    void move(ShiftState shift, nfo::Cell cell, bool lower = false);
    void release(MouseButton button, ShiftState shift, nfo::Cell cell, bool lower = false);
    // The Text tool's keys; returns whether the key was taken.
    bool key(const QKeyEvent &event, bool onlyAsking);

    // With joining on, strokes in a box-drawing glyph join the lines they
    // meet, and blanking takes its arm from each neighbour.
    void setJoining(bool on);
    // Mirrored drawing: what the drawing tools and typing write is written a
    // second time, mirrored about the picture's centre column, in the same step.
    void setMirror(bool on) { m_mirror = on; }
    // Shading: the pen steps cells along the shades; a stroke in progress ends.
    void setShading(bool on)
    {
        endStroke();
        m_shading = on;
    }
    bool shading() const { return m_shading; }
    // Half blocks: the pen draws half cells, and joining is off meanwhile.
    void setHalfBlocks(bool on)
    {
        endStroke();
        m_halfBlocks = on;
    }
    bool halfBlocks() const { return m_halfBlocks; }
    bool mirror() const { return m_mirror; }

    // Ends a stroke or a drag (its preview is dropped); a floating block stays floating.
    void endStroke();
    // The cells have another size in pixels: the caret takes its new place.
    void cellSizeChanged();
    // Lays down everything pending (a stroke, a preview, a floating block),
    // before the picture is written or left.
    void layDownPending();
    // After a load or a new size: a drag ends, and the selection and the
    // caret keep to the picture.
    void fitToPicture();
    // Escape: cancels a drag, throws a floating block away, or clears the selection.
    bool cancel();
    // Enter: lays a floating block down.
    bool drop();

    const TextTool &text() const { return m_text; }
    // Pastes at the caret; returns how many characters did not fit, or -1 without a caret.
    int pasteText(const nfo::TextBlock &block);

    std::optional<nfo::CellBounds> selection() const { return m_select.selection(); }
    nfo::CellBounds selectionOrAll() const;
    // Types a code at the Text tool's caret; false when there is none.
    bool typeCode(std::uint8_t code);
    // Floating blocks laid over (their blanks keep what is underneath) or opaque.
    void setOver(bool over);
    // Moves the floating block or the selection by whole cells; false when there is none.
    bool nudge(int rows, int cols);
    // Undo and redo, with the selection's outline following a move's cells.
    void undo();
    void redo();
    // The cell under the pointer while it is over the canvas: a paste goes there.
    void setPointer(std::optional<nfo::Cell> cell) { m_pointer = cell; }
    std::optional<nfo::Cell> pointer() const { return m_pointer; }
    // Centres the caret's row across the picture, or each row of the
    // selection within it, as one step; false when there is neither.
    bool centreLine();
    enum class LinesOp { InsertLine, DeleteLine, InsertColumn, DeleteColumn };
    // At the Text tool's caret, over the whole height, or at the selection's
    // top-left corner, within its rows; nothing when there is neither.
    std::optional<nfo::LineEdit> editLines(LinesOp op);
    // Selects the whole picture; the Select tool must be active.
    void selectAll();
    bool hasFloating() const { return m_select.hasFloating(); }
    // Blanks the cells of a block as one step.
    void blank(nfo::CellBounds bounds, nfo::StepKind kind);
    // Brings a block in floating, its top-left cell at `at`; returns how many
    // of its cells lie beyond the grid there. With `growText`, a text
    // document grows for it (as far as a picture can) in the step that lays
    // it down.
    int paste(Block block, nfo::Cell at, int alreadyClipped = 0, bool growText = false);
    // Mirrors the floating block, the selection, or else the whole picture.
    void flip(nfo::Axis axis);
    // The top-left cell of the part of the canvas in view.
    nfo::Cell firstVisibleCell() const;

    // What the active tool shows over a cell (a preview, a floating block), if anything.
    std::optional<std::uint8_t> overlayAt(nfo::Cell cell) const { return active().overlayAt(cell); }
    bool hasCells() const override;
    void compose(QImage &part, QPoint origin) const override;
    void paint(QPainter &painter) const override;
    // Edit > Find's matches, outlined over the canvas, the current one more
    // strongly; never part of the picture.
    void setMarks(std::vector<nfo::CellBounds> marks, int current);
    // Puts the Text tool's caret in a cell.
    void placeCaret(nfo::Cell cell);

signals:
    // A floating block was laid down with this many cells beyond the grid.
    void dropped(int clipped);
    void toolChanged(ToolKind tool);
    // The Text tool's insert mode or caret changed.
    void textChanged();
    void note(const QString &text);
    // The right button picked the code of a cell.
    void picked(nfo::Cell cell, std::uint8_t code);
    // Whether there is work that is not in the document yet: a floating block.
    void pendingChanged(bool pending);
    // The Text tool's caret is on these canvas pixels (unzoomed) now.
    void caretMoved(const QRect &cell);
    void caretRemoved();

private:
    void typeOne(char32_t ch);
    void stepThroughHistory(bool back);
    std::optional<nfo::Cell> m_pointer;
    template<typename Self, typename T = std::conditional_t<std::is_const_v<Self>, const Tool, Tool>>
    static T &ActiveOf(Self &self)
    {
        T *const tools[] = {&self.m_pen, &self.m_line, &self.m_rectangle, &self.m_frame,
                            &self.m_fill, &self.m_select, &self.m_text};
        return *tools[std::size_t(self.m_tool)];
    }
    Tool &active() { return ActiveOf(*this); }
    const Tool &active() const { return ActiveOf(*this); }
    ToolContext context() const;
    ToolContext keyContext() const;
    // Writes a tool's answer through the document and shows what changed over the canvas.
    void apply();
    void showCaret();

    nfo::Document &m_document;
    nfo::CanvasRenderer &m_renderer;
    ImageView *m_view;
    std::uint8_t m_current = 176;
    bool m_joining = false;
    bool m_mirror = false;
    bool m_shading = false;
    bool m_halfBlocks = false;
    // Whether the active tool's writes are mirrored while Mirror is on.
    bool mirrors() const;
    // The edit's cells again, mirrored about the centre column, after them.
    void addMirrored(nfo::Edit &edit) const;
    // A fill and its mirror image, as one step.
    void fillMirrored(const ToolResult::Fill &fill);
    // A fill of half-block pixels, as one step.
    void fillHalves(const ToolResult::Fill &fill);
    // Writes a filled copy of the picture as the fill's step: the cells that differ.
    void writeAsFill(const nfo::Grid &filled);
    ToolKind m_tool = ToolKind::Pen;
    std::optional<MouseButton> m_held;

    PenTool m_pen;
    ShapeTool m_line{ToolKind::Line}, m_rectangle{ToolKind::Rectangle}, m_frame{ToolKind::Frame};
    FillTool m_fill;
    SelectTool m_select;
    TextTool m_text;
    // Reused by every event, so that a press allocates nothing.
    ToolResult m_result;
    bool m_pending = false;
    std::vector<nfo::CellBounds> m_marks;
    int m_currentMark = -1;
};
