#include "UMain.h"

#include "Recovery.h"

#include "Application.h"
#include "CanvasController.h"
#include "CanvasRenderer.h"
#include "CanvasView.h"
#include "CharacterChoice.h"
#include "ClipboardCommands.h"
#include "Cp437.h"
#include "Document.h"
#include "FileCommands.h"
#include "FindBar.h"
#include "FontCommands.h"
#include "Help.h"
#include "ImageView.h"
#include "MainActions.h"
#include "PaletteMenu.h"
#include "Sauce.h"
#include "ReferencePicture.h"
#include "StatusPanel.h"
#include "TRyMenu.h"
#include "TerminalFont.h"
#include "UFrame1.h"

#include <QActionGroup>
#include <QDockWidget>
#include <QLayout>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>

namespace {

// The designed client area without the bars or the picker. The constructor adds those at the end:
// with a menu bar 22 high and a status bar 21 high, the height becomes 529 + 22 + 21 = 572.
constexpr int ClientWidth = 692;
constexpr int ClientHeight = 529;

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName("Form1");
    setAcceptDrops(true);
    setWindowTitle(tr("Untitled[*]"));

    buildPanels(*this);

    // The flow: the document writes the cells, the renderer draws what it
    // wrote, the view repaints what the renderer drew.
    ImageView *img = Frame11->img;
    m_document = new nfo::Document(this);
    m_renderer = new nfo::CanvasRenderer(m_document->Cells(), *img, this);
    connect(m_document, &nfo::Document::cellsChanged, m_renderer, &nfo::CanvasRenderer::drawCells);
    connect(m_document, &nfo::Document::replaced, this, &TForm1::pictureReplaced);
    connect(m_renderer, &nfo::CanvasRenderer::damaged, img, qOverload<const QRect &>(&ImageView::showPart));
    connect(img, &ImageView::uncovered, m_renderer, &nfo::CanvasRenderer::cover, Qt::DirectConnection);
    m_canvas = new CanvasController(*m_document, *m_renderer, img, this);
    m_view = new CanvasView(*Frame11, *m_renderer, *m_canvas, this);
    m_files = new FileCommands(this, *m_document, *m_renderer, img);
    m_clipboard = new ClipboardCommands(*m_document, *m_canvas, this);
    m_fonts = new FontCommands(this, *m_renderer);
    m_reference = std::make_unique<ReferencePicture>([this](const QRect &canvasPixels) { return paperIn(canvasPixels); });
    img->setUnderlay(m_reference.get());

    StatusBar1 = statusBar();
    StatusBar1->setObjectName("StatusBar1");
    m_status = new StatusPanel(StatusBar1, m_document->Cells());
    // Every glyph at hand, beside the frame.
    m_chars = new CharacterChoice(this, *m_canvas);
    connect(m_chars, &CharacterChoice::changed, m_status, &StatusPanel::showCurrentChar);
    connect(m_chars, &CharacterChoice::note, m_status, &StatusPanel::showNote);
    connect(m_renderer, &nfo::CanvasRenderer::atlasChanged, m_chars, &CharacterChoice::glyphsChanged);
    Picker = m_chars->picker();
    CharactersDock = m_chars->dock();
    m_actions = new MainActions(*this, *this, *this);
    // File > Open Recent, after Load: made each time it opens, from the list kept.
    OpenRecent1 = new QMenu(tr("Open &Recent"), this);
    OpenRecent1->setObjectName("OpenRecent1");
    File1->insertMenu(Save1, OpenRecent1);
    connect(OpenRecent1, &QMenu::aboutToShow, this, &TForm1::showRecentFiles);
    connect(m_chars, &CharacterChoice::changed, m_canvas, &CanvasController::setCurrentChar);
    connect(m_chars, &CharacterChoice::changed, this,
            [this](std::uint8_t code) { m_actions->showCurrentChar(code, m_fonts->toolbarAtlas()); });

