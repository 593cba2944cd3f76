#pragma once

#include <QMenu>

// A palette popup: picks with the left button, and unless made left-only with the right one.
class PaletteMenu : public QMenu {
    Q_OBJECT
public:
    explicit PaletteMenu(const QString &name, bool leftButtonOnly, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_leftButtonOnly;
};
