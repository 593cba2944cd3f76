#pragma once

#include "CellGeometry.h"
#include "Grid.h"
#include "ShiftState.h"
#include "Tool.h"
#include "WindowCommands.h"
#include "WindowParts.h"

#include <QMainWindow>

#include <cstdint>
#include <memory>
#include <optional>

struct Block;
class CanvasController;
class CanvasView;
class CharacterChoice;
class ClipboardCommands;
class FileCommands;
class RecoveryJournal;
class ReferencePicture;
class FontCommands;
class MainActions;
class QFileDialog;
class QImage;
class QFontDialog;
class StatusPanel;
namespace nfo {
class CanvasRenderer;
class Document;
enum class LineEdit;
struct JournalContents;
class GlyphAtlas;
enum class FileFormat : std::uint8_t;
} // namespace nfo

// The main window: its controls, and handlers that hand each event to the
// part of the program whose job it is.
class TForm1 : public QMainWindow, public WindowCommands, private WindowParts {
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
    void n223Click(QAction *Sender) override;
    void N2181Click(QAction *Sender) override;
    void N2161Click(QAction *Sender) override;
    void Undo1Click() override;
    void Redo1Click() override;
    bool Saveas1Click() override;
    bool Save1Click() override;
    void Load1Click() override;
    void New1Click() override;
    void SelectAll1Click() override;
    void Over1Click() override;
    void CentreLine1Click() override;
    void InsertLine1Click() override;
    void DeleteLine1Click() override;
    void InsertColumn1Click() override;
    void DeleteColumn1Click() override;
    void rememberFile();
    void showRecentFiles();
    void openRecent(const QString &path);
    // Says why a line or column could not be inserted or deleted.
    void showLineEdit(std::optional<nfo::LineEdit> done, const QString &command);
    // Moves the floating block or the selection by whole cells.
    void nudge(int rows, int cols) override;
    void N1Click() override;
    void Import1Click() override;
    void ImportPicture1Click() override;
    // The picture of the file in glyphs, through the import dialog; false when it did not come in.
    bool importPicture(const QString &path);
    // The picture of the file, or a null one after an error box that
    // `failure` words: "%1" is the file's name, "%2" the reason.
    QImage readImage(const QString &path, const QString &failure);
    void ReferencePicture1Click() override;
    void ShowReference1Click(bool shown) override;
    void ReferenceOpacityClick(int percent) override;
    void FitReference1Click() override;
    void MoveReferenceClick(int dx, int dy, bool cells) override;
    // The picture of the file shown under the glyphs; false when it cannot be read.
    bool chooseReference(const QString &path);
    // The blank cells in a part of the canvas, where the reference picture shows.
    QRegion paperIn(const QRect &canvasPixels) const;
    // The file's reference picture as the last session left it, or none.
    void referenceForOpened();
    // The reference picture as the menus and the canvas show it, kept for its file.
    void referenceChanged();
    // Keeps the reference picture's settings for the file, for the next time it opens.
    void keepReference();
    void showReference();
    const ReferencePicture &reference() const { return *m_reference; }
    void ExportText1Click() override;
    void Copy1Click() override;
    void Paste1Click() override;
    void Cut1Click() override;
    void Delete1Click() override;
    void FlipH1Click() override;
    void FlipV1Click() override;
    void Size1Click() override;
    void ZoomIn1Click() override;
    void ZoomOut1Click() override;
    void ActualSize1Click() override;
    // View > the guides: a line after column 80 and the FILE_ID.DIZ box, over the canvas only.
    void GuidesClick() override;
    void Join1Click(bool on) override;
    void EscapeClick() override;
    void EnterClick() override;
    void Button2Click() override;
    void ToolButton3Click() override;
    void Shortcuts1Click() override;
    void About1Click() override;
    void Exit1Click() override;

    // Opens a file named on the command line or dropped, as Load does: a
    // name ending in .vkl as a grid file, any other as a text document.
    bool openFile(const QString &path);
    // The first of several files named on the command line, with a word about the others.
    bool openFiles(const QStringList &paths);
    // Makes again what a journal that an editor left holds: its picture (its
    // file, when that is as it was), then its steps; false when it holds none.
    bool recover(const nfo::JournalContents &journal);

