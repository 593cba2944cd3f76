#include "FileIo.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace nfo {

namespace {

FileError SystemError(FileError::Kind kind, int err)
{
    return {kind, QString::fromLocal8Bit(std::strerror(err))};
}

struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

QByteArray FolderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray NameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// A link in a sticky, world-writable folder is followed only when it is the
// user's own or the folder owner's, as the kernel's protected_symlinks has it.
bool Planted(const QByteArray &folder, const struct stat &link)
{
    struct stat dir {};
    return ::stat(folder.constData(), &dir) == 0 && (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH)
           && link.st_uid != dir.st_uid && link.st_uid != ::geteuid();
}

// Where a link in `folder` points, unless it was planted there.
std::variant<QByteArray, FileError> LinkTarget(const QByteArray &folder, const QByteArray &link,
                                               const struct stat &st)
{
    if (Planted(folder, st))
        return FileError{FileError::Kind::Write, {}, true};
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n < 0)
        return SystemError(FileError::Kind::Create, errno);
    return QByteArray(target, n);
}

// The folders of a name with every link among them followed one by one, and
// each checked as above; the last name is left as it is.
std::variant<QByteArray, FileError> ResolveFolders(const QByteArray &path)
{
    QList<QByteArray> rest = FolderOf(path).split('/');
    QByteArray resolved = path.startsWith('/') ? QByteArray("/") : QByteArray(".");
    for (int hops = 0; !rest.isEmpty();) {
        const QByteArray part = rest.takeFirst();
        if (part.isEmpty() || part == ".")
            continue;
        const QByteArray next = resolved == "/" ? '/' + part : resolved + '/' + part;
        struct stat link {};
        if (part == ".." || ::lstat(next.constData(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            resolved = next;
            continue;
        }
        if (++hops > 40)
            return SystemError(FileError::Kind::Create, ELOOP);
        auto target = LinkTarget(resolved, next, link);
        if (auto *error = std::get_if<FileError>(&target))
            return *error;
        const QByteArray &to = std::get<QByteArray>(target);
        if (to.startsWith('/'))
            resolved = "/";
        rest = to.split('/') + rest;
    }
    return (resolved == "/" ? QByteArray() : resolved) + '/' + NameOf(path);
}

// Follows the links of the name one by one, as the kernel would, to the name
// that a save really replaces; a planted link anywhere on the way is refused.
std::variant<QByteArray, FileError> FinalName(QByteArray path)
{
    for (int hops = 0;; ++hops) {
        auto folders = ResolveFolders(path);
        if (auto *error = std::get_if<FileError>(&folders))
            return *error;
        path = std::get<QByteArray>(folders);
        struct stat link {};
        if (::lstat(path.constData(), &link) != 0)
            return errno == ENOENT ? std::variant<QByteArray, FileError>(path)
                                   : SystemError(FileError::Kind::Create, errno);
        if (!S_ISLNK(link.st_mode))
            return path;
        if (hops == 40)
            return SystemError(FileError::Kind::Create, ELOOP);
        const QByteArray folder = FolderOf(path);
        auto target = LinkTarget(folder, path, link);
        if (auto *error = std::get_if<FileError>(&target))
            return *error;
        const QByteArray to = std::get<QByteArray>(target);
        path = to.startsWith('/') ? to : folder + '/' + to;
    }
}

bool InOurGroups(gid_t gid)
{
    if (gid == ::getegid())
        return true;
    gid_t groups[NGROUPS_MAX];
    const int n = ::getgroups(NGROUPS_MAX, groups);
    return std::find(groups, groups + std::max(n, 0), gid) != groups + std::max(n, 0);
}

// A folder or file that may only grow, or not change at all, refuses the
// replacement. Found out before any name is made, since such a folder would
// not let the name go again.
int InodeFlags(int fd)
{
    int flags = 0;
    return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 ? flags : 0;
}

bool OnlyGrows(int fd)
{
    return InodeFlags(fd) & (FS_APPEND_FL | FS_IMMUTABLE_FL);
}

QByteArray TemporaryName(const QByteArray &name)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(6, 'X');
    for (char &c : suffix)
        c = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return '.' + name + ".nfopaint-" + suffix;
}

// A save killed between giving its content a temporary name and the rename
// leaves that name behind; Linux has no step that replaces a file by one with
// no name. The next save of the same file removes such leftovers of ours:
// regular files of this user with one name, older than a minute, so that a
// save under way elsewhere keeps its own.
void RemoveLeftovers(int folder, const QByteArray &name)
{
    const int fd = ::dup(folder);
    DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    const QByteArray prefix = '.' + name + ".nfopaint-";
    const time_t now = ::time(nullptr);
    while (const dirent *entry = ::readdir(dir)) {
        const std::size_t length = std::strlen(entry->d_name);
        if (length != std::size_t(prefix.size()) + 6 || std::memcmp(entry->d_name, prefix.constData(), prefix.size()) != 0)
            continue;
        struct stat st {};
        if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
            && st.st_uid == ::geteuid() && st.st_nlink == 1 && st.st_mtime < now - 60)
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
}

std::optional<FileError> WriteAll(int fd, std::span<const QByteArrayView> pieces)
{
    std::vector<iovec> vec;
    vec.reserve(pieces.size());
    for (QByteArrayView piece : pieces)
        if (!piece.isEmpty())
            vec.push_back({const_cast<char *>(piece.data()), static_cast<std::size_t>(piece.size())});
    std::size_t first = 0;
    while (first < vec.size()) {
        const int count = static_cast<int>(std::min<std::size_t>(vec.size() - first, IOV_MAX));
        const ssize_t n = ::writev(fd, vec.data() + first, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            // A short write is retried above; this is the system's reason for the rest.
            return SystemError(FileError::Kind::Write, n < 0 ? errno : ENOSPC);
        std::size_t done = static_cast<std::size_t>(n);
        while (first < vec.size() && done >= vec[first].iov_len)
            done -= vec[first++].iov_len;
        if (done > 0) {
            vec[first].iov_base = static_cast<char *>(vec[first].iov_base) + done;
            vec[first].iov_len -= done;
        }
    }
    return std::nullopt;
}

// The name a save really replaces, and what stands there now.
struct Target {
    QByteArray name;
    bool exists = false;
    struct stat old {};
};

// A target that exists must be a regular file.
std::variant<Target, FileError> FindTarget(const QString &path)
{
    auto final = FinalName(QFile::encodeName(path));
    if (auto *error = std::get_if<FileError>(&final))
        return *error;
    Target t{std::get<QByteArray>(final)};
    t.exists = ::stat(t.name.constData(), &t.old) == 0;
    if (!t.exists && errno != ENOENT)
        return SystemError(FileError::Kind::Create, errno);
    if (t.exists && S_ISDIR(t.old.st_mode))
        return SystemError(FileError::Kind::Create, EISDIR);
    if (t.exists && !S_ISREG(t.old.st_mode))
        return FileError{FileError::Kind::Write, {}};
    return t;
}

} // namespace

std::optional<FileError> OpenRegularFile(const QString &path, QFile &file, qint64 *size, qint64 limit)
{
    const QByteArray native = QFile::encodeName(path);
    Descriptor fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.fd < 0)
        return SystemError(FileError::Kind::Open, errno);
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0)
        return SystemError(FileError::Kind::Open, errno);
    if (S_ISDIR(st.st_mode))
        return SystemError(FileError::Kind::Open, EISDIR);
    if (!S_ISREG(st.st_mode))
        return FileError{FileError::Kind::Open, QString()};
    if (limit >= 0 && st.st_size > limit)
        return FileError{FileError::Kind::TooLarge, QString(), false, st.st_size, limit};
    if (!file.open(fd.fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        return FileError{FileError::Kind::Open, file.errorString()};
    fd.fd = -1;
    if (size)
        *size = st.st_size;
    return std::nullopt;
}

std::optional<FileError> ReadUpTo(QIODevice &device, qint64 max, QByteArray &out, qint64 expected)
{
    // Room for what the file is known to hold, and more only as it comes.
    qint64 room = std::min(max, std::max<qint64>(expected, 4096));
    out.resize(room);
    qint64 got = 0;
    while (got < max) {
        if (got == room) {
            room = std::min(max, room * 2);
            out.resize(room);
        }
        const qint64 n = device.read(out.data() + got, room - got);
        if (n < 0)
            return FileError{FileError::Kind::Read, device.errorString()};
        if (n == 0)
            break;
        got += n;
    }
    out.resize(got);
    return std::nullopt;
}

std::optional<FileError> ReadDescriptor(int fd, qint64 max, QByteArray &out)
{
    qint64 room = std::min<qint64>(max, 64 * 1024);
    QByteArray bytes(room, Qt::Uninitialized);
    qint64 got = 0;
    while (got < max) {
        if (got == room) {
            room = std::min(max, room * 2);
            bytes.resize(room);
        }
        const ssize_t n = ::read(fd, bytes.data() + got, std::size_t(room - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return SystemError(FileError::Kind::Read, errno);
        }
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(got);
    out = std::move(bytes);
    return std::nullopt;
}

std::optional<FileError> ReadSmallFile(const QString &path, qint64 limit, QByteArray &out)
{
    QFile file;
    qint64 size = 0;
    if (auto error = OpenRegularFile(path, file, &size, limit))
        return error;
    QByteArray bytes;
    // One byte more than allowed tells a file that grew since it was measured.
    if (auto error = ReadUpTo(file, limit + 1, bytes, size + 1))
        return error;
    if (bytes.size() > limit) {
        // It grew while being read: its size now, not what was read of it.
        struct stat st {};
        const qint64 now = ::fstat(file.handle(), &st) == 0 ? qint64(st.st_size) : 0;
        return FileError{FileError::Kind::TooLarge, QString(), false, std::max<qint64>(now, bytes.size()), limit};
    }
    out = std::move(bytes);
    return std::nullopt;
}

namespace {

// The new name is only on the disk once its folder is.
std::optional<FileError> SyncFolder(int folder)
{
    if (::fsync(folder) != 0)
        return SystemError(FileError::Kind::Write, errno);
    return std::nullopt;
}

} // namespace

std::optional<FileError> CheckTarget(const QString &path, ReplaceEffects *effects)
{
    const auto found = FindTarget(path);
    if (auto *error = std::get_if<FileError>(&found))
        return *error;
    const Target &t = std::get<Target>(found);
    if (effects && t.exists) {
        effects->otherNames = static_cast<int>(t.old.st_nlink) - 1;
        effects->ownerChanges = ::geteuid() != 0 && (t.old.st_uid != ::geteuid() || !InOurGroups(t.old.st_gid));
        // By its mode, not by access(): root may write anything, and should still be asked.
        effects->readOnly = (t.old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    }
    return std::nullopt;
}

std::optional<FileStamp> StampOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileStamp{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
                     std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

FileError FileError::Stopped()
{
    return {Kind::Write, QStringLiteral("The write was stopped before its end")};
}

std::optional<FileError> WriteFileAtomically(const QString &path, std::span<const QByteArrayView> pieces)
{
    return WriteFileAtomically(path, [pieces](const ByteSink &write) { return write(pieces); });
}

std::optional<FileError> WriteFileAtomically(const QString &path, const ByteProducer &produce)
{
    const auto found = FindTarget(path);
    if (auto *error = std::get_if<FileError>(&found))
        return *error;
    const QByteArray &target = std::get<Target>(found).name;
    const QByteArray name = NameOf(target);
    const bool replaces = std::get<Target>(found).exists;
    const struct stat &old = std::get<Target>(found).old;

    const Descriptor folder(::open(FolderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0)
        return SystemError(FileError::Kind::Create, errno);
    // An append-only folder takes new names but lets none be replaced or
    // removed: a new file is written under its own name, never renamed.
    const int folderFlags = InodeFlags(folder.fd);
    const bool appendOnly = folderFlags & FS_APPEND_FL;
    if ((folderFlags & FS_IMMUTABLE_FL) || (appendOnly && replaces))
        return SystemError(FileError::Kind::Create, EPERM);
    if (replaces) {
        const Descriptor current(::openat(folder.fd, name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (current.fd >= 0 && OnlyGrows(current.fd))
            return SystemError(FileError::Kind::Create, EPERM);
    }

    // The content is written to a file with no name, where the file system allows.
    Descriptor file(::openat(folder.fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    QByteArray temporary;
    bool named = false;
    auto fail = [&](FileError error) {
        if (!temporary.isEmpty())
            ::unlinkat(folder.fd, temporary.constData(), 0);
        return error;
    };
    if (file.fd < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return SystemError(FileError::Kind::Create, errno);
        if (appendOnly) {
            file.fd = ::openat(folder.fd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (file.fd < 0)
                return SystemError(FileError::Kind::Create, errno);
            named = true;
        }
        for (int attempt = 0; file.fd < 0; ++attempt) {
            temporary = TemporaryName(name);
            file.fd = ::openat(folder.fd, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (file.fd < 0 && (errno != EEXIST || attempt == 100)) {
                const int err = errno;
                temporary.clear();
                return SystemError(FileError::Kind::Create, err);
            }
        }
    }
    if (replaces) {
        ::fchmod(file.fd, old.st_mode & 07777);
        // The group alone where the owner cannot be given; where neither can, the file is ours.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(file.fd, old.st_uid, old.st_gid) != 0
            && ::fchown(file.fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        }
    }
    // Written as it is made, so that a large export never waits in memory whole.
    const int fd = file.fd;
    const ByteSink write = [fd](std::span<const QByteArrayView> pieces) { return WriteAll(fd, pieces); };
    if (auto error = produce(write))
        return fail(*error);
    // A save is only done once its bytes are on the disk.
    if (::fdatasync(file.fd) != 0)
        return fail(SystemError(FileError::Kind::Write, errno));

    if (named)
        return SyncFolder(folder.fd);
    if (temporary.isEmpty()) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.fd);
        // A new file takes its name at once, complete.
        if (!replaces && ::linkat(AT_FDCWD, self.constData(), folder.fd, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return SyncFolder(folder.fd);
        if (!replaces && errno != EEXIST)
            return SystemError(FileError::Kind::Create, errno);
        for (int attempt = 0;; ++attempt) {
            temporary = TemporaryName(name);
            if (::linkat(AT_FDCWD, self.constData(), folder.fd, temporary.constData(), AT_SYMLINK_FOLLOW) == 0)
                break;
            if (errno != EEXIST || attempt == 100) {
                const int err = errno;
                temporary.clear();
                return SystemError(FileError::Kind::Create, err);
            }
        }
    }
    if (::renameat(folder.fd, temporary.constData(), folder.fd, name.constData()) != 0)
        return fail(SystemError(FileError::Kind::Write, errno));
    RemoveLeftovers(folder.fd, name);
    return SyncFolder(folder.fd);
}

} // namespace nfo
