/*
 * Carries out the commands that open, save, import and export pictures, with the questions and
 * error boxes around them. A command that would lose the current picture runs mayLeave(), which
 * has pending work laid down and then offers to save. Reading then goes through open(), which
 * picks loadGrid() or openText() by extension. Saving goes through saveTo(), which puts its
 * questions before the document writes anything. After a successful load or save, setCurrentFile()
 * copies the document's path and name to the window. The modified mark joins the document's own
 * flag with m_pending, so a change to either has to reach showModified().
 */
#include "FileCommands.h"

#include "Application.h"
#include "BmpWriter.h"
#include "CanvasRenderer.h"
#include "Document.h"
#include "FileMessages.h"
#include "GridFile.h"
#include "ImageView.h"
#include "PngWriter.h"
#include "TextCodec.h"

#include "WindowText.h"
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <sys/stat.h>

namespace {

// What a name's extension says a file is; none when it says nothing.
enum class NamedAs { Grid, Nfo, Utf8 };
// Only the last extension counts, in any case of letters: "ART.NFO" gives Nfo, while "art.nfo.bak"
// gives none. The grid test comes first and so wins over the text extensions.
std::optional<NamedAs> KindOfName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (nfo::IsGridFileName(path))
        return NamedAs::Grid;
    if (suffix == QLatin1String("nfo") || suffix == QLatin1String("asc") || suffix == QLatin1String("diz"))
        return NamedAs::Nfo;
    if (suffix == QLatin1String("txt"))
        return NamedAs::Utf8;
    return std::nullopt;
}

// The name is put into the notes shown after a text file is opened. A value outside the four cases
// gives an empty string.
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

// The text format a save as or an export writes: the picture's own SAUCE
// record goes along.
nfo::TextFormat NewTextFormat(nfo::TextEncoding encoding, const nfo::Document &document)
{
    // Only the encoding and the SAUCE record are set here; anything else in the format keeps its
    // default. A document without a text format passes on no record.
    nfo::TextFormat format;
    format.encoding = encoding;
    if (const auto &own = document.textFormat())
        format.sauce = own->sauce;
    return format;
}

// Missing data and data without URLs both give an empty list, which the drag and drop handlers
// take as a refusal.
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

// The window becomes the parent and so deletes this object. The document, renderer and canvas are
// only referred to and must outlive it.
FileCommands::FileCommands(QMainWindow *window, nfo::Document &document, nfo::CanvasRenderer &renderer,
                           ImageView *canvas)
    : QObject(window), m_window(window), m_document(document), m_renderer(renderer), m_canvas(canvas),
      m_dialogs(window)
{
    connect(&document, &nfo::Document::modifiedChanged, this, &FileCommands::showModified);
}

bool FileCommands::isModified() const
{
    // Either flag is enough: a document equal to its file still counts as unsaved while something
    // floats outside it.
    return m_document.isModified() || m_pending;
}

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
    // The path is set as well as the title; Qt shows an explicit title in preference to one made
    // from the path. The "[*]" is Qt's placeholder for the modified mark, which
    // setWindowModified() turns on and off, so the title must keep it.
    m_window->setWindowFilePath(m_document.path());
    const QString &name = m_document.name();
    m_window->setWindowTitle(name.isEmpty() ? Tr("Untitled[*]") : name + QStringLiteral("[*]"));
    showModified();
}

// True means the caller may go on: nothing was unsaved, the save succeeded, or the user chose to
// discard. A save that fails or is cancelled in its own dialog gives false, so the picture stays.
bool FileCommands::maybeSave()
{
    if (!isModified())
        return true;
    const QString name = m_document.name().isEmpty() ? Tr("Untitled") : m_document.name();
    auto box = Application::PlainBox(QMessageBox::Warning,
                                     Tr("\"%1\" has been modified.\nDo you want to save your changes?").arg(name),
                                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, m_window);
    const int answer = box->exec();
    if (answer == QMessageBox::Save)
        return save();
    return answer == QMessageBox::Discard;
}

bool FileCommands::mayLeave()
{
    // Must come before the question, since laying down a stroke or block can change the document
    // and so the answer of isModified(). The slots have to run within this emit; a queued
    // connection would act too late.
    emit settleRequested();
    return maybeSave();
}

