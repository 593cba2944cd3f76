#include "UFrame1.h"

#include "ImageView.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

TFrame1::TFrame1(QWidget *parent) : QScrollArea(parent)
{
    setObjectName("Frame11");
    setFrameShape(QFrame::NoFrame);
    // The frame scrolls by its bars and the wheel only; the keyboard belongs to the window.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(false);
    resize(408, 314);
    img = new ImageView;
    img->setObjectName("img");
    img->resize(465, 337);
    img->followMiddleDragsFromOtherControls();
    setWidget(img);
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setSingleStep(8);
        bar->setFocusPolicy(Qt::NoFocus);
    }
}

void TFrame1::keepUnder(QPoint canvas, QPoint at)
{
    horizontalScrollBar()->setValue(canvas.x() - at.x());
    verticalScrollBar()->setValue(canvas.y() - at.y());
}

void TFrame1::wheelEvent(QWheelEvent *event)
{
    // A notch is 120 eighths of a degree; a finer wheel sends parts of one.
    constexpr int Notch = 120;
    if (event->modifiers() & Qt::ControlModifier) {
        m_pendingZoom += event->angleDelta().y();
        const int steps = m_pendingZoom / Notch;
        m_pendingZoom -= steps * Notch;
        if (steps != 0)
            emit zoomRequested(steps, event->position().toPoint()); // the viewport's own point
        event->accept();
        return;
    }
    QPoint delta;
    if (!event->pixelDelta().isNull()) {
        // A touchpad says how far it moved, in pixels.
        delta = event->pixelDelta();
    } else {
        // Whole rows as they are turned, the rest kept for the next turn.
        m_pending += event->angleDelta() * QApplication::wheelScrollLines();
        const QPoint rows(m_pending.x() / Notch, m_pending.y() / Notch);
        m_pending -= rows * Notch;
        delta = {rows.x() * m_cell.width(), rows.y() * m_cell.height()};
    }
    // Shift turns the wheel across; some systems turn it themselves.
    if ((event->modifiers() & Qt::ShiftModifier) && delta.x() == 0)
        delta = {delta.y() * m_cell.width() / std::max(1, m_cell.height()), 0};
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
    event->accept();
}

void TFrame1::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
}
