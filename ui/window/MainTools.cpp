// The Tools menu: the tools, their toolbar buttons and pictures, and the drawing modes.
#include "MainActions.h"

#include "WindowCommands.h"
#include "WindowParts.h"
#include "WindowText.h"

#include <QActionGroup>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <vector>

namespace {

// ---- The tools --------------------------------------------------------------

// Their actions' names, texts, keys and tips, and their buttons' pictures as
// black rectangles in 20 x 20 pixels: eight buttons fit between the label and
// the window's edge.
struct ToolItem {
    ToolKind tool;
    const char *name, *text;
    Qt::Key key;
    const char *tip, *button;
    std::initializer_list<QRect> picture;
};

const ToolItem ToolItems[] = {
    {ToolKind::Pen, "Pen1", QT_TRANSLATE_NOOP("TForm1", "&Pen"), Qt::Key_P,
     QT_TRANSLATE_NOOP("TForm1", "Pen (P): paint cell by cell"), "PenButton",
     {{3, 13, 3, 3}, {7, 10, 3, 3}, {10, 7, 3, 3}, {13, 3, 3, 3}}},
    {ToolKind::Line, "Line1", QT_TRANSLATE_NOOP("TForm1", "&Line"), Qt::Key_L,
     QT_TRANSLATE_NOOP("TForm1", "Line (L): drag from one cell to another"), "LineButton",
     {{2, 16, 2, 2}, {5, 13, 2, 2}, {8, 11, 2, 2}, {10, 8, 2, 2}, {12, 6, 2, 2}, {15, 3, 2, 2}}},
    {ToolKind::Rectangle, "Rectangle1", QT_TRANSLATE_NOOP("TForm1", "&Rectangle"), Qt::Key_R,
     QT_TRANSLATE_NOOP("TForm1", "Rectangle (R): drag from corner to corner; Shift fills it"), "RectangleButton",
     {{2, 4, 15, 2}, {2, 14, 15, 2}, {2, 4, 2, 12}, {16, 4, 2, 12}}},
    {ToolKind::Frame, "Frame1", QT_TRANSLATE_NOOP("TForm1", "&Box frame"), Qt::Key_B,
     QT_TRANSLATE_NOOP("TForm1", "Box frame (B): a frame in the current glyph's lines"), "FrameButton",
     {{2, 2, 17, 1}, {3, 4, 13, 1}, {2, 17, 17, 1}, {3, 15, 13, 1}, {2, 2, 1, 15}, {3, 4, 1, 12}, {18, 2, 1, 15},
      {16, 4, 1, 12}}},
    {ToolKind::Fill, "Fill1", QT_TRANSLATE_NOOP("TForm1", "&Fill"), Qt::Key_F,
     QT_TRANSLATE_NOOP("TForm1", "Fill (F): fill the cells alike around a cell; Shift takes diagonals too"),
     "FillButton", {{3, 8, 11, 9}, {5, 4, 8, 2}, {15, 10, 2, 5}}},
    {ToolKind::Select, "Select1", QT_TRANSLATE_NOOP("TForm1", "&Select"), Qt::Key_S,
     QT_TRANSLATE_NOOP("TForm1", "Select (S): drag a block; drag it to move it, with Ctrl to copy it"),
     "SelectButton",
     {{2, 3, 3, 1}, {8, 3, 4, 1}, {13, 3, 3, 1}, {2, 16, 3, 1}, {8, 16, 4, 1}, {13, 16, 3, 1}, {2, 3, 1, 3},
      {2, 8, 1, 3}, {2, 13, 1, 3}, {16, 3, 1, 3}, {16, 8, 1, 3}, {16, 13, 1, 3}}},
    {ToolKind::Text, "Text1", QT_TRANSLATE_NOOP("TForm1", "&Text"), Qt::Key_T,
     QT_TRANSLATE_NOOP("TForm1", "Text (T): click a cell and type; Escape goes back to the pen"), "TextButton",
     {{4, 3, 12, 2}, {9, 3, 2, 12}, {13, 16, 4, 1}}},
};

constexpr QSize ToolIconSize(20, 20);
constexpr int ToolButtonWidth = 25;

// A tool's picture: its rectangles in the ink given, over the button's own colour.
QIcon ToolIcon(const std::vector<QRect> &picture, const QColor &ink)
{
    QPixmap pm(ToolIconSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    for (const QRect &r : picture)
        p.fillRect(r, ink);
    p.end();
    return QIcon(pm);
}

// A tool action's button on the toolbar at `left`; its picture comes later.
QToolButton *AddToolButton(QWidget *bar, QAction *action, const char *name, int left)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setIconSize(ToolIconSize);
    button->setAutoRaise(true);
    button->setGeometry(left, 2, ToolButtonWidth, 31);
    return button;
}

} // namespace

