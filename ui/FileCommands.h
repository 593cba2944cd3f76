#pragma once

#include "FileDialogs.h"

#include <QObject>
#include <QString>

class ImageView;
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

    bool save();
    bool saveAs();
    void load();
    void exportPicture();
    void importText();
    void exportText();
    void close(QCloseEvent *event);

    // Opens a file named on the command line or dropped: a text file by its
    // extension is imported, any other is loaded as a grid file.
    bool openFile(const QString &path);
    // Replaces the picture with a text file's, as one step; false when it could not be read.
    bool importFile(const QString &path);
    // Writes the picture as text; false when the user cancelled or the write failed.
    bool exportTextTo(const QString &path, nfo::TextEncoding encoding);

    void dragMove(QDragMoveEvent *event);
    void drop(QDropEvent *event);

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

private:
    // Lays down what is pending, then asks about unsaved changes.
    bool mayLeave();
    bool saveTo(const QString &path);
    // Asks for a name in the save dialog, then saves there.
    bool saveToChosen();
    // Refuses a target that must not be replaced, and asks when replacing it
    // would split its names or change its owner.
    bool mayReplace(const QString &path);
    // Loads a grid file, saying why it could not.
    bool loadGrid(const QString &path);
    void setCurrentFile();
    void showModified();

    QMainWindow *m_window;
    nfo::Document &m_document;
    nfo::CanvasRenderer &m_renderer;
    ImageView *m_canvas;
    FileDialogs m_dialogs;
    bool m_pending = false;
};
