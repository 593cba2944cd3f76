#pragma once

#include "CanvasRenderer.h"
#include "ShiftState.h"

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPoint>
#include <QRegion>
#include <QLine>
#include <QWidget>

#include <optional>
#include <vector>


// What lies over the canvas's bitmap, never in it: cells such as a tool's
// preview, put into a copy of a part of the bitmap whose top-left is
// `origin`, and lines such as a selection's outline. `hasCells` says whether
// there are any such cells, so that a plain repaint copies nothing.
class CanvasOverlay {
public:
    virtual bool hasCells() const = 0;
    virtual void compose(QImage &part, QPoint origin) const = 0;
    virtual void paint(QPainter &painter) const = 0;

protected:
    ~CanvasOverlay() = default;
};

// What shows through the canvas's paper, never in its bitmap: a picture to
// trace. It paints over the bitmap's pixels in `canvasPixels`, the painter
// scaled to the zoom and clipped to what is being repainted.
class CanvasUnderlay {
public:
    virtual void paint(QPainter &painter, const QRect &canvasPixels) const = 0;

protected:
    ~CanvasUnderlay() = default;
};

// An image control: shows its bitmap from the top-left corner, at a whole
// zoom factor. The bitmap comes into being, white and at the control's size,
// on first use. Mouse events come out as signals in bitmap pixels, as on a
// platform that captures the mouse for the left button only: a left press on
// the visible control captures it, and every move and press until its
// release is reported wherever the pointer is. Without that capture, presses
// and moves are reported only while the pointer is over the visible part of
// the control, even during a middle drag that began on another control.
class ImageView : public QWidget, public nfo::Surface {
    Q_OBJECT
public:
    explicit ImageView(QWidget *parent = nullptr);

    QImage &picture() override;
    QPoint pictureOrigin() const override { return m_origin; }
    void placeBand(const QRect &canvasPixels) override;
    bool holds(const QRect &canvasPixels) const override
    {
        return hasPicture() && QRect(m_origin, m_picture.size()).contains(canvasPixels);
    }
    bool hasPicture() const { return !m_picture.isNull(); }
    // Whether the bitmap holds only the part of the canvas in view: a canvas
    // of more than 4 million pixels is never held whole.
    bool banded() const;
    // The whole canvas's size in bitmap pixels: the control takes it, times
    // the zoom, and the bitmap is made anew at it.
    void setCanvasSize(QSize natural);

    void setOverlay(const CanvasOverlay *overlay) { m_overlay = overlay; }
    void setUnderlay(const CanvasUnderlay *underlay)
    {
        m_underlay = underlay;
        update();
    }
    // Thin guide lines over the canvas, in canvas pixels: never in the bitmap, so never in an export.
    void setGuides(std::vector<QLine> lines);
    const std::vector<QLine> &guides() const { return m_guides; }

    // The caret's cell in control pixels, drawn over the bitmap and never into it; empty for none.
    void setCaret(const QRect &cell);
    QRect caret() const { return m_caret; }
    // The bitmap pixel under the pointer where it is over the part in view; none elsewhere.
    std::optional<QPoint> pointerInPicture() const;

    // Watches the window's mouse events, so that a middle drag begun on another
    // control reaches this one while the pointer is over it.
    void followMiddleDragsFromOtherControls();

    // Whether the point, in control pixels, is on the part of the control that
    // its parents leave in view.
    bool showsPoint(QPoint p) const;

    // Shows the bitmap `factor` times its size, pixel for pixel, never smoothed;
    // the handlers keep getting bitmap pixels.
    void setZoom(int factor);
    int zoom() const { return m_zoom; }
    // Asks to repaint a part of the bitmap, wherever the zoom shows it.
    void showPart(const QRect &pictureRect);
    void showPart(const QRegion &pictureRegion);

signals:
    void pressed(MouseButton button, ShiftState shift, int x, int y);
    void moved(ShiftState shift, int x, int y);
    // Every release of a known button, wherever the pointer is: it ends a stroke.
    void released(MouseButton button, ShiftState shift, int x, int y);
    // A move with no button held, and the pointer leaving the control.
    void hovered(int x, int y);
    void left();
    // A key while the control has the focus; a listener sets `taken` when it
    // takes the key. Asked with `onlyAsking` before the window's shortcuts, so
    // that a key it takes, such as a letter being typed, is not read as a shortcut.
    void key(const QKeyEvent &event, bool onlyAsking, bool *taken);
    // About to paint a part of a banded canvas that its bitmap does not hold:
    // the listener places the band and draws it, before the paint goes on.
    void uncovered(const QRect &canvasPixels);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintCaret(QPainter &painter) const;
    void press(QMouseEvent *event, bool isDouble);
    bool reaches(const QMouseEvent *event) const;
    void middleDragFromElsewhere(const QMouseEvent *event);
    void dropLostCapture(const QMouseEvent *event);

    QPoint inPicture(const QMouseEvent *event) const;
    QSize naturalSize() const;
    // The part of the canvas in view, in bitmap pixels.
    QRect canvasInView() const;

    QImage m_picture;
    QImage m_part;
    QSize m_natural;
    QPoint m_origin;
    const CanvasOverlay *m_overlay = nullptr;
    const CanvasUnderlay *m_underlay = nullptr;
    std::vector<QLine> m_guides;
    int m_zoom = 1;
    QRect m_caret;
    // Where the pointer was at the last mouse event over the control, on the
    // screen; none once it has left.
    std::optional<QPoint> m_pointer;
    bool m_leftCaptured = false;
    // Qt hands a middle drag to the control it began on; these say whether
    // that control is this one, and whether such a drag has reached us.
    bool m_middleGrabbed = false;
    bool m_middleFromElsewhere = false;
};
