/*
 * Shows a picture pixel for pixel and passes mouse input on to handler callbacks, which may be
 * unset. Presses and drags first go through reaches(), which imitates a capture held by the left
 * button; hovering and releases skip that test. Positions are rounded down to whole pixels.
 */
#include "ImageView.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

ImageView::ImageView(QWidget *parent) : QWidget(parent)
{
    // Qt no longer clears the background, so paintEvent() has to cover the whole damaged area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // For the status bar's cell under the pointer; such moves never paint.
    setMouseTracking(true);
}

// The image is made white at the widget's size on first use, at least 1 x 1 so that it is never
// null through a zero size. Later calls return the same image even if the widget has been resized.
QImage &ImageView::picture()
{
    if (m_picture.isNull()) {
        m_picture = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
        m_picture.fill(Qt::white);
    }
    return m_picture;
}

void ImageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect damaged = event->rect();
    // Without a picture this is empty, and the whole damaged area gets the window colour.
    const QRect shown = damaged & m_picture.rect();
    if (!shown.isEmpty())
        painter.drawImage(shown, m_picture, shown);
    // Where the control has grown past its bitmap, the panel's face shows.
    const QRegion rest = QRegion(damaged) - QRegion(shown);
    for (const QRect &r : rest)
        painter.fillRect(r, palette().window());
}

namespace {

// A plain cast would turn -0.5 into 0, a pixel inside the widget; floor gives -1, which is
// outside.
int Pixel(qreal v)
{
    return static_cast<int>(std::floor(v));
}

MouseButton ButtonOf(Qt::MouseButton b, bool &known)
{
    // For other buttons the returned mbLeft means nothing, so callers must test known first.
    known = true;
    switch (b) {
    case Qt::LeftButton: return MouseButton::mbLeft;
    case Qt::RightButton: return MouseButton::mbRight;
    case Qt::MiddleButton: return MouseButton::mbMiddle;
    default: known = false; return MouseButton::mbLeft;
    }
}

} // namespace

// A drag with the left button held goes on outside the widget. The left press itself does not
// count as capture, so it must fall inside.
bool ImageView::reaches(const QMouseEvent *event) const
{
    // Qt grabs the mouse for any button; the capture we mimic is the left
    // button's alone, held from before this event.
    const bool leftCapture = (event->buttons() & Qt::LeftButton) && event->button() != Qt::LeftButton;
    return leftCapture || rect().contains(Pixel(event->position().x()), Pixel(event->position().y()));
}

void ImageView::press(QMouseEvent *event, bool isDouble)
{
    bool known = false;
    const MouseButton button = ButtonOf(event->button(), known);
    if (!known || !onMouseDown || !reaches(event))
        return;
    onMouseDown(button, ShiftState::From(event->buttons(), event->modifiers(), isDouble),
                Pixel(event->position().x()), Pixel(event->position().y()));
}

void ImageView::mousePressEvent(QMouseEvent *event)
{
    press(event, false);
}

void ImageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    press(event, true);
}

void ImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton) {
        if (onHover)
            onHover(Pixel(event->position().x()), Pixel(event->position().y()));
        return;
    }
    if (!onMouseMove || !reaches(event))
        return;
    onMouseMove(ShiftState::From(event->buttons(), event->modifiers(), false), Pixel(event->position().x()),
                Pixel(event->position().y()));
}

// No reaches() test here: a release outside the widget must still end what the press began.
void ImageView::mouseReleaseEvent(QMouseEvent *event)
{
    bool known = false;
    const MouseButton button = ButtonOf(event->button(), known);
    if (known && onMouseUp)
        onMouseUp(button, ShiftState::From(event->buttons(), event->modifiers(), false), Pixel(event->position().x()),
                  Pixel(event->position().y()));
}

void ImageView::leaveEvent(QEvent *)
{
    if (onLeave)
        onLeave();
}
