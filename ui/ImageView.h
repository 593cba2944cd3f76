#pragma once

#include "ShiftState.h"

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRegion>
#include <QWidget>

#include <functional>

// An image control: shows its bitmap at 1:1 from the top-left corner. The
// bitmap comes into being, white and at the control's size, on first use.
// Mouse events reach the handlers in control pixels as on a platform that
// captures the mouse for the left button only: a left press on the visible
// control captures it, and every move and press until its release reaches the
// handlers wherever the pointer is. Without that capture, presses and moves
// reach them only while the pointer is over the visible part of the control,
// even during a middle drag that began on another control.
class ImageView : public QWidget {
    Q_OBJECT
public:
    explicit ImageView(QWidget *parent = nullptr);

    QImage &picture();
    bool hasPicture() const { return !m_picture.isNull(); }

    std::function<void(MouseButton, ShiftState, int, int)> onMouseDown;
    std::function<void(ShiftState, int, int)> onMouseMove;
    // Every release of a known button, wherever the pointer is: it ends a stroke.
    std::function<void(MouseButton, ShiftState, int, int)> onMouseUp;
    // A move with no button held, and the pointer leaving the control.
    std::function<void(int, int)> onHover;
    std::function<void()> onLeave;
    // A key while the control has the focus; returns whether it takes the key.
    // Asked with `onlyAsking` before the window's shortcuts, so that a key it
    // takes, such as a letter being typed, is not read as a shortcut.
    std::function<bool(const QKeyEvent &, bool onlyAsking)> onKey;

    // What lies over the bitmap, never in it: cells such as a tool's preview,
    // put into a copy of a part of the bitmap whose top-left is `origin`, and
    // lines such as a selection's outline. `overlayCells` says whether there
    // are any such cells, so that a plain repaint copies nothing.
    std::function<bool()> overlayCells;
    std::function<void(QImage &part, QPoint origin)> composeOverlay;
    std::function<void(QPainter &)> paintOverlay;

    // The caret's cell in control pixels, drawn over the bitmap and never into it; empty for none.
    void setCaret(const QRect &cell);
    QRect caret() const { return m_caret; }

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
    void press(QMouseEvent *event, bool isDouble);
    bool reaches(const QMouseEvent *event) const;
    void middleDragFromElsewhere(const QMouseEvent *event);
    void dropLostCapture(const QMouseEvent *event);

    QPoint inPicture(const QMouseEvent *event) const;

    QImage m_picture;
    QImage m_part;
    int m_zoom = 1;
    QRect m_caret;
    bool m_leftCaptured = false;
    // Qt hands a middle drag to the control it began on; these say whether
    // that control is this one, and whether such a drag has reached us.
    bool m_middleGrabbed = false;
    bool m_middleFromElsewhere = false;
};
