#include "UFrame1.h"

#include "ImageView.h"

#include <QScrollBar>
#include <QWheelEvent>

TFrame1::TFrame1(QWidget *parent) : QScrollArea(parent)
{
    setObjectName("Frame11");
    setFrameShape(QFrame::NoFrame);
    // The frame scrolls by its bars only; the keyboard belongs to the window.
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
        bar->setTracking(false);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->installEventFilter(this);
    }
}

void TFrame1::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

void TFrame1::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
}

bool TFrame1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel)
        return true;
    return QScrollArea::eventFilter(watched, event);
}
