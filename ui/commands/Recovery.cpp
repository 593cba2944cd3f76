#include "Recovery.h"

#include "Document.h"
#include "FileCommands.h"

#include <QFileInfo>
#include <QTimer>

namespace {
// A journal longer than this begins again from its picture.
constexpr std::uint64_t CompactAt = nfo::MaxJournalBytes / 2;
} // namespace

RecoveryJournal::RecoveryJournal(nfo::Document &document, FileCommands &files, QObject *parent)
    : QObject(parent), m_document(document), m_files(files), m_openTimer(new QTimer(this))
{
    connect(&files, &FileCommands::opened, this, &RecoveryJournal::restart);
    connect(&files, &FileCommands::saved, this, &RecoveryJournal::restart);
    connect(&document, &nfo::Document::stepRecorded, this, &RecoveryJournal::stepTaken);
    connect(&document, &nfo::Document::walked, this, &RecoveryJournal::walked);
    // A kill loses at most this much of a step still open.
    m_openTimer->setInterval(2000);
    m_openTimer->setSingleShot(true);
    connect(m_openTimer, &QTimer::timeout, this, &RecoveryJournal::writeOpenStep);
    connect(&document, &nfo::Document::cellsChanged, this, [this] {
        if (!m_document.stepOpen())
            return;
        m_openChanged = true;
        if (!m_openTimer->isActive())
            m_openTimer->start();
    });
    // A step that ended with no change leaves no record of its own to take the open one's place.
    connect(&document, &nfo::Document::historyChanged, this, [this] {
        if (m_openWritten && !m_document.stepOpen()) {
            m_openWritten = false;
            record(nfo::OpenRecord({}));
        }
    });
    restart();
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

void RecoveryJournal::restart()
{
    end();
    // The picture as it begins, which the steps after it start from.
    m_start.path = m_document.path().isEmpty() ? QString() : QFileInfo(m_document.path()).absoluteFilePath();
    m_start.stamp = m_files.stamp();
    m_start.text = m_document.textFormat().has_value();
    startFromHere();
    m_openWritten = m_openChanged = false;
    m_lost = false;
}

void RecoveryJournal::startFromHere()
{
    m_start.picture = m_document.Cells();
    m_known = m_ahead = 0;
    m_walksAsCells = false;
}

void RecoveryJournal::stepTaken()
{
    m_openWritten = m_openChanged = false;
    // Counted before the record goes: a journal begun afresh for it holds it in its picture.
    ++m_known;
    m_ahead = 0;
    const auto step = m_document.history().lastApplied();
    record(std::vector<nfo::CellChange>(step.begin(), step.end()));
}

void RecoveryJournal::walked(bool back)
{
    const nfo::History &history = m_document.history();
    int &from = back ? m_known : m_ahead;
    int &to = back ? m_ahead : m_known;
    if (!m_walksAsCells && from > 0) {
        --from;
        ++to;
        record(nfo::MarkRecord(back ? nfo::JournalRecord::Undo : nfo::JournalRecord::Redo));
        return;
    }
    // A step the journal does not hold: what the walk changed, as a step of its own.
    m_walksAsCells = true;
    if (back) {
        record(nfo::Reversed(history.nextRedo()));
    } else {
        const auto step = history.lastApplied();
        record(std::vector<nfo::CellChange>(step.begin(), step.end()));
    }
}

void RecoveryJournal::writeOpenStep()
{
    if (!m_document.stepOpen() || !m_openChanged)
        return;
    m_openChanged = false;
    m_openWritten = true;
    record(nfo::OpenRecord(m_document.openStepRecord()));
}

void RecoveryJournal::record(nfo::JournalWriter::Item record)
{
    if (m_writer && m_writer->bytes() > CompactAt && !m_document.stepOpen()) {
        // Long enough: a new journal from the picture as it is, which holds
        // this record already; the old one goes once the new one is on the disk.
        startFromHere();
        auto fresh = std::make_unique<nfo::JournalWriter>(nfo::JournalFolder());
        fresh->append(m_start);
        fresh->flush();
        end();
        m_writer = std::move(fresh);
        return;
    }
    if (!m_writer) {
        QString reason;
        const QString folder = nfo::JournalFolder(&reason);
        if (folder.isEmpty()) {
            m_lost = true;
            if (!m_failing) {
                m_failing = true;
                emit failed(tr("The recovery journal cannot be kept: %1. Editing and saving go on.").arg(reason));
            }
            return;
        }
        m_writer = std::make_unique<nfo::JournalWriter>(folder);
        // What was not written since a failure is in the picture, this record too: the journal starts from it.
        if (m_lost) {
            m_lost = false;
            startFromHere();
            m_writer->append(m_start);
        } else {
            m_writer->append(m_start);
            m_writer->append(std::move(record));
        }
    } else {
        m_writer->append(std::move(record));
    }
    if (const QString error = m_writer->takeError(); !error.isEmpty()) {
        end();
        m_lost = true;
        if (!m_failing) {
            m_failing = true;
            emit failed(error);
        }
    } else if (m_failing && m_writer->synced()) {
        m_failing = false;
        emit resumed(tr("The recovery journal \"%1\" is written again.").arg(m_writer->path()));
    }
}
