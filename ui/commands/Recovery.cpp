/*
 * Mirrors the document's steps, undos and redos into a journal file. began() drops the old journal
 * and takes a snapshot of the picture; record() creates the file only when the first change
 * arrives, and writes that snapshot ahead of it. A picture that is never changed thus gets no
 * journal.
 */
#include "Recovery.h"

#include "Document.h"
#include "FileCommands.h"

#include <QFileInfo>

RecoveryJournal::RecoveryJournal(nfo::Document &document, FileCommands &files, QObject *parent)
    : QObject(parent), m_document(document), m_files(files)
{
    connect(&files, &FileCommands::began, this, &RecoveryJournal::began);
    connect(&document, &nfo::Document::stepRecorded, this,
            [this] {
                // Copied into a vector of its own, so that the record does not depend on the
                // history, which later steps change.
                const auto step = m_document.history().lastApplied();
                record(std::vector<nfo::CellChange>(step.begin(), step.end()));
            });
    connect(&document, &nfo::Document::walked, this, [this](bool back) {
        record(nfo::MarkRecord(back ? nfo::JournalRecord::Undo : nfo::JournalRecord::Redo));
    });
    // The document already holds a picture by now, so its snapshot is taken without waiting for
    // the signal.
    began();
}

RecoveryJournal::~RecoveryJournal()
{
    end();
}

void RecoveryJournal::end()
{
    if (m_writer)
        m_writer->remove();
    m_writer.reset();
}

void RecoveryJournal::flush()
{
    if (m_writer)
        m_writer->flush();
}

void RecoveryJournal::began()
{
    end();
    // The picture as it begins, which the steps after it start from.
    m_start.path = m_document.path().isEmpty() ? QString() : QFileInfo(m_document.path()).absoluteFilePath();
    m_start.stamp = m_files.stamp();
    m_start.text = m_document.textFormat().has_value();
    m_start.picture = m_document.Cells();
}

void RecoveryJournal::record(nfo::JournalWriter::Item record)
{
    // Nothing resets this flag, so after one failure no more is recorded and the message is not
    // repeated, even for later pictures.
    if (m_failed)
        return;
    if (!m_writer) {
        QString reason;
        const QString folder = nfo::JournalFolder(&reason);
        if (folder.isEmpty()) {
            m_failed = true;
            emit failed(tr("The recovery journal cannot be kept: %1. Editing and saving go on.").arg(reason));
            return;
        }
        m_writer = std::make_unique<nfo::JournalWriter>(folder);
        m_writer->append(m_start);
    }
    m_writer->append(std::move(record));
    if (const QString error = m_writer->takeError(); !error.isEmpty()) {
        m_failed = true;
        emit failed(error);
    }
}
