#pragma once

#include "Journal.h"

#include <QObject>

class QTimer;

#include <memory>

class FileCommands;
namespace nfo {
class Document;
} // namespace nfo

// The window's recovery journal. It follows the history: from the picture as
// it was opened or last saved, every step, undo and redo goes to a journal
// file, and the open step (a typing run, a drag) at least every two seconds
// while it grows. Undos and redos of steps from before the journal's start
// go as the cells they change. A save, New, Load or a clean exit takes the
// journal away; the next step begins a new one. An editor that dies leaves
// it behind, for the next start to offer back.
class RecoveryJournal : public QObject {
    Q_OBJECT
public:
    RecoveryJournal(nfo::Document &document, FileCommands &files, QObject *parent = nullptr);
    ~RecoveryJournal() override;

    // The window closes with nothing left to keep: the journal goes.
    void end();
    // Waits until what was recorded is on the disk (for tests and before a replay is trusted).
    void flush();
    QString path() const { return m_writer ? m_writer->path() : QString(); }

signals:
    // Said once: the journal cannot be written, and why.
    void failed(const QString &message);
    // Said once, after it failed: it is written again.
    void resumed(const QString &message);

private:
    // The picture as it is now is where the next journal starts.
    void restart();
    // The journal's next start is the picture as it is now, with no steps known.
    void startFromHere();
    void stepTaken();
    void walked(bool back);
    // The open step as it stands, when it changed since it was last written.
    void writeOpenStep();
    void record(nfo::JournalWriter::Item record);

    nfo::Document &m_document;
    FileCommands &m_files;
    nfo::JournalStart m_start;
    std::unique_ptr<nfo::JournalWriter> m_writer;
    // The journal's own steps that can be undone and redone where the
    // history stands; once an undo or redo had to go as cells, the journal's
    // history is not the window's, and every walk goes as cells.
    int m_known = 0, m_ahead = 0;
    bool m_walksAsCells = false;
    // An Open record is in the journal for the step still open.
    bool m_openWritten = false, m_openChanged = false;
    QTimer *m_openTimer;
    // A write failed, and was said: the next record tries a new journal.
    bool m_failing = false;
    // Records went unwritten since the start: the next journal starts from the picture as it is then.
    bool m_lost = false;
};

// The answer to the question about one journal that an editor left.
enum class RecoveryAnswer { Recover, Discard, Later };
