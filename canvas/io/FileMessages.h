#pragma once

#include "FileIo.h"

#include <QString>
#include <QStringList>

namespace nfo {
struct TextBlock;
}

// The error box's text for a file that could not be created, opened, read or
// written: the file's name and the system's reason.
QString FileErrorText(const nfo::FileError &error, const QString &path);
// The reason alone, as the converter gives it after the file's name.
QString FileErrorReason(const nfo::FileError &error);

// A name refused by the name check, and why, for the window and the converter.
QString InvalidNameText(const QString &path);
QString InvalidNameReason();

// What an opened text file left out or changed, one sentence each; empty
// when nothing. `kept`: the picture is the file's, and a save keeps what was
// left out as long as its line is not changed.
QStringList TextOpenChanges(const nfo::TextBlock &block, bool kept);
// That the text ended at a 0x1A with bytes after it, or nothing.
QString TextEndNote(const nfo::TextBlock &block, bool kept);
// What became of the text's ANSI escape codes; empty when it had none.
QString TextAnsiNote(const nfo::TextBlock &block, bool kept);
