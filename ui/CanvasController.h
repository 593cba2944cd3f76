#pragma once

#include "CellGeometry.h"
#include "History.h"
#include "JoiningPen.h"
#include "ShiftState.h"
#include "TextTool.h"

#include <QObject>
#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ImageView;
namespace nfo {
class Document;
class GlyphAtlas;
} // namespace nfo

// Between the canvas control and the document: turns presses, moves and
// releases into strokes of the pen, draws what they paint, and repaints the
// cells that undo and redo change. A stroke is one step of the history.
class CanvasController : public QObject {
    Q_OBJECT
public:
    CanvasController(nfo::Document &document, ImageView *canvas, QObject *parent = nullptr);

    void setAtlas(std::shared_ptr<const nfo::GlyphAtlas> atlas);
    const nfo::GlyphAtlas *atlas() const { return m_atlas.get(); }

    // Draws at the snapped origin of (X, Y) without asking for a repaint; returns what changed.
    QRect draw(int X, int Y, ImageView *image, std::uint8_t code);
    void redrawAll();

    void press(MouseButton button, int X, int Y);
    void move(ShiftState shift, int X, int Y);
    void release();
    // Ends the stroke being drawn, if any, as a completed step.
    void endStroke();

    // With joining on, strokes in a box-drawing glyph join the lines they
    // meet, and blanking takes its arm from each neighbour.
    void setJoining(bool on);
    bool joining() const { return m_joining; }

    // With the text tool, a left press puts the caret in its cell; the middle
    // button still blanks.
    void setTextMode(bool on);
    bool textMode() const { return m_textMode; }
    TextTool &text() { return m_text; }
    // Draws each cell the text tool changes, at once.
    const TextTool::Show &showText() const { return m_showText; }
    // Moves the caret drawn over the canvas to the text tool's.
    void showCaret();

private:
    QRect paintAndStore(nfo::Cell cell, std::uint8_t code, nfo::StepKind kind);
    QRect showCell(nfo::Cell cell);
    std::optional<nfo::LineWeights> joiningWeights() const;
    QRect joinTo(nfo::Cell to, nfo::StepKind kind);
    void showCells(const std::vector<int> &indices);
    nfo::CellSize cellSize() const;
    const nfo::GlyphAtlas &drawingAtlas();

    nfo::Document &m_document;
    ImageView *m_canvas;
    std::shared_ptr<const nfo::GlyphAtlas> m_atlas;
    std::optional<nfo::Cell> m_strokeCell;
    int m_strokeMargin = 1;
    bool m_joining = false;
    nfo::JoiningPen m_pen;
    TextTool m_text;
    TextTool::Show m_showText;
    bool m_textMode = false;
};
