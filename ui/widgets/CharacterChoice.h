#pragma once

#include "CharacterPicker.h"

#include <QObject>

#include <cstdint>
#include <memory>

class CanvasController;
class QDockWidget;
class QMainWindow;

// The current character and what shows it beside the palettes: the picker
// docked by the frame and the ten characters on F1 to F10. The palettes and
// the status bar follow through `changed`.
class CharacterChoice : public QObject {
    Q_OBJECT
public:
    CharacterChoice(QMainWindow *window, CanvasController &canvas);

    QDockWidget *dock() const { return m_dock; }
    CharacterPicker *picker() const { return m_picker; }
    // The width that the picker takes beside the frame while docked.
    int dockRoom() const;

    // What a left click paints; 176 at start.
    std::uint8_t CurrentChar() const { return m_current; }
    void set(std::uint8_t code);
    // The canvas's font changed: the picker, and through `changed` the palettes, draw anew.
    void glyphsChanged(std::shared_ptr<const nfo::GlyphAtlas> atlas);
    // F1 to F10: the slot's character made current, and typed with the Text
    // tool; with Ctrl, the current character put into the slot.
    void useSlot(int slot);
    void storeSlot(int slot);
    const CharacterPicker::Slots &slotCodes() const { return m_slots; }
    void setSlotCodes(const CharacterPicker::Slots &held);

signals:
    void changed(std::uint8_t code);
    void note(const QString &text);

private:
    void show();

    QMainWindow *m_window;
    CanvasController &m_canvas;
    std::uint8_t m_current = 176;
    CharacterPicker *m_picker;
    QDockWidget *m_dock;
    // The box and shade set that NFO art uses most.
    CharacterPicker::Slots m_slots{196, 179, 218, 191, 192, 217, 176, 177, 178, 219};
};
