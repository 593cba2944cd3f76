#include "ImageView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <QPainter>

#include <cmath>

ImageView::ImageView(QWidget *parent) : QWidget(parent)
{
    // Qt then clears nothing before a paint, so paintEvent has to cover every pixel of its region
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // For the status bar's cell under the pointer; such moves never paint.
    setMouseTracking(true);
}

void ImageView::followMiddleDragsFromOtherControls()
{
    qApp->installEventFilter(this);
}

namespace {

// 4,194,304 pixels, 16 MiB at four bytes each. A canvas of 2048 x 2048 is exactly at the limit and
// still held whole.
constexpr qint64 MostPixelsHeldWhole = 4 << 20;

} // namespace

QSize ImageView::naturalSize() const
{
    // Until setCanvasSize gives a size, it is worked back from the control's own.
    return m_natural.isValid() ? m_natural : size() / m_zoom;
}

bool ImageView::banded() const
{
    const QSize n = naturalSize();
    // Multiplied in 64 bits, since the product of two large sides can overflow an int.
    return qint64(n.width()) * n.height() > MostPixelsHeldWhole;
}

QRect ImageView::canvasInView() const
{
    // Nothing is visible before the control is first shown; the parent's area from the top-left
    // corner then stands in for the view.
    const QRect seen = visibleRegion().boundingRect();
    const QRect inView = seen.isEmpty() ? QRect(QPoint(0, 0), parentWidget() ? parentWidget()->size() : size()) : seen;
    return QRect(inView.topLeft() / m_zoom, inView.bottomRight() / m_zoom) & QRect(QPoint(0, 0), naturalSize());
}

QImage &ImageView::picture()
{
    if (m_picture.isNull()) {
        if (banded()) {
            placeBand(canvasInView());
        } else {
            m_origin = QPoint();
            const QSize n = naturalSize();
            // At least 1 x 1: a QImage with an empty side is null, and would be taken for one not
            // yet made.
            m_picture = QImage(std::max(1, n.width()), std::max(1, n.height()), QImage::Format_RGB32);
            m_picture.fill(Qt::white);
        }
    }
    return m_picture;
}

void ImageView::placeBand(const QRect &canvasPixels)
{
    const QRect band = canvasPixels & QRect(QPoint(0, 0), naturalSize());
    m_origin = band.topLeft();
    // A scroll moves a band of the same size: its pixels are all drawn anew.
    const QSize size(std::max(1, band.width()), std::max(1, band.height()));
    if (m_picture.size() == size)
        return;
    // New QImage memory is uninitialised, hence the fill.
    m_picture = QImage(size, QImage::Format_RGB32);
    m_picture.fill(Qt::white);
}

void ImageView::setCanvasSize(QSize natural)
{
    if (natural == m_natural && size() == natural * m_zoom)
        return;
    m_natural = natural;
    // m_natural is already the new size here, and banded() depends on it. A whole bitmap that has
    // the right size keeps its pixels.
    if (hasPicture() && (m_picture.size() != natural || banded()))
        m_picture = QImage();
    resize(natural * m_zoom);
    update();
}

void ImageView::setZoom(int factor)
{
    factor = std::max(1, factor);
    if (factor == m_zoom)
        return;
    // Read before m_zoom changes, because naturalSize() may divide by it. A control of 800 x 600
    // going from 1 to 2 becomes 1600 x 1200; read afterwards, the size would come out as 400 x 300
    // and the control would not grow.
    const QSize natural = m_natural.isValid() || !hasPicture() ? naturalSize() : m_picture.size();
    m_zoom = factor;
    // Another zoom brings another amount of canvas into view, so the old band no longer fits.
    if (banded())
        m_picture = QImage();
    resize(natural * factor);
    update();
}

void ImageView::showPart(const QRect &r)
{
    update(QRect(r.topLeft() * m_zoom, r.size() * m_zoom));
}

void ImageView::showPart(const QRegion &region)
{
    if (m_zoom == 1) {
        update(region);
        return;
    }
    for (const QRect &r : region)
        showPart(r);
}

