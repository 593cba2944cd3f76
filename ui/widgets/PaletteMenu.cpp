#include "PaletteMenu.h"

#include <QMouseEvent>

PaletteMenu::PaletteMenu(const QString &name, bool leftButtonOnly, QWidget *parent)
    : QMenu(parent), m_leftButtonOnly(leftButtonOnly)
{
    setObjectName(name);
}

void PaletteMenu::mouseReleaseEvent(QMouseEvent *event)
{
    // Palettes pick with the left button, some with the right one too; never
    // with the middle one. A release that does not pick leaves the menu open.
    const bool picks = event->button() == Qt::LeftButton || (!m_leftButtonOnly && event->button() == Qt::RightButton);
    if (!picks) {
        event->accept();
        return;
    }
    QMenu::mouseReleaseEvent(event);
}
