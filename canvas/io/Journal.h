#pragma once

#include "FileIo.h"
#include "Grid.h"
#include "History.h"

#include <QDateTime>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace nfo {

class Document;

// The recovery journal of one window's picture: where it began (the file,
// as it was, and the picture itself), then every step, undo and redo since,
// as the history recorded them. Each record carries its length and a CRC, so
// that a journal cut short by a crash reads back up to its last whole step.
struct JournalStart {
    QString path;                    // the picture's file; empty for a new picture
    std::optional<FileStamp> stamp;  // that file as it was when the picture began
    bool text = false;               // opened as a text document
    Grid picture;                    // the picture the steps start from
};

// Open holds the step still open (a typing run, a drag) as it stands; the
// step's own record, or an empty Open once it ended with no change, takes its
// place. Only one that nothing follows is made again.
enum class JournalRecord : std::uint8_t { Start = 1, Step, Undo, Redo, Open };

struct JournalEntry {
    JournalRecord kind;
    std::vector<CellChange> step; // for a Step: its runs, the first carrying its kind
};

struct JournalContents {
    std::optional<JournalStart> start; // none when not even that reads back
    std::vector<JournalEntry> entries;
    std::size_t unreadBytes = 0;       // after the last whole record
    QDateTime lastWritten;
};

// The journals' folder, $XDG_STATE_HOME/nfopaint or ~/.local/state/nfopaint,
// made for the user alone. Empty, with the reason, when it cannot be had.
QString JournalFolder(QString *reason = nullptr);

// The bytes of records, as a journal holds them after its header.
std::string JournalHeader();
std::string StartRecord(const JournalStart &start);
std::string StepRecord(std::span<const CellChange> step);
std::string MarkRecord(JournalRecord kind);

// The most a journal holds: a writer begins a new one from its picture
// before it grows past half of this, so a longer file is damage, and is not read.
constexpr std::uint64_t MaxJournalBytes = std::uint64_t(1) << 30;

std::string OpenRecord(std::span<const CellChange> step);
JournalContents ReadJournal(std::span<const std::uint8_t> bytes);
// Makes a journal's steps, undos and redos again in a document that holds
// its start, up to the first that does not fit the picture (a step whose
// cells or size are not what it says it found, an undo or redo with nothing
// to take); returns how many were made.
int ReplayJournal(const JournalContents &journal, Document &document);

// A journal file being written: records go to it from a thread of its own,
// so that no step waits for the disk. It is synced when the window goes
// idle (no record for a short while) and at least every two seconds while
// records come. While it is open it holds a lock, which tells other editors
// that its owner is alive.
class JournalWriter {
public:
    // A new journal in `folder`, named so that no other editor's can collide.
    explicit JournalWriter(const QString &folder);
    ~JournalWriter();
    JournalWriter(const JournalWriter &) = delete;
    JournalWriter &operator=(const JournalWriter &) = delete;

    bool ok() const { return m_fd >= 0; }
    const QString &path() const { return m_path; }
    // The first error met, once; empty when none or already told.
    QString takeError();

    // A record, or what the writer's thread makes one of: a start, which a
    // large picture takes a while to compress, or a step's changes, whose
    // check sum takes a while for a step of the whole picture.
    using Item = std::variant<std::string, JournalStart, std::vector<CellChange>>;
    void append(Item item);
    // Waits until every record appended so far is written and synced.
    void flush();
    // The bytes appended so far, a start counted as its picture's cells.
    std::uint64_t bytes() const { return m_bytes; }
    // Whether the journal's start has reached the disk: it is being kept.
    bool synced();
    // Stops writing and takes the file away.
    void remove();

private:
    void run();
    void fail(const QString &what);

    QString m_path;
    int m_fd = -1;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    // Records, or a start to be made into one.
    std::deque<Item> m_queue;
    std::size_t m_appended = 0, m_synced = 0;
    std::uint64_t m_bytes = 0;
    bool m_stop = false, m_flush = false, m_lingering = false;
    // The file has no name yet: it gets one once its start is written.
    bool m_unnamed = false;
    QString m_error;
    bool m_errorTold = false;
    std::thread m_thread;
};

// A journal whose editor is gone: found in the folder and locked, so that no
// other editor offers it at the same time.
class OrphanJournal {
public:
    OrphanJournal(const QString &path, int fd) : m_path(path), m_fd(fd) {}
    OrphanJournal(OrphanJournal &&other) noexcept : m_path(other.m_path), m_fd(other.m_fd) { other.m_fd = -1; }
    ~OrphanJournal();
    const QString &path() const { return m_path; }
    JournalContents read() const;
    // Takes it away; or, dropped, it stays for the next start.
    void discard();

private:
    QString m_path;
    int m_fd;
};

// The journals in the folder that no running editor holds, oldest first.
std::vector<OrphanJournal> FindOrphanJournals(const QString &folder);

} // namespace nfo
