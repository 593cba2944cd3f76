#pragma once

#include <QObject>

class CanvasController;
namespace nfo {
class Document;
}

// Copy, cut, paste and delete: the selection or the whole picture as text and
// as exact codes on the clipboard, and pastes that float until laid down, or
// that the Text tool writes at its caret.
class ClipboardCommands : public QObject {
    Q_OBJECT
public:
    ClipboardCommands(nfo::Document &document, CanvasController &canvas, QObject *parent = nullptr);

    void copy();
    void cut();
    void paste();
    void remove();

signals:
    void note(const QString &text);

private:
    nfo::Document &m_document;
    CanvasController &m_canvas;
};