    connect(m_document, &nfo::Document::historyChanged, this, [this] { m_actions->showHistory(*m_document); });
    connect(m_files, &FileCommands::settleRequested, m_canvas, &CanvasController::layDownPending);
    connect(m_canvas, &CanvasController::pendingChanged, m_files, &FileCommands::setPending);
    connect(m_files, &FileCommands::note, m_status, &StatusPanel::showNote);
    connect(m_clipboard, &ClipboardCommands::note, m_status, &StatusPanel::showNote);
    connect(m_canvas, &CanvasController::note, m_status, &StatusPanel::showNote);
    connect(m_canvas, &CanvasController::dropped, this, [this](int clipped) {
        if (clipped > 0)
            m_status->showNote(tr("%1 cells lay beyond the edge; left out.").arg(clipped));
    });
    connect(m_canvas, &CanvasController::toolChanged, this, [this](ToolKind tool) {
        m_actions->showTool(tool);
        for (QAction *a : NudgeActions)
            a->setEnabled(tool == ToolKind::Select);
        m_status->caretAt(m_canvas->textMode() ? m_canvas->text().caret() : std::nullopt);
        // Only the Text tool takes the keyboard.
        Frame11->img->setFocusPolicy(tool == ToolKind::Text ? Qt::ClickFocus : Qt::NoFocus);
        tool == ToolKind::Text ? Frame11->img->setFocus(Qt::OtherFocusReason) : Frame11->img->clearFocus();
        showToolMode();
    });
    connect(m_canvas, &CanvasController::picked, this, [this](nfo::Cell cell, std::uint8_t code) {
        setCurrentChar(code);
        m_status->showNote(
            tr("Picked code %1 from column %2, row %3.").arg(GlyphDescription(code)).arg(cell.col + 1).arg(cell.row + 1));
    });
    // After a menu, the keyboard goes back to the caret while typing.
    connect(m_actions, &MainActions::menuLeft, this, [this] {
        if (m_canvas->textMode())
            Frame11->img->setFocus(Qt::OtherFocusReason);
    });
    // The readout follows what a step wrote under the pointer, at once.
    connect(m_document, &nfo::Document::cellsChanged, m_status, &StatusPanel::schedule);
    connect(m_canvas, &CanvasController::textChanged, this, [this] {
        showToolMode();
        m_status->caretAt(m_canvas->textMode() ? m_canvas->text().caret() : std::nullopt);
    });
    connect(Frame11, &TFrame1::zoomRequested, m_view, &CanvasView::zoomAbout);
    connect(m_view, &CanvasView::zoomChanged, this, [this](int factor) {
        ZoomIn1->setEnabled(factor < CanvasView::MaxZoom);
        ZoomOut1->setEnabled(factor > 1);
        m_status->showZoom(factor);
    });
    connect(m_canvas, &CanvasController::caretMoved, m_view, &CanvasView::follow);
    connect(m_canvas, &CanvasController::caretMoved, this, &TForm1::showToolMode);
    connect(m_canvas, &CanvasController::caretRemoved, this, &TForm1::showToolMode);
    // A picture opened or begun is seen in its own font, from its top-left cell.
    connect(m_files, &FileCommands::opened, this, &TForm1::fontForOpened);
    connect(m_files, &FileCommands::opened, m_view, &CanvasView::showTopLeft);
    // Find: the matches follow the picture while the bar is open.
    connect(FindBar1, &FindBar::changed, this, [this] { findAgain(false); });
    connect(FindBar1, &FindBar::next, this, &TForm1::FindNext1Click);
    connect(FindBar1, &FindBar::previous, this, &TForm1::FindPrevious1Click);
    connect(FindBar1, &FindBar::replace, this, [this] { replaceMatches(false); });
    connect(FindBar1, &FindBar::replaceAll, this, [this] { replaceMatches(true); });
    connect(FindBar1, &FindBar::closed, this, &TForm1::findBarClosed);
    m_findLater = new QTimer(this);
    m_findLater->setSingleShot(true);
    m_findLater->setInterval(150);
    connect(m_findLater, &QTimer::timeout, this, [this] {
        if (FindBar1->isVisible())
            findAgain(true);
    });
    for (auto changed : {&nfo::Document::replaced, &nfo::Document::historyChanged})
        connect(m_document, changed, this, [this] {
            if (FindBar1->isVisible())
                m_findLater->start();
        });
    FindNext1->setEnabled(false);
    FindPrevious1->setEnabled(false);
    m_journal = new RecoveryJournal(*m_document, *m_files, this);
    connect(m_files, &FileCommands::opened, this, &TForm1::rememberFile);
    connect(m_files, &FileCommands::saved, this, &TForm1::rememberFile);
    // The reference picture belongs to the file: it comes and goes with it.
    connect(m_files, &FileCommands::opened, this, &TForm1::referenceForOpened);
    connect(m_files, &FileCommands::saved, this, &TForm1::keepReference);
    connect(m_journal, &RecoveryJournal::failed, m_status, &StatusPanel::showNote);
    connect(m_journal, &RecoveryJournal::resumed, m_status, &StatusPanel::showNote);
    connect(m_document, &nfo::Document::cellsChanged, m_status, &StatusPanel::endLastingNote);
    connect(img, &ImageView::pressed, this, &TForm1::Frame11imgMouseDown);
    connect(img, &ImageView::moved, this, &TForm1::Frame11imgMouseMove);
    connect(img, &ImageView::released, this, &TForm1::Frame11imgMouseUp);
    connect(img, &ImageView::hovered, this, &TForm1::Frame11imgMouseHover);
    connect(img, &ImageView::left, this, &TForm1::Frame11imgMouseLeave);
    // What lies under a pointer that stood still changes with a scroll and a new shape.
    for (QScrollBar *bar : {Frame11->horizontalScrollBar(), Frame11->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, &TForm1::pointerStillAt);
    connect(m_document, &nfo::Document::replaced, this, &TForm1::pointerStillAt);
    connect(img, &ImageView::key, this, [this](const QKeyEvent &e, bool onlyAsking, bool *taken) {
        *taken = m_canvas->key(e, onlyAsking);
    });

    m_actions->showHistory(*m_document);
    m_chars->set(m_chars->CurrentChar());
    m_status->showSize();
    showToolMode();
    setZoom(1);
    move(135, 121);
    // The bars add to the designed client area, and the picker beside it, so the frame keeps its size.
    resize(ClientWidth + CharactersDock->sizeHint().width() + style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent),
           ClientHeight + menuBar()->sizeHint().height() + StatusBar1->sizeHint().height());
    // Lay the controls out now, so that FormCreate sees their designed sizes.
    layout()->activate();
    for (QWidget *panel : {centralWidget(), Panel2, Panel3})
        panel->layout()->activate();
}

