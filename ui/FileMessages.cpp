/*
 * Turns a file error into one translated sentence for an error box. A file over the size limit
 * gets a message with both sizes; the other kinds share a pattern of file name and reason.
 */
#include "FileMessages.h"

#include <QCoreApplication>
#include <QLocale>

QString FileErrorText(const nfo::FileError &error, const QString &path)
{
    if (error.kind == nfo::FileError::Kind::TooLarge) {
        const QLocale locale;
        // As many digits as it takes for the size to read larger than the
        // limit, and past three the bytes themselves.
        auto shown = [&](qint64 bytes, int precision) {
            return locale.formattedDataSize(bytes, precision, QLocale::DataSizeTraditionalFormat);
        };
        // With a limit of 1 MiB, a file 20 KiB larger reads 1.0 against 1.0, then 1.02 against
        // 1.00, and the loop stops at two decimals. A file one byte larger still reads the same at
        // three, so its exact byte count is shown.
        int precision = 1;
        while (precision < 3 && shown(error.size, precision) == shown(error.limit, precision))
            ++precision;
        const QString size = shown(error.size, precision) != shown(error.limit, precision)
                                 ? shown(error.size, precision)
                                 : QCoreApplication::translate("FileMessages", "%1 bytes").arg(locale.toString(error.size));
        // A single arg() call fills all places at once, so a "%2" inside the file name is left as
        // it is.
        return QCoreApplication::translate("FileMessages",
                                           "Cannot read file \"%1\". It is %2; files of more than %3 are not read.")
            .arg(path, size, locale.formattedDataSize(error.limit, 0, QLocale::DataSizeTraditionalFormat));
    }
    const char *text = "";
    switch (error.kind) {
    case nfo::FileError::Kind::Create: text = QT_TRANSLATE_NOOP("FileMessages", "Cannot create file \"%1\". %2"); break;
    case nfo::FileError::Kind::Open: text = QT_TRANSLATE_NOOP("FileMessages", "Cannot open file \"%1\". %2"); break;
    case nfo::FileError::Kind::Read: text = QT_TRANSLATE_NOOP("FileMessages", "Cannot read file \"%1\". %2"); break;
    case nfo::FileError::Kind::Write: text = QT_TRANSLATE_NOOP("FileMessages", "Cannot write file \"%1\". %2"); break;
    // Already answered above; listed so that the switch names every kind.
    case nfo::FileError::Kind::TooLarge: break;
    }
    // The link explanation outranks the system's reason, and an empty reason is taken to mean
    // something other than a regular file.
    const QString reason =
        error.plantedLink
            ? QCoreApplication::translate("FileMessages", "It is a link that another user made in a shared folder")
        : error.reason.isEmpty() ? QCoreApplication::translate("FileMessages", "Not a regular file")
                                 : error.reason;
    return QCoreApplication::translate("FileMessages", text).arg(path, reason);
}
