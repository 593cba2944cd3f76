// The floor of the press latency: a plain widget that fills the pressed 10 x 18
// cell and repaints only that rectangle. Prints where its top-left corner is.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <cstdio>

class CellWidget : public QWidget {
public:
    CellWidget()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_image.fill(Qt::white);
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        const QRect cell(int(e->position().x()) / 10 * 10, int(e->position().y()) / 18 * 18, 10, 18);
        QPainter(&m_image).fillRect(cell, Qt::black);
        update(cell);
    }
    void paintEvent(QPaintEvent *e) override
    {
        QPainter(this).drawImage(e->rect(), m_image, e->rect());
        if (!m_told) {
            m_told = true;
            const QPoint origin = mapToGlobal(QPoint(0, 0));
            std::printf("origin %d %d\n", origin.x(), origin.y());
            std::fflush(stdout);
        }
    }

private:
    QImage m_image{800, 900, QImage::Format_RGB32};
    bool m_told = false;
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    CellWidget w;
    w.resize(800, 900);
    w.move(100, 50);
    w.show();
    return app.exec();
}
