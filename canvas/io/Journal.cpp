#include "Journal.h"

#include "Document.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <zlib.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nfo {

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Journal", text);
}

constexpr std::string_view Magic = "NFOPJRN1";
// A record: its payload's length, its kind, the payload, and a CRC-32 of the kind and payload.
constexpr std::size_t Framing = 4 + 1 + 4;
// A step of every cell of the largest picture, twice over (its cells blanked,
// then written after a change of shape), with room for the shape changes:
// a longer record is damage, and is not read.
constexpr std::uint64_t MaxPayload = 2 * sizeof(CellChange) * std::uint64_t(MaxCols) * MaxRows + (1 << 20);

// Writes the low bytes of the value, least significant first, and drops the rest: 0x1234 in 2
// bytes becomes 0x34, 0x12.
void Put(std::string &out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char(value >> (8 * i) & 0xFF);
}

// The inverse of Put. The caller must have checked that this many bytes are there.
std::uint64_t Get(const std::uint8_t *p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= std::uint64_t(p[i]) << (8 * i);
    return v;
}

// What a record puts around its payload: the length and the kind before it,
// and after it the check sum of the kind and the payload.
struct RecordFrame {
    std::string head, tail;
};

RecordFrame Frame(JournalRecord kind, std::string_view payload)
{
    RecordFrame frame;
    Put(frame.head, payload.size(), 4);
    frame.head += char(kind);
    // The sum starts at offset 4, at the kind, so it leaves out the length. A wrong length instead
    // makes the reader look for the sum in the wrong place.
    uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(frame.head.data() + 4), 1);
    // No data at all would start the sum again.
    if (!payload.empty())
        crc = crc32(crc, reinterpret_cast<const Bytef *>(payload.data()), uInt(payload.size()));
    Put(frame.tail, crc, 4);
    return frame;
}

std::string Record(JournalRecord kind, std::string_view payload)
{
    const RecordFrame frame = Frame(kind, payload);
    std::string out;
    out.reserve(payload.size() + Framing);
    out += frame.head;
    out += payload;
    out += frame.tail;
    return out;
}

// Each change is its word, least significant byte first: as it lies in memory.
std::string_view StepPayload(std::span<const CellChange> step)
{
    // The view shows the changes as they lie in memory and ReadJournal puts them together low byte
    // first, so the two agree only on a little-endian machine. The view is valid only as long as
    // the step's own storage.
    static_assert(std::endian::native == std::endian::little);
    return {reinterpret_cast<const char *>(step.data()), step.size() * sizeof(CellChange)};
}

// A reader of a record's payload that never reads past its end.
struct Fields {
    const std::uint8_t *p, *end;
    bool ok = true;
    std::uint64_t take(int bytes)
    {
        // Once a field is missing, `ok` stays false and each failed take gives 0, so a caller can
        // take several fields and test once.
        if (end - p < bytes) {
            ok = false;
            return 0;
        }
        const std::uint64_t v = Get(p, bytes);
        p += bytes;
        return v;
    }
};

std::optional<JournalStart> ReadStart(const std::uint8_t *p, std::size_t n)
{
    Fields f{p, p + n};
    JournalStart start;
    const std::size_t pathBytes = f.take(4);
    // The path's length comes from the file and must fit in what is left before any of it is read.
    if (!f.ok || std::size_t(f.end - f.p) < pathBytes)
        return std::nullopt;
    start.path = QString::fromUtf8(reinterpret_cast<const char *>(f.p), qsizetype(pathBytes));
    f.p += pathBytes;
    if (f.take(1)) {
        FileStamp s;
        s.device = f.take(8);
        s.inode = f.take(8);
        s.size = std::int64_t(f.take(8));
        s.modifiedNs = std::int64_t(f.take(8));
        start.stamp = s;
    }
    start.text = f.take(1) != 0;
    // The two takes run from left to right, so the width must stay first, as StartRecord writes
    // it.
    const int width = int(f.take(2)), height = int(f.take(2));
    // This one test covers all the takes since the path. It also bounds the size before the
    // picture is allocated.
    if (!f.ok || width < 1 || width > MaxCols || height < 1 || height > MaxRows)
        return std::nullopt;
    start.picture = Grid(width, height);
    uLongf size = uLongf(start.picture.size());
    // `size` goes in as the room in the picture and comes back as the bytes unpacked. Data that
    // gives fewer cells than width times height, or more, is refused.
    if (uncompress(start.picture.data(), &size, f.p, uLong(f.end - f.p)) != Z_OK || size != start.picture.size())
        return std::nullopt;
    return start;
}

