#pragma once

#include "CanvasController.h"
#include "CellGeometry.h"
#include "Grid.h"
#include "History.h"
#include "ShiftState.h"

#include <QFont>
#include <QKeySequence>
#include <QRect>
#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

struct FileDialogKind;
class ImageView;
class PaletteMenu;
class QAction;
class QActionGroup;
class QFileDialog;
class QFontDialog;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TFrame1;
class TRyMenu;
class QStatusBar;
class QTimer;
namespace nfo {
class Document;
class GlyphAtlas;
enum class TextEncoding : std::uint8_t;
} // namespace nfo

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Run once, after every control exists and before the window is shown.
    void FormCreate();

    void Frame11imgMouseDown(MouseButton Button, ShiftState Shift, int X, int Y);
    void Frame11imgMouseMove(ShiftState Shift, int X, int Y);
    void Frame11imgMouseUp(MouseButton Button, ShiftState Shift, int X, int Y);
    void Frame11imgMouseHover(int X, int Y);
    void Frame11imgMouseLeave();
    void Undo1Click();
    void Redo1Click();
    void n223Click(QAction *Sender);
    void N2181Click(QAction *Sender);
    void N2161Click(QAction *Sender);
    bool Saveas1Click();
    bool Save1Click();
    void Load1Click();
    void N1Click();
    void Import1Click();
    void ExportText1Click();
    void Copy1Click();
    void Paste1Click();
    void Cut1Click();
    void Delete1Click();
    // Opens a file named on the command line or dropped: a text file by its
    // extension is imported, any other is loaded as a grid file.
    bool openFile(const QString &path);
    // Replaces the picture with a text file's, as one step; false when it could not be read.
    bool importText(const QString &path);
    // Shows the canvas whole times its size, 1 to 4; the picture stays as it is.
    void setZoom(int factor);
    // Writes the picture as text; false when the user cancelled or the write failed.
    bool exportText(const QString &path, nfo::TextEncoding encoding);
    void Button2Click();
    void ToolButton3Click();
    void Exit1Click();

    void PaintCell(int X, int Y, ImageView *image, std::uint8_t code);
    void RedrawGrid();

    // The canvas's current glyphs, and the font they come from.
    const nfo::GlyphAtlas *canvasAtlas() const;
    void setCanvasFont(const QFont &font);
    bool isModified() const;
    QString currentFile() const;
    nfo::Document &document() { return *m_document; }

    QFileDialog *od1();
    QFileDialog *sd1();
    QFileDialog *spd1();
    QFileDialog *tid1();
    QFileDialog *ted1();
    QFontDialog *fd1();

    QWidget *Panel2;
    QWidget *ToolBar1;
    ImageView *Image1;
    QWidget *Panel3;
    ImageView *Image2;
    QFrame *Panel1;
    TFrame1 *Frame11;
    QToolButton *ToolButton1;
    QToolButton *ToolButton5;
    QToolButton *ToolButton6;
    QFrame *ToolButton2;
    QToolButton *ToolButton3;
    QPushButton *Button2;
    QLabel *Label1;
    PaletteMenu *pm1;
    PaletteMenu *pm2;
    PaletteMenu *pm3;
    TRyMenu *RyMenu = nullptr;
    QMenu *File1;
    QAction *Load1;
    QAction *Save1;
    QAction *Saveas1;
    QAction *N1;
    QAction *Import1;
    QAction *ExportText1;
    QAction *Exit1;
    QMenu *Tools1;
    QAction *Join1;
    QToolButton *JoinButton;
    QLabel *JoinStatus;
    QActionGroup *ToolGroup;
    QAction *Pen1;
    QAction *Text1;
    QLabel *ModeStatus;
    QLabel *NoteStatus;
    QMenu *View1;
    QAction *ZoomIn1;
    QAction *ZoomOut1;
    QAction *ActualSize1;
    QLabel *ZoomStatus;
    QMenu *Edit1;
    QAction *Undo1;
    QAction *Redo1;
    QAction *Cut1;
    QAction *Copy1;
    QAction *Paste1;
    QAction *Delete1;
    QAction *FlipH1;
    QAction *FlipV1;
    QStatusBar *StatusBar1;
    QLabel *CellStatus;
    QLabel *CharStatus;

