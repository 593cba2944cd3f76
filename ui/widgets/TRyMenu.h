/*
 * Declares a menu style that holds its colours and font size and keeps glyph data made on demand.
 * Colours and size are set first, then menus are added; the const drawing and measuring functions
 * fill the mutable caches as Qt calls them.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <QProxyStyle>

#include <array>
#include <memory>

class QMenu;
namespace nfo { class GlyphAtlas; }

// The palette menu renderer: draws every item's caption and shortcut from the
// Terminal stand-in's glyphs, on the configured menu and gutter colours.
class TRyMenu : public QProxyStyle {
    Q_OBJECT
public:
    TRyMenu();
    ~TRyMenu() override;

    // Also sets the checked colour: 75 % of the way toward white.
    void setSelectedColor(QColor c);
    // Stored for the next paint; an open menu is not asked to repaint.
    void setMenuColor(QColor c) { m_menuColor = c; }
    void setGutterColor(QColor c) { m_gutterColor = c; }
    void setFontSize(int points);
    void add(QMenu *menu);

    QColor checkedColor() const { return m_checkedColor; }

    // Shared by measuring and drawing, so a change here moves both together.
    static constexpr int GutterWidth = 22;
    // Keeps rows usable with a small font; a taller atlas makes the row taller.
    static constexpr int MinItemHeight = 18;
    static constexpr int TextIndent = 6;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;

private:
    const nfo::GlyphAtlas &atlas() const;
    int textWidth(const QString &text) const;
    void drawText(QPainter *painter, int x, int y, const QString &text) const;
    void drawItem(const class QStyleOptionMenuItem *item, QPainter *painter) const;

    QColor m_selectedColor, m_checkedColor, m_menuColor, m_gutterColor;
    // In points. Set it through setFontSize(), which also drops the atlas built for the old size.
    int m_fontSize = 0;
    // Null means that atlas() has to fetch it. Mutable because Qt's style functions are const.
    mutable std::shared_ptr<const nfo::GlyphAtlas> m_atlas;
    // Indexed by code page 437 code; a null image is one not made yet. Valid for the current
    // m_atlas alone.
    mutable std::array<QImage, 256> m_inkMasks;
};