bool WriteAll(int fd, const char *data, std::size_t n)
{
    while (n > 0) {
        const ssize_t done = ::write(fd, data, n);
        // A signal can interrupt a write before it has written anything, so it is tried again. A
        // write may also take only part of the data, and the loop goes on from there.
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        n -= std::size_t(done);
    }
    return true;
}

} // namespace

std::string JournalHeader()
{
    return std::string(Magic);
}

// The fields must keep the order in which ReadStart takes them. With a stamp and the path "a.nfo",
// 4 + 5 + 1 + 32 + 1 + 4 = 47 bytes come before the packed cells.
std::string StartRecord(const JournalStart &start)
{
    std::string payload;
    const QByteArray path = start.path.toUtf8();
    Put(payload, std::uint64_t(path.size()), 4);
    payload.append(path.constData(), std::size_t(path.size()));
    Put(payload, start.stamp.has_value(), 1);
    if (start.stamp) {
        Put(payload, start.stamp->device, 8);
        Put(payload, start.stamp->inode, 8);
        Put(payload, std::uint64_t(start.stamp->size), 8);
        Put(payload, std::uint64_t(start.stamp->modifiedNs), 8);
    }
    Put(payload, start.text, 1);
    Put(payload, std::uint64_t(start.picture.width()), 2);
    Put(payload, std::uint64_t(start.picture.height()), 2);
    // Most of a picture is blanks: its cells shrink to a few kB.
    std::string packed(compressBound(uLong(start.picture.size())), '\0');
    // Goes in as the buffer's room and comes out as the packed length, and only that much is
    // appended. The length is not stored, because the cells run to the end of the payload.
    uLongf size = uLongf(packed.size());
    compress2(reinterpret_cast<Bytef *>(packed.data()), &size, start.picture.data(), uLong(start.picture.size()), 1);
    payload.append(packed, 0, size);
    return Record(JournalRecord::Start, payload);
}

std::string StepRecord(std::span<const CellChange> step)
{
    return Record(JournalRecord::Step, StepPayload(step));
}

// An undo or redo is its kind alone, so the whole record takes 9 bytes.
std::string MarkRecord(JournalRecord kind)
{
    return Record(kind, {});
}

std::string OpenRecord(std::span<const CellChange> step)
{
    return Record(JournalRecord::Open, StepPayload(step));
}

