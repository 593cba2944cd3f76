// The window's Edit menu: undo, the typing modes, lines and columns, the
// clipboard, flips and the picture's size.
#include "UMain.h"

#include "CanvasController.h"
#include "ClipboardCommands.h"
#include "Document.h"
#include "Application.h"
#include "FileCommands.h"
#include "FileDialogs.h"
#include "Formats.h"
#include "LetteringDialog.h"
#include "PictureGlyphs.h"
#include "PictureImportDialog.h"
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
    // The action has already flipped its check mark when this runs, so the mark is the new state,
    // for the canvas and the status bar alike.
    m_canvas->setOver(Over1->isChecked());
    m_status->showOver(Over1->isChecked());
}

void TForm1::CentreLine1Click()
{
    if (!m_canvas->centreLine())
        m_status->showNote(tr("Centre line needs the Text tool's caret or a selection."));
}

// Turns the outcome of editLines into a note. An empty value means there was no caret or selection
// to act on, and the command's name fills the text, as in "Delete line needs...". The two blocked
// insertions have their own texts; any other outcome shows no note.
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
    // The inner call does the edit; showLineEdit only reports on it.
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
    // A dialog that gives no size leaves the picture as it is.
    if (const auto size = AskPictureSize(this, m_document->Cells().width(), m_document->Cells().height()))
        resizePicture(size->width(), size->height());
}

bool TForm1::resizePicture(int cols, int rows)
{
    // Comes before the count, so that a floating piece is part of the picture when lost cells are
    // looked for. It stays laid down even if the user then declines.
    m_canvas->layDownPending();
    // The order is count, ask, resize: a refusal stops at the && and the document is not resized.
    // Going from 80 to 60 columns, for example, puts the 20 rightmost columns at stake. The result
    // is true only if the document took the new size.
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

int TForm1::placeFloating(const Block &block, nfo::Cell at)
{
    return m_canvas->paste(block, at, 0, true);
}

void TForm1::ImportPicture1Click()
{
    m_canvas->layDownPending();
    QFileDialog *dialog = m_files->dialogs().pid1();
    FileDialogs::StartIn(dialog, m_document->path());
    if (const auto path = FileDialogs::Run(dialog))
        importPicture(*path);
}

QImage TForm1::readImage(const QString &path, const QString &failure)
{
    try {
        if (!nfo::NameIsValid(path))
            throw nfo::PictureError(tr("this system cannot spell its name"));
        return nfo::ReadPictureImage(path);
    } catch (const nfo::PictureError &e) {
        Application::ShowError(failure.arg(QDir::toNativeSeparators(path), QString::fromStdString(e.what())), this);
        return {};
    }
}

bool TForm1::importPicture(const QString &path)
{
    QImage picture = readImage(path, tr("Cannot import \"%1\": %2."));
    if (picture.isNull())
        return false;
    PictureImportDialog dialog(this, std::move(picture), QDir::toNativeSeparators(path), *canvasAtlas(),
                               m_document->Cells().width());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const nfo::Grid &cells = dialog.cells();
    const int clipped = placeFloating(Block::Lift(cells, cells.bounds()), m_canvas->firstVisibleCell());
    const QString name = QFileInfo(path).fileName();
    m_status->showNote(clipped > 0 ? tr("%1 in glyphs, floating; %2 cells lie beyond the edge.").arg(name).arg(clipped)
                                   : tr("%1 in glyphs, floating: drag it, then Enter or a click outside lays it down.")
                                         .arg(name));
    return true;
}

void TForm1::placeLettering(const Block &block, const QString &font)
{
    const auto caret = m_canvas->textMode() ? m_canvas->text().caret() : std::nullopt;
    const int clipped = placeFloating(block, caret ? *caret : m_canvas->firstVisibleCell());
    m_status->showNote(clipped > 0 ? tr("Lettering in %1, floating; %2 cells lie beyond the edge.").arg(font).arg(clipped)
                                   : tr("Lettering in %1, floating: drag it, then Enter or a click outside lays it down.")
                                         .arg(font));
}
