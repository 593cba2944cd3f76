#pragma once

#include "CellFonts.h"
#include "Tool.h"

class QAction;

// What the window's actions run: its handlers, under their designed names.
// The window implements them; the actions are built knowing only this.
class WindowCommands {
public:
    virtual void n223Click(QAction *Sender) = 0;
    virtual void N2181Click(QAction *Sender) = 0;
    virtual void N2161Click(QAction *Sender) = 0;
    virtual void New1Click() = 0;
    virtual void Load1Click() = 0;
    virtual bool Save1Click() = 0;
    virtual bool Saveas1Click() = 0;
    virtual void N1Click() = 0;
    virtual void Import1Click() = 0;
    virtual void ImportPicture1Click() = 0;
    virtual void ReferencePicture1Click() = 0;
    virtual void ShowReference1Click(bool shown) = 0;
    virtual void ReferenceOpacityClick(int percent) = 0;
    virtual void FitReference1Click() = 0;
    // Moves the reference picture by pixels, or by cells with `cells`.
    virtual void MoveReferenceClick(int dx, int dy, bool cells) = 0;
    virtual void ExportText1Click() = 0;
    virtual void Exit1Click() = 0;
    virtual void Undo1Click() = 0;
    virtual void Redo1Click() = 0;
    virtual void Cut1Click() = 0;
    virtual void Copy1Click() = 0;
    virtual void Paste1Click() = 0;
    virtual void Delete1Click() = 0;
    virtual void SelectAll1Click() = 0;
    virtual void Over1Click() = 0;
    virtual void CentreLine1Click() = 0;
    virtual void InsertLine1Click() = 0;
    virtual void DeleteLine1Click() = 0;
    virtual void InsertColumn1Click() = 0;
    virtual void DeleteColumn1Click() = 0;
    virtual void FlipH1Click() = 0;
    virtual void FlipV1Click() = 0;
    virtual void ZoomIn1Click() = 0;
    virtual void ZoomOut1Click() = 0;
    virtual void ActualSize1Click() = 0;
    virtual void GuidesClick() = 0;
    virtual void FontClick(nfo::CellFont font) = 0;
    virtual void LetteringClick() = 0;
    virtual void Mirror1Click(bool on) = 0;
    virtual void Shading1Click(bool on) = 0;
    virtual void HalfBlocks1Click(bool on) = 0;
    virtual void Find1Click() = 0;
    virtual void Replace1Click() = 0;
    virtual void GoToLine1Click() = 0;
    virtual void FindNext1Click() = 0;
    virtual void FindPrevious1Click() = 0;
    virtual void Size1Click() = 0;
    virtual void Join1Click(bool on) = 0;
    virtual void EscapeClick() = 0;
    virtual void EnterClick() = 0;
    virtual void Button2Click() = 0;
    virtual void ToolButton3Click() = 0;
    virtual void Shortcuts1Click() = 0;
    virtual void About1Click() = 0;
    virtual void nudge(int rows, int cols) = 0;
    virtual void useTool(ToolKind tool) = 0;
    virtual void useSlot(int slot) = 0;
    virtual void storeSlot(int slot) = 0;

protected:
    // Protected and not virtual: nobody can delete the window through this interface, which does
    // not own it.
    ~WindowCommands() = default;
};