namespace {

// Reads a journal of `size` bytes a record at a time: `fetch` gives the `n`
// bytes at an offset, which stay valid until it is called again.
template<typename Fetch>
JournalContents ReadRecords(std::uint64_t size, Fetch fetch)
{
    JournalContents out;
    std::uint64_t at = Magic.size();
    const std::uint8_t *magic = size >= at ? fetch(0, Magic.size()) : nullptr;
    if (!magic || std::memcmp(magic, Magic.data(), Magic.size()) != 0) {
        out.unreadBytes = std::size_t(size);
        return out;
    }
    // The open step, while nothing has come after it.
    std::optional<JournalEntry> open;
    const auto stepOf = [](const std::uint8_t *payload, std::uint64_t length) {
        JournalEntry entry{JournalRecord::Step, {}};
        entry.step.reserve(std::size_t(length / 8));
        for (std::uint64_t i = 0; i < length; i += 8)
            entry.step.push_back(std::bit_cast<CellChange>(Get(payload + i, 8)));
        return entry;
    };
    while (size - at >= Framing) {
        const std::uint8_t *head = fetch(at, 5);
        const std::uint64_t length = head ? Get(head, 4) : 0;
        if (!head || length > MaxPayload || length > size - at - Framing)
            break;
        const std::uint8_t *p = fetch(at, std::size_t(Framing + length));
        if (!p)
            break;
        const uLong crc = crc32(crc32(0, nullptr, 0), p + 4, uInt(length + 1));
        if (Get(p + 5 + length, 4) != crc)
            break;
        const auto kind = JournalRecord(p[4]);
        const std::uint8_t *payload = p + 5;
        if (!out.start) {
            if (kind != JournalRecord::Start || !(out.start = ReadStart(payload, std::size_t(length))))
                break;
        } else if (kind == JournalRecord::Step && length > 0 && length % 8 == 0) {
            open.reset();
            out.entries.push_back(stepOf(payload, length));
        } else if ((kind == JournalRecord::Undo || kind == JournalRecord::Redo) && length == 0) {
            open.reset();
            out.entries.push_back({kind, {}});
        } else if (kind == JournalRecord::Open && length % 8 == 0) {
            open.reset();
            if (length > 0)
                open = stepOf(payload, length);
        } else {
            break;
        }
        at += Framing + length;
    }
    if (open)
        out.entries.push_back(std::move(*open));
    out.unreadBytes = std::size_t(size - at);
    return out;
}

} // namespace

JournalContents ReadJournal(std::span<const std::uint8_t> bytes)
{
    return ReadRecords(bytes.size(), [bytes](std::uint64_t at, std::size_t n) -> const std::uint8_t * {
        return at + n <= bytes.size() ? bytes.data() + at : nullptr;
    });
}

int ReplayJournal(const JournalContents &journal, Document &document)
{
    int made = 0;
    for (const JournalEntry &entry : journal.entries) {
        if (entry.kind == JournalRecord::Step ? !document.replay(entry.step)
            : entry.kind == JournalRecord::Undo ? !document.canUndo()
                                                : !document.canRedo())
            break;
        if (entry.kind == JournalRecord::Undo)
            document.undo();
        else if (entry.kind == JournalRecord::Redo)
            document.redo();
        ++made;
    }
    return made;
}

QString JournalFolder(QString *reason)
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative path would depend on the directory the program was started in, so it is ignored
    // like an empty one.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    const QString folder = state + QStringLiteral("/nfopaint");
    // Gives the reason if one is wanted and returns an empty path, for which FindOrphanJournals
    // finds nothing.
    auto failed = [&](const QString &why) {
        if (reason)
            *reason = Tr("the journal folder \"%1\" %2").arg(folder, why);
        return QString();
    };
    if (!QDir().mkpath(state))
        return failed(Tr("cannot be made"));
    const QByteArray native = QFile::encodeName(folder);
    // The last folder is made apart from mkpath so that it is private from the start. One that
    // exists already is no error here, but has to pass the tests below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    // Only a folder of this user's own, not a link, and for no one else to read.
    struct stat st {};
    // lstat looks at the link itself, where stat would follow it to a folder elsewhere.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return failed(Tr("is not a folder of this user's own"));
    // A folder with mode 0755 leaves 055 after the mask, so it is narrowed to 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    return folder;
}

JournalWriter::JournalWriter(const QString &folder)
{
    // With no name until its start is written, where the file system allows:
    // a kill in between leaves no journal that does not read back.
    m_fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    m_unnamed = m_fd >= 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        m_path = QStringLiteral("%1/journal-%2-%3.nfj")
                     .arg(folder)
                     .arg(::getpid())
                     .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        if (m_unnamed)
            break;
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd >= 0 || errno != EEXIST)
            break;
    }
    if (m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        fail(QString::fromLocal8Bit(std::strerror(errno)));
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_queue.push_back(JournalHeader());
    m_appended = 1;
    m_thread = std::thread([this] { run(); });
}

