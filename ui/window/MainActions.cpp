#include "MainActions.h"

#include "PaletteMenu.h"
#include "WindowCommands.h"
#include "WindowParts.h"

#include "CharacterPicker.h"
#include "GlyphAtlas.h"
#include "WindowText.h"

#include <QActionGroup>
#include <QApplication>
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

#include <span>

namespace {

// ---- The toolbar's drop-down buttons and their palettes --------------------

constexpr QSize ToolPictureSize(50, 25);

// What a palette's button shows while that palette does not hold the checked character;
// showCurrentChar puts the glyph there otherwise.
enum class ToolPicture { ShadeSquare, SingleLine, DoubleLine };

QIcon MakeToolPicture(ToolPicture kind)
{
    QPixmap pm(ToolPictureSize);
    // A new pixmap has undefined pixels; transparent ones let the button's own colour show
    // through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    switch (kind) {
    case ToolPicture::ShadeSquare:
        p.fillRect(QRect(13, 1, 23, 23), QColor(128, 128, 128));
        p.setPen(Qt::black);
        // drawRect with a one-pixel pen covers one pixel more than the size given, so 22 x 22
        // outlines exactly the 23 x 23 square filled above.
        p.drawRect(QRect(13, 1, 22, 22));
        break;
    case ToolPicture::SingleLine:
        p.fillRect(QRect(4, 12, 42, 2), Qt::black);
        break;
    case ToolPicture::DoubleLine:
        p.fillRect(QRect(4, 9, 42, 2), Qt::black);
        // Rows 9-10 and 14-15 are black: three empty rows between the lines, nine above and nine
        // below in the 25 rows.
        p.fillRect(QRect(4, 14, 42, 2), Qt::black);
        break;
    }
    return QIcon(pm);
}

// The name serves only as the action's object name. Go by the code: "N2002" is 201 and "N2051" is
// 204.
struct PaletteItem {
    const char *name;
    // Must fit a byte: createPalettes casts it to std::uint8_t for the description, and
    // showCurrentChar looks for it with a byte.
    int code;
};

// The order counts here: the entries get Ctrl+1 to Ctrl+8 in turn, and the first one is checked at
// the start. A tenth entry would run past the digit keys.
constexpr PaletteItem Pm1Items[] = {{"n176", 176}, {"n177", 177}, {"n178", 178}, {"n219", 219},
                                    {"n220", 220}, {"n221", 221}, {"n222", 222}, {"n223", 223}};
constexpr PaletteItem Pm2Items[] = {{"n179", 179},  {"N180", 180},  {"N191", 191},  {"N1921", 192},
                                    {"N1931", 193}, {"N1941", 194}, {"N1951", 195}, {"N1961", 196},
                                    {"N1971", 197}, {"N2171", 217}, {"N2181", 218}};
// Together the three tables hold each code from 176 to 223 exactly once. showCurrentChar stops at
// the first action with the code, so a code listed twice would get its check mark in one place
// only.
constexpr PaletteItem Pm3Items[] = {
    {"N1811", 181}, {"N1821", 182}, {"N1831", 183}, {"N1841", 184}, {"N1851", 185}, {"N1861", 186},
    {"N1871", 187}, {"N1881", 188}, {"N1891", 189}, {"N1901", 190}, {"N1981", 198}, {"N1991", 199},
    {"N2001", 200}, {"N2002", 201}, {"N2021", 202}, {"N2031", 203}, {"N2051", 204}, {"N2052", 205},
    {"N2061", 206}, {"N2071", 207}, {"N2081", 208}, {"N2091", 209}, {"N2101", 210}, {"N2111", 211},
    {"N2121", 212}, {"N2131", 213}, {"N2141", 214}, {"N2151", 215}, {"N2161", 216}};

// A toolbar button and its drop-down. createToolBar stores the button through `button`, and
// createPalettes later stores the menu through `menu` and attaches it to that button.
struct Palette {
    PaletteMenu *WindowParts::*menu;
    QToolButton *WindowParts::*button;
    const char *menuName, *buttonName;
    // The buttons are 70 pixels wide, so 0, 70 and 140 set them edge to edge, up to the dividing
    // line at 210.
    int left;
    ToolPicture picture;
    bool leftButtonOnly; // and with the shortcuts Ctrl+1 to Ctrl+8
    std::span<const PaletteItem> items;
    // One command for the whole palette: it is handed the chosen action, whose data holds the
    // code.
    void (WindowCommands::*pick)(QAction *);
};

