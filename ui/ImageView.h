#pragma once

#include "ShiftState.h"

#include <QImage>
#include <QWidget>

#include <functional>

// An image control: shows its bitmap at 1:1 from the top-left corner. The
// bitmap comes into being, white and at the control's size, on first use.
// Mouse events reach the handlers in control pixels; outside the control only
// while the left button holds the capture.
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

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void press(QMouseEvent *event, bool isDouble);
    bool reaches(const QMouseEvent *event) const;

    QImage m_picture;
};
