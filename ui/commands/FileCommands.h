#pragma once

#include "FileDialogs.h"
#include "Formats.h"

#include <QObject>
#include <QString>

class ImageView;
class PictureExport;
class QCloseEvent;
class QDragMoveEvent;
class QDropEvent;
class QMainWindow;
namespace nfo {
class CanvasRenderer;
class Document;
} // namespace nfo

// Load, save, save as, the picture export, text import and export, drops and
// the file named on the command line: the dialogs, the questions and the
// messages, and the one place that sets the window's file and modified mark.
// Every command that writes the picture or leaves it first asks for what is
// pending to be laid down.
class FileCommands : public QObject {
    Q_OBJECT
public:
    FileCommands(QMainWindow *window, nfo::Document &document, nfo::CanvasRenderer &renderer, ImageView *canvas);

    FileDialogs &dialogs() { return m_dialogs; }

    // A blank 80 x 50 picture with no file, once unsaved changes are asked about.
    void newPicture();
    // A picture that is no file's, such as one recovered: unsaved until it
    // is saved. As text, it is a text document, which grows as one does.
    void beginUntitled(const nfo::Grid &picture, bool asText = false);
    bool save();
    bool saveAs();
    void load();
    void exportPicture();
    void importText();
    void exportText();
    void close(QCloseEvent *event);
    // Cancels an export whose progress shows, as Escape does; whether there was one.
    bool cancelShownExport();
    bool exporting() const;

    // Opens a file as Load does, once unsaved changes are asked about.
    bool openAfterAsking(const QString &path);
    // Opens a file named on the command line or dropped, as Load does: a
    // name ending in .vkl as a grid file, any other as a text document.
    bool openFile(const QString &path);
    // Opens the first of several files, dropped or named, and says that the others were not.
    bool openFiles(const QStringList &files, bool dropped);
    // Opens a text file as the picture's file; false when it could not be read.
    bool openText(const QString &path);
    // Writes the picture as text, in the format that the name's extension
    // says or else `format`; false when the user cancelled or the write
    // failed. A name just chosen is asked about when it exists.
    bool exportTextTo(const QString &path, nfo::FileFormat format, bool chosen = false);

    void dragMove(QDragMoveEvent *event);
    void drop(QDropEvent *event);

    // The picture's file as it was when the picture was opened or saved.
    const std::optional<nfo::FileStamp> &stamp() const { return m_stamp; }

    // Unsaved: the document differs from its file, or work is pending outside it.
    bool isModified() const;
    // Work that is not in the document yet, such as a floating block, counts as unsaved.
    void setPending(bool pending);
    // Asks about unsaved changes; false when the user cancelled.
    bool maybeSave();

signals:
    // What is pending (a stroke, a preview, a floating block) must be laid down now.
    void settleRequested();
    void note(const QString &text);
    // A picture was opened from a file, or a new one begun.
    void opened();
    // The picture was saved: the file holds it now.
    void saved();

private:
    // The picture has no file now: the window says so.
    void beganWithoutFile();
    // Lays down what is pending, then asks about unsaved changes.
    bool mayLeave();
    // Saves in a format: text, or with none a grid file.
    bool saveTo(const QString &path, const std::optional<nfo::TextFormat> &format, bool chosen);
    // A picture as the name says, or any file as text.
    bool open(const QString &path, bool asText = false);
    // Asks about the codes that a text in `format` cannot hold, if it would
    // write any; once the user says to, they become spaces in the picture, as
    // a step. How many did, or -1 when the user cancelled.
    int writeAsSpaces(const std::optional<nfo::TextFormat> &format);
    // A question with Save and Cancel, Cancel the default.
    bool askToSave(const QString &question);
    // Asks for a name in the save dialog, then saves there.
    bool saveToChosen();
    // Refuses a target that must not be replaced, and asks when replacing it
    // would split its names or change its owner, or, for a name just chosen,
    // when it exists at all.
    bool mayReplace(const QString &path, bool chosen);
    void setCurrentFile();
    void showModified();

    // Asks whether to wait for a running export or to cancel it; true when
    // the window may close now.
    bool mayStopExport();
    PictureExport &exporter();

    QMainWindow *m_window;
    PictureExport *m_export = nullptr;
    bool m_closeAfterExport = false;
    nfo::Document &m_document;
    nfo::CanvasRenderer &m_renderer;
    ImageView *m_canvas;
    FileDialogs m_dialogs;
    bool m_pending = false;
    // The file as it was read or last written, to tell when it changed on disk.
    std::optional<nfo::FileStamp> m_stamp;
    // The length of the grid file the picture came from.
    qint64 m_gridBytes = 0;
};
