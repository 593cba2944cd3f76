#pragma once

#include "FileIo.h"
#include "Grid.h"
#include "PictureLines.h"
#include "TextCodec.h"
#include "TextFormat.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <span>

namespace nfo {

// Every kind of file the program reads or writes. A new format is a row of
// the table in Formats.cpp and its reader or writer.
enum class FileFormat : std::uint8_t { Grid, Cp437Text, Utf8Text, Png, Bmp };

struct FormatInfo {
    FileFormat format;
    // As the file dialogs' filters name it.
    const char *name;
    // Lower case; the first is the one a name gets when it has none.
    std::array<const char *, 3> extensions;
    // Holds the cells, so that it opens and saves as the document; else an
    // image of the canvas, which is only exported.
    bool cells;
    // What Load takes a name without an extension for, when nothing has that name.
    bool loadedWithoutExtension = false;
};

std::span<const FormatInfo> Formats();
const FormatInfo &Info(FileFormat format);

// What a name's extension says, in any case; none when it says nothing.
std::optional<FileFormat> FormatNamed(const QString &path);
// Of these formats only.
std::optional<FileFormat> FormatNamed(const QString &path, std::span<const FileFormat> among);
// The one rule for opening: a name that says grid file is one; any other is text.
bool OpensAsGrid(const QString &path);
// The name Load opens for the one chosen: a name without an extension that
// names nothing at all gets the extension of the format the table says; a
// dangling or looping link is opened as it is, to be reported as it is.
QString NameToLoad(const QString &path);
// "*.nfo *.asc *.diz" for the formats given.
QString NamePatterns(std::span<const FileFormat> formats);
// "Name (*.a *.b)" for each format, joined as a file dialog's filters.
QString Filters(std::span<const FileFormat> formats);

// The one check of a name from outside (a dialog, a drop, the command line):
// a NUL, or a name that this system's file names cannot spell, would open or
// write another file than the one named.
bool NameIsValid(const QString &path);
// The same for a name taken from the command line: it must be spelled as
// the bytes of one of the arguments.
bool NameIsValid(const QString &path, std::span<char *const> arguments);

// The format a document's own text format is saved in: none is a grid file.
FileFormat FormatOf(const std::optional<TextFormat> &text);
// What a save in `format` writes: none for a grid file, else a text in the
// format's encoding that keeps the document's own SAUCE record.
std::optional<TextFormat> TextFormatFor(FileFormat format, const std::optional<TextFormat> &own);

// The format's limits: why this picture cannot be written in it, or none.
std::optional<QString> WriteRefusal(FileFormat format, const Grid &grid);
// What a write needs to ask first: the cells that code page 437 text cannot
// hold, among those it writes anew.
UnsafeCells CellsToAskAbout(const Grid &grid, const std::optional<TextFormat> &text);
// What a save would lose of the lines it writes anew, as the question's first
// sentence ("Line 12 has characters that code page 437 lacks, and they would
// be written as "?"."); none when it loses nothing.
std::optional<QString> LineLossText(const Grid &grid, const std::optional<TextFormat> &text);
// "2 cells hold codes that a text file cannot hold as it is (…)", for the question and the warning.
QString UnsafeCellsText(const UnsafeCells &unsafe);

// A file opened as a picture.
struct OpenedFile {
    Grid cells;
    // None for a grid file.
    std::optional<TextFormat> text;
    // For a text: what the decoding found, its cells moved to `cells`.
    TextBlock details;
    // For a grid file: its length, and the picture as the file alone gives
    // it (a short file's cells after its own are blank).
    qint64 gridBytes = 0;
    Grid fileCells;
};
// Reads any file as text.
std::optional<FileError> ReadText(const QString &path, OpenedFile &opened);
// The same for a text file's bytes already read, such as standard input's.
void OpenTextBytes(std::string bytes, OpenedFile &opened);
// Reads a picture as the rule says: a grid file over `base` made 80 x 50 (a
// short file changes only its first cells), any other as text.
std::optional<FileError> ReadPicture(const QString &path, const Grid &base, OpenedFile &opened);

// Writes the cells as a grid file, or with a text format as text.
std::optional<FileError> WritePicture(const QString &path, const Grid &grid, const std::optional<TextFormat> &text);
// Writes an image of the canvas as a PNG or a BMP.
std::optional<FileError> WriteImage(const QString &path, FileFormat format, const PictureLines &picture,
                                    const Progress &progress = {});

} // namespace nfo
