#pragma once

#include "FileIo.h"

#include <QString>

// The error box's text for a file that could not be created, opened, read or
// written: the file's name and the system's reason.
QString FileErrorText(const nfo::FileError &error, const QString &path);
