/*
 * Builds the main window of a text-mode picture editor, connects its menus, buttons, canvas and
 * dialogs, and starts the program. Cells is handed to the document and read here for the status
 * bar, text export and copying; CurrentChar is the code picked in the palettes. Canvas events pass
 * through the window to the CanvasController, while loading and saving go through the Document,
 * after which the window refreshes its title. The constructor lays out the widgets; FormCreate
 * then needs their sizes to make the bitmaps, measure a cell and size the canvas. Loading,
 * importing, undo and redo first end any stroke in progress.
 */
#include "UMain.h"

#include "Application.h"
#include "Block.h"
#include "BmpWriter.h"
#include "PngWriter.h"
#include "CanvasController.h"
#include "Cp437.h"
#include "Document.h"
#include "FileMessages.h"
#include "EmbeddedFont.h"
#include "GlyphAtlas.h"
#include "GridFile.h"
#include "ImageView.h"
#include "PaletteMenu.h"
#include "TRyMenu.h"
#include "TerminalFont.h"
#include "TextCodec.h"
#include "UFrame1.h"

#include <QAbstractFileIconProvider>
#include <QAbstractItemView>
#include <QActionGroup>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QUrl>
#include <QCommandLineParser>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cerrno>
#include <sys/stat.h>


namespace UMain {
// Indexed row first, as Cells[row][col], although the status text names the column first.
nfo::Grid Cells = nfo::NewGrid();
// Both sizes stay 0 until MeasureCell has run, and Frame11imgMouseHover ignores the pointer until
// then.
int CellWidth = 0;
int CellHeight = 0;
// Matches the first item of pm1, which createPalettes checks at the start; change the two
// together.
std::uint8_t CurrentChar = 176;
TForm1 *Form1 = nullptr;
} // namespace UMain

using namespace UMain;

namespace {

constexpr int ClientWidth = 692;
constexpr int MaxZoom = 4;
// Covers the area between the menu bar and the status bar; the constructor adds the heights of
// both.
constexpr int ClientHeight = 529;
constexpr QSize ToolPictureSize(50, 25);

enum class ToolPicture { ShadeSquare, SingleLine, DoubleLine };

// Draws on a transparent pixmap, so that the button's own background shows around the figure.
QIcon MakeToolPicture(ToolPicture kind)
{
    QPixmap pm(ToolPictureSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    switch (kind) {
    case ToolPicture::ShadeSquare:
        p.fillRect(QRect(13, 1, 23, 23), QColor(128, 128, 128));
        p.setPen(Qt::black);
        // An outline drawn with a one-pixel pen covers one pixel more than its given size, so 22 x
        // 22 here meets the edge of the 23 x 23 fill: both span x 13 to 35 and y 1 to 23.
        p.drawRect(QRect(13, 1, 22, 22));
        break;
    case ToolPicture::SingleLine:
        p.fillRect(QRect(4, 12, 42, 2), Qt::black);
        break;
    case ToolPicture::DoubleLine:
        // Two bars of 2 rows, at 9 to 10 and 14 to 15, leave a gap of 3 rows between them.
        p.fillRect(QRect(4, 9, 42, 2), Qt::black);
        p.fillRect(QRect(4, 14, 42, 2), Qt::black);
        break;
    }
    return QIcon(pm);
}

// The name becomes the action's object name, by which pick tells the items of a palette apart, so
// it must be unique within its table. The code becomes the action's data.
struct PaletteItem {
    const char *name;
    int code;
};

// Each of these eight items gets a shortcut by its index, from Ctrl+1 to Ctrl+8. There is room for
// one more: a tenth would run past the key code of 9 into that of the colon.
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

// This family name also steers setCanvasFont: IsTerminalFace recognises it and sends the font to
// the FreeType path instead of Qt's own drawing.
const QString TerminalFamily = QStringLiteral("Terminal");

// The panels sit edge to edge, as designed.
template<typename Layout>
Layout *Flush(Layout *layout)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

// Leaves the window laid out, but without a measured cell or a canvas font; FormCreate supplies
// those.
TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName("Form1");
    setAcceptDrops(true);
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/nfopaint-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
    // Qt shows an asterisk in place of [*] while the window is marked as modified, so every title
    // set here has to carry the marker.
    setWindowTitle(tr("Untitled[*]"));

    auto *client = new QWidget;
    auto *clientLayout = Flush(new QVBoxLayout(client));

    Panel2 = new QWidget;
    Panel2->setObjectName("Panel2");
    // ToolBar1 takes 36 of these 40 pixels, which leaves Image1 a strip 4 pixels high.
    Panel2->setFixedHeight(40);
    auto *panel2Layout = Flush(new QVBoxLayout(Panel2));
    ToolBar1 = new QWidget;
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setFixedHeight(36);
    Image1 = new ImageView;
    Image1->setObjectName("Image1");
    panel2Layout->addWidget(ToolBar1);
    panel2Layout->addWidget(Image1);

    auto *lower = Flush(new QHBoxLayout);
    Panel3 = new QWidget;
    Panel3->setObjectName("Panel3");
    Panel3->setFixedWidth(3);
    auto *panel3Layout = Flush(new QVBoxLayout(Panel3));
    Image2 = new ImageView;
    Image2->setObjectName("Image2");
    panel3Layout->addWidget(Image2);

    Panel1 = new QFrame;
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    auto *panel1Layout = Flush(new QVBoxLayout(Panel1));
    Frame11 = new TFrame1;
    panel1Layout->addWidget(Frame11);
    lower->addWidget(Panel3);
    lower->addWidget(Panel1);

    clientLayout->addWidget(Panel2);
    clientLayout->addLayout(lower);
    setCentralWidget(client);

    // The controller is given the document and the view, so both must exist before it. Document
    // and controller are children of the window and are deleted with it.
    m_document = new nfo::Document(Cells, this);
    m_canvas = new CanvasController(*m_document, Frame11->img, this);
    connect(m_document, &nfo::Document::modifiedChanged, this, &QWidget::setWindowModified);
    // The slot uses Undo1 and Redo1, so the history must not change before createEditMenu has made
    // them.
    connect(m_document, &nfo::Document::historyChanged, this, &TForm1::updateEditMenu);

    // The order matters. The palettes attach to the buttons of the toolbar, the View and Tools
    // menus add labels to StatusBar1, and createToolsMenu places its buttons to the right of
    // Label1.
    createToolBar();
    createPalettes();
    createFileMenu();
    createEditMenu();
    createStatusBar();
    createViewMenu();
    createToolsMenu();

    ImageView *img = Frame11->img;
    img->onMouseDown = [this](MouseButton b, ShiftState s, int x, int y) { Frame11imgMouseDown(b, s, x, y); };
    img->onMouseMove = [this](ShiftState s, int x, int y) { Frame11imgMouseMove(s, x, y); };
    img->onMouseUp = [this](MouseButton b, ShiftState s, int x, int y) { Frame11imgMouseUp(b, s, x, y); };
    img->onHover = [this](int x, int y) { Frame11imgMouseHover(x, y); };
    img->onLeave = [this] { Frame11imgMouseLeave(); };
    img->onKey = [this](const QKeyEvent &e, bool onlyAsking) { return canvasKey(e, onlyAsking); };

    move(135, 121);
    // The bars add to the designed client area, so the frame keeps its size.
    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height() + StatusBar1->sizeHint().height());
    // Lay the controls out now, so that FormCreate sees their designed sizes.
    layout()->activate();
    // Goes from the outside in, since an inner layout can only share out a size its panel already
    // has. ImageView makes its bitmap at the control's size on first use, so PaintRules would
    // otherwise fix the bitmaps of Image1 and Image2 at sizes from before the layout.
    clientLayout->activate();
    panel2Layout->activate();
    panel3Layout->activate();
}

TForm1::~TForm1()
{
    // Cleared only when it names this window, so that another window which has taken its place
    // stays reachable.
    if (Form1 == this)
        Form1 = nullptr;
}

// Positions are set by hand, without a layout, each left edge being the sum of the widths before
// it: three drop-downs of 70 end at 210, the separator of 11 at 221, and ToolButton3 of 57 at 278,
// where Button2 begins.
void TForm1::createToolBar()
{
    auto dropDown = [this](const char *name, int left, ToolPicture picture) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(name);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setIcon(MakeToolPicture(picture));
        b->setIconSize(ToolPictureSize);
        b->setAutoRaise(true);
        // The picture is 50 pixels wide, so 20 of the 70 remain for the frame and the menu arrow.
        b->setGeometry(left, 2, 70, 31);
        return b;
    };
    ToolButton1 = dropDown("ToolButton1", 0, ToolPicture::ShadeSquare);
    ToolButton5 = dropDown("ToolButton5", 70, ToolPicture::SingleLine);
    // This text does not show on the button, because dropDown sets the icon-only style.
    ToolButton5->setText(QStringLiteral("180"));
    ToolButton6 = dropDown("ToolButton6", 140, ToolPicture::DoubleLine);
    ToolButton6->setText(QStringLiteral("180"));

    ToolButton2 = new QFrame(ToolBar1);
    ToolButton2->setObjectName("ToolButton2");
    ToolButton2->setFrameShape(QFrame::VLine);
    ToolButton2->setFrameShadow(QFrame::Sunken);
    ToolButton2->setGeometry(210, 2, 11, 31);

    ToolButton3 = new QToolButton(ToolBar1);
    ToolButton3->setObjectName("ToolButton3");
    ToolButton3->setText(QStringLiteral("F"));
    ToolButton3->setGeometry(221, 2, 57, 31);
    // Hidden, but its 57 pixels stay reserved, since its neighbours have fixed positions.
    ToolButton3->setVisible(false);
    connect(ToolButton3, &QToolButton::clicked, this, &TForm1::ToolButton3Click);

    Button2 = new QPushButton(tr("Создать nfo-файл"), ToolBar1);
    Button2->setObjectName("Button2");
    // Designed widths, grown where this system's window font is wider.
    const int button2Width = std::max(107, Button2->sizeHint().width());
    Button2->setGeometry(278, 2, button2Width, 31);
    Button2->setEnabled(false);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);

    Label1 = new QLabel(tr("<- Enable Me"), ToolBar1);
    Label1->setObjectName("Label1");
    // Starts where the possibly widened Button2 ends. createToolsMenu in turn starts from the
    // right edge of this label, so a wide font shifts the tool buttons along instead of letting
    // them overlap.
    Label1->setGeometry(278 + button2Width, 2, std::max(63, Label1->sizeHint().width()), 31);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Fills three popups from the tables. Each caption is the code in decimal until PreparePalettes
