#pragma once

#include <QPoint>
#include <QScrollArea>
#include <QSize>

class ImageView;

// The scrolling frame around the canvas: scroll bars where the canvas is
// larger, 8-pixel arrow steps, a thumb that moves the view while it is
// dragged, and the wheel: rows a notch (Qt's wheel scroll lines), across with
// Shift, and with Ctrl a zoom about the cell under the pointer. It takes no
// keys: the keyboard belongs to the window.
class TFrame1 : public QScrollArea {
    Q_OBJECT
public:
    explicit TFrame1(QWidget *parent = nullptr);

    ImageView *img;

    // The pixel size of a cell as the canvas shows it: what a wheel notch's rows are made of.
    void setCellPixels(QSize cell) { m_cell = cell; }
    // Scrolls so that the canvas pixel `canvas` lies under the viewport point `at`.
    void keepUnder(QPoint canvas, QPoint at);

signals:
    // Ctrl and the wheel: `steps` zoom steps in (or out when negative) about a viewport point.
    void zoomRequested(int steps, QPoint at);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QSize m_cell{10, 18};
    // What a high-resolution wheel has turned short of a whole step.
    QPoint m_pending;
    int m_pendingZoom = 0;
};
