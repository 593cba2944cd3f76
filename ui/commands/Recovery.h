#pragma once

#include "Journal.h"

#include <QObject>

#include <memory>

class FileCommands;
namespace nfo {
class Document;
} // namespace nfo

// The window's recovery journal: from the first step after its picture was
// opened, begun or saved, every step, undo and redo goes to a journal file,
// which the next save, New, Load or a clean exit takes away. An editor that
// dies leaves it behind, for the next start to offer back.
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

private:
    void began();
    void record(nfo::JournalWriter::Item record);

    nfo::Document &m_document;
    FileCommands &m_files;
    nfo::JournalStart m_start;
    std::unique_ptr<nfo::JournalWriter> m_writer;
    bool m_failed = false;
};

// The answer to the question about one journal that an editor left.
enum class RecoveryAnswer { Recover, Discard, Later };
