#pragma once

#include "Lettering.h"

#include <QString>
#include <QStringList>

namespace nfo {

// Where lettering fonts are looked for, in order: Debian's figlet folder,
// then the user's own ($XDG_DATA_HOME/nfopaint/fonts).
QStringList LetteringFolders();

// A font file found in the folders: its path and its name (the file's stem).
struct FontFile {
    QString path;
    QString name;
};
// Every .flf, .tlf and .tdf file of the folders, by name; a name found twice
// is the first folder's.
std::vector<FontFile> LetteringFontFiles();

// A font asked for: a file's stem in the folders, or a path, then ":N"
// (1-based) or ":FACE NAME" for a face of a collection.
struct FontRequest {
    QString path;          // empty when no such font is found
    QString face;          // empty, a number, or a face's name
};
FontRequest FindLetteringFont(const QString &name);

// The faces of a font file; none, with `why`, when it does not read.
std::vector<std::shared_ptr<const LetteringFont>> ReadLetteringFile(const QString &path, QString &why);

// Reads the file and picks the face asked for; none, with `why`, when it
// does not read or has no such face.
std::shared_ptr<const LetteringFont> LoadLetteringFace(const FontRequest &request, QString &why);

} // namespace nfo
