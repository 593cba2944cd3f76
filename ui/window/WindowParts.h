#pragma once

#include <QList>

class CharacterPicker;
class FindBar;
class ImageView;
class PaletteMenu;
class QAction;
class QActionGroup;
class QDockWidget;
class QFrame;
class QLabel;
class QMainWindow;
class QMenu;
class QPushButton;
class QStatusBar;
class QToolButton;
class QWidget;
class TFrame1;
class TRyMenu;

// The main window's components under their designed names, for the window
// and for what builds them (MainActions). Every one is also a named child of
// the window, which is how the tests find them.
struct WindowParts {
    // The window's panels, the frame inside them, and the window's central widget.
    void buildPanels(QMainWindow &window);

    QWidget *Panel2 = nullptr;
    QWidget *ToolBar1 = nullptr;
    ImageView *Image1 = nullptr;
    QWidget *Panel3 = nullptr;
    ImageView *Image2 = nullptr;
    QFrame *Panel1 = nullptr;
    TFrame1 *Frame11 = nullptr;
    QToolButton *ToolButton1 = nullptr;
    QToolButton *ToolButton5 = nullptr;
    QToolButton *ToolButton6 = nullptr;
    QFrame *ToolButton2 = nullptr;
    QToolButton *ToolButton3 = nullptr;
    QPushButton *Button2 = nullptr;
    QLabel *Label1 = nullptr;
    PaletteMenu *pm1 = nullptr;
    PaletteMenu *pm2 = nullptr;
    PaletteMenu *pm3 = nullptr;
    QActionGroup *PaletteGroup = nullptr;
    TRyMenu *RyMenu = nullptr;
    QMenu *File1 = nullptr;
    QAction *New1 = nullptr;
    QAction *Load1 = nullptr;
    QAction *Save1 = nullptr;
    QAction *Saveas1 = nullptr;
    QAction *N1 = nullptr;
    QAction *Import1 = nullptr;
    QAction *ImportPicture1 = nullptr;
    // View > the reference picture's items, and its moves by Alt and the arrows.
    QAction *ReferencePicture1 = nullptr;
    QAction *ShowReference1 = nullptr;
    QMenu *ReferenceOpacity1 = nullptr;
    QList<QAction *> OpacityActions;
    QAction *FitReference1 = nullptr;
    QList<QAction *> ReferenceMoves;
    QAction *ExportText1 = nullptr;
    QAction *Exit1 = nullptr;
    QMenu *Tools1 = nullptr;
    QAction *Join1 = nullptr;
    QAction *Lettering1 = nullptr;
    QAction *Mirror1 = nullptr;
    QAction *Shading1 = nullptr;
    QAction *HalfBlocks1 = nullptr;
    QToolButton *JoinButton = nullptr;
    QActionGroup *ToolGroup = nullptr;
    QAction *Pen1 = nullptr;
    QAction *Text1 = nullptr;
    QMenu *View1 = nullptr;
    QAction *Characters1 = nullptr;
    QDockWidget *CharactersDock = nullptr;
    CharacterPicker *Picker = nullptr;
    QAction *ZoomIn1 = nullptr;
    QAction *ZoomOut1 = nullptr;
    QAction *ActualSize1 = nullptr;
    QAction *Guide801 = nullptr;
    QAction *GuideDiz1 = nullptr;
    QMenu *Font1 = nullptr;
    QActionGroup *FontGroup = nullptr;
    // View > Font's items, in the order of the cell fonts.
    QList<QAction *> FontActions;
    QMenu *Edit1 = nullptr;
    QAction *Undo1 = nullptr;
    QAction *Redo1 = nullptr;
    QAction *Cut1 = nullptr;
    QAction *Copy1 = nullptr;
    QAction *Paste1 = nullptr;
    QAction *Delete1 = nullptr;
    QAction *SelectAll1 = nullptr;
    QAction *Find1 = nullptr;
    QAction *Replace1 = nullptr;
    QAction *GoToLine1 = nullptr;
    QAction *FindNext1 = nullptr;
    QAction *FindPrevious1 = nullptr;
    FindBar *FindBar1 = nullptr;
    // Code that changes this check must also call Over1Click, as restoreSession does.
    QAction *Over1 = nullptr;
    QAction *CentreLine1 = nullptr;
    // Emptied and refilled by showRecentFiles, so pointers to its entries should not be kept.
    QMenu *OpenRecent1 = nullptr;
    QAction *InsertLine1 = nullptr;
    QAction *DeleteLine1 = nullptr;
    QAction *InsertColumn1 = nullptr;
    QAction *DeleteColumn1 = nullptr;
    // Starts as an empty list rather than null, so it can be looped over at any time.
    QList<QAction *> NudgeActions;
    QAction *FlipH1 = nullptr;
    QAction *FlipV1 = nullptr;
    QMenu *Picture1 = nullptr;
    QAction *Size1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QMenu *Help1 = nullptr;
    QAction *Shortcuts1 = nullptr;
    QAction *About1 = nullptr;
};
