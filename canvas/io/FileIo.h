#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QFile;
class QIODevice;

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace nfo {

// The bytes of a Qt byte array, as the codecs read them.
inline std::span<const std::uint8_t> AsBytes(const QByteArray &b)
{
    return {reinterpret_cast<const std::uint8_t *>(b.constData()), std::size_t(b.size())};
}

// What went wrong with a file, and the system's reason; the window words the
// message. No reason means the file is not a regular file.
struct FileError {
    // The error of a write that was told to stop.
    static FileError Stopped();

    enum class Kind { Create, Open, Read, Write, TooLarge };
    Kind kind;
    QString reason;
    // The name refused is a link that another user planted in a shared folder.
    bool plantedLink = false;
    // For TooLarge: the file's size and the most that is read.
    qint64 size = 0;
    qint64 limit = 0;
};

// Opens a regular file for reading without blocking, so that a FIFO or a
// device cannot hang the caller; `size` gets its length. A file longer than
// `limit`, when one is given, is refused before anything is read.
std::optional<FileError> OpenRegularFile(const QString &path, QFile &file, qint64 *size = nullptr, qint64 limit = -1);
// Reads until `max` bytes are in or the device ends, with room made for
// `expected` bytes at first.
std::optional<FileError> ReadUpTo(QIODevice &device, qint64 max, QByteArray &out, qint64 expected = 0);
// Reads a descriptor (a pipe, a terminal, a file) to its end or until `max`
// bytes are in, every read until the one that returns nothing.
std::optional<FileError> ReadDescriptor(int fd, qint64 max, QByteArray &out);
// A regular file whole, refused when longer than `limit` before anything is read.
std::optional<FileError> ReadSmallFile(const QString &path, qint64 limit, QByteArray &out);

// What a save onto an existing file would change beyond its content, for the
// window to ask about first.
struct ReplaceEffects {
    int otherNames = 0;       // hard links that would keep the old content
    bool ownerChanges = false; // the new file could not keep the old one's owner or group
    bool readOnly = false;     // its owner has taken away the right to write it
};

// Which file a name stands for, and as what: a file rewritten, renamed over
// or appended to since has another stamp.
struct FileStamp {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, modifiedNs = 0;
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};
// The stamp of the file a name stands for now; none when there is none.
std::optional<FileStamp> StampOf(const QString &path);

// Checks a save's target before anything is written: a name that exists and is
// not a regular file (a link to one counts as one), or a link planted by
// another user in a sticky, world-writable folder, is refused.
std::optional<FileError> CheckTarget(const QString &path, ReplaceEffects *effects = nullptr);

// Replaces path with data only once every byte is written and synced to disk;
// on any failure an existing file stays as it was and no temporary is left.
// A replaced file keeps its mode, and its owner and group where the process
// may set them. The new content is written to an unnamed file where the file
// system allows, and gets a name (".<name>.nfopaint-XXXXXX" beside the target)
// only for the instant before it takes the target's place.
std::optional<FileError> WriteFileAtomically(const QString &path, std::span<const QByteArrayView> pieces);
// The same, with the content written piece by piece as `produce` makes it;
// an error from it or from a write leaves the target as it was.
using ByteSink = std::function<std::optional<FileError>(std::span<const QByteArrayView> pieces)>;
using ByteProducer = std::function<std::optional<FileError>(const ByteSink &write)>;
std::optional<FileError> WriteFileAtomically(const QString &path, const ByteProducer &produce);
inline std::optional<FileError> WriteFileAtomically(const QString &path, QByteArrayView data)
{
    return WriteFileAtomically(path, std::span<const QByteArrayView>(&data, 1));
}

} // namespace nfo