void ImageView::paintEvent(QPaintEvent *event)
{
    // A banded canvas draws what has come into view first.
    if (banded()) {
        const QRect inView = canvasInView();
        if (!holds(inView))
            emit uncovered(inView);
    }
    QPainter painter(this);
    const int z = m_zoom;
    // Rect by rect: the cells a preview changed lie far apart around their bounds.
    const bool over = m_overlay && m_overlay->hasCells();
    for (const QRect &r : event->region()) {
        // The bitmap's pixels under the rect, each drawn as z x z whole pixels.
        const QRect source =
            QRect(QPoint(r.left() / z, r.top() / z) - m_origin, QPoint(r.right() / z, r.bottom() / z) - m_origin)
            & m_picture.rect();
        if (source.isEmpty())
            continue;
        const QRect target((source.topLeft() + m_origin) * z, source.size() * z);
        if (!over) {
            painter.drawImage(target, m_picture, source);
            continue;
        }
        m_part = m_picture.copy(source);
        m_overlay->compose(m_part, source.topLeft() + m_origin);
        painter.drawImage(target, m_part);
    }
    // Where the control has grown past its bitmap, the panel's face shows.
    const QRegion rest = event->region() - QRegion(QRect(m_origin * z, m_picture.size() * z));
    for (const QRect &r : rest)
        painter.fillRect(r, palette().window());
    // The underlay's clip is in control pixels, so it is set before the scale.
    if (m_underlay)
        painter.setClipRegion(event->region() & QRegion(QRect(m_origin * z, m_picture.size() * z)));
    painter.scale(z, z);
    if (m_underlay) {
        const QRect r = event->region().boundingRect();
        m_underlay->paint(painter, QRect(r.topLeft() / z, r.bottomRight() / z));
        painter.setClipping(false);
    }
    if (m_overlay)
        m_overlay->paint(painter);
    if (!m_guides.empty()) {
        // A colour no glyph has, in dots, so that a guide is never taken for ink.
        painter.setPen(QPen(QColor(0, 120, 255), 0, Qt::DotLine));
        for (const QLine &line : m_guides)
            painter.drawLine(line);
    }
    if (!m_caret.isEmpty() && event->region().intersects(QRect(m_caret.topLeft() * z, m_caret.size() * z)))
        paintCaret(painter);
}

void ImageView::paintCaret(QPainter &painter) const
{
    // In whole control pixels, each picture pixel z x z, and inside the
    // cell: a scaled pen's line would stand half outside it, where the
    // cell's own repaint never reaches.
    const int z = m_zoom;
    const QRect c(m_caret.topLeft() * z, m_caret.size() * z);
    painter.resetTransform();
    // Inverted, so that it shows on any glyph; no pixel is inverted twice.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QRect parts[] = {
        {c.left(), c.top(), c.width(), z},                     // top
        {c.left(), c.bottom() - z + 1, c.width(), z},          // bottom
        {c.left(), c.top() + z, z, c.height() - 2 * z},        // left
        {c.right() - z + 1, c.top() + z, z, c.height() - 2 * z}, // right
        // The bar above the bottom edge, two picture pixels high.
        {c.left() + z, c.bottom() - 3 * z + 1, c.width() - 2 * z, 2 * z},
    };
    for (const QRect &part : parts)
        painter.fillRect(part, Qt::white);
}

void ImageView::setGuides(std::vector<QLine> lines)
{
    m_guides = std::move(lines);
    update();
}

void ImageView::setCaret(const QRect &cell)
{
    if (cell == m_caret)
        return;
    // The old cell is repainted too, as only drawing the bitmap again removes the inversion.
    showPart(m_caret);
    m_caret = cell;
    showPart(m_caret);
}

bool ImageView::event(QEvent *event)
{
    const auto type = event->type();
    if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
        || type == QEvent::MouseButtonDblClick)
        m_pointer = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
    else if (type == QEvent::Leave)
        m_pointer.reset();
    // Keys are offered before QWidget's own handling, which takes Tab for the focus chain.
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
        bool taken = false;
        emit key(*static_cast<QKeyEvent *>(event), type == QEvent::ShortcutOverride, &taken);
        if (taken) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

namespace {

int Pixel(qreal v)
{
    // Floor, not a cast alone: during a captured drag, -0.25 must become -1, outside the canvas,
    // and not column 0.
    return static_cast<int>(std::floor(v));
}

MouseButton ButtonOf(Qt::MouseButton b, bool &known)
{
    known = true;
    switch (b) {
    case Qt::LeftButton: return MouseButton::mbLeft;
    case Qt::RightButton: return MouseButton::mbRight;
    case Qt::MiddleButton: return MouseButton::mbMiddle;
    // The left button here is only a filler; callers must test `known` first.
    default: known = false; return MouseButton::mbLeft;
    }
}

} // namespace

// The bitmap pixel under the pointer, whatever the zoom.
QPoint ImageView::inPicture(const QMouseEvent *event) const
{
    return {Pixel(event->position().x() / m_zoom), Pixel(event->position().y() / m_zoom)};
}

std::optional<QPoint> ImageView::pointerInPicture() const
{
    if (!m_pointer)
        return std::nullopt;
    const QPoint p = mapFromGlobal(*m_pointer);
    if (!showsPoint(p))
        return std::nullopt;
    return QPoint(p.x() / m_zoom, p.y() / m_zoom);
}

