#include "CharacterChoice.h"

#include "CanvasController.h"
#include "WindowText.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QStyle>

CharacterChoice::CharacterChoice(QMainWindow *window, CanvasController &canvas)
    : QObject(window), m_window(window), m_canvas(canvas), m_picker(new CharacterPicker), m_dock(new QDockWidget(Tr("Characters"), window))
{
    m_picker->setSlots(m_slots);
    m_dock->setObjectName("CharactersDock");
    m_dock->setWidget(m_picker);
    m_dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    window->addDockWidget(Qt::RightDockWidgetArea, m_dock);
    connect(m_picker, &CharacterPicker::picked, this, &CharacterChoice::set);
    // Shown or hidden, the picker takes or gives back room of its own: the frame keeps its size.
    connect(m_dock->toggleViewAction(), &QAction::triggered, this, [this](bool shown) {
        if (!m_dock->isFloating())
            m_window->resize(m_window->width() + (shown ? dockRoom() : -dockRoom()), m_window->height());
    });
}

int CharacterChoice::dockRoom() const
{
    return m_dock->width() + m_window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent);
}

void CharacterChoice::set(std::uint8_t code)
{
    m_current = code;
    show();
}

void CharacterChoice::show()
{
    m_picker->setCurrent(m_current);
    emit changed(m_current);
}

void CharacterChoice::glyphsChanged(std::shared_ptr<const nfo::GlyphAtlas> atlas)
{
    m_picker->setAtlas(std::move(atlas));
    // The code is the same, yet `changed` goes out again with the new glyphs.
    show();
}

void CharacterChoice::useSlot(int slot)
{
    // Slots count from 0, so slot 0 is F1; the number is not checked here and must be in range.
    const std::uint8_t code = m_slots[std::size_t(slot)];
    set(code);
    m_canvas.typeCode(code);
}

void CharacterChoice::setSlotCodes(const CharacterPicker::Slots &held)
{
    m_slots = held;
    m_picker->setSlots(m_slots);
}

void CharacterChoice::storeSlot(int slot)
{
    m_slots[std::size_t(slot)] = m_current;
    m_picker->setSlots(m_slots);
    emit note(Tr("F%1 now holds %2.").arg(slot + 1).arg(GlyphDescription(m_current)));
}
