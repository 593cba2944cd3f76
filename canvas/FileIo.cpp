#include "FileIo.h"

#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/uio.h>
#include <vector>

namespace nfo {

std::optional<FileError> WriteFileAtomically(const QString &path, std::span<const QByteArrayView> pieces)
{
    QSaveFile file(path);
    // Unbuffered, and written straight to the temporary file's descriptor:
    // Qt's buffered flush reports a partly written file as success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return FileError{FileError::Kind::Create, file.errorString()};
    std::vector<iovec> vec;
    vec.reserve(pieces.size());
    for (QByteArrayView piece : pieces)
        if (!piece.isEmpty())
            vec.push_back({const_cast<char *>(piece.data()), static_cast<std::size_t>(piece.size())});
    std::size_t first = 0;
    while (first < vec.size()) {
        const int count = static_cast<int>(std::min<std::size_t>(vec.size() - first, IOV_MAX));
        const ssize_t n = ::writev(file.handle(), vec.data() + first, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A short write is retried above; this is the system's reason for the rest.
            const int err = n < 0 ? errno : ENOSPC;
            file.cancelWriting();
            return FileError{FileError::Kind::Write, QString::fromLocal8Bit(std::strerror(err))};
        }
        std::size_t done = static_cast<std::size_t>(n);
        while (first < vec.size() && done >= vec[first].iov_len)
            done -= vec[first++].iov_len;
        if (done > 0) {
            vec[first].iov_base = static_cast<char *>(vec[first].iov_base) + done;
            vec[first].iov_len -= done;
        }
    }
    if (!file.commit())
        return FileError{FileError::Kind::Write, file.errorString()};
    return std::nullopt;
}

} // namespace nfo
