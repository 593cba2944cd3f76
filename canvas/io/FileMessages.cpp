/*
 * Turns what a failed file call or a decoded text left behind into translated sentences.
 * FileErrorText picks a sentence by the error's kind and completes it with FileErrorReason, which
 * hands a size refusal on to TooLargeReason. The functions about opened text read the counters of
 * a TextBlock and take `kept`, which decides whether the sentence adds what a save does with the
 * parts left out. Nothing here keeps state, so the calls may come in any order.
 */
#include "FileMessages.h"

#include "TextCodec.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

// The context must stay the one named in this file's QT_TRANSLATE_NOOP marks, or those texts would
// not find their translations.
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
    // With a limit of 1,048,576 bytes, a file of 1,100,000 reads 1.0 MB at first, the same as the
    // limit, and then 1.05 against 1.00, so two digits are used. The loop ends at three digits
    // without comparing them, so the next statement compares once more: 1,048,577 bytes still
    // reads 1.000 MB and is given in bytes.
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
    // The link is tested first, so it is named even when a reason was also filled in. An empty
    // reason stands for a file of the wrong type.
    return error.plantedLink        ? Tr("It is a link that another user made in a shared folder")
           : error.reason.isEmpty() ? Tr("Not a regular file")
                                    : error.reason;
}

QString FileErrorText(const nfo::FileError &error, const QString &path)
{
    const char *text = "";
    // The texts are only marked here and translated once below. A size refusal shares the sentence
    // for reading, and its own reason tells the two apart.
    switch (error.kind) {
    case nfo::FileError::Kind::Create: text = QT_TRANSLATE_NOOP("FileMessages", "Cannot create file \"%1\". %2"); break;
    case nfo::FileError::Kind::Open: text = QT_TRANSLATE_NOOP("FileMessages", "Cannot open file \"%1\". %2"); break;
    case nfo::FileError::Kind::TooLarge:
    case nfo::FileError::Kind::Read: text = QT_TRANSLATE_NOOP("FileMessages", "Cannot read file \"%1\". %2"); break;
    case nfo::FileError::Kind::Write: text = QT_TRANSLATE_NOOP("FileMessages", "Cannot write file \"%1\". %2"); break;
    }
    // Both values go in with one call: with two, a path that itself contains "%2" would have the
    // reason put into it.
    return Tr(text).arg(path, FileErrorReason(error));
}

QString InvalidNameReason()
{
    return Tr("Its name is not valid in the encoding of this system's file names");
}

QString InvalidNameText(const QString &path)
{
    // A NUL is shown as the replacement character, in a copy of the name, so that the place where
    // it stood stays visible.
    return Tr("Cannot open file \"%1\". %2.").arg(QString(path).replace(QChar(0), QChar(0xFFFD)), InvalidNameReason());
}

QStringList TextOpenChanges(const nfo::TextBlock &block, bool kept)
{
    QStringList said;
    const QString keptThere = kept ? Tr("; a save keeps them as they are") : QString();
    // Lines below the last row are not in the picture and cannot be changed there, so their ending
    // has no condition. What was cut or replaced within a loaded line depends on that line staying
    // as it is.
    const QString keptUnlessChanged = kept ? Tr("; a save keeps them unless their line is changed") : QString();
    // Blank lines below the last row lose nothing.
    if (block.lines > block.rows && block.charsBelow > 0) {
        if (block.lines == block.rows + 1)
            said << Tr("%1 lines; a picture holds at most %2. Line %1 was not loaded%3.")
                        .arg(block.lines)
                        .arg(nfo::MaxRows)
                        .arg(kept ? Tr("; a save keeps it as it is") : QString());
        else
            said << Tr("%1 lines; a picture holds at most %2. Lines %3 to %1 were not loaded%4.")
                        .arg(block.lines)
                        .arg(nfo::MaxRows)
                        .arg(block.rows + 1)
                        .arg(keptThere);
    }
    // Each arg call below fills the lowest marker left, wherever it occurs, so the column limit
    // lands in both of its places before the words are filled in.
    const QString characters = block.charsCut == 1 ? Tr("1 character") : Tr("%1 characters").arg(block.charsCut);
    if (block.longLines == 1)
        said << Tr("1 of the loaded lines is longer than %1 columns; its %2 beyond column %1 %3 not loaded%4.")
                    .arg(nfo::MaxCols)
                    .arg(characters, block.charsCut == 1 ? Tr("was") : Tr("were"),
                         block.charsCut == 1 && kept ? Tr("; a save keeps it unless its line is changed")
                                                     : keptUnlessChanged);
    else if (block.longLines > 1)
        said << Tr("%1 of the loaded lines are longer than %2 columns; their %3 beyond column %2 were not loaded%4.")
                    .arg(block.longLines)
                    .arg(nfo::MaxCols)
                    .arg(characters, keptUnlessChanged);
    if (block.unmapped == 1)
        said << Tr("1 character is not in code page 437 and was loaded as \"?\"%1.")
                    .arg(kept ? Tr("; a save keeps it unless its line is changed") : QString());
    else if (block.unmapped > 1)
        said << Tr("%1 characters are not in code page 437 and were loaded as \"?\"%2.")
                    .arg(block.unmapped)
                    .arg(keptUnlessChanged);
    return said;
}

QString TextAnsiNote(const nfo::TextBlock &block, bool kept)
{
    if (block.ansiCodes == 0)
        return {};
    const QString codes = block.ansiCodes == 1 ? Tr("1 ANSI escape code") : Tr("%1 ANSI escape codes").arg(block.ansiCodes);
    // The count of dropped codes is a part of the total: of 3 codes with 1 dropped, the note says
    // that it held 3 and that 1 was dropped.
    const QString dropped = block.ansiDropped == 0 ? Tr("none was dropped")
                            : block.ansiDropped == 1
                                ? Tr("1 (a colour, a mode or a move up) was dropped")
                                : Tr("%1 (colours, modes, moves up) were dropped").arg(block.ansiDropped);
    // The form for a kept text is a sentence of its own; the other starts in lower case, to
    // continue one.
    return (kept ? Tr("It held %1: its cursor moves were laid out, and %2; a save keeps them unless their line is "
                      "changed.")
                 : Tr("it held %1: its cursor moves were laid out, and %2."))
        .arg(codes, dropped);
}

QString TextEndNote(const nfo::TextBlock &block, bool kept)
{
    // An end mark with nothing behind it hides nothing, so it gets no note.
    if (block.bytesAfterEnd == 0)
        return {};
    const bool one = block.bytesAfterEnd == 1;
    const QString after = one ? Tr("the 1 byte after it") : Tr("the %1 bytes after it").arg(block.bytesAfterEnd);
    if (kept)
        return Tr("The text ends at a 0x1A on line %1; %2 %3 kept but not shown.")
            .arg(block.endMarkLine)
            .arg(after, one ? Tr("is") : Tr("are"));
    return Tr("the text ends at a 0x1A on line %1; %2 %3 left out of the picture.")
        .arg(block.endMarkLine)
        .arg(after, one ? Tr("is") : Tr("are"));
}
