#pragma once

#include <QMenu>

// A palette popup; it can be made to pick with the left button only.
class PaletteMenu : public QMenu {
    Q_OBJECT
public:
    explicit PaletteMenu(const QString &name, bool leftButtonOnly, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_leftButtonOnly;
};
