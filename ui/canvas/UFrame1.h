#pragma once

#include <QScrollArea>

class ImageView;

// The scrolling frame around the canvas: scroll bars where the canvas is
// larger, 8-pixel arrow steps, thumb drags applied on release, no wheel and
// no keys.
class TFrame1 : public QScrollArea {
    Q_OBJECT
public:
    explicit TFrame1(QWidget *parent = nullptr);

    ImageView *img;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