// turns it into a glyph, while the data keeps the number for pick.
void TForm1::createPalettes()
{
    auto build = [this](PaletteMenu *menu, std::span<const PaletteItem> items, void (TForm1::*handler)(QAction *),
                        bool shortcuts) {
        int i = 0;
        for (const PaletteItem &item : items) {
            auto *a = new QAction(QString::number(item.code), menu);
            a->setObjectName(item.name);
            a->setData(item.code);
            a->setCheckable(true);
            if (shortcuts) {
                // The digit keys have consecutive codes, so index 0 (code 176) gets Ctrl+1 and
                // index 7 (code 223) gets Ctrl+8.
                a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
                a->setShortcutVisibleInContextMenu(true);
            }
            // The action is passed along, so that one handler can serve a whole palette and read
            // the code from its sender.
            connect(a, &QAction::triggered, this, [this, a, handler] { (this->*handler)(a); });
            menu->addAction(a);
            ++i;
        }
    };
    // Only this palette insists on the left button; the other two also take the releases that
    // QMenu itself accepts.
    pm1 = new PaletteMenu("pm1", true, this);
    pm2 = new PaletteMenu("pm2", false, this);
    pm3 = new PaletteMenu("pm3", false, this);
    build(pm1, Pm1Items, &TForm1::n223Click, true);
    build(pm2, Pm2Items, &TForm1::N2181Click, false);
    build(pm3, Pm3Items, &TForm1::N2161Click, false);
    // Setting the check emits no triggered signal, so the handler does not run and CurrentChar
    // keeps its initial value.
    pm1->actions().front()->setChecked(true);
    // The shortcuts shown in the palette work while it is closed.
    addActions(pm1->actions());
    // A tool button does not take ownership of its menu; the palettes belong to the window, which
    // is their parent.
    ToolButton1->setMenu(pm1);
    ToolButton5->setMenu(pm2);
    ToolButton6->setMenu(pm3);
}

namespace {

// The platform's keys for a standard action, with ours added where it lacks them:
// Qt's generic theme, as under a bare X server, knows fewer than the desktops do.
QList<QKeySequence> StandardKeys(QKeySequence::StandardKey key, std::initializer_list<QKeySequence> ours)
{
    // UnknownKey marks a command for which no platform standard is asked, so the list starts empty
    // and ends up with our keys alone.
    QList<QKeySequence> keys = key == QKeySequence::UnknownKey ? QList<QKeySequence>() : QKeySequence::keyBindings(key);
    for (const QKeySequence &k : ours)
        if (!keys.contains(k))
            keys << k;
    // The platform's keys stay in front, and the menu shows the first of the list; ours are
    // further ways to reach the command.
    return keys;
}

} // namespace

void TForm1::createFileMenu()
{
    File1 = menuBar()->addMenu(tr("&File"));
    File1->setObjectName("File1");
    auto add = [this](const char *name, const QString &text, QKeySequence::StandardKey standard,
                      const QKeySequence &ours, std::function<void()> slot) {
        return addMenuAction(File1, name, text, StandardKeys(standard, {ours}), std::move(slot));
    };
    Load1 = add("Load1", tr("&Load..."), QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O), [this] { Load1Click(); });
    // The lambda drops the bool that Save1Click returns. It matters to maybeSave, which must know
    // whether the save took place.
    Save1 = add("Save1", tr("&Save"), QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Save1Click(); });
    Saveas1 = add("Saveas1", tr("Save &as..."), QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                  [this] { Saveas1Click(); });
    N1 = add("N1", tr("&Export picture..."), QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::Key_E),
             [this] { N1Click(); });
    File1->addSeparator();
    Import1 = add("Import1", tr("&Import text..."), QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::Key_I),
                  [this] { Import1Click(); });
    ExportText1 = add("ExportText1", tr("Export &text..."), QKeySequence::UnknownKey,
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), [this] { ExportText1Click(); });
    File1->addSeparator();
    Exit1 = add("Exit1", tr("E&xit"), QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { Exit1Click(); });
}

// The slot takes no arguments, so the checked flag of the signal is dropped. The menu owns the
// action; the returned pointer lets the caller enable or rename it later.
QAction *TForm1::addMenuAction(QMenu *menu, const char *name, const QString &text, const QList<QKeySequence> &keys,
                               std::function<void()> slot)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(name);
    a->setShortcuts(keys);
    connect(a, &QAction::triggered, this, std::move(slot));
    return a;
}

void TForm1::createEditMenu()
{
    Edit1 = menuBar()->addMenu(tr("&Edit"));
    Edit1->setObjectName("Edit1");
    auto add = [this](const char *name, const QString &text, const QList<QKeySequence> &keys, auto slot) {
        return addMenuAction(Edit1, name, text, keys, [this, slot] { (this->*slot)(); });
    };
    Undo1 = add("Undo1", tr("&Undo"), StandardKeys(QKeySequence::Undo, {QKeySequence(Qt::CTRL | Qt::Key_Z)}),
                &TForm1::Undo1Click);
    Redo1 = add("Redo1", tr("&Redo"),
                StandardKeys(QKeySequence::Redo,
                             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}),
                &TForm1::Redo1Click);
    Edit1->addSeparator();
    Cut1 = add("Cut1", tr("Cu&t"), StandardKeys(QKeySequence::Cut, {QKeySequence(Qt::CTRL | Qt::Key_X)}),
               &TForm1::Cut1Click);
    Copy1 = add("Copy1", tr("&Copy"), StandardKeys(QKeySequence::Copy, {QKeySequence(Qt::CTRL | Qt::Key_C)}),
                &TForm1::Copy1Click);
    Paste1 = add("Paste1", tr("&Paste"), StandardKeys(QKeySequence::Paste, {QKeySequence(Qt::CTRL | Qt::Key_V)}),
                 &TForm1::Paste1Click);
    // While the Text tool has a caret, canvasKey claims a plain Delete before the shortcuts are
    // tried, so the key then edits text and this action does not run.
    Delete1 = add("Delete1", tr("&Delete"), StandardKeys(QKeySequence::Delete, {QKeySequence(Qt::Key_Delete)}),
                  &TForm1::Delete1Click);
    Edit1->addSeparator();
    // X and Y work as plain letters because the canvas takes printable keys only in text mode with
    // a caret; there an X is typed, and anywhere else it flips.
    FlipH1 = addMenuAction(Edit1, "FlipH1", tr("Flip &horizontally"), {QKeySequence(Qt::Key_X)},
                           [this] { m_canvas->flip(nfo::Axis::Horizontal); });
    FlipV1 = addMenuAction(Edit1, "FlipV1", tr("Flip &vertically"), {QKeySequence(Qt::Key_Y)},
                           [this] { m_canvas->flip(nfo::Axis::Vertical); });
    // Brings both actions into line with the document now; from here on historyChanged does it.
    updateEditMenu();
}

namespace {

// The names are translated in the context of TForm1, as the window's other texts are. None leaves
// the switch and gives an empty string; updateEditMenu asks for a name only when there is a step
// to take.
QString StepName(nfo::StepKind kind)
{
    switch (kind) {
    case nfo::StepKind::Paint: return TForm1::tr("paint");
    case nfo::StepKind::Blank: return TForm1::tr("blank");
    case nfo::StepKind::Typing: return TForm1::tr("typing");
    case nfo::StepKind::Delete: return TForm1::tr("delete");
    case nfo::StepKind::Import: return TForm1::tr("import");
    case nfo::StepKind::Paste: return TForm1::tr("paste");
    case nfo::StepKind::Line: return TForm1::tr("line");
    case nfo::StepKind::Rectangle: return TForm1::tr("rectangle");
    case nfo::StepKind::Frame: return TForm1::tr("frame");
    case nfo::StepKind::Fill: return TForm1::tr("fill");
    case nfo::StepKind::Cut: return TForm1::tr("cut");
    case nfo::StepKind::Move: return TForm1::tr("move");
    case nfo::StepKind::Duplicate: return TForm1::tr("copy");
    case nfo::StepKind::Flip: return TForm1::tr("flip");
    case nfo::StepKind::None: break;
    }
    return {};
}

} // namespace