    // What the window remembers from one run to the next: kept as it closes,
    // taken back at the start of the next run (a place that no screen shows
    // is not).
    void saveSession();
    void restoreSession();
    // The files lately opened or saved, newest first.
    static QStringList RecentFiles();
    // Opens a text file as the picture and its file; false when it could not be read.
    bool importText(const QString &path);
    // Writes the picture as text; false when the user cancelled or the write failed.
    bool exportText(const QString &path, nfo::FileFormat format);
    // Gives the picture a new size as one step, asking first when cells
    // other than blanks would go; false when nothing changed.
    bool resizePicture(int cols, int rows);
    // Shows the canvas whole times its size, 1 to 4; the picture stays as it is.
    void setZoom(int factor);
    void useTool(ToolKind tool) override;
    // Makes a code the current character, as a palette pick does; the
    // palettes' check marks follow.
    void setCurrentChar(std::uint8_t code);
    // F1 to F10, and with Ctrl: see CharacterChoice.
    void useSlot(int slot) override;
    void storeSlot(int slot) override;

    void RedrawGrid();

    // What a left click paints.
    std::uint8_t CurrentChar() const;
    // The pixel size of a cell, measured once at start.
    nfo::CellSize cellSize() const;
    // The canvas's current glyphs.
    const nfo::GlyphAtlas *canvasAtlas() const;
    // View > Font: the canvas in another cell font, chosen for the window.
    void FontClick(nfo::CellFont font) override;
    // Tools > Lettering: big letters of a lettering font, brought in floating.
    void LetteringClick() override;
    void Mirror1Click(bool on) override;
    void Shading1Click(bool on) override;
    void HalfBlocks1Click(bool on) override;
    void Find1Click() override;
    void Replace1Click() override;
    void GoToLine1Click() override;
    void FindNext1Click() override;
    void FindPrevious1Click() override;
    // Shows a line (from 1) at the top of the view; with the Text tool the caret goes to its start.
    void goToLine(int line);
    // Brings a lettering in floating at the caret, else at the first cell in view.
    void placeLettering(const Block &block, const QString &font);
    // Brings the cells in floating at the cell, a text document grown for them
    // in the step that lays them down; how many lie beyond the edge.
    int placeFloating(const Block &block, nfo::Cell at);
    nfo::CellFont cellFont() const;
    void setCanvasFont(const QFont &font);
    bool isModified() const;
    QString currentFile() const;
    // An export of the picture is being written.
    bool exporting() const;
    nfo::Document &document() { return *m_document; }
    const nfo::Document &document() const { return *m_document; }
    const CanvasController &canvas() const { return *m_canvas; }

    QFileDialog *od1();
    QFileDialog *sd1();
    QFileDialog *spd1();
    QFileDialog *tid1();
    QFileDialog *ted1();
    QFontDialog *fd1();

    // The scrolling frame and the components the tests reach by name.
    TFrame1 *frame() const { return Frame11; }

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
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void pick(QAction *Sender);
    // The cell of a canvas point: the one place where pixels become cells.
    std::optional<nfo::Cell> cellAt(int X, int Y) const;
    // Whether a canvas row lies in the cell's lower half.
    bool lowerHalf(nfo::Cell cell, int Y) const;
    // The cell under the pointer, or none once it has left the canvas.
    void pointerAt(std::optional<nfo::Cell> cell);
    void showToolMode();
    // The readout of the cell under a pointer that has not moved.
    void pointerStillAt();
    // After a load or a new size: the canvas takes the picture's size and is drawn anew.
    void pictureReplaced();
    void showIcon();
    // Draws the canvas in a cell font, laid out for its cell; false, with a
    // note saying why, when the font cannot be read.
    bool showCellFont(nfo::CellFont font);
    // A text opens in the font its SAUCE record names, else in the window's.
    void fontForOpened();
    // Find and Replace: see WindowFind.cpp.
    void openFindBar(bool replacing);
    void findBarClosed();
    std::optional<std::vector<std::uint8_t>> findCodes(const QString &text, QString &lacking) const;
    void findAgain(bool keepPlace);
    void showMatch();
    void stepMatch(int by);
    void replaceMatches(bool all);

    nfo::Document *m_document;
    nfo::CanvasRenderer *m_renderer;
    CanvasController *m_canvas;
    CanvasView *m_view;
    MainActions *m_actions = nullptr;
    StatusPanel *m_status;
    FileCommands *m_files;
    RecoveryJournal *m_journal;
    ClipboardCommands *m_clipboard;
    FontCommands *m_fonts;
    std::unique_ptr<ReferencePicture> m_reference;
    bool m_sized = false;
    // The cell font chosen for the window: a picture without one of its own is shown in it.
    nfo::CellFont m_chosenFont = nfo::CellFont::Terminus;
    std::vector<nfo::Cell> m_matches;
    int m_findLength = 0;
    int m_currentMatch = -1;
    nfo::Cell m_lastMatch;
    QTimer *m_findLater = nullptr;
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
} // namespace UMain
