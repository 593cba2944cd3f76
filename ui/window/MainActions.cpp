#include "MainActions.h"

#include "Document.h"
#include "PaletteMenu.h"
#include "WindowCommands.h"
#include "WindowParts.h"

#include "CharacterPicker.h"
#include "GlyphAtlas.h"
#include "WindowText.h"

#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <span>

namespace {

// ---- The toolbar's drop-down buttons and their palettes --------------------

constexpr QSize ToolPictureSize(50, 25);

enum class ToolPicture { ShadeSquare, SingleLine, DoubleLine };

QIcon MakeToolPicture(ToolPicture kind)
{
    QPixmap pm(ToolPictureSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    switch (kind) {
    case ToolPicture::ShadeSquare:
        p.fillRect(QRect(13, 1, 23, 23), QColor(128, 128, 128));
        p.setPen(Qt::black);
        p.drawRect(QRect(13, 1, 22, 22));
        break;
    case ToolPicture::SingleLine:
        p.fillRect(QRect(4, 12, 42, 2), Qt::black);
        break;
    case ToolPicture::DoubleLine:
        p.fillRect(QRect(4, 9, 42, 2), Qt::black);
        p.fillRect(QRect(4, 14, 42, 2), Qt::black);
        break;
    }
    return QIcon(pm);
}

struct PaletteItem {
    const char *name;
    int code;
};

constexpr PaletteItem Pm1Items[] = {{"n176", 176}, {"n177", 177}, {"n178", 178}, {"n219", 219},
                                    {"n220", 220}, {"n221", 221}, {"n222", 222}, {"n223", 223}};
constexpr PaletteItem Pm2Items[] = {{"n179", 179},  {"N180", 180},  {"N191", 191},  {"N1921", 192},
                                    {"N1931", 193}, {"N1941", 194}, {"N1951", 195}, {"N1961", 196},
                                    {"N1971", 197}, {"N2171", 217}, {"N2181", 218}};
constexpr PaletteItem Pm3Items[] = {
    {"N1811", 181}, {"N1821", 182}, {"N1831", 183}, {"N1841", 184}, {"N1851", 185}, {"N1861", 186},
    {"N1871", 187}, {"N1881", 188}, {"N1891", 189}, {"N1901", 190}, {"N1981", 198}, {"N1991", 199},
    {"N2001", 200}, {"N2002", 201}, {"N2021", 202}, {"N2031", 203}, {"N2051", 204}, {"N2052", 205},
    {"N2061", 206}, {"N2071", 207}, {"N2081", 208}, {"N2091", 209}, {"N2101", 210}, {"N2111", 211},
    {"N2121", 212}, {"N2131", 213}, {"N2141", 214}, {"N2151", 215}, {"N2161", 216}};

struct Palette {
    PaletteMenu *WindowParts::*menu;
    QToolButton *WindowParts::*button;
    const char *menuName, *buttonName;
    int left;
    ToolPicture picture;
    bool leftButtonOnly; // and with the shortcuts Ctrl+1 to Ctrl+8
    std::span<const PaletteItem> items;
    void (WindowCommands::*pick)(QAction *);
};

const Palette Palettes[] = {
    {&WindowParts::pm1, &WindowParts::ToolButton1, "pm1", "ToolButton1", 0, ToolPicture::ShadeSquare, true, Pm1Items,
     &WindowCommands::n223Click},
    {&WindowParts::pm2, &WindowParts::ToolButton5, "pm2", "ToolButton5", 70, ToolPicture::SingleLine, false, Pm2Items,
     &WindowCommands::N2181Click},
    {&WindowParts::pm3, &WindowParts::ToolButton6, "pm3", "ToolButton6", 140, ToolPicture::DoubleLine, false, Pm3Items,
     &WindowCommands::N2161Click},
};

// ---- The menus --------------------------------------------------------------

using Handler = void (*)(WindowCommands &);

struct MenuItem {
    QAction *WindowParts::*action; // null for a separator
    const char *name, *text;
    QKeySequence::StandardKey standard;
    // Ours, added where the platform's keys lack them: Qt's generic theme, as
    // under a bare X server, knows fewer than the desktops do.
    std::array<QKeyCombination, 2> ours;
    Handler handler;
};

constexpr QKeyCombination None{};
constexpr QKeyCombination Ctrl(Qt::Key k)
{
    return Qt::CTRL | k;
}
constexpr QKeyCombination CtrlShift(Qt::Key k)
{
    return Qt::CTRL | Qt::SHIFT | k;
}
constexpr MenuItem Separator{nullptr, nullptr, nullptr, QKeySequence::UnknownKey, {None, None}, nullptr};

struct Menu {
    QMenu *WindowParts::*menu;
    const char *name, *text;
    std::span<const MenuItem> items;
};

const MenuItem FileItems[] = {
    {&WindowParts::New1, "New1", QT_TRANSLATE_NOOP("TForm1", "&New"), QKeySequence::New, {Ctrl(Qt::Key_N), None},
     [](WindowCommands &f) { f.New1Click(); }},
    {&WindowParts::Load1, "Load1", QT_TRANSLATE_NOOP("TForm1", "&Load..."), QKeySequence::Open, {Ctrl(Qt::Key_O), None},
     [](WindowCommands &f) { f.Load1Click(); }},
    {&WindowParts::Save1, "Save1", QT_TRANSLATE_NOOP("TForm1", "&Save"), QKeySequence::Save, {Ctrl(Qt::Key_S), None},
     [](WindowCommands &f) { f.Save1Click(); }},
    {&WindowParts::Saveas1, "Saveas1", QT_TRANSLATE_NOOP("TForm1", "Save &as..."), QKeySequence::SaveAs,
     {CtrlShift(Qt::Key_S), None}, [](WindowCommands &f) { f.Saveas1Click(); }},
    {&WindowParts::N1, "N1", QT_TRANSLATE_NOOP("TForm1", "&Export picture..."), QKeySequence::UnknownKey,
     {Ctrl(Qt::Key_E), None}, [](WindowCommands &f) { f.N1Click(); }},
    Separator,
    {&WindowParts::Import1, "Import1", QT_TRANSLATE_NOOP("TForm1", "&Import text..."), QKeySequence::UnknownKey,
     {Ctrl(Qt::Key_I), None}, [](WindowCommands &f) { f.Import1Click(); }},
    {&WindowParts::ExportText1, "ExportText1", QT_TRANSLATE_NOOP("TForm1", "Export &text..."), QKeySequence::UnknownKey,
     {CtrlShift(Qt::Key_E), None}, [](WindowCommands &f) { f.ExportText1Click(); }},
    Separator,
    {&WindowParts::Exit1, "Exit1", QT_TRANSLATE_NOOP("TForm1", "E&xit"), QKeySequence::Quit, {Ctrl(Qt::Key_Q), None},
     [](WindowCommands &f) { f.Exit1Click(); }},
};

const MenuItem EditItems[] = {
    {&WindowParts::Undo1, "Undo1", QT_TRANSLATE_NOOP("TForm1", "&Undo"), QKeySequence::Undo, {Ctrl(Qt::Key_Z), None},
     [](WindowCommands &f) { f.Undo1Click(); }},
    {&WindowParts::Redo1, "Redo1", QT_TRANSLATE_NOOP("TForm1", "&Redo"), QKeySequence::Redo,
     {CtrlShift(Qt::Key_Z), Ctrl(Qt::Key_Y)}, [](WindowCommands &f) { f.Redo1Click(); }},
    Separator,
    {&WindowParts::Cut1, "Cut1", QT_TRANSLATE_NOOP("TForm1", "Cu&t"), QKeySequence::Cut, {Ctrl(Qt::Key_X), None},
     [](WindowCommands &f) { f.Cut1Click(); }},
    {&WindowParts::Copy1, "Copy1", QT_TRANSLATE_NOOP("TForm1", "&Copy"), QKeySequence::Copy, {Ctrl(Qt::Key_C), None},
     [](WindowCommands &f) { f.Copy1Click(); }},
    {&WindowParts::Paste1, "Paste1", QT_TRANSLATE_NOOP("TForm1", "&Paste"), QKeySequence::Paste, {Ctrl(Qt::Key_V), None},
     [](WindowCommands &f) { f.Paste1Click(); }},
    {&WindowParts::Delete1, "Delete1", QT_TRANSLATE_NOOP("TForm1", "&Delete"), QKeySequence::Delete,
     {QKeyCombination(Qt::Key_Delete), None}, [](WindowCommands &f) { f.Delete1Click(); }},
    {&WindowParts::SelectAll1, "SelectAll1", QT_TRANSLATE_NOOP("TForm1", "Select &all"), QKeySequence::SelectAll,
     {Ctrl(Qt::Key_A), None}, [](WindowCommands &f) { f.SelectAll1Click(); }},
    Separator,
    {&WindowParts::Find1, "Find1", QT_TRANSLATE_NOOP("TForm1", "&Find..."), QKeySequence::UnknownKey,
     {Ctrl(Qt::Key_F), None}, [](WindowCommands &f) { f.Find1Click(); }},
    {&WindowParts::Replace1, "Replace1", QT_TRANSLATE_NOOP("TForm1", "&Replace..."), QKeySequence::UnknownKey,
     {Ctrl(Qt::Key_H), None}, [](WindowCommands &f) { f.Replace1Click(); }},
    {&WindowParts::GoToLine1, "GoToLine1", QT_TRANSLATE_NOOP("TForm1", "&Go to line..."), QKeySequence::UnknownKey,
     {Ctrl(Qt::Key_G), None}, [](WindowCommands &f) { f.GoToLine1Click(); }},
    {&WindowParts::FindNext1, "FindNext1", QT_TRANSLATE_NOOP("TForm1", "Find ne&xt"), QKeySequence::UnknownKey,
     {QKeyCombination(Qt::Key_F3), None}, [](WindowCommands &f) { f.FindNext1Click(); }},
    {&WindowParts::FindPrevious1, "FindPrevious1", QT_TRANSLATE_NOOP("TForm1", "Find previou&s"),
     QKeySequence::UnknownKey, {Qt::SHIFT | Qt::Key_F3, None}, [](WindowCommands &f) { f.FindPrevious1Click(); }},
    Separator,
    {&WindowParts::Over1, "Over1", QT_TRANSLATE_NOOP("TForm1", "Lay blocks &over"), QKeySequence::UnknownKey,
     {QKeyCombination(Qt::Key_O), None}, [](WindowCommands &f) { f.Over1Click(); }},
    {&WindowParts::CentreLine1, "CentreLine1", QT_TRANSLATE_NOOP("TForm1", "Centre &line"), QKeySequence::UnknownKey,
     {Qt::ALT | Qt::Key_C, None}, [](WindowCommands &f) { f.CentreLine1Click(); }},
    {&WindowParts::InsertLine1, "InsertLine1", QT_TRANSLATE_NOOP("TForm1", "&Insert line"), QKeySequence::UnknownKey,
     {Qt::ALT | Qt::Key_Up, None}, [](WindowCommands &f) { f.InsertLine1Click(); }},
    {&WindowParts::DeleteLine1, "DeleteLine1", QT_TRANSLATE_NOOP("TForm1", "D&elete line"), QKeySequence::UnknownKey,
     {Qt::ALT | Qt::Key_Down, None}, [](WindowCommands &f) { f.DeleteLine1Click(); }},
    {&WindowParts::InsertColumn1, "InsertColumn1", QT_TRANSLATE_NOOP("TForm1", "Insert colu&mn"),
     QKeySequence::UnknownKey, {Qt::ALT | Qt::Key_Right, None}, [](WindowCommands &f) { f.InsertColumn1Click(); }},
    {&WindowParts::DeleteColumn1, "DeleteColumn1", QT_TRANSLATE_NOOP("TForm1", "Delete colum&n"),
     QKeySequence::UnknownKey, {Qt::ALT | Qt::Key_Left, None}, [](WindowCommands &f) { f.DeleteColumn1Click(); }},
    Separator,
    {&WindowParts::FlipH1, "FlipH1", QT_TRANSLATE_NOOP("TForm1", "Flip &horizontally"), QKeySequence::UnknownKey,
     {QKeyCombination(Qt::Key_X), None}, [](WindowCommands &f) { f.FlipH1Click(); }},
    {&WindowParts::FlipV1, "FlipV1", QT_TRANSLATE_NOOP("TForm1", "Flip &vertically"), QKeySequence::UnknownKey,
     {QKeyCombination(Qt::Key_Y), None}, [](WindowCommands &f) { f.FlipV1Click(); }},
};

// Ctrl++ needs Shift on most keyboards; Ctrl+= is the same key without it.
const MenuItem ViewItems[] = {
    {&WindowParts::ZoomIn1, "ZoomIn1", QT_TRANSLATE_NOOP("TForm1", "Zoom &in"), QKeySequence::ZoomIn,
     {Ctrl(Qt::Key_Plus), Ctrl(Qt::Key_Equal)}, [](WindowCommands &f) { f.ZoomIn1Click(); }},
    {&WindowParts::ZoomOut1, "ZoomOut1", QT_TRANSLATE_NOOP("TForm1", "Zoom &out"), QKeySequence::ZoomOut,
     {Ctrl(Qt::Key_Minus), None}, [](WindowCommands &f) { f.ZoomOut1Click(); }},
    {&WindowParts::ActualSize1, "ActualSize1", QT_TRANSLATE_NOOP("TForm1", "&Actual size"), QKeySequence::UnknownKey,
     {Ctrl(Qt::Key_0), None}, [](WindowCommands &f) { f.ActualSize1Click(); }},
    Separator,
    {&WindowParts::Guide801, "Guide801", QT_TRANSLATE_NOOP("TForm1", "Guide after column &80"), QKeySequence::UnknownKey,
     {None, None}, [](WindowCommands &f) { f.GuidesClick(); }},
    {&WindowParts::GuideDiz1, "GuideDiz1", QT_TRANSLATE_NOOP("TForm1", "FILE_ID.&DIZ box, 45 x 10"),
     QKeySequence::UnknownKey, {None, None}, [](WindowCommands &f) { f.GuidesClick(); }},
};

const MenuItem PictureItems[] = {
    {&WindowParts::Size1, "Size1", QT_TRANSLATE_NOOP("TForm1", "&Size..."), QKeySequence::UnknownKey,
     {CtrlShift(Qt::Key_R), None}, [](WindowCommands &f) { f.Size1Click(); }},
};

const MenuItem HelpItems[] = {
    {&WindowParts::Shortcuts1, "Shortcuts1", QT_TRANSLATE_NOOP("TForm1", "&Keyboard shortcuts"),
     QKeySequence::UnknownKey, {None, None}, [](WindowCommands &f) { f.Shortcuts1Click(); }},
    {&WindowParts::About1, "About1", QT_TRANSLATE_NOOP("TForm1", "&About nfopaint"), QKeySequence::UnknownKey,
     {None, None}, [](WindowCommands &f) { f.About1Click(); }},
};
// Last on the menu bar, after the Tools menu.
const Menu HelpMenu{&WindowParts::Help1, "Help1", QT_TRANSLATE_NOOP("TForm1", "&Help"), HelpItems};

const Menu Menus[] = {
    {&WindowParts::File1, "File1", QT_TRANSLATE_NOOP("TForm1", "&File"), FileItems},
    {&WindowParts::Edit1, "Edit1", QT_TRANSLATE_NOOP("TForm1", "&Edit"), EditItems},
    {&WindowParts::View1, "View1", QT_TRANSLATE_NOOP("TForm1", "&View"), ViewItems},
    {&WindowParts::Picture1, "Picture1", QT_TRANSLATE_NOOP("TForm1", "&Picture"), PictureItems},
};

QList<QKeySequence> KeysOf(const MenuItem &item)
{
    QList<QKeySequence> keys =
        item.standard == QKeySequence::UnknownKey ? QList<QKeySequence>() : QKeySequence::keyBindings(item.standard);
    for (QKeyCombination k : item.ours)
        if (k != None && !keys.contains(QKeySequence(k)))
            keys << QKeySequence(k);
    return keys;
}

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

QString StepName(nfo::StepKind kind)
{
    switch (kind) {
    case nfo::StepKind::Paint: return Tr("paint");
    case nfo::StepKind::Blank: return Tr("blank");
    case nfo::StepKind::Typing: return Tr("typing");
    case nfo::StepKind::Delete: return Tr("delete");
    case nfo::StepKind::Import: return Tr("import");
    case nfo::StepKind::Paste: return Tr("paste");
    case nfo::StepKind::Line: return Tr("line");
    case nfo::StepKind::Rectangle: return Tr("rectangle");
    case nfo::StepKind::Frame: return Tr("frame");
    case nfo::StepKind::Fill: return Tr("fill");
    case nfo::StepKind::Cut: return Tr("cut");
    case nfo::StepKind::Move: return Tr("move");
    case nfo::StepKind::Duplicate: return Tr("copy");
    case nfo::StepKind::Flip: return Tr("flip");
    case nfo::StepKind::Resize: return Tr("new size");
    case nfo::StepKind::Centre: return Tr("centre line");
    case nfo::StepKind::Spaces: return Tr("control codes as spaces");
    case nfo::StepKind::InsertLine: return Tr("insert line");
    case nfo::StepKind::DeleteLine: return Tr("delete line");
    case nfo::StepKind::InsertColumn: return Tr("insert column");
    case nfo::StepKind::DeleteColumn: return Tr("delete column");
    case nfo::StepKind::Replace: return Tr("replace");
    case nfo::StepKind::None: break;
    }
    return {};
}

} // namespace

MainActions::MainActions(QMainWindow &window, WindowParts &parts, WindowCommands &commands)
    : QObject(&window), m_window(window), m_parts(parts), m_commands(commands)
{
    createToolBar();
    createPalettes();
    createMenus();
    createFonts();
    createTools();
    createHelp();
    createSlots();
    giveKeyboardBackAfterMenus();
}

void MainActions::giveKeyboardBackAfterMenus()
{
    QMenuBar *bar = m_window.menuBar();
    for (QAction *title : bar->actions())
        if (QMenu *menu = title->menu())
            connect(menu, &QMenu::aboutToHide, this, [this, bar] {
                QTimer::singleShot(0, this, [this, bar] {
                    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
                        return;
                    // The menu bar's own way out of its keyboard mode.
                    if (bar->activeAction() && bar->hasFocus()) {
                        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                        QApplication::sendEvent(bar, &escape);
                    }
                    emit menuLeft();
                });
            });
}

void MainActions::showCurrentChar(std::uint8_t code, const nfo::GlyphAtlas *atlas)
{
    WindowParts &f = m_parts;
    // One check mark in all three palettes, or none for a code that none of them holds.
    const QList<QAction *> items = f.PaletteGroup->actions();
    const auto item = std::find_if(items.begin(), items.end(), [code](QAction *a) { return a->data().toInt() == code; });
    if (item != items.end())
        (*item)->setChecked(true);
    else if (QAction *checked = f.PaletteGroup->checkedAction())
        checked->setChecked(false);
    for (std::size_t i = 0; i < std::size(Palettes); ++i) {
        const Palette &p = Palettes[i];
        const bool holds = atlas && item != items.end() && (f.*p.menu)->actions().contains(*item);
        // Each picture is drawn anew only when what it shows changes.
        const std::pair<const nfo::GlyphAtlas *, int> shown{holds ? atlas : nullptr, holds ? code : -1};
        if (m_pictureShown[i] == shown)
            continue;
        m_pictureShown[i] = shown;
        QToolButton *button = f.*p.button;
        if (!holds) {
            button->setIcon(MakeToolPicture(p.picture));
            continue;
        }
        // The checked glyph, pixel for pixel, in the middle of the picture.
        QImage glyph(atlas->width(code), atlas->height(), QImage::Format_RGB32);
        glyph.fill(Qt::white);
        atlas->blit(glyph, 0, 0, code);
        QPixmap pm(ToolPictureSize);
        pm.fill(Qt::transparent);
        QPainter(&pm).drawImage((pm.width() - glyph.width()) / 2, (pm.height() - glyph.height()) / 2, glyph);
        button->setIcon(QIcon(pm));
    }
}

void MainActions::createSlots()
{
    WindowParts &f = m_parts;
    f.Over1->setCheckable(true);
    f.Guide801->setCheckable(true);
    f.GuideDiz1->setCheckable(true);
    // The arrow keys nudge what the Select tool holds; only it takes them.
    struct Nudge {
        Qt::Key key;
        int rows, cols;
    };
    for (const Nudge &n : {Nudge{Qt::Key_Left, 0, -1}, Nudge{Qt::Key_Right, 0, 1}, Nudge{Qt::Key_Up, -1, 0},
                           Nudge{Qt::Key_Down, 1, 0}})
        for (int step : {1, 8}) {
            auto *a = new QAction(&m_window);
            a->setObjectName(QStringLiteral("Nudge%1x%2").arg(int(n.key)).arg(step));
            a->setText(Tr("Move the selection %1 by %2")
                           .arg(n.cols < 0 ? Tr("left") : n.cols > 0 ? Tr("right") : n.rows < 0 ? Tr("up") : Tr("down"))
                           .arg(step == 1 ? Tr("a cell") : Tr("8 cells")));
            a->setShortcut(step == 1 ? QKeySequence(n.key) : QKeySequence(Qt::SHIFT | n.key));
            a->setEnabled(false);
            connect(a, &QAction::triggered, this, [this, n, step] { m_commands.nudge(n.rows * step, n.cols * step); });
            m_window.addAction(a);
            f.NudgeActions << a;
        }
    f.Characters1 = f.CharactersDock->toggleViewAction();
    f.Characters1->setObjectName("Characters1");
    f.Characters1->setText(Tr("&Characters"));
    f.View1->addSeparator();
    f.View1->addAction(f.Characters1);
    for (int slot = 0; slot < CharacterPicker::SlotCount; ++slot) {
        const auto key = Qt::Key(Qt::Key_F1 + slot);
        auto *use = new QAction(&m_window);
        use->setObjectName(QStringLiteral("Slot%1").arg(slot + 1));
        use->setText(Tr("The character on F%1").arg(slot + 1));
        use->setShortcut(QKeySequence(key));
        connect(use, &QAction::triggered, this, [this, slot] { m_commands.useSlot(slot); });
        auto *store = new QAction(&m_window);
        store->setObjectName(QStringLiteral("StoreSlot%1").arg(slot + 1));
        store->setText(Tr("Put the current character on F%1").arg(slot + 1));
        store->setShortcut(QKeySequence(Qt::CTRL | key));
        connect(store, &QAction::triggered, this, [this, slot] { m_commands.storeSlot(slot); });
        m_window.addActions({use, store});
    }
}

void MainActions::createToolBar()
{
    WindowParts &f = m_parts;
    for (const Palette &p : Palettes) {
        auto *b = new QToolButton(f.ToolBar1);
        b->setObjectName(p.buttonName);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setIcon(MakeToolPicture(p.picture));
        b->setIconSize(ToolPictureSize);
        b->setAutoRaise(true);
        b->setGeometry(p.left, 2, 70, 31);
        f.*p.button = b;
    }
    f.ToolButton5->setText(QStringLiteral("180"));
    f.ToolButton6->setText(QStringLiteral("180"));

    f.ToolButton2 = new QFrame(f.ToolBar1);
    f.ToolButton2->setObjectName("ToolButton2");
    f.ToolButton2->setFrameShape(QFrame::VLine);
    f.ToolButton2->setFrameShadow(QFrame::Sunken);
    f.ToolButton2->setGeometry(210, 2, 11, 31);

    f.ToolButton3 = new QToolButton(f.ToolBar1);
    f.ToolButton3->setObjectName("ToolButton3");
    f.ToolButton3->setText(QStringLiteral("F"));
    f.ToolButton3->setGeometry(221, 2, 57, 31);
    f.ToolButton3->setVisible(false);
    connect(f.ToolButton3, &QToolButton::clicked, this, [this] { m_commands.ToolButton3Click(); });

    f.Button2 = new QPushButton(Tr("Создать nfo-файл"), f.ToolBar1);
    f.Button2->setObjectName("Button2");
    // Designed widths, grown where this system's window font is wider.
    const int button2Width = std::max(107, f.Button2->sizeHint().width());
    f.Button2->setGeometry(278, 2, button2Width, 31);
    f.Button2->setEnabled(false);
    connect(f.Button2, &QPushButton::clicked, this, [this] { m_commands.Button2Click(); });

    f.Label1 = new QLabel(Tr("<- Enable Me"), f.ToolBar1);
    f.Label1->setObjectName("Label1");
    f.Label1->setGeometry(278 + button2Width, 2, std::max(63, f.Label1->sizeHint().width()), 31);
    f.Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void MainActions::createPalettes()
{
    WindowParts &f = m_parts;
    // One check mark in all three palettes.
    f.PaletteGroup = new QActionGroup(&m_window);
    f.PaletteGroup->setObjectName("PaletteGroup");
    // At most one: a code picked from the canvas may be in none of them.
    f.PaletteGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const Palette &p : Palettes) {
        auto *menu = new PaletteMenu(p.menuName, p.leftButtonOnly, &m_window);
        menu->setToolTipsVisible(true);
        int i = 0;
        for (const PaletteItem &item : p.items) {
            auto *a = new QAction(QString::number(item.code), menu);
            a->setObjectName(item.name);
            a->setData(item.code);
            a->setCheckable(true);
            a->setToolTip(GlyphDescription(std::uint8_t(item.code)));
            if (p.leftButtonOnly) {
                a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
                a->setShortcutVisibleInContextMenu(true);
            }
            connect(a, &QAction::triggered, this, [this, a, pick = p.pick] { (m_commands.*pick)(a); });
            menu->addAction(a);
            f.PaletteGroup->addAction(a);
            ++i;
        }
        // The shortcuts shown in the palette work while it is closed.
        if (p.leftButtonOnly)
            m_window.addActions(menu->actions());
        (f.*p.button)->setMenu(menu);
        f.*p.menu = menu;
    }
    f.pm1->actions().front()->setChecked(true);
}

namespace {

// A menu of the bar and its items, each running its command.
void AddMenu(QMainWindow &window, WindowParts &parts, WindowCommands &commands, QObject *context, const Menu &m)
{
    QMenu *menu = window.menuBar()->addMenu(Tr(m.text));
    menu->setObjectName(m.name);
    parts.*m.menu = menu;
    for (const MenuItem &item : m.items) {
        if (!item.action) {
            menu->addSeparator();
            continue;
        }
        QAction *a = menu->addAction(Tr(item.text));
        a->setObjectName(item.name);
        a->setShortcuts(KeysOf(item));
        QObject::connect(a, &QAction::triggered, context, [&commands, handler = item.handler] { handler(commands); });
        parts.*item.action = a;
    }
}

} // namespace

void MainActions::createMenus()
{
    for (const Menu &m : Menus)
        AddMenu(m_window, m_parts, m_commands, this, m);
}

void MainActions::createFonts()
{
    WindowParts &f = m_parts;
    f.Font1 = new QMenu(Tr("&Font"), &m_window);
    f.Font1->setObjectName("Font1");
    // A font whose package is missing says so in its tooltip.
    f.Font1->setToolTipsVisible(true);
    // After the zoom, before the guides.
    QAction *before = f.Guide801;
    const QList<QAction *> items = f.View1->actions();
    if (const auto at = items.indexOf(f.Guide801); at > 0 && items[at - 1]->isSeparator())
        before = items[at - 1];
    f.View1->insertMenu(before, f.Font1);
    f.FontGroup = new QActionGroup(&m_window);
    f.FontGroup->setObjectName("FontGroup");
    f.FontGroup->setExclusive(true);
    for (const nfo::CellFontInfo &info : nfo::CellFonts()) {
        QAction *a = f.Font1->addAction(Tr(info.menuText));
        a->setObjectName(QStringLiteral("Font_%1").arg(QLatin1String(info.option)));
        a->setCheckable(true);
        a->setChecked(info.font == nfo::CellFont::Terminus);
        a->setData(int(info.font));
        if (!nfo::CellFontPresent(info.font)) {
            a->setEnabled(false);
            a->setToolTip(Tr("Needs the package fonts-pc, which is not installed (%1 is missing).")
                              .arg(nfo::CellFontFile(info.font)));
        }
        f.FontGroup->addAction(a);
        f.FontActions << a;
    }
    connect(f.FontGroup, &QActionGroup::triggered, this,
            [this](QAction *a) { m_commands.FontClick(nfo::CellFont(a->data().toInt())); });
}

void MainActions::createHelp()
{
    AddMenu(m_window, m_parts, m_commands, this, HelpMenu);
}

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

void MainActions::showHistory(const nfo::Document &d)
{
    // Asked at the start and the end of every stroke; the texts rarely change.
    const auto shown = std::tuple(d.canUndo(), d.undoKind(), d.canRedo(), d.redoKind());
    if (m_historyShown == shown)
        return;
    m_historyShown = shown;
    m_parts.Undo1->setEnabled(d.canUndo());
    m_parts.Undo1->setText(d.canUndo() ? Tr("&Undo %1").arg(StepName(d.undoKind())) : Tr("&Undo"));
    m_parts.Redo1->setEnabled(d.canRedo());
    m_parts.Redo1->setText(d.canRedo() ? Tr("&Redo %1").arg(StepName(d.redoKind())) : Tr("&Redo"));
}