void MainActions::createTools()
{
    WindowParts &f = m_parts;
    f.Tools1 = m_window.menuBar()->addMenu(Tr("&Tools"));
    f.Tools1->setObjectName("Tools1");
    f.ToolGroup = new QActionGroup(&m_window);
    f.ToolGroup->setObjectName("ToolGroup");
    f.ToolGroup->setExclusive(true);
    int left = f.Label1->geometry().right() + 4;
    for (const ToolItem &item : ToolItems) {
        QAction *a = f.Tools1->addAction(Tr(item.text));
        a->setObjectName(item.name);
        a->setCheckable(true);
        a->setShortcut(QKeySequence(item.key));
        a->setToolTip(Tr(item.tip));
        a->setData(int(item.tool));
        f.ToolGroup->addAction(a);
        AddToolButton(f.ToolBar1, a, item.button, left);
        m_toolPictures.push_back({a, std::vector<QRect>(item.picture)});
        left += ToolButtonWidth;
    }
    f.Pen1 = m_window.findChild<QAction *>("Pen1");
    f.Text1 = m_window.findChild<QAction *>("Text1");
    f.Pen1->setChecked(true);
    connect(f.ToolGroup, &QActionGroup::triggered, this, [this](QAction *a) { m_commands.useTool(ToolKind(a->data().toInt())); });

    f.Tools1->addSeparator();
    f.Join1 = f.Tools1->addAction(Tr("&Join lines"));
    f.Join1->setObjectName("Join1");
    f.Join1->setCheckable(true);
    f.Join1->setShortcut(QKeySequence(Qt::Key_J));
    f.Join1->setToolTip(Tr("Join lines (J): box lines join the lines they meet"));
    // A junction of a single and a double line.
    f.JoinButton = AddToolButton(f.ToolBar1, f.Join1, "JoinButton", left + 2);
    m_toolPictures.push_back({f.Join1, {{10, 2, 1, 16}, {2, 8, 16, 1}, {2, 11, 16, 1}}});
    showToolPictures();
    connect(f.Join1, &QAction::toggled, this, [this](bool on) { m_commands.Join1Click(on); });
    // The drawing modes: switches of their own, each on a letter.
    struct Mode {
        QAction *WindowParts::*action;
        const char *name, *text, *tip;
        Qt::Key key;
        void (WindowCommands::*click)(bool);
    };
    const Mode modes[] = {
        {&WindowParts::Mirror1, "Mirror1", QT_TRANSLATE_NOOP("TForm1", "&Mirror"),
         QT_TRANSLATE_NOOP("TForm1", "Mirror (M): draw and fill a second time, mirrored about the picture's centre column"),
         Qt::Key_M, &WindowCommands::Mirror1Click},
        {&WindowParts::HalfBlocks1, "HalfBlocks1", QT_TRANSLATE_NOOP("TForm1", "&Half blocks"),
         QT_TRANSLATE_NOOP("TForm1", "Half blocks (H): the pen, line, rectangle and fill light the half cell under the "
                                     "pointer, the middle button darkens it"),
         Qt::Key_H, &WindowCommands::HalfBlocks1Click},
        {&WindowParts::Shading1, "Shading1", QT_TRANSLATE_NOOP("TForm1", "Sha&ding"),
         QT_TRANSLATE_NOOP("TForm1", "Shading (G): the pen steps each cell through the shades, down with the middle button"),
         Qt::Key_G, &WindowCommands::Shading1Click},
    };
    for (const Mode &mode : modes) {
        QAction *a = f.*mode.action = f.Tools1->addAction(Tr(mode.text));
        a->setObjectName(mode.name);
        a->setCheckable(true);
        a->setShortcut(QKeySequence(mode.key));
        a->setToolTip(Tr(mode.tip));
        connect(a, &QAction::toggled, this, [this, click = mode.click](bool on) { (m_commands.*click)(on); });
    }
    f.Lettering1 = f.Tools1->addAction(Tr("Letter&ing..."));
    f.Lettering1->setObjectName("Lettering1");
    f.Lettering1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    connect(f.Lettering1, &QAction::triggered, this, [this] { m_commands.LetteringClick(); });

    // Escape and Enter for the drags and the floating block; the Text tool takes them first.
    auto *cancel = new QAction(Tr("Cancel a drag, a floating block or the selection"), &m_window);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(cancel, &QAction::triggered, this, [this] { m_commands.EscapeClick(); });
    auto *drop = new QAction(Tr("Lay a floating block down"), &m_window);
    drop->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    connect(drop, &QAction::triggered, this, [this] { m_commands.EnterClick(); });
    m_window.addActions({cancel, drop});
}

void MainActions::showToolPictures()
{
    // In the palette's text colour, so that they read on a dark palette as on a light one.
    const QColor ink = m_window.palette().color(QPalette::WindowText);
    for (const auto &[action, picture] : m_toolPictures)
        action->setIcon(ToolIcon(picture, ink));
}

void MainActions::showTool(ToolKind tool)
{
    for (QAction *a : m_parts.ToolGroup->actions())
        if (ToolKind(a->data().toInt()) == tool)
            a->setChecked(true);
}

QString MainActions::ToolName(ToolKind tool)
{
    for (const ToolItem &item : ToolItems)
        if (item.tool == tool)
            return Tr(item.text).remove(QLatin1Char('&'));
    return {};
}
