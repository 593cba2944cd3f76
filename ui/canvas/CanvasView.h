#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class CanvasController;
class TFrame1;
namespace nfo {
class CanvasRenderer;
class Grid;
} // namespace nfo

// How the picture shows in its frame: the zoom, the scroll steps, the guides,
// and what the view follows.
class CanvasView : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxZoom = 4;

    CanvasView(TFrame1 &frame, const nfo::CanvasRenderer &renderer, CanvasController &canvas, QObject *parent);

    int zoom() const;
    // Whole times the picture's size, 1 to MaxZoom; a stroke ends first.
    void setZoom(int factor);
    // Ctrl and the wheel: the point under the pointer stays under it.
    void zoomAbout(int steps, QPoint at);
    // The same about the middle of the view, as the menu's zoom does.
    void zoomAboutMiddle(int steps);
    // The frame's steps: 8 pixels an arrow click, and a cell's rows for the wheel, at the zoom.
    void fitSteps();
    // The canvas takes the picture's size at the renderer's cell size.
    void fitCanvas(const nfo::Grid &cells);
    // A dotted line after column 80, and the FILE_ID.DIZ box of 45 x 10.
    // `axis`: Mirror's, the picture's centre column.
    void showGuides(bool column80, bool dizBox, bool axis = false);
    // Scrolls so that the cell, in unzoomed pixels, shows with two cells to spare around it.
    void follow(const QRect &cell);
    void showTopLeft();

signals:
    void zoomChanged(int factor);

private:
    TFrame1 &m_frame;
    const nfo::CanvasRenderer &m_renderer;
    CanvasController &m_canvas;
};
