// The window's Edit menu: undo, the typing modes, lines and columns, the
// clipboard, flips and the picture's size.
#include "UMain.h"

#include "CanvasController.h"
#include "ClipboardCommands.h"
#include "Document.h"
#include "LetteringDialog.h"
#include "PictureSize.h"
#include "StatusPanel.h"

// ---- Edit --------------------------------------------------------------------

void TForm1::Undo1Click()
{
    m_canvas->undo();
}

void TForm1::Redo1Click()
{
    m_canvas->redo();
}

void TForm1::Over1Click()
{
    m_canvas->setOver(Over1->isChecked());
    m_status->showOver(Over1->isChecked());
}

void TForm1::CentreLine1Click()
{
    if (!m_canvas->centreLine())
        m_status->showNote(tr("Centre line needs the Text tool's caret or a selection."));
}

void TForm1::showLineEdit(std::optional<nfo::LineEdit> done, const QString &command)
{
    using Result = nfo::LineEdit;
    if (!done)
        m_status->showNote(tr("%1 needs the Text tool's caret or a selection.").arg(command));
    else if (*done == Result::LastRowNotBlank)
        m_status->showNote(tr("Cannot insert a line: the picture keeps its size, and its last row is not blank."));
    else if (*done == Result::LastColumnNotBlank)
        m_status->showNote(
            tr("Cannot insert a column: the picture keeps its size, and its last column is not blank in these rows."));
}

void TForm1::InsertLine1Click()
{
    showLineEdit(m_canvas->editLines(CanvasController::LinesOp::InsertLine), tr("Insert line"));
}

void TForm1::DeleteLine1Click()
{
    showLineEdit(m_canvas->editLines(CanvasController::LinesOp::DeleteLine), tr("Delete line"));
}

void TForm1::InsertColumn1Click()
{
    showLineEdit(m_canvas->editLines(CanvasController::LinesOp::InsertColumn), tr("Insert column"));
}

void TForm1::DeleteColumn1Click()
{
    showLineEdit(m_canvas->editLines(CanvasController::LinesOp::DeleteColumn), tr("Delete column"));
}

void TForm1::nudge(int rows, int cols)
{
    m_canvas->nudge(rows, cols);
}

void TForm1::Copy1Click()
{
    m_clipboard->copy();
}

void TForm1::Cut1Click()
{
    m_clipboard->cut();
}

void TForm1::Paste1Click()
{
    m_clipboard->paste();
}

void TForm1::Delete1Click()
{
    m_clipboard->remove();
}

void TForm1::FlipH1Click()
{
    m_canvas->flip(nfo::Axis::Horizontal);
}

void TForm1::FlipV1Click()
{
    m_canvas->flip(nfo::Axis::Vertical);
}

void TForm1::Size1Click()
{
    if (const auto size = AskPictureSize(this, m_document->Cells().width(), m_document->Cells().height()))
        resizePicture(size->width(), size->height());
}

bool TForm1::resizePicture(int cols, int rows)
{
    m_canvas->layDownPending();
    return MayRemoveCells(this, m_document->cellsLostTo(cols, rows), cols, rows) && m_document->resize(cols, rows);
}

void TForm1::LetteringClick()
{
    m_canvas->layDownPending();
    LetteringDialog dialog(this, canvasAtlas());
    if (dialog.exec() != QDialog::Accepted)
        return;
    placeLettering(dialog.block(), dialog.fontName());
}

void TForm1::placeLettering(const Block &block, const QString &font)
{
    const auto caret = m_canvas->textMode() ? m_canvas->text().caret() : std::nullopt;
    const nfo::Cell at = caret ? *caret : m_canvas->firstVisibleCell();
    // A text document widens for it, as far as a picture can; a grid picture keeps its size.
    const nfo::Grid &cells = m_document->Cells();
    const int wanted = std::min(nfo::MaxCols, at.col + block.cols);
    if (m_document->textFormat() && wanted > cells.width())
        m_document->resize(wanted, cells.height());
    const int clipped = m_canvas->paste(block, at);
    m_status->showNote(clipped > 0 ? tr("Lettering in %1, floating; %2 cells lie beyond the edge.").arg(font).arg(clipped)
                                   : tr("Lettering in %1, floating: drag it, then Enter or a click outside lays it down.")
                                         .arg(font));
}
