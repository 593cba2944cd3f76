#include "FileMessages.h"

#include <QCoreApplication>

QString FileErrorText(const nfo::FileError &error, const QString &path)
{
    const char *text = "";
    switch (error.kind) {
    case nfo::FileError::Kind::Create: text = QT_TRANSLATE_NOOP("FileMessages", "Cannot create file \"%1\". %2"); break;
    case nfo::FileError::Kind::Open: text = QT_TRANSLATE_NOOP("FileMessages", "Cannot open file \"%1\". %2"); break;
    case nfo::FileError::Kind::Read: text = QT_TRANSLATE_NOOP("FileMessages", "Cannot read file \"%1\". %2"); break;
    case nfo::FileError::Kind::Write: text = QT_TRANSLATE_NOOP("FileMessages", "Cannot write file \"%1\". %2"); break;
    }
    const QString reason =
        error.plantedLink
            ? QCoreApplication::translate("FileMessages", "It is a link that another user made in a shared folder")
        : error.reason.isEmpty() ? QCoreApplication::translate("FileMessages", "Not a regular file")
                                 : error.reason;
    return QCoreApplication::translate("FileMessages", text).arg(path, reason);
}
