/*
 * Opens as a palette popup that can swallow the release of any button but the left, so it picks
 * nothing.
 */
#include "PaletteMenu.h"

#include <QMouseEvent>

PaletteMenu::PaletteMenu(const QString &name, bool leftButtonOnly, QWidget *parent)
    : QMenu(parent), m_leftButtonOnly(leftButtonOnly)
{
    setObjectName(name);
}

void PaletteMenu::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_leftButtonOnly && event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QMenu::mouseReleaseEvent(event);
}