JournalWriter::~JournalWriter()
{
    // Stopping still lets the thread write and sync what is queued before it ends. The file stays
    // on disk, unlike after remove(), and closing it gives up the lock.
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    if (m_fd >= 0)
        ::close(m_fd);
}

// Keeps only the first error. Once the thread runs, m_mutex must be held here, because takeError
// reads the text from another thread.
void JournalWriter::fail(const QString &what)
{
    if (m_error.isEmpty())
        m_error = Tr("The recovery journal \"%1\" cannot be written: %2. Editing and saving go on.").arg(m_path, what);
}

QString JournalWriter::takeError()
{
    std::lock_guard lock(m_mutex);
    // The error is handed out once; later calls get an empty string.
    if (m_errorTold || m_error.isEmpty())
        return {};
    m_errorTold = true;
    return m_error;
}

void JournalWriter::append(Item item)
{
    if (m_fd < 0)
        return;
    // A writer lingering after a batch comes back by itself: no wake-up call
    // for each step of a stream of them. A start is the first, and comes alone.
    bool wake = std::holds_alternative<JournalStart>(item);
    if (const auto *start = std::get_if<JournalStart>(&item))
        m_bytes += start->picture.size();
    else if (const auto *step = std::get_if<std::vector<CellChange>>(&item))
        m_bytes += Framing + step->size() * sizeof(CellChange);
    else
        m_bytes += std::get<std::string>(item).size();
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(item));
        ++m_appended;
        wake = wake || !m_lingering;
    }
    if (wake)
        m_wake.notify_one();
}

void JournalWriter::flush()
{
    if (m_fd < 0)
        return;
    std::unique_lock lock(m_mutex);
    // Waits only for what was queued by now: with 5 items appended and 3 synced it waits for 5,
    // even if more arrive meanwhile. An error ends the wait too, since no sync would follow.
    const std::size_t wanted = m_appended;
    m_flush = true;
    m_wake.notify_one();
    m_done.wait(lock, [&] { return m_synced >= wanted || !m_error.isEmpty(); });
}

bool JournalWriter::synced()
{
    std::lock_guard lock(m_mutex);
    // The header and the start come first.
    return m_fd >= 0 && m_error.isEmpty() && m_synced >= 2;
}

void JournalWriter::remove()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            m_queue.clear();
        }
        m_wake.notify_all();
        m_thread.join();
    }
    if (m_fd >= 0) {
        if (!m_unnamed)
            ::unlink(QFile::encodeName(m_path).constData());
        ::close(m_fd);
        m_fd = -1;
    }
}

