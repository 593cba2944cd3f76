#include "WindowParts.h"

#include "ImageView.h"
#include "UFrame1.h"

#include <QFrame>
#include "FindBar.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

// The panels sit edge to edge, as designed.
template<typename Layout>
Layout *Flush(Layout *layout)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

template<typename Widget>
Widget *Named(Widget *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Giving the panel to the layout's constructor installs it there, so each added child becomes the
// panel's own. Children run from top to bottom in list order.
QVBoxLayout *Stack(QWidget *panel, std::initializer_list<QWidget *> children)
{
    auto *layout = Flush(new QVBoxLayout(panel));
    for (QWidget *child : children)
        layout->addWidget(child);
    return layout;
}

} // namespace

void WindowParts::buildPanels(QMainWindow &window)
{
    Panel2 = Named(new QWidget, "Panel2");
    Panel2->setFixedHeight(40);
    ToolBar1 = Named(new QWidget, "ToolBar1");
    ToolBar1->setFixedHeight(36);
    Image1 = Named(new ImageView, "Image1");
    Stack(Panel2, {ToolBar1, Image1});

    Panel3 = Named(new QWidget, "Panel3");
    Panel3->setFixedWidth(3);
    Image2 = Named(new ImageView, "Image2");
    Stack(Panel3, {Image2});

    Panel1 = Named(new QFrame, "Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    Frame11 = new TFrame1;
    FindBar1 = new FindBar;
    Stack(Panel1, {Frame11, FindBar1});

    auto *lower = Flush(new QHBoxLayout);
    lower->addWidget(Panel3);
    lower->addWidget(Panel1);
    auto *client = new QWidget;
    Stack(client, {Panel2})->addLayout(lower);
    window.setCentralWidget(client);
}