bool ImageView::showsPoint(QPoint p) const
{
    if (!rect().contains(p))
        return false;
    // Each ancestor up to the window can clip the point, as a scroll area's viewport does. A
    // widget that is no window has a parent, so the pointer is not null.
    for (const QWidget *w = this; !w->isWindow(); w = w->parentWidget()) {
        p = w->mapToParent(p);
        if (!w->parentWidget()->rect().contains(p))
            return false;
    }
    return true;
}

bool ImageView::reaches(const QMouseEvent *event) const
{
    const bool leftCaptureHeld = m_leftCaptured && (event->buttons() & Qt::LeftButton);
    // With the left button down, the capture alone decides: a left drag begun elsewhere is not
    // reported even over this control.
    if (event->type() == QEvent::MouseMove && (event->buttons() & Qt::LeftButton))
        return leftCaptureHeld;
    if (leftCaptureHeld && event->button() != Qt::LeftButton)
        return true;
    return showsPoint(QPoint(Pixel(event->position().x()), Pixel(event->position().y())));
}

// A capture whose release went astray, to a dialog say, ends with the button.
void ImageView::dropLostCapture(const QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) && event->button() != Qt::LeftButton)
        m_leftCaptured = false;
}

void ImageView::press(QMouseEvent *event, bool isDouble)
{
    dropLostCapture(event);
    // Noted before the checks below, because Qt gives this control the drag even when the press
    // itself is not reported.
    if (event->button() == Qt::MiddleButton)
        m_middleGrabbed = true;
    bool known = false;
    const MouseButton button = ButtonOf(event->button(), known);
    if (!known || !reaches(event))
        return;
    // Set only after reaches() has passed, so a left press outside the visible part captures
    // nothing.
    if (event->button() == Qt::LeftButton)
        m_leftCaptured = true;
    const QPoint at = inPicture(event);
    emit pressed(button, ShiftState::From(event->buttons(), event->modifiers(), isDouble), at.x(), at.y());
}

void ImageView::mousePressEvent(QMouseEvent *event)
{
    press(event, false);
}

void ImageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends this in place of the second press, which would otherwise go unreported.
    press(event, true);
}

void ImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton) {
        const QPoint at = inPicture(event);
        emit hovered(at.x(), at.y());
        return;
    }
    dropLostCapture(event);
    if (!reaches(event))
        return;
    const QPoint at = inPicture(event);
    emit moved(ShiftState::From(event->buttons(), event->modifiers(), false), at.x(), at.y());
}

void ImageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_leftCaptured = false;
    if (event->button() == Qt::MiddleButton)
        m_middleGrabbed = false;
    bool known = false;
    const MouseButton button = ButtonOf(event->button(), known);
    if (known) {
        const QPoint at = inPicture(event);
        // The point may lie outside the canvas, even at negative coordinates.
        emit released(button, ShiftState::From(event->buttons(), event->modifiers(), false), at.x(), at.y());
    }
}

void ImageView::leaveEvent(QEvent *)
{
    emit left();
}

// Sees the window's mouse events once each, before Qt hands them to the
// control that holds the implicit grab.
bool ImageView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) && watched->isWindowType()
        && window()->windowHandle() == watched)
        middleDragFromElsewhere(static_cast<QMouseEvent *>(event));
    // The event is only watched, and goes on to its own receiver.
    return false;
}

void ImageView::middleDragFromElsewhere(const QMouseEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // A drag that never came over the visible part has reported no move, so its release is not
        // reported either.
        if (event->button() != Qt::MiddleButton || !m_middleFromElsewhere)
            return;
        m_middleFromElsewhere = false;
        emit released(MouseButton::mbMiddle, ShiftState::From(event->buttons(), event->modifiers(), false), 0, 0);
        return;
    }
    if (!(event->buttons() & Qt::MiddleButton))
        m_middleGrabbed = false; // its release went astray
    // Only the middle button alone counts, and a drag begun here already arrives through
    // mouseMoveEvent.
    if (m_middleGrabbed || event->buttons() != Qt::MiddleButton)
        return;
    // The event's own position is relative to the window, so the global one is mapped.
    const QPointF at = mapFromGlobal(event->globalPosition());
    const QPoint p(Pixel(at.x()), Pixel(at.y()));
    if (!showsPoint(p))
        return;
    // Stays set after the pointer leaves, so that the release is still reported.
    m_middleFromElsewhere = true;
    emit moved(ShiftState::From(event->buttons(), event->modifiers(), false), Pixel(at.x() / m_zoom),
               Pixel(at.y() / m_zoom));
}
