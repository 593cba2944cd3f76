#include "FileMessages.h"

#include "TextCodec.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("FileMessages", text);
}

QString TooLargeReason(const nfo::FileError &error)
{
    const QLocale locale;
    // As many digits as it takes for the size to read larger than the
    // limit, and past three the bytes themselves.
    auto shown = [&](qint64 bytes, int precision) {
        return locale.formattedDataSize(bytes, precision, QLocale::DataSizeTraditionalFormat);
    };
    int precision = 1;
    while (precision < 3 && shown(error.size, precision) == shown(error.limit, precision))
        ++precision;
    const QString size = shown(error.size, precision) != shown(error.limit, precision)
                             ? shown(error.size, precision)
                             : Tr("%1 bytes").arg(locale.toString(error.size));
    return Tr("It is %1; files of more than %2 are not read")
        .arg(size, locale.formattedDataSize(error.limit, 0, QLocale::DataSizeTraditionalFormat));
}

} // namespace

QString FileErrorReason(const nfo::FileError &error)
{
    if (error.kind == nfo::FileError::Kind::TooLarge)
        return TooLargeReason(error);
    return error.plantedLink        ? Tr("It is a link that another user made in a shared folder")
           : error.reason.isEmpty() ? Tr("Not a regular file")
                                    : error.reason;
}

QString FileErrorText(const nfo::FileError &error, const QString &path)
{
    const char *text = "";
    switch (error.kind) {
    case nfo::FileError::Kind::Create: text = QT_TRANSLATE_NOOP("FileMessages", "Cannot create file \"%1\". %2"); break;
    case nfo::FileError::Kind::Open: text = QT_TRANSLATE_NOOP("FileMessages", "Cannot open file \"%1\". %2"); break;
    case nfo::FileError::Kind::TooLarge:
    case nfo::FileError::Kind::Read: text = QT_TRANSLATE_NOOP("FileMessages", "Cannot read file \"%1\". %2"); break;
    case nfo::FileError::Kind::Write: text = QT_TRANSLATE_NOOP("FileMessages", "Cannot write file \"%1\". %2"); break;
    }
    return Tr(text).arg(path, FileErrorReason(error));
}

QString InvalidNameReason()
{
    return Tr("Its name is not valid in the encoding of this system's file names");
}

QString InvalidNameText(const QString &path)
{
    return Tr("Cannot open file \"%1\". %2.").arg(QString(path).replace(QChar(0), QChar(0xFFFD)), InvalidNameReason());
}

QStringList TextOpenChanges(const nfo::TextBlock &block)
{
    QStringList said;
    if (block.lines > block.rows)
        said << Tr("%1 lines; a picture holds at most %2. Lines %3 to %1 were not loaded.")
                    .arg(block.lines)
                    .arg(nfo::MaxRows)
                    .arg(block.rows + 1);
    if (block.longLines == 1)
        said << Tr("1 of the loaded lines is longer than %1 columns; its %2 characters beyond column %1 "
                   "were not loaded.")
                    .arg(nfo::MaxCols)
                    .arg(block.charsCut);
    else if (block.longLines > 1)
        said << Tr("%1 of the loaded lines are longer than %2 columns; their %3 characters beyond column %2 "
                   "were not loaded.")
                    .arg(block.longLines)
                    .arg(nfo::MaxCols)
                    .arg(block.charsCut);
    if (block.unmapped == 1)
        said << Tr("1 character is not in code page 437 and was loaded as \"?\".");
    else if (block.unmapped > 1)
        said << Tr("%1 characters are not in code page 437 and were loaded as \"?\".").arg(block.unmapped);
    return said;
}
