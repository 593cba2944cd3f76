/*
 * Draws and measures menu items as a Qt proxy style, with text set from atlas glyphs instead of
 * the widget's font. Qt asks sizeFromContents() for an item's size and later calls drawControl(),
 * which passes items to drawItem(); the two must use the same widths and indents, or text would
 * overlap or be cut. Both reach the glyphs through atlas(), which builds them on first use after a
 * font size is set. Elements not handled here go to the base style.
 */
#include "TRyMenu.h"

#include "Cp437.h"
#include "GlyphAtlas.h"
#include "TerminalFont.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionMenuItem>

#include <cmath>

TRyMenu::TRyMenu() = default;
TRyMenu::~TRyMenu() = default;

void TRyMenu::setSelectedColor(QColor c)
{
    m_selectedColor = c;
    // A channel of 100 becomes 100 + 155 * 0.75 = 216.25, rounded to 216.
    auto towardWhite = [](int v) { return static_cast<int>(std::lround(v + (255 - v) * 0.75)); };
    m_checkedColor = QColor(towardWhite(c.red()), towardWhite(c.green()), towardWhite(c.blue()));
}

void TRyMenu::setFontSize(int points)
{
    m_fontSize = points;
    // Dropping the atlas is enough: atlas() makes the new one and clears the old ink masks when
    // next called.
    m_atlas.reset();
}

void TRyMenu::add(QMenu *menu)
{
    // QWidget::setStyle() does not take ownership, so this object must outlive the menu. It does
    // not reach child widgets either; a submenu has to be added by itself.
    menu->setStyle(this);
}

const nfo::GlyphAtlas &TRyMenu::atlas() const
{
    // The palettes are drawn in the Terminal font alone, at the configured size.
    if (!m_atlas) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        m_atlas = nfo::SharedTerminalAtlas(nfo::TerminalFont::RequestedPixelSize(m_fontSize, dpi));
        // The masks were cut from the previous atlas and would show its glyphs at the old size.
        m_inkMasks = {};
    }
    return *m_atlas;
}

namespace {

std::uint8_t CodeOf(QChar ch)
{
    // Measuring and drawing both map characters here, so one without a code is given the width of
    // the '?' that is drawn for it.
    return nfo::Cp437FromUnicode(ch.unicode()).value_or('?');
}

} // namespace

int TRyMenu::textWidth(const QString &text) const
{
    int w = 0;
    for (QChar ch : text)
        w += atlas().width(CodeOf(ch));
    return w;
}

void TRyMenu::drawText(QPainter *painter, int x, int y, const QString &text) const
{
    // Fetched before m_inkMasks is touched, because this call may clear the masks.
    const nfo::GlyphAtlas &a = atlas();
    for (QChar ch : text) {
        const std::uint8_t code = CodeOf(ch);
        QImage &mask = m_inkMasks[code];
        // Made at a code's first use and kept for later paints. Ink is opaque black and the rest
        // transparent, so the item's background shows through and the painter's pen has no effect
        // on text.
        if (mask.isNull()) {
            mask = QImage(a.width(code), a.height(), QImage::Format_ARGB32_Premultiplied);
            for (int gy = 0; gy < a.height(); ++gy)
                for (int gx = 0; gx < a.width(code); ++gx)
                    mask.setPixel(gx, gy, a.inkAt(code, gx, gy) ? 0xFF000000 : 0x00000000);
        }
        painter->drawImage(x, y, mask);
        x += a.width(code);
    }
}

void TRyMenu::drawItem(const QStyleOptionMenuItem *item, QPainter *painter) const
{
    const QRect r = item->rect;
    // A disabled item under the mouse is not highlighted.
    const bool selected = (item->state & State_Selected) && (item->state & State_Enabled);
    painter->fillRect(r, m_menuColor);
    painter->fillRect(QRect(r.left(), r.top(), GutterWidth, r.height()), m_gutterColor);
    if (selected) {
        // Covers the gutter too, so it has to come after both background fills.
        painter->fillRect(r, m_selectedColor);
        painter->setPen(Qt::black);
        painter->drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        painter->setPen(Qt::gray);
        painter->drawLine(r.left() + GutterWidth + 2, r.center().y(), r.right() - 2, r.center().y());
        return;
    }
    if (item->checked) {
        // In a row 18 high the side is min(22, 18) - 4 = 14, which puts the box 4 pixels in and 2
        // down.
        const int side = std::min(GutterWidth, r.height()) - 4;
        const QRect box(r.left() + (GutterWidth - side) / 2, r.top() + (r.height() - side) / 2, side, side);
        painter->fillRect(box, m_checkedColor);
        painter->setPen(Qt::black);
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        const QPoint tick[] = {{box.left() + 3, box.center().y()},
                               {box.left() + side / 2 - 1, box.bottom() - 3},
                               {box.right() - 3, box.top() + 3}};
        // Bold: the tick again, one pixel higher.
        painter->drawPolyline(tick, 3);
        painter->save();
        painter->translate(0, -1);
        painter->drawPolyline(tick, 3);
        painter->restore();
    }
    const qsizetype tab = item->text.indexOf(QLatin1Char('\t'));
    // Without a tab the index is -1, and left(-1) returns the whole text.
    const QString caption = item->text.left(tab);
    const int y = r.top() + (r.height() - atlas().height()) / 2;
    drawText(painter, r.left() + GutterWidth + TextIndent, y, caption);
    if (tab >= 0) {
        const QString shortcut = item->text.mid(tab + 1);
        // right() is the last pixel inside the item, hence the + 1: the shortcut ends with
        // TextIndent pixels free after it.
        drawText(painter, r.right() - TextIndent - textWidth(shortcut) + 1, y, shortcut);
    }
}

void TRyMenu::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                          const QWidget *widget) const
{
    switch (element) {
    case CE_MenuItem:
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            // drawItem() changes the pen, and the painter is shared with the rest of the menu.
            painter->save();
            drawItem(item, painter);
            painter->restore();
            return;
        }
        break;
    case CE_MenuEmptyArea:
        painter->fillRect(option->rect, m_menuColor);
        return;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void TRyMenu::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const
{
    switch (element) {
    case PE_PanelMenu:
        painter->fillRect(option->rect, m_menuColor);
        return;
    case PE_FrameMenu:
        painter->save();
        painter->setPen(Qt::darkGray);
        // One pixel wide, which matches the PM_MenuPanelWidth given below.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

QSize TRyMenu::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                const QWidget *widget) const
{
    switch (type) {
    case CT_MenuItem:
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            if (item->menuItemType == QStyleOptionMenuItem::Separator)
                return {GutterWidth + 8, 5};
            const int h = std::max(atlas().height(), MinItemHeight);
            const qsizetype tab = item->text.indexOf(QLatin1Char('\t'));
            // The size Qt proposes is not used, as the text is measured in atlas glyphs. A caption
            // of 80 and a shortcut of 16 give 22 + 6 + 80 + 18 + 16 + 6 = 148; the caption ends at
            // 108 and the shortcut starts at 126, so 18 pixels lie between them.
            int w = GutterWidth + TextIndent + textWidth(item->text.left(tab)) + 3 * TextIndent;
            if (tab >= 0)
                w += textWidth(item->text.mid(tab + 1)) + TextIndent;
            return {w, h};
        }
        break;
    default:
        break;
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int TRyMenu::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_MenuPanelWidth: return 1;
    // No margins, so the gutter and the highlight reach the frame.
    case PM_MenuHMargin:
    case PM_MenuVMargin: return 0;
    case PM_MenuDesktopFrameWidth: return 0;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}
