#pragma once

#include "Block.h"
#include "CellGeometry.h"
#include "History.h"
#include "JoiningPen.h"
#include "Shapes.h"
#include "ShiftState.h"
#include "TextTool.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QRegion>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ImageView;
class QPainter;
namespace nfo {
class Document;
class GlyphAtlas;
} // namespace nfo

// Between the canvas control and the document: hands presses, moves and
// releases to the active tool, draws what it writes, shows its preview and the
// selection over the canvas, and repaints the cells that undo and redo change.
// Each action of a tool is one step of the history.
class CanvasController : public QObject {
    Q_OBJECT
public:
    enum class Tool { Pen, Line, Rectangle, Frame, Fill, Select, Text };

    CanvasController(nfo::Document &document, ImageView *canvas, QObject *parent = nullptr);

    void setAtlas(std::shared_ptr<const nfo::GlyphAtlas> atlas);
    const nfo::GlyphAtlas *atlas() const { return m_atlas.get(); }

    // Draws at the snapped origin of (X, Y) without asking for a repaint; returns what changed.
    QRect draw(int X, int Y, ImageView *image, std::uint8_t code);
    void redrawAll();

    // Switching tools cancels a drag in progress and lays down a floating block.
    void setTool(Tool tool);
    Tool tool() const { return m_tool; }
    bool textMode() const { return m_tool == Tool::Text; }

    void press(MouseButton button, ShiftState shift, int X, int Y);
    void move(ShiftState shift, int X, int Y);
    void release(ShiftState shift);
    // Ends the stroke being drawn as a completed step, cancels a shape being
    // dragged, and lays down a floating block: before an undo, a load, a save.
    void endStroke();
    // Escape: cancels a drag, throws a floating block away, or clears the selection.
    bool cancel();
    // Enter: lays a floating block down.
    bool drop();

    // With joining on, strokes in a box-drawing glyph join the lines they
    // meet, and blanking takes its arm from each neighbour.
    void setJoining(bool on);
    bool joining() const { return m_joining; }

    TextTool &text() { return m_text; }
    // Draws each cell the text tool changes, at once.
    const TextTool::Show &showText() const { return m_showText; }
    // Moves the caret drawn over the canvas to the text tool's.
    void showCaret();

    // The selection, or the floating block's place while there is one.
    std::optional<nfo::CellBounds> selection() const;
    nfo::CellBounds selectionOrAll() const;
    bool hasFloating() const { return m_floating.has_value(); }
    // Blanks the cells of a block as one step.
    void blank(nfo::CellBounds bounds, nfo::StepKind kind);
    // Brings a block in floating, its top-left cell at `at`; returns how many
    // of its cells lie beyond the grid there.
    int paste(Block block, nfo::Cell at, int alreadyClipped = 0);
    // Mirrors the floating block, the selection, or else the whole picture.
    void flip(nfo::Axis axis);
    // The top-left cell of the part of the canvas in view.
    nfo::Cell firstVisibleCell() const;

signals:
    // A floating block was laid down with this many cells beyond the grid.
    void dropped(int clipped);

private:
    struct ShapeDrag {
        nfo::Cell from, to;
        std::uint8_t code;
        bool filled;
    };
    struct Floating {
        Block block;
        nfo::Cell at;
        std::optional<nfo::CellBounds> origin; // the cells a move leaves blank
        nfo::StepKind kind;
        int clippedBefore = 0; // what the clipboard itself could not bring
    };
    struct Grab {
        nfo::Cell offset; // from the block's top-left cell to the pointer
        bool dropOnRelease;
    };

    void endPenStroke();
    QRect paintAndStore(nfo::Cell cell, std::uint8_t code, nfo::StepKind kind);
    QRect showCell(nfo::Cell cell);
    std::optional<nfo::LineWeights> joiningWeights() const;
    QRect joinTo(nfo::Cell to, nfo::StepKind kind);
    void showCells(const std::vector<int> &indices);
    nfo::CellSize cellSize() const;
    const nfo::GlyphAtlas &drawingAtlas();

    void penPress(MouseButton button, nfo::Cell cell);
    void penMove(ShiftState shift, nfo::Cell to);
    void selectPress(nfo::Cell cell, bool ctrl);
    shapes::CellCodes shapeCells() const;
    void setPreview(shapes::CellCodes cells);
    void commit(const shapes::CellCodes &cells, nfo::StepKind kind);
    void layDown();
    void setSelection(std::optional<nfo::CellBounds> selection);
    QRect cellRect(nfo::CellBounds bounds) const;
    QRegion overlayRegion() const;
    std::optional<std::uint8_t> overlayAt(nfo::Cell c) const;
    void composeOverlay(QImage &part, QPoint origin);
    void paintOverlay(QPainter &painter);

    nfo::Document &m_document;
    ImageView *m_canvas;
    std::shared_ptr<const nfo::GlyphAtlas> m_atlas;
    std::optional<nfo::Cell> m_strokeCell;
    int m_strokeMargin = 1;
    bool m_joining = false;
    nfo::JoiningPen m_pen;
    TextTool m_text;
    TextTool::Show m_showText;
    Tool m_tool = Tool::Pen;

    std::optional<ShapeDrag> m_shape;
    shapes::CellCodes m_preview;
    // The preview's code per cell, plus one; zero where it shows nothing.
    std::array<std::uint16_t, nfo::GridBytes> m_previewAt{};
    std::optional<nfo::CellBounds> m_selection;
    std::optional<nfo::Cell> m_selectFrom;
    std::optional<Floating> m_floating;
    std::optional<Grab> m_grab;
};