// Runs before anything is written. CheckTarget() either refuses the path outright or fills in the
// side effects, and these are gathered into a single question. With chosen false, as when saving
// to the document's own path, the mere existence of the file is not asked about, but other names
// and a change of owner still are.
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
    // stat() follows links, so a link that leads nowhere does not count as an existing file here.
    const bool replaces = chosen && ::stat(QFile::encodeName(path).constData(), &st) == 0;
    if (replaces)
        warnings << Tr("\"%1\" already exists. Do you want to replace it?").arg(path);
    if (effects.otherNames == 1)
        warnings << Tr("\"%1\" has 1 other name; saving replaces only this one.").arg(path);
    else if (effects.otherNames > 1)
        warnings << Tr("\"%1\" has %2 other names; saving replaces only this one.").arg(path).arg(effects.otherNames);
    if (effects.ownerChanges)
        warnings << Tr("\"%1\" belongs to another user or group; the saved file will belong to you.").arg(path);
    if (warnings.isEmpty())
        return true;
    // When a file would be replaced, the box starts with Cancel alone and gets a Replace button;
    // for the other warnings the standard Save button serves. Cancel is the default in both cases,
    // and closing the box without pressing the yes button counts as no.
    auto box = Application::PlainBox(QMessageBox::Warning, warnings.join(QLatin1Char('\n')),
                                     replaces ? QMessageBox::Cancel : QMessageBox::Save | QMessageBox::Cancel, m_window);
    QAbstractButton *yes = replaces ? box->addButton(Tr("&Replace"), QMessageBox::AcceptRole)
                                    : box->button(QMessageBox::Save);
    box->setDefaultButton(QMessageBox::Cancel);
    box->exec();
    return box->clickedButton() == yes;
}

// A missing format means a grid file, which holds just one size, so another size is turned away
// before any question is asked. The window's name changes only after the write has succeeded.
bool FileCommands::saveTo(const QString &path, const std::optional<nfo::TextFormat> &format, bool chosen)
{
    if (!format && (m_document.Cells().width() != nfo::GridCols || m_document.Cells().height() != nfo::GridRows)) {
        Application::ShowError(Tr("Cannot save \"%1\" as a grid file. Grid files hold 80 x 50 cells; this picture "
                                  "is %2 x %3. Save it as text (.nfo or .txt) instead.")
                                   .arg(path)
                                   .arg(m_document.Cells().width())
                                   .arg(m_document.Cells().height()),
                               m_window);
        return false;
    }
    // The question about codes is for text alone and comes second, so a refused target never leads
    // to it.
    if (!mayReplace(path, chosen) || (format && !mayWriteAsText(format->encoding)))
        return false;
    if (auto error = m_document.saveAs(path, format)) {
        Application::ShowError(FileErrorText(*error, path), m_window);
        return false;
    }
    setCurrentFile();
    return true;
}

void FileCommands::newPicture()
{
    if (!mayLeave())
        return;
    m_document.reset();
    setCurrentFile();
}

bool FileCommands::saveAs()
{
    // Settled before the dialog opens, so that the size check and the write in saveTo() see the
    // finished picture.
    emit settleRequested();
    return saveToChosen();
}

bool FileCommands::save()
{
    emit settleRequested();
    // The format comes from the document and not from the extension, so a file goes back in the
    // encoding the document holds for it. A document without a path has to be given a name first.
    return m_document.path().isEmpty() ? saveToChosen() : saveTo(m_document.path(), m_document.textFormat(), false);
}

bool FileCommands::saveToChosen()
{
    QFileDialog *dialog = m_dialogs.sd1();
    const auto path = FileDialogs::Run(dialog);
    if (!path)
        return false;
    // The extension decides; the filter only for other names.
    NamedAs kind = KindOfName(*path).value_or(NamedAs::Grid);
    if (!KindOfName(*path)) {
        const qsizetype filter = FileDialogs::SelectedFilter(dialog);
        // The numbers are positions in the save dialog's filter list and must follow its order.
        // "art.dat" under filter 2 is written as UTF-8; under filter 0 or 3 it becomes a grid
        // file.
        kind = filter == 1 ? NamedAs::Nfo : filter == 2 ? NamedAs::Utf8 : NamedAs::Grid;
    }
    switch (kind) {
    case NamedAs::Grid: return saveTo(*path, std::nullopt, true);
    case NamedAs::Nfo: return saveTo(*path, NewTextFormat(nfo::TextEncoding::Cp437, m_document), true);
    case NamedAs::Utf8: return saveTo(*path, NewTextFormat(nfo::TextEncoding::Utf8, m_document), true);
    }
    return false;
}