namespace {

// The tools: their actions' names, texts, keys and tips, and their buttons'
// pictures as black rectangles in 20 x 20 pixels: eight buttons fit between
// the label and the window's edge.
struct ToolItem {
    CanvasController::Tool tool;
    // The name and the button are object names and stay untranslated. The text and the tip are
    // only marked for translation in the table, so each use has to pass them through tr.
    const char *name, *text;
    Qt::Key key;
    const char *tip, *button;
    // An initializer_list merely refers to its rectangles. Those of the table live as long as the
    // table; a ToolItem built inside a function would lose them on return.
    std::initializer_list<QRect> picture;
};

// createToolsMenu walks the table from top to bottom, so the order of the entries is also the
// order in the menu and on the toolbar.
const ToolItem ToolItems[] = {
    {CanvasController::Tool::Pen, "Pen1", QT_TRANSLATE_NOOP("TForm1", "&Pen"), Qt::Key_P,
     QT_TRANSLATE_NOOP("TForm1", "Pen (P): paint cell by cell"), "PenButton",
     {{3, 13, 3, 3}, {7, 10, 3, 3}, {10, 7, 3, 3}, {13, 3, 3, 3}}},
    {CanvasController::Tool::Line, "Line1", QT_TRANSLATE_NOOP("TForm1", "&Line"), Qt::Key_L,
     QT_TRANSLATE_NOOP("TForm1", "Line (L): drag from one cell to another"), "LineButton",
     {{2, 16, 2, 2}, {5, 13, 2, 2}, {8, 11, 2, 2}, {10, 8, 2, 2}, {12, 6, 2, 2}, {15, 3, 2, 2}}},
    {CanvasController::Tool::Rectangle, "Rectangle1", QT_TRANSLATE_NOOP("TForm1", "&Rectangle"), Qt::Key_R,
     QT_TRANSLATE_NOOP("TForm1", "Rectangle (R): drag from corner to corner; Shift fills it"), "RectangleButton",
     {{2, 4, 15, 2}, {2, 14, 15, 2}, {2, 4, 2, 12}, {16, 4, 2, 12}}},
    {CanvasController::Tool::Frame, "Frame1", QT_TRANSLATE_NOOP("TForm1", "&Box frame"), Qt::Key_B,
     QT_TRANSLATE_NOOP("TForm1", "Box frame (B): a frame in the current glyph's lines"), "FrameButton",
     {{2, 2, 17, 1}, {3, 4, 13, 1}, {2, 17, 17, 1}, {3, 15, 13, 1}, {2, 2, 1, 15}, {3, 4, 1, 12}, {18, 2, 1, 15},
      {16, 4, 1, 12}}},
    {CanvasController::Tool::Fill, "Fill1", QT_TRANSLATE_NOOP("TForm1", "&Fill"), Qt::Key_F,
     QT_TRANSLATE_NOOP("TForm1", "Fill (F): fill the cells alike around a cell; Shift takes diagonals too"),
     "FillButton", {{3, 8, 11, 9}, {5, 4, 8, 2}, {15, 10, 2, 5}}},
    {CanvasController::Tool::Select, "Select1", QT_TRANSLATE_NOOP("TForm1", "&Select"), Qt::Key_S,
     QT_TRANSLATE_NOOP("TForm1", "Select (S): drag a block; drag it to move it, with Ctrl to copy it"),
     "SelectButton",
     {{2, 3, 3, 1}, {8, 3, 4, 1}, {13, 3, 3, 1}, {2, 16, 3, 1}, {8, 16, 4, 1}, {13, 16, 3, 1}, {2, 3, 1, 3},
      {2, 8, 1, 3}, {2, 13, 1, 3}, {16, 3, 1, 3}, {16, 8, 1, 3}, {16, 13, 1, 3}}},
    {CanvasController::Tool::Text, "Text1", QT_TRANSLATE_NOOP("TForm1", "&Text"), Qt::Key_T,
     QT_TRANSLATE_NOOP("TForm1", "Text (T): click a cell and type; Escape goes back to the pen"), "TextButton",
     {{4, 3, 12, 2}, {9, 3, 2, 12}, {13, 16, 4, 1}}},
};

constexpr QSize ToolIconSize(20, 20);
// Button and spacing in one: the next button starts exactly where this one ends.
constexpr int ToolButtonWidth = 25;

} // namespace

QToolButton *TForm1::addTool(QAction *action, const char *buttonName, int left, std::initializer_list<QRect> picture)
{
    QPixmap pm(ToolIconSize);
    pm.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap goes into the icon, since a pixmap
        // should not be copied while it is being painted on.
        QPainter p(&pm);
        for (const QRect &r : picture)
            p.fillRect(r, Qt::black);
    }
    action->setIcon(QIcon(pm));
    auto *button = new QToolButton(ToolBar1);
    button->setObjectName(buttonName);
    // The button takes its icon, tip, checked state and enabled state from the action and triggers
    // it when clicked, so it needs no handler of its own and cannot drift from the menu.
    button->setDefaultAction(action);
    button->setIconSize(ToolIconSize);
    button->setAutoRaise(true);
    button->setGeometry(left, 2, ToolButtonWidth, 31);
    return button;
}

// Needs the status bar, the controller and the canvas to be in place, because it adds labels to
// the first, connects to the second and ends by showing the current tool.
void TForm1::createToolsMenu()
{
    Tools1 = menuBar()->addMenu(tr("&Tools"));
    Tools1->setObjectName("Tools1");
    ToolGroup = new QActionGroup(this);
    ToolGroup->setExclusive(true);
    // With the designed widths Label1 ends at pixel 447, so the tools start at 451. Seven buttons
    // of 25 pixels end at 625, and the Join button takes 628 to 652, within the 692 of the window.
    int left = Label1->geometry().right() + 4;
    for (const ToolItem &item : ToolItems) {
        QAction *a = Tools1->addAction(tr(item.text));
        a->setObjectName(item.name);
        a->setCheckable(true);
        a->setShortcut(QKeySequence(item.key));
        a->setToolTip(tr(item.tip));
        // The tool is kept as an int, which the group's handler and useTool cast back.
        a->setData(int(item.tool));
        ToolGroup->addAction(a);
        addTool(a, item.button, left, item.picture);
        left += ToolButtonWidth;
    }
    // The loop keeps no pointers, so these two actions are found again by object name; renaming
    // Pen1 or Text1 in ToolItems would make the lookups return null.
    Pen1 = findChild<QAction *>("Pen1");
    Text1 = findChild<QAction *>("Text1");
    // Checking by program does not emit the group's triggered signal, so useTool does not run
    // here.
    Pen1->setChecked(true);
    connect(ToolGroup, &QActionGroup::triggered, this,
            [this](QAction *a) { useTool(CanvasController::Tool(a->data().toInt())); });

    Tools1->addSeparator();
    Join1 = Tools1->addAction(tr("&Join lines"));
    Join1->setObjectName("Join1");
    Join1->setCheckable(true);
    Join1->setShortcut(QKeySequence(Qt::Key_J));
    Join1->setToolTip(tr("Join lines (J): box lines join the lines they meet"));
    // A junction of a single and a double line.
    JoinButton = addTool(Join1, "JoinButton", left + 2, {{10, 2, 1, 16}, {2, 8, 16, 1}, {2, 11, 16, 1}});
    // The toggled signal also comes when the program changes the check, unlike triggered, so the
    // controller and the label follow in either case. JoinStatus is read only when the signal
    // arrives, by which time it has been made.
    connect(Join1, &QAction::toggled, this, [this](bool on) {
        m_canvas->setJoining(on);
        JoinStatus->setVisible(on);
    });

    JoinStatus = new QLabel(tr("Join"));
    JoinStatus->setObjectName("JoinStatus");
    JoinStatus->setVisible(false);
    StatusBar1->addPermanentWidget(JoinStatus);
    ModeStatus = new QLabel;
    ModeStatus->setObjectName("ModeStatus");
    StatusBar1->addPermanentWidget(ModeStatus);
    NoteStatus = new QLabel;
    NoteStatus->setObjectName("NoteStatus");
    // The stretch of 1 gives the notes the width that the other fields leave over.
    StatusBar1->addWidget(NoteStatus, 1);
    m_noteTimer = new QTimer(this);
    m_noteTimer->setSingleShot(true);
    m_noteTimer->setInterval(8000);
    connect(m_noteTimer, &QTimer::timeout, NoteStatus, &QLabel::clear);
    // A drop that fitted entirely reports 0 and leaves the current note standing.
    connect(m_canvas, &CanvasController::dropped, this, [this](int clipped) {
        if (clipped > 0)
            showNote(tr("%1 cells lay beyond the edge of the picture and were left out.").arg(clipped));
    });

    // Escape and Enter for the drags and the floating block; the Text tool takes them first.
    auto *cancel = new QAction(this);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(cancel, &QAction::triggered, this, [this] { m_canvas->cancel(); });
    auto *drop = new QAction(this);
    drop->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    connect(drop, &QAction::triggered, this, [this] { m_canvas->drop(); });
    // An action that sits in no menu reacts to its shortcut only once a widget has it, so both are
    // added to the window itself.
    addActions({cancel, drop});
    showTextMode();
}

// Keeps the controller, the checked action, the keyboard focus and the status text in step, so a
// change of tool should come through here and not go to the controller directly.
void TForm1::useTool(CanvasController::Tool tool)
{
    m_canvas->setTool(tool);
    // When the call comes from the menu or a button, the action is already checked. When Escape
    // leaves the Text tool it is not, and checking it here unchecks the old tool through the
    // exclusive group.
    for (QAction *a : ToolGroup->actions())
        if (CanvasController::Tool(a->data().toInt()) == tool)
            a->setChecked(true);
    const bool text = tool == CanvasController::Tool::Text;
    ImageView *img = Frame11->img;
    // Only typing needs the keyboard focus. With the other tools the canvas refuses it, so that
    // letters reach the tool shortcuts and a click on the canvas does not take the focus.
    img->setFocusPolicy(text ? Qt::ClickFocus : Qt::NoFocus);
    if (text)
        img->setFocus(Qt::OtherFocusReason);
    else
        img->clearFocus();
    showTextMode();
}

