/*
 * Shows the 16 x 16 code table with the F-key strip below it and turns clicks on either into
 * picked(). Cell size comes from pitch(), and codeRect(), slotRect(), stripTop() and sizeHint()
 * build on it, so painting, hit testing and tooltips agree on where things lie. A click changes
 * nothing here: the frame moves when the owner answers picked() with setCurrent(). Painting goes
 * through an off-screen image, because the atlas writes glyphs into a QImage.
 */
#include "CharacterPicker.h"

#include "Cp437.h"
#include "Cp437Names.h"
#include "GlyphAtlas.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int Margin = 4;
// Room for the slot's key under its glyph.
constexpr int KeyHeight = 14;

} // namespace

// Code 176 gives "176  0xB0  U+2591" and then the name. The last three parts go in through one
// arg() call, so nothing in them is taken for a place marker.
QString GlyphDescription(std::uint8_t code)
{
    const QString hex = QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
    const QString unicode =
        QStringLiteral("%1").arg(unsigned(nfo::Cp437ToUnicode(code)), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("%1  0x%2  U+%3 %4").arg(code).arg(hex, unicode, QLatin1String(Cp437Names[code]));
}

CharacterPicker::CharacterPicker(QWidget *parent) : QWidget(parent)
{
    setObjectName("CharacterPicker");
    setMouseTracking(false);
    // The size follows sizeHint() alone, so a layout neither stretches nor squeezes the table.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CharacterPicker::setCurrent(std::uint8_t code)
{
    if (code == m_current)
        return;
    // The old cell is marked for repaint before m_current is overwritten; afterwards its place
    // would be lost and the old frame would stay on screen. The 2 pixels around it cover the
    // frame's pen, which reaches outside the cell.
    update(codeRect(m_current).adjusted(-2, -2, 2, 2));
    m_current = code;
    update(codeRect(m_current).adjusted(-2, -2, 2, 2));
}

void CharacterPicker::setSlots(const Slots &held)
{
    m_slots = held;
    update();
}

void CharacterPicker::setAtlas(std::shared_ptr<const nfo::GlyphAtlas> atlas)
{
    m_atlas = std::move(atlas);
    // The glyph size sets the pitch and so sizeHint(); the layout has to ask for it again, not
    // just repaint.
    updateGeometry();
    update();
}

QSize CharacterPicker::pitch() const
{
    // Without an atlas the cells still have a size, so layout and clicks work before any glyphs
    // arrive. The 4 added below leave 2 pixels on each side of a glyph.
    if (!m_atlas)
        return {14, 22};
    return {m_atlas->fixedWidth() + 4, m_atlas->height() + 4};
}

QRect CharacterPicker::codeRect(std::uint8_t code) const
{
    const QSize p = pitch();
    // Code 176 is row 11, column 0; with the 14 x 22 pitch its cell starts at x 4, y 4 + 11 * 22 =
    // 246.
    return {Margin + code % 16 * p.width(), Margin + code / 16 * p.height(), p.width(), p.height()};
}

int CharacterPicker::stripTop() const
{
    return Margin + 16 * pitch().height() + 2 * Margin;
}

QRect CharacterPicker::slotRect(int slot) const
{
    const QSize p = pitch();
    // Spread over the table's width.
    const int step = 16 * p.width() / SlotCount;
    // With a 14 pixel pitch the step is 224 / 10 = 22, so slot 1 starts at 4 + 22 + (22 - 14) / 2
    // = 30. The division drops the remainder, which is left over at the right end.
    return {Margin + slot * step + (step - p.width()) / 2, stripTop(), p.width(), p.height()};
}

QSize CharacterPicker::sizeHint() const
{
    const QSize p = pitch();
    return {2 * Margin + 16 * p.width(), stripTop() + p.height() + KeyHeight + Margin};
}

int CharacterPicker::codeAt(QPoint at, int *slot) const
{
    // Set first, so that the caller reads -1 on every path that does not end in a slot.
    if (slot)
        *slot = -1;
    for (int s = 0; s < SlotCount; ++s)
        if (slotRect(s).contains(at)) {
            if (slot)
                *slot = s;
            return m_slots[std::size_t(s)];
        }
    const QSize p = pitch();
    const QPoint local = at - QPoint(Margin, Margin);
    // Negative offsets must be refused before dividing: integer division rounds toward zero, so a
    // point just left of the table would otherwise count as column 0.
    if (local.x() < 0 || local.y() < 0 || local.x() >= 16 * p.width() || local.y() >= 16 * p.height())
        return -1;
    return local.y() / p.height() * 16 + local.x() / p.width();
}

// Only the cells that the exposed part touches are drawn: a hover or a new
// current character repaints two cells, not all 266.
void CharacterPicker::paintEvent(QPaintEvent *event)
{
    const QRect exposed = event->rect();
    QImage image(exposed.size(), QImage::Format_RGB32);
    image.fill(palette().window().color());
    QPainter painter(&image);
    // The painter now takes widget coordinates. blit() writes to the image directly and knows
    // nothing of this shift, so cell() subtracts the exposed corner itself.
    painter.translate(-exposed.topLeft());
    auto cell = [&](QRect r, std::uint8_t code) {
        if (!r.intersects(exposed))
            return;
        painter.fillRect(r.adjusted(1, 1, -1, -1), Qt::white);
        if (m_atlas)
            m_atlas->blit(image, r.x() + 2 - exposed.x(), r.y() + 2 - exposed.y(), code);
    };
    const QSize p = pitch();
    // Clamping keeps the range valid when the exposed part lies in the margin or the strip. An
    // area wholly in the strip gives row 15, whose cells cell() then drops because they do not
    // intersect.
    const int firstRow = std::clamp((exposed.top() - Margin) / p.height(), 0, 15);
    const int lastRow = std::clamp((exposed.bottom() - Margin) / p.height(), 0, 15);
    const int firstCol = std::clamp((exposed.left() - Margin) / p.width(), 0, 15);
    const int lastCol = std::clamp((exposed.right() - Margin) / p.width(), 0, 15);
    for (int row = firstRow; row <= lastRow; ++row)
        for (int col = firstCol; col <= lastCol; ++col)
            cell(codeRect(std::uint8_t(row * 16 + col)), std::uint8_t(row * 16 + col));
    for (int s = 0; s < SlotCount; ++s)
        cell(slotRect(s), m_slots[std::size_t(s)]);
    // The current character: a frame that shows on any glyph.
    painter.setPen(QPen(palette().highlight().color(), 2));
    // Drawn after the cells, whose white fill would cover it.
    painter.drawRect(codeRect(m_current).adjusted(0, 0, -1, -1));
    painter.setPen(palette().windowText().color());
    QFont small = font();
    small.setPixelSize(KeyHeight - 3);
    painter.setFont(small);
    for (int s = 0; s < SlotCount; ++s) {
        const QRect r = slotRect(s);
        const QRect key(r.x() - 6, r.bottom() + 1, r.width() + 12, KeyHeight);
        if (key.intersects(exposed))
            painter.drawText(key, Qt::AlignCenter, QStringLiteral("F%1").arg(s + 1));
    }
    painter.end();
    QPainter(this).drawImage(exposed.topLeft(), image);
}

void CharacterPicker::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A click on a slot picks the character it holds; which slot it was is not passed on.
    if (const int code = codeAt(event->position().toPoint()); code >= 0)
        emit picked(std::uint8_t(code));
}

bool CharacterPicker::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        int slot = -1;
        const int code = codeAt(help->pos(), &slot);
        if (code < 0) {
            QToolTip::hideText();
            // Ignored, so that Qt can offer the tooltip request to the parent widget.
            event->ignore();
            return true;
        }
        const QString text = GlyphDescription(std::uint8_t(code));
        // The rectangle passed along makes Qt hide the tip once the mouse leaves that cell or
        // slot.
        QToolTip::showText(help->globalPos(), slot >= 0 ? QStringLiteral("F%1: %2").arg(slot + 1).arg(text) : text,
                           this, slot >= 0 ? slotRect(slot) : codeRect(std::uint8_t(code)));
        return true;
    }
    return QWidget::event(event);
}