void FileCommands::load()
{
    if (!mayLeave())
        return;
    if (auto path = FileDialogs::Run(m_dialogs.od1())) {
        // Only when nothing at all has that name: a dangling or looping link is reported as it is.
        struct stat st {};
        // lstat() looks at the link itself, so a dangling link counts as present and keeps its
        // name. "art" becomes "art.vkl" only if no entry "art" exists and the name has no
        // extension.
        if (::lstat(QFile::encodeName(*path).constData(), &st) != 0 && errno == ENOENT
            && QFileInfo(*path).suffix().isEmpty())
            *path += QStringLiteral(".vkl");
        open(*path);
        return;
    }
    // Cancelled, the canvas is still drawn anew from the grid.
    m_renderer.redrawAll();
}

// Names with an unknown extension, or none, go to openText(): an empty optional never equals Grid.
// Neither this nor the two readers ask about unsaved changes, so the caller must have done so.
bool FileCommands::open(const QString &path)
{
    // A name with a NUL, or that file names here cannot spell, would open another file than the one named.
    if (path.contains(QChar(0)) || QFile::decodeName(QFile::encodeName(path)) != path) {
        // Each NUL is shown as the replacement character, which keeps the rest of the name visible
        // in the message.
        Application::ShowError(Tr("Cannot open file \"%1\". Its name is not valid in the encoding of this system's "
                                  "file names.")
                                   .arg(QString(path).replace(QChar(0), QChar(0xFFFD))),
                               m_window);
        return false;
    }
    return KindOfName(path) == NamedAs::Grid ? loadGrid(path) : openText(path);
}

bool FileCommands::loadGrid(const QString &path)
{
    if (auto error = m_document.load(path, nfo::MaxGridFile)) {
        Application::ShowError(FileErrorText(*error, path), m_window);
        return false;
    }
    setCurrentFile();
    return true;
}

void FileCommands::exportPicture()
{
    // Pixels are taken from the canvas later on, so pending work has to be laid down first.
    emit settleRequested();
    QFileDialog *dialog = m_dialogs.spd1();
    auto path = FileDialogs::Run(dialog);
    if (!path || !m_canvas->hasPicture())
        return;
    // A typed .png or .bmp decides; any other name takes the chosen filter's format and extension.
    const QString suffix = QFileInfo(*path).suffix().toLower();
    bool png = suffix == QLatin1String("png");
    if (!png && suffix != QLatin1String("bmp")) {
        // Filter 1 is PNG and any other is BMP. The extension is added to the typed one, not put
        // in its place: "art.jpg" under the PNG filter becomes "art.jpg.png".
        png = FileDialogs::SelectedFilter(dialog) == 1;
        *path += png ? QStringLiteral(".png") : QStringLiteral(".bmp");
    }
    // Asked only now that the extension is final, so the check concerns the very name that is
    // written.
    if (!mayReplace(*path, true))
        return;
    // The canvas's own pixels; of a large one, which the canvas holds only in
    // part, the whole picture drawn anew a band at a time.
    const nfo::PictureLines picture =
        m_canvas->banded() ? m_renderer.pictureLines() : nfo::LinesOf(m_canvas->picture());
    if (auto error = png ? nfo::SavePng(*path, picture) : nfo::SaveBmp(*path, picture))
        Application::ShowError(FileErrorText(*error, *path), m_window);
}

void FileCommands::importText()
{
    if (!mayLeave())
        return;
    if (auto path = FileDialogs::Run(m_dialogs.tid1()))
        openText(*path);
}

// The document is touched only after the file has been read, so a read error leaves the current
// picture in place.
bool FileCommands::openText(const QString &path)
{
    QByteArray bytes;
    if (auto error = nfo::ReadSmallFile(path, nfo::MaxTextFile, bytes)) {
        Application::ShowError(FileErrorText(*error, path), m_window);
        return false;
    }
    const nfo::TextBlock block = nfo::DecodeText(nfo::AsBytes(bytes));
    // Releases the raw file before the document builds its picture. The block is still used below,
    // so it must not point into these bytes.
    bytes = QByteArray();
    m_document.openText(block.cells, path, block.format);
    setCurrentFile();
    const QString encoding = EncodingName(block.format.encoding);
    if (block.macBinary)
        emit note(Tr("\"%1\" began with a MacBinary header; it was skipped, and the text read as %2.")
                      .arg(QFileInfo(path).fileName(), encoding));
    else
        emit note(Tr("Opened \"%1\" as %2 text.").arg(QFileInfo(path).fileName(), encoding));
    // The note goes out before this box, because exec() does not return until the user closes it.
    if (const QStringList changes = TextOpenChanges(block); !changes.isEmpty())
        Application::PlainBox(QMessageBox::Information,
                              Tr("\"%1\" was opened with changes:").arg(path) + QLatin1Char('\n')
                                  + changes.join(QLatin1Char('\n')),
                              QMessageBox::Ok, m_window)
            ->exec();
    return true;
}

