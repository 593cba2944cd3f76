#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <span>

namespace nfo {

// What went wrong with a file, and the system's reason; the window words the
// message. No reason means the file is not a regular file.
struct FileError {
    enum class Kind { Create, Open, Read, Write };
    Kind kind;
    QString reason;
};

// Replaces path with data only once every byte is written and committed;
// on any failure an existing file stays as it was and no temporary is left.
// The pieces are written in order with as few system calls as possible.
std::optional<FileError> WriteFileAtomically(const QString &path, std::span<const QByteArrayView> pieces);
inline std::optional<FileError> WriteFileAtomically(const QString &path, QByteArrayView data)
{
    return WriteFileAtomically(path, std::span<const QByteArrayView>(&data, 1));
}

} // namespace nfo
