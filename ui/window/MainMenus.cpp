// The menus of the window, built from their tables, and the Edit menu's undo and redo.
#include "MainActions.h"

#include "Document.h"
#include "WindowCommands.h"
#include "WindowParts.h"
#include "WindowText.h"

#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <array>
#include <span>

namespace {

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
    {&WindowParts::ImportPicture1, "ImportPicture1", QT_TRANSLATE_NOOP("TForm1", "Import &picture..."),
     QKeySequence::UnknownKey, {CtrlShift(Qt::Key_I), None}, [](WindowCommands &f) { f.ImportPicture1Click(); }},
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
     {Qt::CTRL | Qt::ALT | Qt::Key_R, None}, [](WindowCommands &f) { f.Size1Click(); }},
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

// The keys that the tables give an action.
QList<QKeySequence> TableKeys(QAction *WindowParts::*action)
{
    for (const Menu &m : Menus)
        for (const MenuItem &item : m.items)
            if (item.action == action)
                return KeysOf(item);
    return {};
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

void MainActions::createReference()
{
    WindowParts &f = m_parts;
    QMenu *view = f.View1;
    view->addSeparator();
    f.ReferencePicture1 = view->addAction(Tr("&Reference picture..."));
    f.ReferencePicture1->setObjectName("ReferencePicture1");
    f.ReferencePicture1->setShortcut(QKeySequence(CtrlShift(Qt::Key_R)));
    connect(f.ReferencePicture1, &QAction::triggered, this, [this] { m_commands.ReferencePicture1Click(); });
    f.ShowReference1 = view->addAction(Tr("Show r&eference"));
    f.ShowReference1->setObjectName("ShowReference1");
    f.ShowReference1->setCheckable(true);
    f.ShowReference1->setShortcut(QKeySequence(Ctrl(Qt::Key_R)));
    connect(f.ShowReference1, &QAction::triggered, this, [this](bool on) { m_commands.ShowReference1Click(on); });
    f.ReferenceOpacity1 = view->addMenu(Tr("Reference o&pacity"));
    f.ReferenceOpacity1->setObjectName("ReferenceOpacity1");
    auto *opacities = new QActionGroup(&m_window);
    for (const int percent : {25, 50, 75}) {
        QAction *a = f.ReferenceOpacity1->addAction(Tr("%1 %").arg(percent));
        a->setObjectName(QStringLiteral("Opacity%1").arg(percent));
        a->setData(percent);
        a->setCheckable(true);
        a->setChecked(percent == 50);
        opacities->addAction(a);
        f.OpacityActions << a;
        connect(a, &QAction::triggered, this, [this, percent] { m_commands.ReferenceOpacityClick(percent); });
    }
    f.FitReference1 = view->addAction(Tr("&Fit reference to width"));
    f.FitReference1->setObjectName("FitReference1");
    connect(f.FitReference1, &QAction::triggered, this, [this] { m_commands.FitReference1Click(); });
    // Alt and the arrows move the picture while it shows; Shift, by a cell.
    struct Move {
        Qt::Key key;
        int dx, dy;
    };
    static constexpr Move Moves[] = {{Qt::Key_Left, -1, 0}, {Qt::Key_Right, 1, 0}, {Qt::Key_Up, 0, -1}, {Qt::Key_Down, 0, 1}};
    for (const bool cells : {false, true})
        for (const Move &m : Moves) {
            auto *a = new QAction(cells ? Tr("Move the reference picture a cell") : Tr("Move the reference picture a pixel"),
                                  &m_window);
            a->setData(QKeySequence(cells ? Qt::ALT | Qt::SHIFT | m.key : Qt::ALT | m.key));
            a->setEnabled(false);
            connect(a, &QAction::triggered, this, [this, m, cells] { m_commands.MoveReferenceClick(m.dx, m.dy, cells); });
            m_window.addAction(a);
            f.ReferenceMoves << a;
        }
}

void MainActions::showReference(bool has, bool shown)
{
    WindowParts &f = m_parts;
    f.ShowReference1->setEnabled(has);
    f.ShowReference1->setChecked(has && shown);
    f.ReferenceOpacity1->setEnabled(has);
    f.FitReference1->setEnabled(has);
    // While the picture shows, Alt and the arrows are its moves; else the lines' and columns'.
    const bool moving = has && shown;
    for (QAction *a : f.ReferenceMoves) {
        a->setShortcut(moving ? a->data().value<QKeySequence>() : QKeySequence());
        a->setEnabled(moving);
    }
    for (QAction *WindowParts::*action :
         {&WindowParts::InsertLine1, &WindowParts::DeleteLine1, &WindowParts::InsertColumn1, &WindowParts::DeleteColumn1})
        (f.*action)->setShortcuts(moving ? QList<QKeySequence>() : TableKeys(action));
}

void MainActions::createHelp()
{
    AddMenu(m_window, m_parts, m_commands, this, HelpMenu);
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
