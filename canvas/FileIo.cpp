#include "FileIo.h"

#include <QSaveFile>

namespace nfo {

QString FileErrorText(const FileError &error, const QString &path)
{
    const char *verb = "";
    switch (error.kind) {
    case FileError::Kind::Create: verb = "create"; break;
    case FileError::Kind::Open: verb = "open"; break;
    case FileError::Kind::Read: verb = "read"; break;
    case FileError::Kind::Write: verb = "write"; break;
    }
    return QStringLiteral("Cannot %1 file \"%2\". %3").arg(QLatin1StringView(verb), path, error.reason);
}

std::optional<FileError> WriteFileAtomically(const QString &path, QByteArrayView data)
{
    QSaveFile file(path);
    // Unbuffered, so that a short write is seen here: the buffered flush
    // reports a partly written file as success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return FileError{FileError::Kind::Create, file.errorString()};
    const char *next = data.data();
    qint64 left = data.size();
    while (left > 0) {
        // A short write is retried; the retry fails with the system's reason.
        const qint64 n = file.write(next, left);
        if (n <= 0) {
            FileError error{FileError::Kind::Write, file.errorString()};
            file.cancelWriting();
            return error;
        }
        next += n;
        left -= n;
    }
    if (!file.commit())
        return FileError{FileError::Kind::Write, file.errorString()};
    return std::nullopt;
}

} // namespace nfo