// The icon's six pictures are decoded once the window's first frame is out,
// which they would otherwise delay by a few milliseconds: after the window's
// first paint, the rest of which follows at once.
void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window can be shown many times, for instance after being hidden; the flag lets only the
    // first showing install the filter.
    if (!m_iconAsked) {
        m_iconAsked = true;
        installEventFilter(this);
    }
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the paint before the window handles it. It takes itself off, so later paints
    // cost nothing, and the zero timer puts showIcon off until control is back in the event loop,
    // after this paint.
    if (watched == this && event->type() == QEvent::Paint) {
        removeEventFilter(this);
        QTimer::singleShot(0, this, &TForm1::showIcon);
    }
    // The event is passed on, not swallowed, so the window still paints.
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::showIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/nfopaint-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
}

TForm1::~TForm1() = default;

// ---- Start-up ------------------------------------------------------------

void TForm1::FormCreate()
{
    // The order matters: the cell is measured before the canvas is sized from it, and m_sized is
    // set only after that. The steps are virtual and run after construction, so a derived form's
    // own versions are called. A standard exception from one step is shown and skips the rest.
    try {
        CreateGrid();
        PaintRules();
        MeasureCell();
        SizeCanvas();
        m_sized = true;
        SetCanvasFont();
        PreparePalettes();
        PrimeFontDialog();
    } catch (const std::exception &e) {
        Application::ShowException(e);
    }
}