void JournalWriter::run()
{
    using Clock = std::chrono::steady_clock;
    using namespace std::chrono_literals;
    // Synced once no record has come for this long, and at least this often while they come.
    constexpr std::chrono::milliseconds Idle = 100ms, Longest = 2s;
    // After a batch the writer waits this long for more, so that steps that
    // come in a stream go out together.
    constexpr std::chrono::milliseconds Linger = 5ms;
    auto lastSync = Clock::now();
    std::size_t written = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        bool syncNow = m_flush;
        if (m_queue.empty() && !syncNow) {
            if (written == m_synced) {
                if (m_stop)
                    return;
                m_wake.wait(lock, [&] { return !m_queue.empty() || m_stop || m_flush; });
                continue;
            }
            // Idle, or stopping: what was written is synced.
            if (m_wake.wait_for(lock, Idle, [&] { return !m_queue.empty() || m_stop || m_flush; }) && !m_stop
                && !m_flush)
                continue;
            syncNow = true;
        }
        m_flush = false;
        std::deque<Item> batch;
        batch.swap(m_queue);
        lock.unlock();
        bool ok = true;
        bool started = false;
        const auto writeOut = [&](std::string_view bytes) { ok = ok && WriteAll(m_fd, bytes.data(), bytes.size()); };
        for (const Item &item : batch) {
            if (const auto *step = std::get_if<std::vector<CellChange>>(&item)) {
                // Written around the changes where they lie: a whole-picture
                // step's are tens of megabytes.
                const std::string_view payload = StepPayload(*step);
                const RecordFrame frame = Frame(JournalRecord::Step, payload);
                writeOut(frame.head);
                writeOut(payload);
                writeOut(frame.tail);
            } else if (const auto *start = std::get_if<JournalStart>(&item)) {
                writeOut(StartRecord(*start));
                started = true;
            } else {
                writeOut(std::get<std::string>(item));
            }
        }
        // The journal takes its name once its start is in it.
        if (ok && started && m_unnamed) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
            ok = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(m_path).constData(), AT_SYMLINK_FOLLOW)
                 == 0;
            const std::lock_guard named(m_mutex);
            m_unnamed = !ok;
        }
        const std::size_t total = written + batch.size();
        const bool sync = ok && (syncNow || Clock::now() - lastSync >= Longest);
        if (sync) {
            ok = ::fdatasync(m_fd) == 0;
            lastSync = Clock::now();
        }
        const int error = errno;
        lock.lock();
        written = total;
        if (!ok) {
            fail(QString::fromLocal8Bit(std::strerror(error)));
            // Nothing more is written; editing goes on.
            m_queue.clear();
            m_synced = m_appended = written;
            m_done.notify_all();
            m_wake.wait(lock, [&] { return m_stop; });
            return;
        }
        if (sync)
            m_synced = written;
        m_done.notify_all();
        m_lingering = true;
        m_wake.wait_for(lock, Linger, [&] { return m_stop || m_flush; });
        m_lingering = false;
    }
}

// Closing gives up the lock but leaves the file, so a journal that was not discarded can be found
// again.
OrphanJournal::~OrphanJournal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

JournalContents OrphanJournal::read() const
{
    JournalContents out;
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return out;
    out.lastWritten = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
    const std::uint64_t size = std::uint64_t(st.st_size);
    if (size > MaxJournalBytes) {
        out.unreadBytes = std::size_t(size);
        return out;
    }
    // One record in memory at a time, besides what it made.
    std::vector<std::uint8_t> record;
    const QDateTime lastWritten = out.lastWritten;
    out = ReadRecords(size, [&](std::uint64_t at, std::size_t n) -> const std::uint8_t * {
        record.resize(n);
        std::size_t got = 0;
        while (got < n) {
            const ssize_t done = ::pread(m_fd, record.data() + got, n - got, off_t(at + got));
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0)
                return nullptr;
            got += std::size_t(done);
        }
        return record.data();
    });
    out.lastWritten = lastWritten;
    return out;
}

void OrphanJournal::discard()
{
    // The file is removed before the lock is given up, as in JournalWriter::remove. Afterwards
    // m_fd is -1, and a second discard, a read or the destructor does nothing with it.
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

std::vector<OrphanJournal> FindOrphanJournals(const QString &folder)
{
    std::vector<OrphanJournal> found;
    if (folder.isEmpty())
        return found;
    // Picked by name here: a name filter is a regular expression, whose
    // library and compiled pattern the start would otherwise load for this.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::System, QDir::Time | QDir::Reversed);
    for (const QFileInfo &file : files) {
        const QString name = file.fileName();
        if (!name.startsWith(QLatin1String("journal-")) || !name.endsWith(QLatin1String(".nfj")))
            continue;
        // A link under such a name is refused, and a pipe cannot hold up the open.
        const int fd = ::open(QFile::encodeName(file.filePath()).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        // The tests look at the open descriptor, not at the path, so the file tested is the file
        // kept. The lock is tried last and stays held, so another editor starting now passes this
        // journal by.
        struct stat st {};
        // Only this user's own regular files, and none that a live editor holds.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()
            || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        // The descriptor and its lock now belong to the OrphanJournal, which closes it.
        found.emplace_back(file.filePath(), fd);
    }
    return found;
}

} // namespace nfo
