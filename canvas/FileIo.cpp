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
    if (!file.open(QIODevice::WriteOnly))
        return FileError{FileError::Kind::Create, file.errorString()};
    const qint64 written = file.write(data.data(), data.size());
    if (written != data.size()) {
        FileError error{FileError::Kind::Write, file.errorString()};
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return FileError{FileError::Kind::Write, file.errorString()};
    return std::nullopt;
}

} // namespace nfo
