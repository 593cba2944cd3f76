#pragma once

#include "CellGeometry.h"
#include "Grid.h"
#include "ShiftState.h"
#include "Tool.h"

#include <QMainWindow>

#include <cstdint>
#include <optional>

class CanvasController;
class ClipboardCommands;
class FileCommands;
class FontCommands;
class ImageView;
class MainActions;
class PaletteMenu;
class QAction;
class CharacterChoice;
class CharacterPicker;
class QActionGroup;
class QDockWidget;
class QFileDialog;
class QFontDialog;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QToolButton;
class StatusPanel;
class TFrame1;
class TRyMenu;
namespace nfo {
class CanvasRenderer;
class Document;
class GlyphAtlas;
enum class FileFormat : std::uint8_t;
} // namespace nfo

// The main window: its controls, and handlers that hand each event to the
// part of the program whose job it is.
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
    void n223Click(QAction *Sender);
    void N2181Click(QAction *Sender);
    void N2161Click(QAction *Sender);
    void Undo1Click();
    void Redo1Click();
    bool Saveas1Click();
    bool Save1Click();
    void Load1Click();
    void New1Click();
    void SelectAll1Click();
    void Over1Click();
    void CentreLine1Click();
    // Moves the floating block or the selection by whole cells.
    void nudge(int rows, int cols);
    void N1Click();
    void Import1Click();
    void ExportText1Click();
    void Copy1Click();
    void Paste1Click();
    void Cut1Click();
    void Delete1Click();
    void FlipH1Click();
    void FlipV1Click();
    void Size1Click();
    void ZoomIn1Click();
    void ZoomOut1Click();
    void Join1Click(bool on);
    void EscapeClick();
    void EnterClick();
    void Button2Click();
    void ToolButton3Click();
    void Exit1Click();

    // Opens a file named on the command line or dropped, as Load does: a
    // name ending in .vkl as a grid file, any other as a text document.
    bool openFile(const QString &path);
    // The first of several files named on the command line, with a word about the others.
    bool openFiles(const QStringList &paths);
    // Opens a text file as the picture and its file; false when it could not be read.
    bool importText(const QString &path);
    // Writes the picture as text; false when the user cancelled or the write failed.
    bool exportText(const QString &path, nfo::FileFormat format);
    // Gives the picture a new size as one step, asking first when cells
    // other than blanks would go; false when nothing changed.
    bool resizePicture(int cols, int rows);
    // Shows the canvas whole times its size, 1 to 4; the picture stays as it is.
    void setZoom(int factor);
    void useTool(ToolKind tool);
    // Makes a code the current character, as a palette pick does; the
    // palettes' check marks follow.
    void setCurrentChar(std::uint8_t code);
    // F1 to F10, and with Ctrl: see CharacterChoice.
    void useSlot(int slot);
    void storeSlot(int slot);

    void RedrawGrid();

    // What a left click paints.
    std::uint8_t CurrentChar() const;
    // The pixel size of a cell, measured once at start.
    nfo::CellSize cellSize() const;
    // The canvas's current glyphs.
    const nfo::GlyphAtlas *canvasAtlas() const;
    void setCanvasFont(const QFont &font);
    bool isModified() const;
    QString currentFile() const;
    nfo::Document &document() { return *m_document; }
    const nfo::Document &document() const { return *m_document; }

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
    QActionGroup *PaletteGroup;
    TRyMenu *RyMenu = nullptr;
    QMenu *File1;
    QAction *New1;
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
    QActionGroup *ToolGroup;
    QAction *Pen1;
    QAction *Text1;
    QMenu *View1;
    QAction *Characters1;
    QDockWidget *CharactersDock;
    CharacterPicker *Picker;
    QAction *ZoomIn1;
    QAction *ZoomOut1;
    QAction *ActualSize1;
    QMenu *Edit1;
    QAction *Undo1;
    QAction *Redo1;
    QAction *Cut1;
    QAction *Copy1;
    QAction *Paste1;
    QAction *Delete1;
    QAction *SelectAll1;
    QAction *Over1;
    QAction *CentreLine1;
    QList<QAction *> NudgeActions;
    QAction *FlipH1;
    QAction *FlipV1;
    QMenu *Picture1;
    QAction *Size1;
    QStatusBar *StatusBar1;
    QLabel *CellStatus;
    QLabel *CharStatus;
    QLabel *NoteStatus;
    QLabel *SizeStatus;
    QLabel *ZoomStatus;
    QLabel *JoinStatus;
    QLabel *OverStatus;
    QLabel *ModeStatus;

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
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void pick(QAction *Sender);
    // The cell of a canvas point: the one place where pixels become cells.
    std::optional<nfo::Cell> cellAt(int X, int Y) const;
    // The cell under the pointer, or none once it has left the canvas.
    void pointerAt(std::optional<nfo::Cell> cell);
    void showToolMode();
    // After a load or a new size: the canvas takes the picture's size and is drawn anew.
    void pictureReplaced();
    void fitCanvas();
    void showIcon();

    nfo::Document *m_document;
    nfo::CanvasRenderer *m_renderer;
    CanvasController *m_canvas;
    MainActions *m_actions;
    StatusPanel *m_status;
    FileCommands *m_files;
    ClipboardCommands *m_clipboard;
    FontCommands *m_fonts;
    bool m_sized = false;
    bool m_iconAsked = false;
    CharacterChoice *m_chars;
};

namespace UMain {
// Creates the main window, then runs FormCreate; a failing step is shown in
// the error box and the rest are skipped.
template<typename Form = TForm1>
Form *CreateForm()
{
    auto *form = new Form;
    form->FormCreate();
    return form;
}

// The program: the application object, the main window, the message loop.
// `form` holds the main window while it exists. A filter, when given, is
// installed on the application before the window exists.
int Run(int &argc, char **argv, TForm1 *&form, QObject *startupFilter = nullptr);
} // namespace UMain
