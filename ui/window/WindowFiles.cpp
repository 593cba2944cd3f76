// The window's File menu and what reaches it from outside: load, save,
// import and export, drops, recovery and closing.
#include "UMain.h"

#include "CanvasController.h"
#include "Document.h"
#include "FileCommands.h"
#include "MainActions.h"
#include "Recovery.h"
#include "StatusPanel.h"

#include <QCloseEvent>

// ---- Files -------------------------------------------------------------------

bool TForm1::Saveas1Click()
{
    // The result comes from the file commands and goes back to the caller unchanged, as it does
    // for Save1Click.
    return m_files->saveAs();
}

bool TForm1::Save1Click()
{
    return m_files->save();
}

void TForm1::Load1Click()
{
    m_files->load();
}

void TForm1::New1Click()
{
    m_files->newPicture();
}

void TForm1::SelectAll1Click()
{
    // The tool is switched first, so that Select is already the current tool when the canvas makes
    // the selection.
    useTool(ToolKind::Select);
    m_canvas->selectAll();
}

void TForm1::N1Click()
{
    m_files->exportPicture();
}

void TForm1::Import1Click()
{
    m_files->importText();
}

void TForm1::ExportText1Click()
{
    m_files->exportText();
}

bool TForm1::openFile(const QString &path)
{
    return m_files->openFile(path);
}

bool TForm1::openFiles(const QStringList &paths)
{
    return m_files->openFiles(paths, false);
}

// Takes its path from the caller, unlike Import1Click, and ends in the same openText call that
// recover uses for a text file.
bool TForm1::importText(const QString &path)
{
    return m_files->openText(path);
}

bool TForm1::exportText(const QString &path, nfo::FileFormat format)
{
    return m_files->exportTextTo(path, format);
}

bool TForm1::isModified() const
{
    return m_files->isModified();
}

bool TForm1::exporting() const
{
    return m_files->exporting();
}

QString TForm1::currentFile() const
{
    return m_document->path();
}

QFileDialog *TForm1::od1() { return m_files->dialogs().od1(); }
QFileDialog *TForm1::sd1() { return m_files->dialogs().sd1(); }
QFileDialog *TForm1::spd1() { return m_files->dialogs().spd1(); }
QFileDialog *TForm1::tid1() { return m_files->dialogs().tid1(); }
QFileDialog *TForm1::ted1() { return m_files->dialogs().ted1(); }

// The file commands decide whether the window may close and answer through the event. A refused
// close leaves the journal running and stores no session.
void TForm1::closeEvent(QCloseEvent *event)
{
    m_files->close(event);
    if (event->isAccepted()) {
        m_journal->end();
        saveSession();
    }
}

bool TForm1::recover(const nfo::JournalContents &journal)
{
    if (!journal.start)
        return false;
    const nfo::JournalStart &start = *journal.start;
    // The file itself when it is as it was, so that a save writes it back as
    // before, with the journal's picture where the file reads back otherwise
    // (a new picture saved as text holds only its lines); else the picture
    // the journal holds, in no file.
    bool asFile = false;
    if (!start.path.isEmpty() && start.stamp && nfo::StampOf(start.path) == start.stamp && nfo::NameIsValid(start.path))
        asFile = start.text ? m_files->openText(start.path) : m_files->openFile(start.path);
    if (asFile && !(m_document->Cells() == start.picture))
        m_document->takePicture(start.picture);
    if (!asFile)
        m_files->beginUntitled(start.picture, start.text);
    const int replayed = nfo::ReplayJournal(journal, *m_document);
    const int steps = int(journal.entries.size());
    QStringList said{replayed == steps
                         ? tr("Recovered %1 of %2 steps.").arg(replayed).arg(steps)
                         : tr("Recovered %1 of %2 steps; the rest did not fit the picture and were left out.")
                               .arg(replayed)
                               .arg(steps)};
    if (!start.path.isEmpty() && !asFile)
        said << tr("\"%1\" changed on disk since, or is gone: the recovered picture is untitled.").arg(start.path);
    m_status->showLastingNote(said.join(QLatin1Char(' ')));
    return true;
}

void TForm1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // A palette change can arrive while m_actions is still null, hence the test.
    if (event->type() == QEvent::PaletteChange && m_actions)
        m_actions->showToolPictures();
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering and moving share one handler, so a drag is judged the same way at the edge as
    // inside.
    m_files->dragMove(event);
}

void TForm1::dragMoveEvent(QDragMoveEvent *event)
{
    m_files->dragMove(event);
}

void TForm1::dropEvent(QDropEvent *event)
{
    m_files->drop(event);
}

void TForm1::Exit1Click()
{
    // Goes through closeEvent, so leaving by the menu can be refused just like closing the window.
    close();
}