// showCurrentChar uses a row's index here for m_pictureShown as well, which has three places; a
// further row needs a further place there.
const Palette Palettes[] = {
    {&WindowParts::pm1, &WindowParts::ToolButton1, "pm1", "ToolButton1", 0, ToolPicture::ShadeSquare, true, Pm1Items,
     &WindowCommands::n223Click},
    {&WindowParts::pm2, &WindowParts::ToolButton5, "pm2", "ToolButton5", 70, ToolPicture::SingleLine, false, Pm2Items,
     &WindowCommands::N2181Click},
    {&WindowParts::pm3, &WindowParts::ToolButton6, "pm3", "ToolButton6", 140, ToolPicture::DoubleLine, false, Pm3Items,
     &WindowCommands::N2161Click},
};

} // namespace

MainActions::MainActions(QMainWindow &window, WindowParts &parts, WindowCommands &commands)
    : QObject(&window), m_window(window), m_parts(parts), m_commands(commands)
{
    createToolBar();
    createPalettes();
    createMenus();
    createFonts();
    createTools();
    createReference();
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
                // aboutToHide comes while the menu is still closing. The zero timer puts the check
                // off until the event loop runs again, when a neighbouring menu or a dialog opened
                // by the chosen command can be seen. Moving from File to Edit thus ends at the
                // return below, without `menuLeft`.
                QTimer::singleShot(0, this, [this, bar] {
                    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
                        return;
                    // The menu bar's own way out of its keyboard mode.
                    if (bar->activeAction() && bar->hasFocus()) {
                        // sendEvent delivers at once and does not take the event over, so it can
                        // live on the stack.
                        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                        QApplication::sendEvent(bar, &escape);
                    }
                    // Sent whether or not the bar still held the keyboard.
                    emit menuLeft();
                });
            });
}

// The atlas may be null: the check mark is still set, but every palette then shows its own
// picture.
void MainActions::showCurrentChar(std::uint8_t code, const nfo::GlyphAtlas *atlas)
{
    WindowParts &f = m_parts;
    // One check mark in all three palettes, or none for a code that none of them holds.
    const QList<QAction *> items = f.PaletteGroup->actions();
    const auto item = std::find_if(items.begin(), items.end(), [code](QAction *a) { return a->data().toInt() == code; });
    // setChecked emits toggled, not triggered, and the items' commands hang on triggered. Showing
    // a character therefore never picks it again.
    if (item != items.end())
        (*item)->setChecked(true);
    else if (QAction *checked = f.PaletteGroup->checkedAction())
        checked->setChecked(false);
    for (std::size_t i = 0; i < std::size(Palettes); ++i) {
        const Palette &p = Palettes[i];
        // The order of the tests matters: `item` may only be followed once it is known not to be
        // the end.
        const bool holds = atlas && item != items.end() && (f.*p.menu)->actions().contains(*item);
        // Each picture is drawn anew only when what it shows changes.
        const std::pair<const nfo::GlyphAtlas *, int> shown{holds ? atlas : nullptr, holds ? code : -1};
        // The value -1 cannot be a byte's code, so it marks a palette's own picture. Going from
        // 176 to 177 redraws the first palette alone, as the others stay at {nullptr, -1}; another
        // atlas redraws the one that holds the code.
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
        // A new QImage has undefined pixels, so it gets a white ground before the glyph is drawn.
        glyph.fill(Qt::white);
        atlas->blit(glyph, 0, 0, code);
        QPixmap pm(ToolPictureSize);
        pm.fill(Qt::transparent);
        // A 9 x 16 glyph lands at (50 - 9) / 2 = 20 and (25 - 16) / 2 = 4. One 32 high starts at
        // -3, so its top and bottom are cut off. The unnamed painter ends with this statement,
        // before the pixmap goes into an icon.
        QPainter(&pm).drawImage((pm.width() - glyph.width()) / 2, (pm.height() - glyph.height()) / 2, glyph);
        button->setIcon(QIcon(pm));
    }
}