protected:
    // The creation steps, in order.
    virtual void CreateGrid();
    virtual void PaintRules();
    virtual void MeasureCell();
    virtual void SizeCanvas();
    virtual void SetCanvasFont();
    virtual void PreparePalettes();
    virtual void PrimeFontDialog();

    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createToolBar();
    void createPalettes();
    void createFileMenu();
    void createEditMenu();
    void createToolsMenu();
    void createViewMenu();
    QAction *addMenuAction(QMenu *menu, const char *name, const QString &text, const QList<QKeySequence> &keys,
                           std::function<void()> slot);
    void createStatusBar();
    void updateEditMenu();
    // A tool action's button on the toolbar at `left`, whose picture is the black rectangles given.
    QToolButton *addTool(QAction *action, const char *buttonName, int left, std::initializer_list<QRect> picture);
    void useTool(CanvasController::Tool tool);
    bool canvasKey(const QKeyEvent &event, bool onlyAsking);
    void showTextMode();
    void showNote(const QString &note);
    void showCurrentChar();
    void scheduleStatus();
    void showPointerStatus();
    void pick(QMenu *own, QMenu *firstOther, QMenu *secondOther, QAction *Sender);
    void useCanvasAtlas(std::shared_ptr<const nfo::GlyphAtlas> atlas);
    bool saveTo(const QString &path);
    // Refuses a target that must not be replaced, and asks when replacing it
    // would split its names or change its owner.
    bool mayReplace(const QString &path);
    bool maybeSave();
    // Loads a grid file, saying why it could not; -1 is no limit on its size.
    bool loadGrid(const QString &path, qint64 limit = -1);
    void setCurrentFile();
    std::optional<QString> runFileDialog(QFileDialog *dialog);
    QFileDialog *fileDialog(QFileDialog *&made, const FileDialogKind &kind);
    double logicalDpi() const;

    std::shared_ptr<const nfo::GlyphAtlas> m_terminalAtlas;
    QFont m_canvasFont;
    QFont m_fontDialogFont;
    nfo::Document *m_document;
    CanvasController *m_canvas;
    // What the status bar and the Edit menu show, so that unchanged texts are not set again.
    std::optional<std::tuple<int, int, std::uint8_t>> m_statusShown;
    std::optional<nfo::Cell> m_pointerCell;
    QTimer *m_statusTimer = nullptr;
    std::optional<std::tuple<bool, nfo::StepKind, bool, nfo::StepKind>> m_editMenuShown;
    QFileDialog *m_od1 = nullptr;
    QFileDialog *m_sd1 = nullptr;
    QFileDialog *m_spd1 = nullptr;
    QFileDialog *m_tid1 = nullptr;
    QFileDialog *m_ted1 = nullptr;
    QTimer *m_noteTimer = nullptr;
    QFontDialog *m_fd1 = nullptr;
};

// The program-wide values, owned here for the whole run.
namespace UMain {
extern nfo::Grid Cells;
extern int CellWidth;
extern int CellHeight;
extern std::uint8_t CurrentChar;
extern TForm1 *Form1;

// Creates the main window, stores it in Form1, then runs FormCreate; a failing
// step is shown in the error box and the rest are skipped.
template<typename Form = TForm1>
Form *CreateForm()
{
    auto *form = new Form;
    Form1 = form;
    form->FormCreate();
    return form;
}

// The program: the application object, the main window, the message loop.
// A filter, when given, is installed on the application before the window exists.
int Run(int &argc, char **argv, QObject *startupFilter = nullptr);
} // namespace UMain