void TForm1::showTextMode()
{
    if (m_canvas->textMode()) {
        ModeStatus->setText(m_canvas->text().insertMode() ? tr("Text: insert") : tr("Text: overwrite"));
        return;
    }
    // The menu text is reused without its mnemonic mark: "&Pen" is shown as "Pen".
    for (const ToolItem &item : ToolItems)
        if (item.tool == m_canvas->tool())
            ModeStatus->setText(QString(tr(item.text)).remove(QLatin1Char('&')));
}

void TForm1::showNote(const QString &note)
{
    NoteStatus->setText(note);
    // Starting a running timer begins its interval again, so each note gets the full 8 seconds
    // even when it replaces an older one.
    m_noteTimer->start();
}

namespace {

// An empty result means only that this is no editing key; canvasKey then looks at whether the key
// carries a character to type.
std::optional<TextTool::Key> TextKeyOf(int key)
{
    switch (key) {
    case Qt::Key_Left: return TextTool::Key::Left;
    case Qt::Key_Right: return TextTool::Key::Right;
    case Qt::Key_Up: return TextTool::Key::Up;
    case Qt::Key_Down: return TextTool::Key::Down;
    case Qt::Key_Home: return TextTool::Key::Home;
    case Qt::Key_End: return TextTool::Key::End;
    case Qt::Key_Return:
    case Qt::Key_Enter: return TextTool::Key::Enter;
    case Qt::Key_Backspace: return TextTool::Key::Backspace;
    case Qt::Key_Delete: return TextTool::Key::Delete;
    case Qt::Key_Tab: return TextTool::Key::Tab;
    // Qt reports Shift+Tab as this separate key, so the direction needs no look at the modifiers.
    case Qt::Key_Backtab: return TextTool::Key::Backtab;
    default: return std::nullopt;
    }
}

} // namespace

// A key can arrive twice, first as a question and then as the real event. Both calls must give the
// same answer, and the question must change nothing, which is why every effect stands behind
// onlyAsking.
bool TForm1::canvasKey(const QKeyEvent &event, bool onlyAsking)
{
    if (!m_canvas->textMode())
        return false;
    // Shift and AltGr choose the character; Ctrl, Alt and Meta make a shortcut.
    const auto modifiers = event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier);
    // Ctrl+V still has its Ctrl here and goes to the menu, whereas Shift+A has nothing left and is
    // typed.
    if (modifiers != Qt::NoModifier)
        return false;
    // Tested before the caret, so that Escape leaves the Text tool even when no cell has been
    // clicked yet.
    if (event.key() == Qt::Key_Escape) {
        if (!onlyAsking)
            useTool(CanvasController::Tool::Pen);
        return true;
    }
    TextTool &text = m_canvas->text();
    // Without a caret there is nowhere to write, so the keys stay with the shortcuts: P still
    // picks the pen.
    if (!text.caret())
        return false;
    if (event.key() == Qt::Key_Insert) {
        if (!onlyAsking) {
            text.toggleInsert();
            showTextMode();
        }
        return true;
    }
    const auto key = TextKeyOf(event.key());
    const QString typed = event.text();
    // A key that does not edit must bring a printable character. A bare Shift has an empty text
    // and is refused, as are function keys.
    if (!key && (typed.isEmpty() || !typed.front().isPrint()))
        return false;
    // The last exit for a question: below this line the picture may change.
    if (onlyAsking)
        return true;
    TextTool::Outcome outcome = TextTool::Outcome::Done;
    if (key) {
        outcome = text.key(*key, m_canvas->showText());
    } else {
        // The text of one event can hold several characters. Each is typed by itself, and one that
        // is refused earns a note but does not stop those after it.
        for (char32_t ch : typed.toUcs4()) {
            outcome = text.type(ch, m_canvas->showText());
            if (outcome == TextTool::Outcome::NotInCodePage)
                showNote(tr("\"%1\" is not in code page 437; nothing was written.").arg(QString::fromUcs4(&ch, 1)));
            else if (outcome == TextTool::Outcome::RowFull)
                showNote(tr("The row is full: inserting would push a glyph off the picture. Nothing was written."));
        }
    }
    m_canvas->showCaret();
    // Typing can change the cell under a resting pointer, so the status text is asked for again
    // although the mouse has not moved.
    scheduleStatus();
    return true;
}

void TForm1::createViewMenu()
{
    View1 = menuBar()->addMenu(tr("&View"));
    View1->setObjectName("View1");
    // Ctrl++ needs Shift on most keyboards; Ctrl+= is the same key without it.
    ZoomIn1 = addMenuAction(View1, "ZoomIn1", tr("Zoom &in"),
                            StandardKeys(QKeySequence::ZoomIn, {QKeySequence(Qt::CTRL | Qt::Key_Plus),
                                                                QKeySequence(Qt::CTRL | Qt::Key_Equal)}),
                            [this] { setZoom(Frame11->img->zoom() + 1); });
    ZoomOut1 = addMenuAction(View1, "ZoomOut1", tr("Zoom &out"),
                             StandardKeys(QKeySequence::ZoomOut, {QKeySequence(Qt::CTRL | Qt::Key_Minus)}),
                             [this] { setZoom(Frame11->img->zoom() - 1); });
    ActualSize1 = addMenuAction(View1, "ActualSize1", tr("&Actual size"), {QKeySequence(Qt::CTRL | Qt::Key_0)},
                                [this] { setZoom(1); });
    ZoomStatus = new QLabel;
    ZoomStatus->setObjectName("ZoomStatus");
    StatusBar1->addPermanentWidget(ZoomStatus);
    // Comes last, because it enables the zoom actions and writes to ZoomStatus, all of which must
    // exist by then.
    setZoom(1);
}

void TForm1::setZoom(int factor)
{
    // The zoom actions ask for one more or one less without looking at the limits: at 4 a request
    // for 5 stays at 4, and at 1 a request for 0 stays at 1.
    factor = std::clamp(factor, 1, MaxZoom);
    // A stroke does not go on at another size.
    m_canvas->endStroke();
    Frame11->img->setZoom(factor);
    // Keeps a scroll step at 8 pixels of the bitmap for every zoom, which is 8 pixels on the
    // screen at 1x and 32 at 4x.
    for (QScrollBar *bar : {Frame11->horizontalScrollBar(), Frame11->verticalScrollBar()})
        bar->setSingleStep(8 * factor);
    ZoomIn1->setEnabled(factor < MaxZoom);
    ZoomOut1->setEnabled(factor > 1);
    ZoomStatus->setText(tr("Zoom %1x").arg(factor));
}

void TForm1::updateEditMenu()
{
    const nfo::Document &d = *m_document;
    // Asked at the start and the end of every stroke; the texts rarely change.
    const auto shown = std::tuple(d.canUndo(), d.undoKind(), d.canRedo(), d.redoKind());
    // Nothing to do when the availability and the kinds of both steps are as last shown. Any
    // further state that the texts come to depend on must join this tuple, or the menu would go
    // stale.
    if (m_editMenuShown == shown)
        return;
    m_editMenuShown = shown;
    Undo1->setEnabled(d.canUndo());
    Undo1->setText(d.canUndo() ? tr("&Undo %1").arg(StepName(d.undoKind())) : tr("&Undo"));
    Redo1->setEnabled(d.canRedo());
    Redo1->setText(d.canRedo() ? tr("&Redo %1").arg(StepName(d.redoKind())) : tr("&Redo"));
}

void TForm1::Undo1Click()
{
    // Comes first, so that undo does not run in the middle of a stroke that is still writing
    // cells.
    m_canvas->endStroke();
    m_document->undo();
}

void TForm1::Redo1Click()
{
    m_canvas->endStroke();
    m_document->redo();
}