void TForm1::CreateGrid()
{
    // m_sized is still false here, so if the reset announces a replaced picture, pictureReplaced
    // leaves the canvas size alone.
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
    const auto atlas = nfo::SharedTerminalAtlas(m_fonts->terminalPixels());
    m_renderer->setCellSize(nfo::CellOf(*atlas));
    m_view->fitSteps();
}

void TForm1::SizeCanvas()
{
    m_view->fitCanvas(m_document->Cells());
}

void TForm1::pictureReplaced()
{
    // Once the canvas has its size; before that, the start-up sizes it.
    if (m_sized)
        m_view->fitCanvas(m_document->Cells());
    // Follows the fit, so that the whole picture is drawn on a canvas that already has its new
    // size.
    m_renderer->redrawAll();
    m_canvas->fitToPicture();
    m_status->showSize();
    // Applies the guides' check marks again, since the picture they lie over may have a new size.
    GuidesClick();
}

void TForm1::SetCanvasFont()
{
    m_fonts->useTerminal();
    Frame11->img->picture();
    m_status->showFont(QLatin1String(nfo::Info(nfo::CellFont::Terminus).shortName));
}

void TForm1::FontClick(nfo::CellFont font)
{
    if (showCellFont(font))
        m_chosenFont = font;
}

nfo::CellFont TForm1::cellFont() const
{
    return m_fonts->cellFont();
}

bool TForm1::showCellFont(nfo::CellFont font)
{
    std::shared_ptr<const nfo::GlyphAtlas> atlas;
    try {
        atlas = m_fonts->cellFontAtlas(font);
    } catch (const std::exception &e) {
        m_status->showNote(QString::fromStdString(e.what()));
        FontActions[int(cellFont())]->setChecked(true);
        return false;
    }
    FontActions[int(font)]->setChecked(true);
    m_status->showFont(QLatin1String(nfo::Info(font).shortName));
    // The same font's glyphs again, unless the font dialog has put others in their place.
    if (font == cellFont() && atlas.get() == m_renderer->atlas())
        return true;
    // The cell at the view's top-left stays there.
    const int zoom = m_view->zoom();
    const QPoint scrolled(Frame11->horizontalScrollBar()->value(), Frame11->verticalScrollBar()->value());
    const nfo::Cell topLeft = nfo::CellOfPoint(scrolled.x() / zoom, scrolled.y() / zoom, m_renderer->cellSize());
    m_canvas->endStroke();
    m_fonts->useCellFont(font, std::move(atlas));
    m_view->fitSteps();
    // Only the part in view is drawn now; the rest as it scrolls in.
    m_view->fitCanvas(m_document->Cells());
    const nfo::PixelPoint at = nfo::CellOrigin(topLeft, m_renderer->cellSize());
    Frame11->keepUnder(QPoint(at.x, at.y) * zoom, {});
    m_renderer->redrawAll();
    m_canvas->cellSizeChanged();
    m_actions->showCurrentChar(CurrentChar(), m_fonts->toolbarAtlas());
    GuidesClick();
    showReference();
    pointerStillAt();
    return true;
}

void TForm1::fontForOpened()
{
    // A text's SAUCE record may name the font it was drawn in; else the window's own.
    const auto &text = m_document->textFormat();
    const std::optional<nfo::SauceFont> named = text ? nfo::SauceFontOf(text->sauce) : std::nullopt;
    nfo::CellFont font = m_chosenFont;
    const QString shownIn = QLatin1String(nfo::Info(font).shortName);
    if (named) {
        if (const std::optional<nfo::CellFont> own = nfo::CellFontForSauce(named->name, named->nineDots); !own)
            m_status->addToNote(tr("The file names the font \"%1\", which nfopaint does not have; it is shown in %2.")
                                    .arg(QString::fromLatin1(named->name), shownIn));
        else if (!nfo::CellFontPresent(*own))
            m_status->addToNote(tr("%1 It is shown in %2.").arg(nfo::MissingFontMessage(*own), shownIn));
        else
            font = *own;
    }
    showCellFont(font);
}

