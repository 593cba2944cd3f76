#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

namespace nfo {
class GlyphAtlas;
}

// A code as the picker, the palettes and the status bar name it: decimal,
// hex, and its glyph's Unicode number and name.
QString GlyphDescription(std::uint8_t code);

// All 256 glyphs in a 16 x 16 table, drawn with the canvas's own glyphs, and
// below them the ten characters on F1 to F10. A click on either picks a code;
// the current one is marked.
class CharacterPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int SlotCount = 10;
    using Slots = std::array<std::uint8_t, SlotCount>;

    explicit CharacterPicker(QWidget *parent = nullptr);

    void setCurrent(std::uint8_t code);
    void setSlots(const Slots &held);
    // The canvas's glyphs, which the picker draws with.
    void setAtlas(std::shared_ptr<const nfo::GlyphAtlas> atlas);

    // Where a code's cell and a slot lie, for tests and the tooltip alike.
    QRect codeRect(std::uint8_t code) const;
    QRect slotRect(int slot) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void picked(std::uint8_t code);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    QSize pitch() const;
    int stripTop() const;
    // The code under a point, or -1; the slot under it in `slot`, else -1.
    int codeAt(QPoint p, int *slot = nullptr) const;

    std::shared_ptr<const nfo::GlyphAtlas> m_atlas;
    std::uint8_t m_current = 0;
    Slots m_slots{};
};