void FileCommands::exportText()
{
    emit settleRequested();
    if (const auto path = FileDialogs::Run(m_dialogs.ted1()))
        exportTextTo(*path, m_dialogs.chosenEncoding(), true);
}

// Only code page 437 needs the question; other encodings pass at once. Agreeing changes nothing in
// the document here, it just lets the caller go on to write.
bool FileCommands::mayWriteAsText(nfo::TextEncoding encoding)
{
    if (encoding != nfo::TextEncoding::Cp437)
        return true;
    const nfo::UnsafeCells unsafe = nfo::FindUnsafeCells(m_document.Cells());
    if (unsafe.count == 0)
        return true;
    // Each half of the sentence fills in its own numbers before the two are joined, so %1 is the
    // count in the first and the column in the second.
    auto box = Application::PlainBox(
        QMessageBox::Question,
        (unsafe.count == 1 ? Tr("1 cell holds a code") : Tr("%1 cells hold codes").arg(unsafe.count))
            + Tr(" that a text file cannot hold as it is (0, 9, 10, 13, 26 or 27): a viewer would "
                 "take it for a tab, a line end, an end of file or an escape. The first is at "
                 "column %1, row %2.\nWrite them as spaces?")
                  .arg(unsafe.first.col)
                  .arg(unsafe.first.row),
        QMessageBox::Cancel, m_window);
    QPushButton *spaces = box->addButton(Tr("Write as &spaces"), QMessageBox::AcceptRole);
    box->setDefaultButton(spaces);
    box->exec();
    return box->clickedButton() == spaces;
}

// An export leaves the document's path, format and modified mark alone, so unsaved changes stay
// unsaved.
bool FileCommands::exportTextTo(const QString &path, nfo::TextEncoding encoding, bool chosen)
{
    // A typed extension decides over the chosen filter.
    if (const auto kind = KindOfName(path); kind == NamedAs::Nfo || kind == NamedAs::Utf8)
        encoding = *kind == NamedAs::Nfo ? nfo::TextEncoding::Cp437 : nfo::TextEncoding::Utf8;
    // The encoding must be final by now, since the second question depends on it: "art.txt" under
    // the code page 437 filter is written as UTF-8 and raises no question about codes.
    if (!mayReplace(path, chosen) || !mayWriteAsText(encoding))
        return false;
    const std::string text = nfo::EncodeText(m_document.Cells(), encoding);
    if (auto error = nfo::WriteFileAtomically(path, QByteArrayView(text.data(), qsizetype(text.size())))) {
        Application::ShowError(FileErrorText(*error, path), m_window);
        return false;
    }
    emit note(Tr("Exported \"%1\".").arg(QFileInfo(path).fileName()));
    return true;
}

void FileCommands::close(QCloseEvent *event)
{
    // An ignored close event keeps the window open.
    if (mayLeave())
        event->accept();
    else
        event->ignore();
}

// Settles pending work but does not ask about unsaved changes; drop() calls mayLeave() before it
// gets here.
bool FileCommands::openFile(const QString &path)
{
    emit settleRequested();
    return open(path);
}

// Only the first file is opened, as a window holds one picture. The dropped flag changes nothing
// but the wording of the note.
bool FileCommands::openFiles(const QStringList &files, bool dropped)
{
    if (files.isEmpty())
        return false;
    const bool opened = openFile(files.front());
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
    // The names are copied out now, since the event and its data are gone by the time the timer
    // fires. With this object as the timer's context, the call is dropped if the object is deleted
    // first.
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The question about unsaved changes waits until the drop is over: the
    // program it came from waits for the drop's answer.
    QTimer::singleShot(0, this, [this, files] {
        if (mayLeave())
            openFiles(files, true);
    });
}
