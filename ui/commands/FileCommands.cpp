#include "FileCommands.h"

#include "Application.h"
#include "CanvasRenderer.h"
#include "Document.h"
#include "FileMessages.h"
#include "Formats.h"
#include "ImageView.h"
#include "PictureExport.h"
#include "TextCodec.h"

#include "WindowText.h"
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <sys/stat.h>

namespace {

using nfo::FileFormat;
// What a name typed in the save dialog can select. The image formats are left out, so an image
// extension cannot turn a save into a picture export.
constexpr FileFormat PictureFormats[] = {FileFormat::Grid, FileFormat::Cp437Text, FileFormat::Utf8Text};
constexpr FileFormat ImageFormats[] = {FileFormat::Png, FileFormat::Bmp};
constexpr FileFormat TextFormats[] = {FileFormat::Cp437Text, FileFormat::Utf8Text};

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// an encoding is added. A value outside the enumerators gives an empty name.
QString EncodingName(nfo::TextEncoding encoding)
{
    switch (encoding) {
    case nfo::TextEncoding::Cp437: return Tr("code page 437");
    case nfo::TextEncoding::Utf8: return Tr("UTF-8");
    case nfo::TextEncoding::Utf16LE: return Tr("UTF-16 LE");
    case nfo::TextEncoding::Utf16BE: return Tr("UTF-16 BE");
    }
    return {};
}

// The verb is part of the phrase, so that the sentence it goes into agrees in number: 1 gives "1
// control code was" and 3 gives "3 control codes were", each followed by "written as spaces".
QString Cells(int count)
{
    return count == 1 ? Tr("1 control code was") : Tr("%1 control codes were").arg(count);
}

// Null data, data without URLs and URLs that are all remote give an empty list, which the drag and
// drop handlers take as a reason to refuse. The order is kept, since the first file is the one
// opened.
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

// The window is the Qt parent and so deletes this object. The document, the renderer and the
// canvas are only referred to, and must outlive any command that runs.
FileCommands::FileCommands(QMainWindow *window, nfo::Document &document, nfo::CanvasRenderer &renderer,
                           ImageView *canvas)
    : QObject(window), m_window(window), m_document(document), m_renderer(renderer), m_canvas(canvas),
      m_dialogs(window)
{
    // showModified() works the mark out anew, because the document's own flag leaves out
    // m_pending.
    connect(&document, &nfo::Document::modifiedChanged, this, &FileCommands::showModified);
}

bool FileCommands::isModified() const
{
    return m_document.isModified() || m_pending;
}

// Clearing the pending state does not by itself clear the window's mark: if the document is
// modified as well, isModified() stays true.
void FileCommands::setPending(bool pending)
{
    m_pending = pending;
    showModified();
}

void FileCommands::showModified()
{
    m_window->setWindowModified(isModified());
}

void FileCommands::setCurrentFile()
{
    m_window->setWindowFilePath(m_document.path());
    const QString &name = m_document.name();
    m_window->setWindowTitle(name.isEmpty() ? Tr("Untitled[*]") : name + QStringLiteral("[*]"));
    showModified();
}

// True means that the caller may drop the picture: nothing was unsaved, the save succeeded, or the
// user chose to discard. Escape counts as Cancel and gives false.
bool FileCommands::maybeSave()
{
    if (!isModified())
        return true;
    const QString name = m_document.name().isEmpty() ? Tr("Untitled") : m_document.name();
    auto box = Application::PlainBox(QMessageBox::Warning,
                                     Tr("\"%1\" has been modified.\nDo you want to save your changes?").arg(name),
                                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, m_window);
    const int answer = box->exec();
    // A save that fails, or is cancelled in one of its own questions, gives false too, so the
    // caller stops and the picture is not lost.
    if (answer == QMessageBox::Save)
        return save();
    return answer == QMessageBox::Discard;
}

// Settling comes first because it can change the document, and maybeSave() has to judge the
// result. That needs slots that run directly, before the emit returns.
bool FileCommands::mayLeave()
{
    emit settleRequested();
    return maybeSave();
}

// A refused target ends here with an error. Otherwise all the reasons for caution are gathered
// into one question, and with none the answer is true without a box. With `chosen` false, as when
// saving to the picture's own file, mere existence is no reason, but other names, another owner
// and read-only still are.
bool FileCommands::mayReplace(const QString &path, bool chosen)
{
    nfo::ReplaceEffects effects;
    if (auto refused = nfo::CheckTarget(path, &effects)) {
        Application::ShowError(FileErrorText(*refused, path), m_window);
        return false;
    }
    QStringList warnings;
    // Asked here, in plain text and about the name that will be written:
    // Qt's own question shows a name as markup, and comes before an extension is added.
    struct stat st {};
    // stat() follows links: a link to an existing file counts as existing, a link to nothing does
    // not.
    const bool replaces = chosen && ::stat(QFile::encodeName(path).constData(), &st) == 0;
    if (replaces)
        warnings << Tr("\"%1\" already exists. Do you want to replace it?").arg(path);
    if (effects.otherNames == 1)
        warnings << Tr("\"%1\" has 1 other name; saving replaces only this one.").arg(path);
    else if (effects.otherNames > 1)
        warnings << Tr("\"%1\" has %2 other names; saving replaces only this one.").arg(path).arg(effects.otherNames);
    if (effects.ownerChanges)
        warnings << Tr("\"%1\" belongs to another user or group; the saved file will belong to you.").arg(path);
    if (effects.readOnly)
        warnings << Tr("\"%1\" is read-only; the saved file will be read-only too.").arg(path);
    if (warnings.isEmpty())
        return true;
    auto box = Application::PlainBox(QMessageBox::Warning, warnings.join(QLatin1Char('\n')),
                                     replaces ? QMessageBox::Cancel : QMessageBox::Save | QMessageBox::Cancel, m_window);
    QAbstractButton *yes = replaces ? box->addButton(Tr("&Replace"), QMessageBox::AcceptRole)
                                    : box->button(QMessageBox::Save);
    box->setDefaultButton(QMessageBox::Cancel);
    box->exec();
    // The clicked button is compared, not the result of exec(), because a button added with its
    // own text has no standard value to test for.
    return box->clickedButton() == yes;
}

bool FileCommands::askToSave(const QString &question)
{
    auto box = Application::PlainBox(QMessageBox::Warning, question, QMessageBox::Save | QMessageBox::Cancel, m_window);
    box->setDefaultButton(QMessageBox::Cancel);
    return box->exec() == QMessageBox::Save;
}

bool FileCommands::saveTo(const QString &path, const std::optional<nfo::TextFormat> &format, bool chosen)
{
    const nfo::Grid &cells = m_document.Cells();
    const QString name = QFileInfo(path).fileName();
    if (const auto refused = nfo::WriteRefusal(nfo::FormatOf(format), cells)) {
        Application::ShowError(
            Tr("Cannot save \"%1\" as a grid file. %2. Save it as text (.nfo or .txt) instead.").arg(path, *refused),
            m_window);
        return false;
    }
    // What the open could not show is kept, but a write that would cut it asks first.
    if (!format && m_gridBytes > nfo::GridBytes && path == m_document.path()
        && !askToSave(Tr("\"%1\" is %2 bytes long, and a grid file holds %3: saving writes the picture's %3 and "
                         "leaves out the %4 after them. Save anyway?")
                          .arg(name)
                          .arg(m_gridBytes)
                          .arg(nfo::GridBytes)
                          .arg(m_gridBytes - nfo::GridBytes)))
        return false;
    if (!mayReplace(path, chosen))
        return false;
    if (const auto loss = nfo::LineLossText(cells, format); loss && !askToSave(*loss + Tr(" Save anyway?")))
        return false;
    const int spaces = writeAsSpaces(format);
    if (spaces < 0)
        return false;
    if (auto error = nfo::WritePicture(path, m_document.Cells(), format)) {
        Application::ShowError(FileErrorText(*error, path), m_window);
        emit note(Tr("\"%1\" was not saved.").arg(name));
        return false;
    }
    m_document.savedAs(path, format);
    m_stamp = nfo::StampOf(path);
    if (!format)
        m_gridBytes = nfo::GridBytes;
    setCurrentFile();
    emit saved();
    emit note(spaces > 0 ? Tr("Saved \"%1\"; %2 written as spaces, as the picture now shows.").arg(name, Cells(spaces))
                         : Tr("Saved \"%1\".").arg(name));
    return true;
}

void FileCommands::newPicture()
{
    if (!mayLeave())
        return;
    m_document.reset();
    beganWithoutFile();
}

// The document must already have an empty path, since setCurrentFile() takes the title from it.
// Without a stamp save() has nothing to compare, and with a length of 0 saveTo() never asks about
// cut bytes.
void FileCommands::beganWithoutFile()
{
    m_stamp.reset();
    m_gridBytes = 0;
    setCurrentFile();
    emit opened();
}

void FileCommands::beginUntitled(const nfo::Grid &picture, bool asText)
{
    if (asText)
        m_document.openText(picture, QString(), nfo::TextFormat{});
    else
        m_document.openGrid(picture, QString());
    m_document.markUnsaved();
    beganWithoutFile();
}

bool FileCommands::saveAs()
{
    emit settleRequested();
    return saveToChosen();
}

// Without a path this becomes a save under a chosen name. The disk check needs both stamps: if the
// picture has none, or none can be had from the path now, the save goes on without that question.
bool FileCommands::save()
{
    emit settleRequested();
    const QString &path = m_document.path();
    if (path.isEmpty())
        return saveToChosen();
    // The file is still the one this picture was read from or last written to, or the user says what to do.
    if (const auto now = nfo::StampOf(path); now && m_stamp && *now != *m_stamp) {
        auto box = Application::PlainBox(
            QMessageBox::Warning,
            Tr("\"%1\" changed on disk since it was opened. Replace it with this picture?").arg(QFileInfo(path).fileName()),
            QMessageBox::Cancel, m_window);
        QAbstractButton *replace = box->addButton(Tr("&Replace"), QMessageBox::AcceptRole);
        QAbstractButton *saveAs = box->addButton(Tr("Save &as..."), QMessageBox::ActionRole);
        box->setDefaultButton(QMessageBox::Cancel);
        box->exec();
        // Pending work was settled at the top, so this goes straight to saveToChosen(). The local
        // `saveAs` hides the method of that name here.
        if (box->clickedButton() == saveAs)
            return saveToChosen();
        if (box->clickedButton() != replace)
            return false;
    }
    // The name is not newly chosen, so its existence alone raises no question in mayReplace().
    return saveTo(path, m_document.textFormat(), false);
}

// The extension outranks the filter: `art.nfo` typed under the grid filter is saved as text, while
// a name whose extension is not recognised takes the filter's format.
bool FileCommands::saveToChosen()
{
    QFileDialog *dialog = m_dialogs.sd1();
    m_dialogs.offer(dialog, m_document.path(), m_document.name(), nfo::FormatOf(m_document.textFormat()));
    const auto path = FileDialogs::Run(dialog);
    if (!path)
        return false;
    // The extension decides; the filter only for other names.
    const FileFormat format = nfo::FormatNamed(*path, PictureFormats).value_or(m_dialogs.chosenFormat(dialog));
    return saveTo(*path, nfo::TextFormatFor(format, m_document.textFormat()), true);
}

void FileCommands::load()
{
    if (!mayLeave())
        return;
    FileDialogs::StartIn(m_dialogs.od1(), m_document.path());
    if (auto path = FileDialogs::Run(m_dialogs.od1())) {
        open(nfo::NameToLoad(*path));
        return;
    }
    // Cancelled, the canvas is still drawn anew from the grid.
    m_renderer.redrawAll();
}

bool FileCommands::open(const QString &path, bool asText)
{
    if (!nfo::NameIsValid(path)) {
        Application::ShowError(InvalidNameText(path), m_window);
        return false;
    }
    nfo::OpenedFile opened;
    if (auto error = asText ? nfo::ReadText(path, opened) : nfo::ReadPicture(path, m_document.Cells(), opened)) {
        Application::ShowError(FileErrorText(*error, path), m_window);
        return false;
    }
    const QString name = QFileInfo(path).fileName();
    m_stamp = nfo::StampOf(path);
    if (!opened.text) {
        // A short file leaves the old picture's cells after its own: they are not in the file.
        m_document.openGrid(opened.cells, path, &opened.fileCells);
        m_gridBytes = opened.gridBytes;
        setCurrentFile();
        emit this->opened();
        if (opened.gridBytes > nfo::GridBytes)
            emit note(Tr("\"%1\" is %2 bytes long; a grid file holds %3, and only those were loaded.")
                          .arg(name)
                          .arg(opened.gridBytes)
                          .arg(nfo::GridBytes));
        return true;
    }
    m_gridBytes = 0;
    m_document.openText(opened.cells, path, *opened.text);
    setCurrentFile();
    const QString encoding = EncodingName(opened.text->encoding);
    QString said = opened.details.macBinary
                       ? Tr("\"%1\" began with a MacBinary header; it was skipped, and the text read as %2.")
                             .arg(name, encoding)
                       : Tr("Opened \"%1\" as %2 text.").arg(name, encoding);
    for (const QString &more : {TextEndNote(opened.details, true), TextAnsiNote(opened.details, true)})
        if (!more.isEmpty())
            said += QLatin1Char(' ') + more;
    // Before the window hears of it: what it adds about the picture follows this.
    emit note(said);
    emit this->opened();
    if (const QStringList changes = TextOpenChanges(opened.details, true); !changes.isEmpty())
        Application::PlainBox(QMessageBox::Information,
                              Tr("\"%1\" was opened with changes:").arg(path) + QLatin1Char('\n')
                                  + changes.join(QLatin1Char('\n')),
                              QMessageBox::Ok, m_window)
            ->exec();
    return true;
}

// Returns while the export is still running; its outcome arrives in the slot that exporter()
// connects. The document's file and modified state are not touched by the export.
void FileCommands::exportPicture()
{
    emit settleRequested();
    if (!m_canvas->hasPicture()) {
        emit note(Tr("Nothing to export: the canvas has no picture yet."));
        return;
    }
    // One at a time: the next would race the first for the status bar, and maybe for the file.
    if (exporting()) {
        emit note(Tr("\"%1\" is still being exported: wait for it, or cancel it.")
                      .arg(QFileInfo(m_export->path()).fileName()));
        return;
    }
    QFileDialog *dialog = m_dialogs.spd1();
    // A picture of a file is offered as a PNG of its name, beside it.
    if (const QString &file = m_document.path(); !file.isEmpty())
        m_dialogs.offer(dialog, file, QFileInfo(file).completeBaseName() + QStringLiteral(".png"), FileFormat::Png);
    auto path = FileDialogs::Run(dialog);
    if (!path)
        return;
    // A typed .png or .bmp decides; any other name takes the chosen filter's format and extension.
    auto format = nfo::FormatNamed(*path, ImageFormats);
    if (!format) {
        // The extension is appended, not exchanged: `art.v2` under the PNG filter becomes
        // `art.v2.png`. It has to happen before mayReplace(), which must check the final name.
        format = m_dialogs.chosenFormat(dialog);
        *path += QLatin1Char('.') + QLatin1String(nfo::Info(*format).extensions.front());
    }
    if (!mayReplace(*path, true))
        return;
    // The canvas's own pixels, shared until the canvas next changes; of a
    // large one, which the canvas holds only in part, the whole picture drawn
    // anew a band at a time from a copy of the cells.
    exporter().start(*path, *format,
                     m_canvas->banded() ? m_renderer.pictureSnapshot() : nfo::LinesOf(m_canvas->picture()));
    emit note(Tr("Exporting \"%1\"...").arg(QFileInfo(*path).fileName()));
}

// Made at the first export and kept. The early return also keeps the slot connected only once; a
// second connection would report each export twice.
PictureExport &FileCommands::exporter()
{
    if (m_export)
        return *m_export;
    m_export = new PictureExport(m_window->statusBar());
    connect(m_export, &PictureExport::finished, this,
            [this](const QString &path, const std::optional<nfo::FileError> &error, bool cancelled) {
                const QString name = QFileInfo(path).fileName();
                if (cancelled) {
                    emit note(Tr("Cancelled the export of \"%1\": nothing was written.").arg(name));
                } else if (error) {
                    Application::ShowError(FileErrorText(*error, path), m_window);
                    emit note(Tr("\"%1\" was not exported.").arg(name));
                } else {
                    emit note(Tr("Exported \"%1\".").arg(name));
                }
                // Reached however the export ended, cancelled or failed included. The flag is
                // cleared before close(), so that if the user then decides to stay, a later export
                // does not close the window.
                if (std::exchange(m_closeAfterExport, false))
                    m_window->close();
            });
    return *m_export;
}

bool FileCommands::exporting() const
{
    return m_export && m_export->running();
}

bool FileCommands::cancelShownExport()
{
    return m_export && m_export->cancelShown();
}

// Waiting gives false now and closes later through m_closeAfterExport, cancelling the export gives
// true, and the box's own Cancel leaves the export running and the window open.
bool FileCommands::mayStopExport()
{
    if (!m_export || !m_export->running())
        return true;
    auto box = Application::PlainBox(
        QMessageBox::Question,
        Tr("\"%1\" is still being exported.").arg(QFileInfo(m_export->path()).fileName()), QMessageBox::NoButton,
        m_window);
    QPushButton *wait = box->addButton(Tr("&Wait, then close"), QMessageBox::AcceptRole);
    QPushButton *stop = box->addButton(Tr("&Cancel the export"), QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    QPushButton *stay = qobject_cast<QPushButton *>(box->button(QMessageBox::Cancel));
    box->setDefaultButton(wait);
    box->exec();
    // The export may have ended while the question was up: there is nothing left to wait for.
    if (!m_export->running())
        return box->clickedButton() != stay;
    // Set only after the check that the export still runs. Set later than its end, the flag would
    // find no finished signal to act on and would close the window after some later export.
    if (box->clickedButton() == wait) {
        // The window closes once the export ends, still asking about unsaved changes.
        m_closeAfterExport = true;
        return false;
    }
    if (box->clickedButton() != stop)
        return false;
    // The wait makes sure that true is returned only once the export has ended, since the caller
    // may close the window straight away.
    m_export->cancel();
    m_export->wait();
    return true;
}

// The question about unsaved changes comes before the dialog, since openText() does not ask it.
void FileCommands::importText()
{
    if (!mayLeave())
        return;
    FileDialogs::StartIn(m_dialogs.tid1(), m_document.path());
    if (auto path = FileDialogs::Run(m_dialogs.tid1()))
        openText(*path);
}

// The name does not choose the reader here: even a file ending in .vkl is read as text.
bool FileCommands::openText(const QString &path)
{
    return open(path, true);
}

void FileCommands::exportText()
{
    emit settleRequested();
    // For a grid document the name is empty, so the dialog starts in its folder but suggests no
    // file. Grid is not among this dialog's formats either, so the filter stays as it was left.
    m_dialogs.offer(m_dialogs.ted1(), m_document.path(), m_document.textFormat() ? m_document.name() : QString(),
                    nfo::FormatOf(m_document.textFormat()));
    if (const auto path = FileDialogs::Run(m_dialogs.ted1()))
        exportTextTo(*path, m_dialogs.chosenFormat(m_dialogs.ted1()), true);
}

// A grid save passes no format. `*format` further down relies on CellsToAskAbout() counting
// nothing in that case, so that the function has already returned 0.
int FileCommands::writeAsSpaces(const std::optional<nfo::TextFormat> &format)
{
    const nfo::UnsafeCells unsafe = nfo::CellsToAskAbout(m_document.Cells(), format);
    if (unsafe.count == 0)
        return 0;
    auto box = Application::PlainBox(QMessageBox::Question,
                                     nfo::UnsafeCellsText(unsafe)
                                         + Tr(": a viewer would take it for a tab, a line end, an end of file or an "
                                              "escape. The first is at column %1, row %2.\nWrite them as spaces?")
                                               .arg(unsafe.first.col)
                                               .arg(unsafe.first.row),
                                     QMessageBox::Cancel, m_window);
    QPushButton *spaces = box->addButton(Tr("Write as &spaces"), QMessageBox::AcceptRole);
    box->setDefaultButton(spaces);
    box->exec();
    if (box->clickedButton() != spaces)
        return -1;
    // The picture shows what the file will hold, as a step of its own.
    nfo::Edit edit;
    // All the replacements go into one edit and are committed together, before the caller encodes
    // or writes the cells.
    for (const nfo::Cell cell : nfo::CellsWrittenAsSpaces(m_document.Cells(), *format))
        edit.put(m_document.Cells(), cell, nfo::BlankChar);
    m_document.commit(edit, nfo::StepKind::Spaces);
    return unsafe.count;
}

// The document keeps its own path, format and stamp: this writes a copy, not the picture's file.
// The picture can still become modified, through the step that turns codes into spaces.
bool FileCommands::exportTextTo(const QString &path, nfo::FileFormat format, bool chosen)
{
    // A typed extension decides over the chosen filter.
    format = nfo::FormatNamed(path, TextFormats).value_or(format);
    // The result is used below without a check, so `format` must be one of the text formats.
    const auto text = nfo::TextFormatFor(format, std::nullopt);
    // -1 stands for a refused or declined target as well as for a cancelled question about codes,
    // so one test covers both. The target is settled first, so the picture does not change for a
    // file that will not be written.
    const int spaces = mayReplace(path, chosen) ? writeAsSpaces(text) : -1;
    if (spaces < 0)
        return false;
    const std::string bytes = nfo::EncodeText(m_document.Cells(), text->encoding);
    const QString name = QFileInfo(path).fileName();
    // The view only points into `bytes`, which lives past the call. The explicit length keeps a
    // zero byte from ending the text early.
    if (auto error = nfo::WriteFileAtomically(path, QByteArrayView(bytes.data(), qsizetype(bytes.size())))) {
        Application::ShowError(FileErrorText(*error, path), m_window);
        emit note(Tr("\"%1\" was not exported.").arg(name));
        return false;
    }
    emit note(spaces > 0 ? Tr("Exported \"%1\"; %2 written as spaces, as the picture now shows.").arg(name, Cells(spaces))
                         : Tr("Exported \"%1\".").arg(name));
    return true;
}

// The export is asked about first. If the user waits for it, unsaved changes are not asked about
// yet: the close that follows the export comes through here again. If the user cancels the export
// but then stays, the export remains cancelled.
void FileCommands::close(QCloseEvent *event)
{
    if (mayStopExport() && mayLeave())
        event->accept();
    else
        event->ignore();
}

bool FileCommands::openAfterAsking(const QString &path)
{
    return mayLeave() && open(path);
}

// Settles pending work but does not ask about unsaved changes, so a caller with a picture to lose
// asks first, as drop() does.
bool FileCommands::openFile(const QString &path)
{
    emit settleRequested();
    return open(path);
}

bool FileCommands::openFiles(const QStringList &files, bool dropped)
{
    if (files.isEmpty())
        return false;
    const bool opened = openFile(files.front());
    // This note comes after those of the open, and also when the open failed. The count includes
    // the opened file: three dropped files give "3 files were dropped".
    if (files.size() > 1)
        emit note((dropped ? Tr("%1 files were dropped; only the first, \"%2\", was opened.")
                           : Tr("%1 files were named; only the first, \"%2\", was opened."))
                      .arg(files.size())
                      .arg(QFileInfo(files.front()).fileName()));
    return opened;
}

// Only local files; the pointer shows any other drop as refused.
void FileCommands::dragMove(QDragMoveEvent *event)
{
    if (!LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileCommands::drop(QDropEvent *event)
{
    // Taken out now and captured by copy, since the event and its data are gone by the time the
    // timer fires.
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The question about unsaved changes waits until the drop is over: the
    // program it came from waits for the drop's answer.
    QTimer::singleShot(0, this, [this, files] {
        // Asked here because openFiles() would replace the picture without a question. Bound to
        // `this`, the call is dropped if the object is destroyed first.
        if (mayLeave())
            openFiles(files, true);
    });
}