namespace {

// "196  0xC4  ─  U+2500": the code, and its glyph as Unicode text. Made once
// per code: the bar shows one on every move over the canvas.
const QString &CodeText(std::uint8_t code)
{
    // The cache is filled without a lock and handed out by reference, so calls belong on the GUI
    // thread. The references stay valid, since the array never moves.
    static std::array<QString, 256> texts;
    QString &text = texts[code];
    // Empty means not made yet; a finished text holds at least its numbers.
    if (text.isEmpty()) {
        const char16_t u = nfo::Cp437ToUnicode(code);
        // Both numbers are padded to a fixed width: code 10 gives "a" in hexadecimal and is shown
        // as 0x0A. A Unicode value below 0x20 is a control character and appears as a space.
        text = QStringLiteral("%1  0x%2  %3  U+%4")
                   .arg(code)
                   .arg(QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0')))
                   .arg(u < 0x20 ? QString(QLatin1Char(' ')) : QString(QChar(u)))
                   .arg(QString::number(int(u), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    return text;
}

} // namespace

void TForm1::createStatusBar()
{
    StatusBar1 = statusBar();
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    CellStatus = new QLabel;
    CellStatus->setObjectName("CellStatus");
    CharStatus = new QLabel;
    CharStatus->setObjectName("CharStatus");
    // Wide enough for the longest texts, so that the bar never relays out while hovering.
    CellStatus->setMinimumWidth(CellStatus->fontMetrics().horizontalAdvance(
        tr("Column %1, row %2:  %3").arg(79).arg(49).arg(CodeText(219))) + 8);
    StatusBar1->addWidget(CellStatus);
    StatusBar1->addWidget(CharStatus);
    m_statusTimer = new QTimer(this);
    m_statusTimer->setSingleShot(true);
    // Roughly one frame at 60 Hz, where 1000 / 60 gives 16.7 ms.
    m_statusTimer->setInterval(16);
    connect(m_statusTimer, &QTimer::timeout, this, &TForm1::showPointerStatus);
    showCurrentChar();
}

void TForm1::showCurrentChar()
{
    CharStatus->setText(tr("Current:  %1").arg(CodeText(CurrentChar)));
}

void TForm1::Frame11imgMouseHover(int X, int Y)
{
    // Before MeasureCell has run, a point cannot be turned into a cell.
    if (CellWidth <= 0 || CellHeight <= 0)
        return;
    const nfo::Cell cell = nfo::CellOfPoint(X, Y, {CellWidth, CellHeight});
    // A drag that has captured the mouse reports points beyond the picture too. Those give no
    // cell, and the status field is cleared.
    m_pointerCell = nfo::InGrid(cell) ? std::optional(cell) : std::nullopt;
    scheduleStatus();
}

// Moves come far faster than anyone reads the bar: it is set at most once a
// frame, and never in the same repaint as the cell that a press has just drawn.
void TForm1::scheduleStatus()
{
    // A running timer is left alone. Restarting it at each move would put the text off until the
    // pointer came to rest.
    if (!m_statusTimer->isActive())
        m_statusTimer->start();
}

// Reads the cell when the timer fires rather than when it was started, so the text shows the code
// that is in the grid by then, after any painting in between.
void TForm1::showPointerStatus()
{
    if (!m_pointerCell) {
        // Also forgets the last text, so that coming back to the same cell writes it again.
        m_statusShown.reset();
        CellStatus->clear();
        return;
    }
    const nfo::Cell cell = *m_pointerCell;
    const std::uint8_t code = Cells[cell.row][cell.col];
    // The code takes part in the comparison because painting can change it while the pointer stays
    // in one cell.
    if (m_statusShown && *m_statusShown == std::tuple(cell.row, cell.col, code))
        return;
    m_statusShown = std::tuple(cell.row, cell.col, code);
    // Translated once and then kept, as this runs up to about sixty times a second while the
    // pointer moves.
    static const QString column = tr("Column "), row = tr(", row "), colon = QStringLiteral(":  ");
    CellStatus->setText(column + QString::number(cell.col) + row + QString::number(cell.row) + colon
                        + CodeText(code));
}

void TForm1::Frame11imgMouseLeave()
{
    m_pointerCell.reset();
    scheduleStatus();
}

// Assumes 96 dots per inch while the window has no screen.
double TForm1::logicalDpi() const
{
    const QScreen *s = screen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}

// The steps depend on each other. MeasureCell provides the cell for SizeCanvas and the atlas for
// SetCanvasFont; SizeCanvas must come before SetCanvasFont, which creates the bitmap at the size
// of the control; PrimeFontDialog copies the font set there. An exception is shown to the user and
// skips the steps that remain.
void TForm1::FormCreate()
{
    try {
        CreateGrid();
        PaintRules();
        MeasureCell();
        SizeCanvas();
        SetCanvasFont();
        PreparePalettes();
        PrimeFontDialog();
    } catch (const std::exception &e) {
        Application::ShowException(e);
    }
}

void TForm1::CreateGrid()
{
    m_document->reset();
}

void TForm1::PaintRules()
{
    Image2->picture().fill(Qt::black);
    Image1->picture().fill(Qt::black);
}

void TForm1::MeasureCell()
{
    // The window's canvas gets the Terminal font at 14 points; the cell is the
    // text height, then the text width, of code 176.
    m_terminalAtlas = nfo::SharedTerminalAtlas(nfo::TerminalFont::RequestedPixelSize(14, logicalDpi()));
    CellHeight = m_terminalAtlas->height();
    CellWidth = m_terminalAtlas->width(176);
}

void TForm1::SizeCanvas()
{
    const nfo::PixelPoint size = nfo::CanvasSize({CellWidth, CellHeight});
    Frame11->img->resize(size.x, size.y);
}

void TForm1::SetCanvasFont()
{
    m_canvasFont = QFont(TerminalFamily, 14);
    useCanvasAtlas(m_terminalAtlas);
    // Called for its effect alone: the first use creates the bitmap, without which N1Click would
    // export nothing.
    Frame11->img->picture();
}

void TForm1::PreparePalettes()
{
    RyMenu = new TRyMenu;
    RyMenu->setParent(this);
    RyMenu->setSelectedColor(QColor(160, 160, 164));
    RyMenu->setMenuColor(Qt::white);
    RyMenu->setGutterColor(Qt::blue);
    RyMenu->setFontSize(14);
    for (PaletteMenu *menu : {pm1, pm2, pm3})
        RyMenu->add(menu);
    // Replaces each decimal caption by its glyph. The caption is read as a number, so this may run
    // only once: a second pass would find a glyph, and toInt would give 0 for it.
    for (PaletteMenu *menu : {pm1, pm2, pm3})
        for (QAction *a : menu->actions())
            a->setText(QString(QChar(nfo::Cp437ToUnicode(static_cast<std::uint8_t>(a->text().toInt())))));
}

void TForm1::PrimeFontDialog()
{
    // Only the font is noted here; the dialog itself is made by fd1 when it is first wanted.
    m_fontDialogFont = m_canvasFont;
}

// The controller's draw reports the part of the bitmap that it touched, and only that part is
// repainted.
void TForm1::PaintCell(int X, int Y, ImageView *image, std::uint8_t code)
{
    image->showPart(m_canvas->draw(X, Y, image, code));
}

void TForm1::RedrawGrid()
{
    m_canvas->redrawAll();
}

const nfo::GlyphAtlas *TForm1::canvasAtlas() const
{
    return m_canvas->atlas();
}

void TForm1::Frame11imgMouseDown(MouseButton Button, ShiftState Shift, int X, int Y)
{
    m_canvas->press(Button, Shift, X, Y);
    // A press can come without a move before it, so the pointer's cell is brought up to date here
    // as well.
    Frame11imgMouseHover(X, Y);
}

void TForm1::Frame11imgMouseMove(ShiftState Shift, int X, int Y)
{
    m_canvas->move(Shift, X, Y);
    Frame11imgMouseHover(X, Y);
}

// Only the shift state is passed on; the controller has the position from the last press or move.
void TForm1::Frame11imgMouseUp(MouseButton, ShiftState Shift, int, int)
{
    m_canvas->release(Shift);
}

// Keeps exactly one item checked across all three palettes by clearing the other two and then the
// rest of its own. The order of the two other menus makes no difference.
void TForm1::pick(QMenu *own, QMenu *firstOther, QMenu *secondOther, QAction *Sender)
{
    for (QAction *a : firstOther->actions())
        a->setChecked(false);
    for (QAction *a : secondOther->actions())
        a->setChecked(false);
    // A checkable action flips its own check before the handler runs, so choosing the checked item
    // again has just cleared it. This puts the check back.
    Sender->setChecked(true);
    for (QAction *a : own->actions())
        if (a->objectName() != Sender->objectName())
            a->setChecked(false);
    // The item's own code: its caption is the glyph only once the palettes are prepared.
    CurrentChar = static_cast<std::uint8_t>(Sender->data().toInt());
    showCurrentChar();
}

// Serves all the items of pm1, not just the one for code 223; the next two handlers do the same
// for pm2 and pm3.
void TForm1::n223Click(QAction *Sender)
{
    pick(pm1, pm2, pm3, Sender);
}

void TForm1::N2181Click(QAction *Sender)
{
    pick(pm2, pm1, pm3, Sender);
}

void TForm1::N2161Click(QAction *Sender)
{
    pick(pm3, pm1, pm2, Sender);
}

// ---- Files -------------------------------------------------------------

namespace {

// The name box's completion list fills in the background; typed quickly and
// confirmed, it could open after its dialog had closed and keep the keyboard.
class CompletionGuard : public QObject {
public:
    // As a child of the dialog it is deleted along with it, so the stored pointer does not outlive
    // its target.
    explicit CompletionGuard(QFileDialog *dialog) : QObject(dialog), m_dialog(dialog) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The hiding waits for the next turn of the event loop, because the popup is still in the
        // middle of being shown. The cast relies on the filter being installed on completion
        // popups only, which are widgets.
        if (event->type() == QEvent::Show && !m_dialog->isVisible())
            QTimer::singleShot(0, static_cast<QWidget *>(watched), &QWidget::hide);
        return false;
    }

private:
    QFileDialog *m_dialog;
};

// The patterns of a filter such as "Any file (*.*)", between its parentheses.
QStringList FilterPatterns(const QString &filter)
{
    // Looks for the last pair of parentheses, so that a caption may hold others. "NFO-file(*.vkl)"
    // gives "*.vkl"; a filter without parentheses gives an empty list.
    const qsizetype open = filter.lastIndexOf(QLatin1Char('(')), close = filter.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return {};
    return filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// "*.*" means every file, as users of that filter expect; Qt's matching would
// want a dot in the name. The captions stay as they are.
void MatchEveryFileForStarDotStar(QFileDialog *dialog)
{
    auto apply = [dialog] {
        QStringList patterns = FilterPatterns(dialog->selectedNameFilter());
        // Any other filter keeps the patterns that the dialog has set by itself.
        if (!patterns.contains(QStringLiteral("*.*")))
            return;
        std::replace(patterns.begin(), patterns.end(), QStringLiteral("*.*"), QStringLiteral("*"));
        // Goes past the dialog to the file model it filters, so the filter box still shows "*.*"
        // to the user.
        if (auto *model = dialog->findChild<QFileSystemModel *>())
            model->setNameFilters(patterns);
    };
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, apply);
    // Also when the filter is chosen by the program; queued, so that it comes
    // after the dialog's own setting of the patterns.
    if (auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
        QObject::connect(combo, &QComboBox::currentIndexChanged, dialog, apply, Qt::QueuedConnection);
}

// Icons and type names from the kind of entry alone. Qt's own provider asks the
// MIME database, which reads the file: on the GUI thread that can block for
// good on a /proc file, or for 45 s on a file under another process's lease.
class PlainIconProvider : public QAbstractFileIconProvider {
public:
    // Repeated here because the overload below would otherwise hide the inherited one, which it
    // calls.
    QIcon icon(IconType type) const override { return QAbstractFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo &info) const override
    {
        // Whatever is neither a directory nor a regular file, such as a device, gets the drive
        // icon.
        return icon(info.isDir() ? Folder : info.isFile() ? File : Drive);
    }
    QString type(const QFileInfo &info) const override
    {
        // isDir follows links, so a link to a directory counts as a folder; links to files and
        // broken links are left for "Link".
        return info.isDir() ? TForm1::tr("Folder") : info.isSymLink() ? TForm1::tr("Link") : TForm1::tr("File");
    }
};

} // namespace

// The file dialogs: their names, filters, default extensions and modes.
struct FileDialogKind {
    const char *name;
    const char *filter;
    // An empty suffix means that the dialog adds nothing to the name as typed.
    const char *suffix;
    QFileDialog::AcceptMode mode;
};

namespace {

constexpr FileDialogKind Sd1{"sd1", QT_TRANSLATE_NOOP("TForm1", "NFO-file (*.vkl);;Any files (*.*)"), "vkl",
                             QFileDialog::AcceptSave};
// The open dialog accepts a name that does not exist, which the load then
// reports; the extension is added there, only when the name as typed does not exist.
constexpr FileDialogKind Od1{"od1", QT_TRANSLATE_NOOP("TForm1", "NFO-file(*.vkl);;Any file (*.*)"), "",
                             QFileDialog::AcceptOpen};
constexpr FileDialogKind Spd1{"spd1", QT_TRANSLATE_NOOP("TForm1", "Bitmaps (*.bmp);;PNG image (*.png)"), "bmp",
                              QFileDialog::AcceptSave};
// Runs parallel to the filters of Spd1. N1Click also relies on PNG being at index 1.
constexpr const char *Spd1Suffixes[] = {"bmp", "png"};
constexpr FileDialogKind Tid1{"tid1", QT_TRANSLATE_NOOP("TForm1", "Text files (*.nfo *.asc *.diz *.txt);;Any file (*.*)"),
                              "", QFileDialog::AcceptOpen};
// The filter chooses the encoding, in this order.
constexpr FileDialogKind Ted1{"ted1",
                              QT_TRANSLATE_NOOP("TForm1", "NFO, code page 437 (*.nfo *.asc *.diz);;Text, UTF-8 (*.txt)"),
                              "nfo", QFileDialog::AcceptSave};
// Index for index with the filters of Ted1 and with Ted1Suffixes; a new filter needs an entry in
// both tables.
constexpr nfo::TextEncoding Ted1Encodings[] = {nfo::TextEncoding::Cp437, nfo::TextEncoding::Utf8};
constexpr const char *Ted1Suffixes[] = {"nfo", "txt"};
// Text pictures are small; anything larger is not one.
constexpr qint64 MaxTextFile = qint64(1) << 20;
// Carries the cells' own codes between copy and paste in this program. Copy1Click puts it beside
// the plain text, and Paste1Click prefers it.
const QString CellsMimeType = QStringLiteral("application/x-nfopaint-cells");
// Files that are opened as text; any other is a grid file.
const QStringList TextSuffixes{QStringLiteral("nfo"), QStringLiteral("asc"), QStringLiteral("diz"),
                               QStringLiteral("txt")};

// Gives a view and not a copy, so the array must outlive its use. A temporary passed within a
// decoding call is fine, as it lasts until the whole expression ends.
std::span<const std::uint8_t> Bytes(const QByteArray &b)
{
    return {reinterpret_cast<const std::uint8_t *>(b.constData()), std::size_t(b.size())};
}

} // namespace

// Makes the dialog on first use and stores it in the member that made refers to. Later calls
// return the same dialog, so it keeps its state between uses.
QFileDialog *TForm1::fileDialog(QFileDialog *&made, const FileDialogKind &kind)
{
    if (made)
        return made;
    made = new QFileDialog(this, QString(), QString(), tr(kind.filter));
    made->setObjectName(kind.name);
    made->setAcceptMode(kind.mode);
    // Set before the lookups below, which need the file model, the filter box and the completers
    // of Qt's own dialog; a native one has none of them.
    made->setOption(QFileDialog::DontUseNativeDialog);
    // A dialog does not own its icon provider, so one static object serves them all and outlasts
    // each of them.
    static PlainIconProvider icons;
    made->setIconProvider(&icons);
    made->setDefaultSuffix(QString::fromLatin1(kind.suffix));
    if (kind.mode == QFileDialog::AcceptOpen)
        made->setFileMode(QFileDialog::AnyFile);
    MatchEveryFileForStarDotStar(made);
    auto *guard = new CompletionGuard(made);
    for (QCompleter *completer : made->findChildren<QCompleter *>())
        completer->popup()->installEventFilter(guard);
    return made;
}

QFileDialog *TForm1::sd1()
{
    return fileDialog(m_sd1, Sd1);
}

QFileDialog *TForm1::od1()
{
    return fileDialog(m_od1, Od1);
}

namespace {

// Which of its filters the dialog ended with; the first when it cannot tell.
qsizetype SelectedFilter(const QFileDialog *dialog)
{
    // An unknown filter gives -1 from indexOf, which the maximum turns into 0.
    return std::max<qsizetype>(0, dialog->nameFilters().indexOf(dialog->selectedNameFilter()));
}

// A name typed without an extension gets the chosen filter's, however the filter was chosen.
void FollowFilterSuffixes(QFileDialog *dialog, std::span<const char *const> suffixes)
{
    if (auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
        QObject::connect(combo, &QComboBox::currentIndexChanged, dialog, [dialog, suffixes](int i) {
            // The index is -1 when the box has no choice, hence the lower bound. The span refers
            // to constant tables that last as long as the program, so the lambda can keep it.
            if (i >= 0 && std::size_t(i) < suffixes.size())
                dialog->setDefaultSuffix(QString::fromLatin1(suffixes[std::size_t(i)]));
        });
}

} // namespace

QFileDialog *TForm1::spd1()
{
    // Connected only when the dialog is first made; doing so at each call would pile up
    // connections. fileDialog sets m_spd1 through its reference, so the return below has the new
    // dialog.
    if (!m_spd1)
        FollowFilterSuffixes(fileDialog(m_spd1, Spd1), Spd1Suffixes);
    return m_spd1;
}

QFileDialog *TForm1::tid1()
{
    return fileDialog(m_tid1, Tid1);
}

QFileDialog *TForm1::ted1()
{
    if (!m_ted1)
        FollowFilterSuffixes(fileDialog(m_ted1, Ted1), Ted1Suffixes);
    return m_ted1;
}

std::optional<QString> TForm1::runFileDialog(QFileDialog *dialog)
{
    const int answer = dialog->exec();
    // A completion list that is still open at this point would outlive the dialog; CompletionGuard
    // deals with those that open later.
    for (QCompleter *completer : dialog->findChildren<QCompleter *>())
        completer->popup()->hide();
    if (answer != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().front();
}

// Called before a file is written. False means stop without a further message: either the refusal
// has already been shown or the user has chosen to cancel.
bool TForm1::mayReplace(const QString &path)
{
    nfo::ReplaceEffects effects;
    if (auto refused = nfo::CheckTarget(path, &effects)) {
        Application::ShowError(FileErrorText(*refused, path), this);
        return false;
    }
    QStringList warnings;
    if (effects.otherNames == 1)
        warnings << tr("\"%1\" has 1 other name; saving replaces only this one.").arg(path);
    else if (effects.otherNames > 1)
        warnings << tr("\"%1\" has %2 other names; saving replaces only this one.").arg(path).arg(effects.otherNames);
    if (effects.ownerChanges)
        warnings << tr("\"%1\" belongs to another user or group; the saved file will belong to you.").arg(path);
    // Nothing out of the ordinary, so the save goes ahead without a question.
    if (warnings.isEmpty())
        return true;
    QMessageBox box(QMessageBox::Warning, Application::Title(), warnings.join(QLatin1Char('\n')),
                    QMessageBox::Save | QMessageBox::Cancel, this);
    // The message contains the path, and as plain text a name that looks like markup is shown
    // literally.
    box.setTextFormat(Qt::PlainText);
    // Enter pressed without reading leaves the existing file as it is.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Save;
}

bool TForm1::saveTo(const QString &path)
{
    if (!mayReplace(path))
        return false;
    if (auto error = m_document->save(path)) {
        Application::ShowError(FileErrorText(*error, path), this);
        return false;
    }
    // Reached only after a successful save, so a failed one leaves the title and the modified mark
    // as they were.
    setCurrentFile();
    return true;
}

// False covers both a cancelled dialog and a failed save; maybeSave stops in either case.
bool TForm1::Saveas1Click()
{
    const auto path = runFileDialog(sd1());
    return path && saveTo(*path);
}

bool TForm1::Save1Click()
{
    // A picture without a path has no file to go back to, so the user is asked for a name.
    return currentFile().isEmpty() ? Saveas1Click() : saveTo(currentFile());
}

void TForm1::Load1Click()
{
    m_canvas->endStroke();
    // Asked before the file is chosen, so that cancelling here does not throw away a choice
    // already made.
    if (!maybeSave())
        return;
    if (auto path = runFileDialog(od1())) {
        // Only when nothing at all has that name: a dangling or looping link is reported as it is.
        struct stat st {};
        // lstat looks at the link itself, so a broken link still counts as an existing name. If
        // nothing is called "pic", it becomes "pic.vkl"; "pic.old" stays as typed either way,
        // because it has a suffix.
        if (::lstat(QFile::encodeName(*path).constData(), &st) != 0 && errno == ENOENT
            && QFileInfo(*path).suffix().isEmpty())
            *path += QStringLiteral(".vkl");
        if (!loadGrid(*path))
            return;
    }
    // Also reached when the dialog was cancelled, where it just draws the same grid again; a
    // failed load has returned before this.
    RedrawGrid();
}

// The limit goes to the document's load, which reports a refusal like any other error. The title
// changes only after success.
bool TForm1::loadGrid(const QString &path, qint64 limit)
{
    if (auto error = m_document->load(path, limit)) {
        Application::ShowError(FileErrorText(*error, path), this);
        return false;
    }
    setCurrentFile();
    return true;
}

// Exports the view's own bitmap, so the zoom, the caret and the overlay do not appear in the file.
void TForm1::N1Click()
{
    QFileDialog *dialog = spd1();
    auto path = runFileDialog(dialog);
    if (!path || !Frame11->img->hasPicture())
        return;
    // A typed .png or .bmp decides; any other name takes the chosen filter's format and extension.
    const QString suffix = QFileInfo(*path).suffix().toLower();
    bool png = suffix == QLatin1String("png");
    // The check ignores case, since the suffix was lowered above. With the PNG filter, "art.txt"
    // becomes "art.txt.png", while "art.BMP" stays and is written as a bitmap whatever the filter.
    if (!png && suffix != QLatin1String("bmp")) {
        png = SelectedFilter(dialog) == 1;
        *path += png ? QStringLiteral(".png") : QStringLiteral(".bmp");
    }
    // Needs the final name, so it comes after the extension has been settled.
    if (!mayReplace(*path))
        return;
    const QImage &picture = Frame11->img->picture();
    if (auto error = png ? nfo::SavePng(*path, picture) : nfo::SaveBmp(*path, picture))
        Application::ShowError(FileErrorText(*error, *path), this);
}

void TForm1::Import1Click()
{
    m_canvas->endStroke();
    if (!maybeSave())
        return;
    if (auto path = runFileDialog(tid1()))
        importText(*path);
}

namespace {

// What an import left out or changed, one sentence each; empty when nothing.
QStringList ImportChanges(const nfo::TextBlock &block)
{
    QStringList said;
    if (block.lines > nfo::GridRows)
        said << TForm1::tr("%1 lines; the picture holds %2. Lines %3 to %1 were not loaded.")
                    .arg(block.lines)
                    .arg(nfo::GridRows)
                    .arg(nfo::GridRows + 1);
    // One and several lines have separate sentences, so that each can be translated whole.
    if (block.longLines == 1)
        said << TForm1::tr("1 of the loaded lines is longer than %1 columns; its %2 characters beyond column %1 "
                           "were not loaded.")
                    .arg(nfo::GridCols)
                    .arg(block.charsCut);
    else if (block.longLines > 1)
        said << TForm1::tr("%1 of the loaded lines are longer than %2 columns; their %3 characters beyond column %2 "
                           "were not loaded.")
                    .arg(block.longLines)
                    .arg(nfo::GridCols)
                    .arg(block.charsCut);
    if (block.unmapped == 1)
        said << TForm1::tr("1 character is not in code page 437 and was loaded as \"?\".");
    else if (block.unmapped > 1)
        said << TForm1::tr("%1 characters are not in code page 437 and were loaded as \"?\".").arg(block.unmapped);
    return said;
}

} // namespace

bool TForm1::importText(const QString &path)
{
    QByteArray bytes;
    // The file is read completely before the document is touched, so an error or a file over the
    // limit leaves the picture as it was.
    if (auto error = nfo::ReadSmallFile(path, MaxTextFile, bytes)) {
        Application::ShowError(FileErrorText(*error, path), this);
        return false;
    }
    const nfo::TextBlock block = nfo::DecodeText(Bytes(bytes));
    // Recorded as a step of the kind Import, which is what the Undo text will name.
    m_document->replaceFrom(block.cells, QFileInfo(path).fileName(), nfo::StepKind::Import);
    RedrawGrid();
    setCurrentFile();
    // The picture has already been replaced at this point; the box informs and offers no way back.
    if (const QStringList changes = ImportChanges(block); !changes.isEmpty()) {
        QMessageBox box(QMessageBox::Information, Application::Title(),
                        tr("\"%1\" was imported with changes:").arg(path) + QLatin1Char('\n')
                            + changes.join(QLatin1Char('\n')),
                        QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
    return true;
}

void TForm1::ExportText1Click()
{
    // Ended before the dialog opens, so that the text is made from the finished cells.
    m_canvas->endStroke();
    QFileDialog *dialog = ted1();
    const auto path = runFileDialog(dialog);
    if (!path)
        return;
    // SelectedFilter gives at least 0, and the minimum keeps the index inside the table: a filter
    // added without an encoding would use the last one.
    exportText(*path, Ted1Encodings[std::min<qsizetype>(SelectedFilter(dialog), std::size(Ted1Encodings) - 1)]);
}

bool TForm1::exportText(const QString &path, nfo::TextEncoding encoding)
{
    if (!mayReplace(path))
        return false;
    // The question is put for code page 437 only, where a cell's code goes into the file as a
    // byte.
    if (encoding == nfo::TextEncoding::Cp437) {
        if (const nfo::UnsafeCells unsafe = nfo::FindUnsafeCells(Cells); unsafe.count > 0) {
            QMessageBox box(QMessageBox::Question, Application::Title(),
                            (unsafe.count == 1 ? tr("1 cell holds a code") : tr("%1 cells hold codes").arg(unsafe.count))
                                + tr(" that a text file cannot hold as it is (0, 9, 10, 13, 26 or 27): a viewer would "
                                     "take it for a tab, a line end, an end of file or an escape. The first is at "
                                     "column %1, row %2.\nWrite them as spaces?")
                                      .arg(unsafe.first.col)
                                      .arg(unsafe.first.row),
                            QMessageBox::Cancel, this);
            box.setTextFormat(Qt::PlainText);
            QPushButton *spaces = box.addButton(tr("Write as &spaces"), QMessageBox::AcceptRole);
            box.setDefaultButton(spaces);
            box.exec();
            // Tested against the one button that agrees, so closing the box or pressing Escape
            // counts as a refusal.
            if (box.clickedButton() != spaces)
                return false;
        }
    }
    const std::string text = nfo::EncodeText(Cells, encoding);
    if (auto error = nfo::WriteFileAtomically(path, QByteArrayView(text.data(), qsizetype(text.size())))) {
        Application::ShowError(FileErrorText(*error, path), this);
        return false;
    }
    // The document is not touched: its path and its modified mark stay, so an exported picture
    // still asks to be saved.
    showNote(tr("Exported \"%1\".").arg(QFileInfo(path).fileName()));
    return true;
}

// Offers the block in two forms, as UTF-8 text for other programs and as raw codes for this one.
// Without a selection it takes the whole picture, and the note says which it was.
void TForm1::Copy1Click()
{
    m_canvas->endStroke();
    const bool all = !m_canvas->selection();
    const nfo::CellBounds block = m_canvas->selectionOrAll();
    auto *data = new QMimeData;
    const std::string text = nfo::EncodeText(Cells, block, nfo::TextEncoding::Utf8, "\n");
    data->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    const std::string cells = nfo::EncodeCellBlock(Cells, block);
    data->setData(CellsMimeType, QByteArray(cells.data(), qsizetype(cells.size())));
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    showNote(all ? tr("Copied the picture.") : tr("Copied the selection."));
}

void TForm1::Cut1Click()
{
    // The copy has to come first, because it reads the cells that the next line clears. Without a
    // selection both work on the whole picture.
    Copy1Click();
    m_canvas->blank(m_canvas->selectionOrAll(), nfo::StepKind::Cut);
}

void TForm1::Delete1Click()
{
    // A floating block comes first and is cancelled instead of blanking cells. With neither a
    // block nor a selection nothing happens, whereas Cut would take the whole picture.
    if (m_canvas->hasFloating())
        m_canvas->cancel();
    else if (auto s = m_canvas->selection())
        m_canvas->blank(*s, nfo::StepKind::Delete);
}

void TForm1::Paste1Click()
{
    TextTool &text = m_canvas->text();
    if (m_canvas->textMode() && !text.caret()) {
        showNote(tr("Click where the text goes first."));
        return;
    }
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    nfo::TextBlock block;
    // The raw codes are tried first. If they are absent or do not decode, the plain text is used,
    // and the paste is given up only when that is missing as well.
    if (!data->hasFormat(CellsMimeType) || !nfo::DecodeCellBlock(Bytes(data->data(CellsMimeType)), block)) {
        if (!data->hasText()) {
            showNote(tr("The clipboard holds no text."));
            return;
        }
        block = nfo::DecodeText(Bytes(data->text().toUtf8()));
    }
    // Outside the Text tool a paste becomes a floating block that can still be moved; inside it,
    // the block is written at the caret straight away.
    if (!m_canvas->textMode()) {
        // Floating, where the selection starts or else at the top left of the view.
        const auto s = m_canvas->selection();
        const nfo::Cell at = s ? nfo::Cell{s->firstRow, s->firstCol} : m_canvas->firstVisibleCell();
        const int clipped = m_canvas->paste(Block::FromText(block), at, block.charsCut + block.charsBelow);
        showNote(clipped > 0 ? tr("Pasted, floating; %1 cells lie beyond the edge of the picture.").arg(clipped)
                             : tr("Pasted, floating: drag it, then Enter or a click outside lays it down."));
        return;
    }
    // The text tool writes into the grid at once, so a stroke still open must be closed first.
    m_canvas->endStroke();
    int clipped = 0;
    // The text tool reports through clipped how many characters did not fit.
    text.paste(block, m_canvas->showText(), clipped);
    showNote(clipped > 0 ? tr("Pasted; %1 characters did not fit and were left out.").arg(clipped) : tr("Pasted."));
    scheduleStatus();
}

bool TForm1::isModified() const
{
    return m_document->isModified();
}

QString TForm1::currentFile() const
{
    return m_document->path();
}

// Takes the title, the window's file path and the modified mark from the document, so it is called
// after a load, a save or an import has changed them.
void TForm1::setCurrentFile()
{
    const QString &path = m_document->path();
    setWindowFilePath(path);
    const QString &name = m_document->name();
    setWindowTitle(name.isEmpty() ? tr("Untitled[*]") : name + QStringLiteral("[*]"));
    setWindowModified(m_document->isModified());
}

// True means that the caller may replace or close the picture. If the user chooses to save, the
// answer is the outcome of that save, so a cancelled file dialog or a write error stops the caller
// just as Cancel does.
bool TForm1::maybeSave()
{
    if (!isModified())
        return true;
    const auto answer = QMessageBox::warning(this, Application::Title(),
                                             tr("The picture has been modified.\nDo you want to save your changes?"),
                                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Save)
        return Save1Click();
    return answer == QMessageBox::Discard;
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (maybeSave())
        event->accept();
    else
        event->ignore();
}

void TForm1::Exit1Click()
{
    // Goes through closeEvent, so leaving by the menu asks about unsaved changes like closing the
    // window does.
    close();
}

// ---- Auxiliary controls --------------------------------------------------

void TForm1::Button2Click()
{
    QMessageBox box(QMessageBox::NoIcon, tr("Гы"), tr("Ха-ха"), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

namespace {

QString TerminusFamily()
{
    // The static initialiser registers the embedded font once, on the first call; registering
    // needs the application object to exist.
    static const QString family = [] {
        const auto data = nfo::EmbeddedTerminusFont();
        const int id = QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char *>(data.data()), qsizetype(data.size())));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // A failed registration yields no families, and the plain name is used instead.
        return families.isEmpty() ? QStringLiteral("Terminus") : families.front();
    }();
    return family;
}

bool IsTerminalFace(const QFont &font)
{
    // Both names stand for the same face here: the canvas font starts out as Terminal, and fd1
    // presents it as Terminus.
    return font.family() == TerminalFamily || font.family() == TerminusFamily();
}

} // namespace

QFontDialog *TForm1::fd1()
{
    if (!m_fd1) {
        m_fd1 = new QFontDialog(this);
        m_fd1->setObjectName("fd1");
        m_fd1->setOption(QFontDialog::DontUseNativeDialog);
        QFont primed = m_fontDialogFont;
        // Shown under the family that TerminusFamily registers, so that the dialog can find it in
        // its list.
        if (IsTerminalFace(primed))
            primed.setFamily(TerminusFamily());
        m_fd1->setCurrentFont(primed);
    }
    return m_fd1;
}

// Changes the glyphs only: CellWidth and CellHeight keep the values that MeasureCell set.
void TForm1::setCanvasFont(const QFont &font)
{
    std::shared_ptr<const nfo::GlyphAtlas> atlas;
    if (IsTerminalFace(font)) {
        // Qt cannot draw the bitmap strikes; take them from FreeType.
        const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / logicalDpi();
        // A font sized in pixels has no point size, so it is converted first: 24 pixels at 96 dpi
        // are 24 * 72 / 96 = 18 points.
        const nfo::TerminalFont terminal(nfo::TerminalFont::RequestedPixelSize(points, logicalDpi()), font.bold());
        atlas = std::make_shared<const nfo::GlyphAtlas>(nfo::GlyphAtlas::FromTerminal(
            terminal, 0xFF000000, 0xFFFFFFFF, {font.underline(), font.strikeOut()}));
    } else {
        atlas = std::make_shared<const nfo::GlyphAtlas>(nfo::GlyphAtlas::FromQFont(font));
    }
    // Stored after the atlas has been built, so an exception while building leaves the old font
    // and atlas in use.
    m_canvasFont = font;
    useCanvasAtlas(std::move(atlas));
}

void TForm1::useCanvasAtlas(std::shared_ptr<const nfo::GlyphAtlas> atlas)
{
    m_canvas->setAtlas(std::move(atlas));
}

void TForm1::ToolButton3Click()
{
    QFontDialog *dialog = fd1();
    if (dialog->exec() != QDialog::Accepted)
        return;
    setCanvasFont(dialog->selectedFont());
}

// ---- Program entry ---------------------------------------------------------

namespace {

// Missing data, data without links and links to remote places all give an empty list, which the
// drop handlers treat as a refusal.
QStringList LocalFiles(const QMimeData *data)
{
    QStringList files;
    if (data && data->hasUrls())
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
    return files;
}

} // namespace

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt sends moves and the drop only to a widget that has accepted the entry, so the entry
    // follows the same rule as the moves.
    dragMoveEvent(event);
}

// Only local files; the pointer shows any other drop as refused.
void TForm1::dragMoveEvent(QDragMoveEvent *event)
{
    if (!LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TForm1::dropEvent(QDropEvent *event)
{
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The question about unsaved changes waits until the drop is over: the
    // program it came from waits for the drop's answer.
    QTimer::singleShot(0, this, [this, files] {
        // By now the event and its data are gone, so the lambda works on its own copy of the list.
        // With the window as context, the call is dropped if the window is destroyed first.
        m_canvas->endStroke();
        if (!maybeSave())
            return;
        openFile(files.front());
        if (files.size() > 1)
            showNote(tr("%1 files were dropped; only the first, \"%2\", was opened.")
                         .arg(files.size())
                         .arg(QFileInfo(files.front()).fileName()));
    });
}

// Replaces the picture without asking about unsaved changes; the caller does that first where
// there can be any, as dropEvent does.
bool TForm1::openFile(const QString &path)
{
    m_canvas->endStroke();
    // Lowered, so that ART.NFO is taken as text too.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (TextSuffixes.contains(suffix))
        return importText(path);
    // A grid file is 4000 bytes; one far larger is not a picture, and is not read at all.
    if (!loadGrid(path, MaxTextFile))
        return false;
    // Needed for grid files only, because importText redraws by itself.
    RedrawGrid();
    return true;
}

int UMain::Run(int &argc, char **argv, QObject *startupFilter)
{
    Application app(argc, argv);
    app.setApplicationVersion(QStringLiteral(NFOPAINT_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(TForm1::tr("An editor for text-mode character art: 80 x 50 cells of code page 437."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"),
                                 TForm1::tr("A grid file to load, or a text file (.nfo, .asc, .diz, .txt) to import."),
                                 QStringLiteral("[FILE]"));
    // Ends the program here for the help and version options or an unknown option, before any
    // window is made.
    parser.process(app);
    if (startupFilter)
        app.installEventFilter(startupFilter);
    // Declared after the application and so destroyed before it, as Qt requires of widgets.
    std::unique_ptr<TForm1> form(CreateForm());
    // Shown before the file is opened, so that an error message has a visible window to belong to.
    form->show();
    if (const QStringList files = parser.positionalArguments(); !files.isEmpty()) {
        const QString &path = files.front();
        // A name that this system's encoding cannot hold would be opened, and
        // later saved, under another name.
        bool representable = false;
        // Finds the argument behind the path and checks that encoding the path gives back the same
        // bytes. Under UTF-8, a lone byte 0xE4 decodes to the replacement character, which encodes
        // as three other bytes, so the test fails. The program's own name at index 0 is skipped.
        for (int i = 1; i < argc; ++i)
            if (QFile::decodeName(argv[i]) == path)
                representable = representable || QFile::encodeName(path) == QByteArray(argv[i]);
        if (!representable)
            Application::ShowError(
                TForm1::tr("Cannot open file \"%1\". Its name is not valid in the encoding of this system's file names.")
                    .arg(path),
                form.get());
        else
            form->openFile(path);
    }
    // Reached even when the file could not be opened; the user then starts with the window as it
    // is.
    return app.exec();
}