void TForm1::PreparePalettes()
{
    RyMenu = new TRyMenu;
    RyMenu->setObjectName("RyMenu");
    RyMenu->setParent(this);
    RyMenu->setSelectedColor(QColor(160, 160, 164));
    RyMenu->setMenuColor(Qt::white);
    RyMenu->setGutterColor(Qt::blue);
    RyMenu->setFontSize(14);
    for (PaletteMenu *menu : {pm1, pm2, pm3})
        RyMenu->add(menu);
    // The captions start as decimal codes and become glyphs: "176" is read as 176 and turns into
    // ░. This can be done only once, because toInt on ░ gives 0 and the item would then show code
    // 0. The code for picking is kept apart, in the item's data.
    for (PaletteMenu *menu : {pm1, pm2, pm3})
        for (QAction *a : menu->actions())
            a->setText(QString(QChar(nfo::Cp437ToUnicode(static_cast<std::uint8_t>(a->text().toInt())))));
}

void TForm1::PrimeFontDialog()
{
    m_fonts->primeDialog();
}

// ---- The canvas ------------------------------------------------------------

std::optional<nfo::Cell> TForm1::cellAt(int X, int Y) const
{
    // Until MeasureCell has run there is no valid cell size, and the empty result makes the press,
    // move and release handlers do nothing.
    const nfo::CellSize cs = m_renderer->cellSize();
    return cs.valid() ? std::optional(nfo::CellOfPoint(X, Y, cs)) : std::nullopt;
}

bool TForm1::lowerHalf(nfo::Cell cell, int Y) const
{
    const int h = m_renderer->cellSize().height;
    return 2 * (Y - nfo::CellOrigin(cell, m_renderer->cellSize()).y) >= h;
}

void TForm1::Frame11imgMouseDown(MouseButton Button, ShiftState Shift, int X, int Y)
{
    if (const auto cell = cellAt(X, Y)) {
        m_canvas->press(Button, Shift, *cell, lowerHalf(*cell, Y));
        pointerAt(cell);
    }
}

void TForm1::Frame11imgMouseMove(ShiftState Shift, int X, int Y)
{
    if (const auto cell = cellAt(X, Y)) {
        m_canvas->move(Shift, *cell, lowerHalf(*cell, Y));
        pointerAt(cell);
    }
}

void TForm1::Frame11imgMouseUp(MouseButton Button, ShiftState Shift, int X, int Y)
{
    if (const auto cell = cellAt(X, Y))
        m_canvas->release(Button, Shift, *cell, lowerHalf(*cell, Y));
}

void TForm1::Frame11imgMouseHover(int X, int Y)
{
    // Unlike a press or move, a hover passes on an empty cell too, which clears the readout.
    pointerAt(cellAt(X, Y));
}

void TForm1::Frame11imgMouseLeave()
{
    pointerAt(std::nullopt);
}

void TForm1::pointerStillAt()
{
    const auto at = Frame11->img->pointerInPicture();
    pointerAt(at ? cellAt(at->x(), at->y()) : std::nullopt);
}

void TForm1::pointerAt(std::optional<nfo::Cell> cell)
{
    // The readout shows it; a paste goes there.
    m_status->pointerAt(cell);
    m_canvas->setPointer(cell);
}

void TForm1::RedrawGrid()
{
    m_renderer->redrawAll();
}

std::uint8_t TForm1::CurrentChar() const
{
    return m_chars->CurrentChar();
}

nfo::CellSize TForm1::cellSize() const
{
    return m_renderer->cellSize();
}

const nfo::GlyphAtlas *TForm1::canvasAtlas() const
{
    return m_renderer->atlas();
}

void TForm1::useTool(ToolKind tool)
{
    // The focus, actions and mode text are not touched here; they follow from the canvas's
    // toolChanged signal.
    m_canvas->setTool(tool);
}