// Also makes three menu items checkable and adds the nudging keys. Needs the menus built, since it
// uses their actions and appends to View.
void MainActions::createSlots()
{
    WindowParts &f = m_parts;
    // The menu tables have no column for this. The commands behind these three get no checked
    // state as an argument; Qt has already switched the action by the time it is triggered.
    f.Over1->setCheckable(true);
    f.Guide801->setCheckable(true);
    f.GuideDiz1->setCheckable(true);
    // The arrow keys nudge what the Select tool holds; only it takes them.
    struct Nudge {
        Qt::Key key;
        // One step as a direction, with just one of the two not zero; the text below relies on
        // that to name it.
        int rows, cols;
    };
    // Four keys by two steps make eight actions: Shift+Left, for one, is {0, -1} times 8 and calls
    // nudge(0, -8).
    for (const Nudge &n : {Nudge{Qt::Key_Left, 0, -1}, Nudge{Qt::Key_Right, 0, 1}, Nudge{Qt::Key_Up, -1, 0},
                           Nudge{Qt::Key_Down, 1, 0}})
        for (int step : {1, 8}) {
            auto *a = new QAction(&m_window);
            a->setObjectName(QStringLiteral("Nudge%1x%2").arg(int(n.key)).arg(step));
            a->setText(Tr("Move the selection %1 by %2")
                           .arg(n.cols < 0 ? Tr("left") : n.cols > 0 ? Tr("right") : n.rows < 0 ? Tr("up") : Tr("down"))
                           .arg(step == 1 ? Tr("a cell") : Tr("8 cells")));
            a->setShortcut(step == 1 ? QKeySequence(n.key) : QKeySequence(Qt::SHIFT | n.key));
            // The shortcut of a disabled action does not take its key, so the arrows stay free for
            // other widgets until the actions in NudgeActions are enabled.
            a->setEnabled(false);
            // `n` and `step` are captured by value, as both loop variables are gone when the key
            // is pressed.
            connect(a, &QAction::triggered, this, [this, n, step] { m_commands.nudge(n.rows * step, n.cols * step); });
            // These actions are in no menu; their shortcuts work only because the window holds
            // them.
            m_window.addAction(a);
            f.NudgeActions << a;
        }
    // The dock makes and owns this action, which follows its visibility by itself; no command is
    // connected here.
    f.Characters1 = f.CharactersDock->toggleViewAction();
    f.Characters1->setObjectName("Characters1");
    f.Characters1->setText(Tr("&Characters"));
    f.View1->addSeparator();
    f.View1->addAction(f.Characters1);
    for (int slot = 0; slot < CharacterPicker::SlotCount; ++slot) {
        // Slots count from 0, keys and names from 1: slot 2 is used with F3 as "Slot3" and filled
        // with Ctrl+F3 as "StoreSlot3". Qt numbers the function keys in sequence, so adding works.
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

// Everything is placed by hand from left to right: palettes from 0, the line at 210, ToolButton3
// at 221, Button2 at 278 and the label after it. A changed width means moving what follows.
void MainActions::createToolBar()
{
    WindowParts &f = m_parts;
    for (const Palette &p : Palettes) {
        auto *b = new QToolButton(f.ToolBar1);
        b->setObjectName(p.buttonName);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // Matches the starting value of m_pictureShown, which lets showCurrentChar skip a palette
        // that need not change.
        b->setIcon(MakeToolPicture(p.picture));
        b->setIconSize(ToolPictureSize);
        b->setAutoRaise(true);
        b->setGeometry(p.left, 2, 70, 31);
        f.*p.button = b;
    }
    // Not drawn, as the buttons show their icons only.
    f.ToolButton5->setText(QStringLiteral("180"));
    f.ToolButton6->setText(QStringLiteral("180"));

    // A sunken vertical line, not a button, in spite of its name.
    f.ToolButton2 = new QFrame(f.ToolBar1);
    f.ToolButton2->setObjectName("ToolButton2");
    f.ToolButton2->setFrameShape(QFrame::VLine);
    f.ToolButton2->setFrameShadow(QFrame::Sunken);
    f.ToolButton2->setGeometry(210, 2, 11, 31);

    f.ToolButton3 = new QToolButton(f.ToolBar1);
    f.ToolButton3->setObjectName("ToolButton3");
    f.ToolButton3->setText(QStringLiteral("F"));
    f.ToolButton3->setGeometry(221, 2, 57, 31);
    // Hidden, yet its 57 pixels stay reserved, as nothing moves up.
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
        // The window is the parent and deletes the menu; a tool button does not take over a menu
        // set on it.
        auto *menu = new PaletteMenu(p.menuName, p.leftButtonOnly, &m_window);
        // Menus do not show their actions' tips unless told to.
        menu->setToolTipsVisible(true);
        int i = 0;
        for (const PaletteItem &item : p.items) {
            auto *a = new QAction(QString::number(item.code), menu);
            a->setObjectName(item.name);
            // The code's way back: showCurrentChar finds the item by this number.
            a->setData(item.code);
            a->setCheckable(true);
            a->setToolTip(GlyphDescription(std::uint8_t(item.code)));
            if (p.leftButtonOnly) {
                // Qt numbers the digit keys in sequence: the first item gets Ctrl+1, the eighth
                // Ctrl+8.
                a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
                a->setShortcutVisibleInContextMenu(true);
            }
            // triggered comes from a choice or a shortcut, not from setChecked, so only the user's
            // picks reach the command.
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
    // Checks 176 without running the palette's command; the button keeps its own picture until
    // showCurrentChar is called.
    f.pm1->actions().front()->setChecked(true);
}
