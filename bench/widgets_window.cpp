// Qt alone, with the kinds of widgets that the editor shows at start and
// none of its code: a menu bar of five menus, a row of tool buttons with a
// line edit and a label, a framed scroll area over an 800 x 900 picture, a
// dock beside it and a status bar of eight labels. Start-up against it shows
// how much of the editor's start-up is those widgets' own.
#include "FirstPaintProbe.h"

#include <QDockWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

class Picture : public QWidget {
public:
    Picture(int w, int h) : m_image(w, h, QImage::Format_RGB32)
    {
        m_image.fill(Qt::white);
        setFixedSize(w, h);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *e) override { QPainter(this).drawImage(e->rect(), m_image, e->rect()); }

private:
    QImage m_image;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    FirstPaintProbe probe;
    app.installEventFilter(&probe);
    QMainWindow window;
    for (const char *name : {"&File", "&Edit", "&View", "&Picture", "&Tools"}) {
        QMenu *menu = window.menuBar()->addMenu(name);
        for (int i = 0; i < 10; ++i)
            menu->addAction(QString("Action %1").arg(i))->setShortcut(QKeySequence(QString("Ctrl+Shift+%1").arg(i)));
    }
    auto *client = new QWidget;
    auto *column = new QVBoxLayout(client);
    auto *tools = new QWidget;
    tools->setFixedHeight(36);
    auto *row = new QHBoxLayout(tools);
    for (int i = 0; i < 3; ++i) {
        auto *button = new QToolButton;
        button->setPopupMode(QToolButton::MenuButtonPopup);
        auto *menu = new QMenu(button);
        for (int j = 0; j < 16; ++j)
            menu->addAction(QString::number(j));
        button->setMenu(menu);
        row->addWidget(button);
    }
    auto *edit = new QLineEdit;
    edit->setPlaceholderText("Placeholder");
    row->addWidget(edit);
    row->addWidget(new QLabel("<- Label"));
    for (int i = 0; i < 8; ++i) {
        auto *button = new QToolButton;
        button->setCheckable(true);
        button->setText(QString::number(i));
        row->addWidget(button);
    }
    column->addWidget(tools);
    auto *frame = new QFrame;
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new Picture(800, 900));
    auto *framed = new QVBoxLayout(frame);
    framed->addWidget(scroll);
    column->addWidget(frame);
    // Edge to edge, as the editor's panels are.
    for (QLayout *layout : std::initializer_list<QLayout *>{column, row, framed}) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    window.setCentralWidget(client);
    auto *dock = new QDockWidget("Characters", &window);
    dock->setWidget(new Picture(220, 380));
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    for (int i = 0; i < 8; ++i) {
        auto *label = new QLabel(QString("Label %1").arg(i));
        if (i < 3)
            window.statusBar()->addWidget(label);
        else
            window.statusBar()->addPermanentWidget(label);
    }
    window.resize(930, 566);
    window.show();
    return app.exec();
}