void TForm1::showToolMode()
{
    // The mode is the caret's: with none, only the tool is named.
    if (m_canvas->textMode() && m_canvas->text().caret())
        m_status->showMode(m_canvas->text().insertMode() ? tr("Text: insert") : tr("Text: overwrite"));
    else if (m_canvas->halfBlocks() && m_canvas->tool() == ToolKind::Pen)
        m_status->showMode(tr("Half blocks"));
    else if (m_canvas->shading() && m_canvas->tool() == ToolKind::Pen)
        m_status->showMode(tr("Shading"));
    else
        m_status->showMode(MainActions::ToolName(m_canvas->tool()));
}

void TForm1::Join1Click(bool on)
{
    m_canvas->setJoining(on);
    m_status->showJoin(on);
}

// One press does one thing: if an export was there to cancel, the canvas keeps its pending work,
// and a second press reaches it.
void TForm1::EscapeClick()
{
    if (m_files->cancelShownExport())
        return;
    m_canvas->cancel();
}

void TForm1::EnterClick()
{
    m_canvas->drop();
}

// The factor is not checked here. The zoom commands step by one from the view's present factor,
// and their actions are disabled at the ends of the range.
void TForm1::setZoom(int factor)
{
    m_view->setZoom(factor);
}

void TForm1::ZoomIn1Click()
{
    m_view->zoomAboutMiddle(1);
}

void TForm1::ZoomOut1Click()
{
    m_view->zoomAboutMiddle(-1);
}

void TForm1::ActualSize1Click()
{
    m_view->zoomAboutMiddle(1 - m_view->zoom());
}

void TForm1::GuidesClick()
{
    m_view->showGuides(Guide801->isChecked(), GuideDiz1->isChecked(), Mirror1->isChecked());
}

void TForm1::HalfBlocks1Click(bool on)
{
    m_canvas->setHalfBlocks(on);
    showToolMode();
}

void TForm1::Shading1Click(bool on)
{
    m_canvas->setShading(on);
    showToolMode();
}

void TForm1::Mirror1Click(bool on)
{
    m_canvas->setMirror(on);
    GuidesClick();
    m_status->showNote(on ? tr("Mirror: what you draw is drawn again about the centre column.") : QString());
}

// ---- The palettes ----------------------------------------------------------

// One check mark in all three palettes: checking the picked item unchecks the others.
void TForm1::pick(QAction *Sender)
{
    // The item's own code: its caption is the glyph only once the palettes are prepared.
    setCurrentChar(static_cast<std::uint8_t>(Sender->data().toInt()));
}

// Palette picks, picks from the canvas and callers from outside meet here; the changed signal then
// carries the code to the canvas and the actions.
void TForm1::setCurrentChar(std::uint8_t code)
{
    m_chars->set(code);
}

void TForm1::useSlot(int slot)
{
    m_chars->useSlot(slot);
}

void TForm1::storeSlot(int slot)
{
    m_chars->storeSlot(slot);
}

// The three palette handlers do the same, as the item itself carries its code and the palette it
// came from does not matter.
void TForm1::n223Click(QAction *Sender)
{
    pick(Sender);
}

void TForm1::N2181Click(QAction *Sender)
{
    pick(Sender);
}

void TForm1::N2161Click(QAction *Sender)
{
    pick(Sender);
}

// ---- Auxiliary controls --------------------------------------------------------

void TForm1::Button2Click()
{
    QMessageBox box(QMessageBox::NoIcon, tr("Гы"), tr("Ха-ха"), QMessageBox::Ok);
    // The box has no parent window, so it is made modal to the whole application; exec returns
    // once it is closed.
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

QFontDialog *TForm1::fd1()
{
    return m_fonts->fd1();
}

void TForm1::setCanvasFont(const QFont &font)
{
    m_fonts->setCanvasFont(font);
}

void TForm1::Shortcuts1Click()
{
    ShowShortcuts(this);
}

void TForm1::About1Click()
{
    ShowAbout(this);
}

void TForm1::ToolButton3Click()
{
    m_fonts->choose();
}
