#include "Formats.h"

#include "BmpWriter.h"
#include "GridFile.h"
#include "PngWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

#include <algorithm>

namespace nfo {

namespace {

constexpr FormatInfo Table[] = {
    {FileFormat::Grid, QT_TRANSLATE_NOOP("Formats", "NFO-file"), {"vkl"}, true, true},
    {FileFormat::Cp437Text, QT_TRANSLATE_NOOP("Formats", "NFO, code page 437"), {"nfo", "asc", "diz"}, true},
    {FileFormat::Utf8Text, QT_TRANSLATE_NOOP("Formats", "Text, UTF-8"), {"txt"}, true},
    {FileFormat::Png, QT_TRANSLATE_NOOP("Formats", "PNG image"), {"png"}, false},
    {FileFormat::Bmp, QT_TRANSLATE_NOOP("Formats", "Bitmaps"), {"bmp"}, false},
};

QString Tr(const char *text)
{
    return QCoreApplication::translate("Formats", text);
}

bool Says(const FormatInfo &info, const QString &suffix)
{
    // An empty suffix equals no extension here, so a name without one matches no row.
    return std::any_of(info.extensions.begin(), info.extensions.end(), [&](const char *ext) {
        return ext && suffix.compare(QLatin1String(ext), Qt::CaseInsensitive) == 0;
    });
}

} // namespace

QString NameToLoad(const QString &path)
{
    struct stat st {};
    if (!QFileInfo(path).suffix().isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) == 0 || errno != ENOENT)
        return path;
    for (const FormatInfo &info : Table)
        if (info.loadedWithoutExtension)
            return path + QLatin1Char('.') + QLatin1String(info.extensions[0]);
    return path;
}

std::span<const FormatInfo> Formats()
{
    return Table;
}

const FormatInfo &Info(FileFormat format)
{
    // There is no range check: the value must be one of the enumerators.
    return Table[std::size_t(format)];
}

std::optional<FileFormat> FormatNamed(const QString &path)
{
    // Only what follows the last dot counts, so "a.nfo.txt" is UTF-8 text.
    const QString suffix = QFileInfo(path).suffix();
    for (const FormatInfo &info : Table)
        if (Says(info, suffix))
            return info.format;
    return std::nullopt;
}

std::optional<FileFormat> FormatNamed(const QString &path, std::span<const FileFormat> among)
{
    const auto format = FormatNamed(path);
    // A known format outside the list gives the same empty result as an unknown extension.
    return format && std::find(among.begin(), among.end(), *format) != among.end() ? format : std::nullopt;
}

bool OpensAsGrid(const QString &path)
{
    // An empty result compares unequal to Grid, so a name with an unknown extension is opened as
    // text.
    return FormatNamed(path) == FileFormat::Grid;
}

QString NamePatterns(std::span<const FileFormat> formats)
{
    QStringList patterns;
    for (const FileFormat format : formats)
        for (const char *ext : Info(format).extensions)
            if (ext)
                patterns << QStringLiteral("*.") + QLatin1String(ext);
    return patterns.join(QLatin1Char(' '));
}

QString Filters(std::span<const FileFormat> formats)
{
    QStringList filters;
    // The one-element span points at the loop variable and is used only within this statement. The
    // second row gives "NFO, code page 437 (*.nfo *.asc *.diz)".
    for (const FileFormat format : formats)
        filters << QStringLiteral("%1 (%2)").arg(Tr(Info(format).name), NamePatterns({&format, 1}));
    return filters.join(QStringLiteral(";;"));
}

bool NameIsValid(const QString &path)
{
    // A character that the system's encoding lacks does not survive the way there and back, so the
    // comparison fails. NUL has its own test because the system's file calls end a name there.
    return !path.contains(QChar(0)) && QFile::decodeName(QFile::encodeName(path)) == path;
}

bool NameIsValid(const QString &path, std::span<char *const> arguments)
{
    const QByteArray spelled = QFile::encodeName(path);
    // An argument has to equal the whole name byte for byte: "a.nfo" is not found in
    // "--open=a.nfo".
    return NameIsValid(path) && std::any_of(arguments.begin(), arguments.end(), [&](const char *argument) {
               return spelled == QByteArray(argument);
           });
}

FileFormat FormatOf(const std::optional<TextFormat> &text)
{
    if (!text)
        return FileFormat::Grid;
    return text->encoding == TextEncoding::Cp437 ? FileFormat::Cp437Text : FileFormat::Utf8Text;
}

std::optional<TextFormat> TextFormatFor(FileFormat format, const std::optional<TextFormat> &own)
{
    // The image formats also give none, so an empty result alone does not mean a grid file.
    if (format != FileFormat::Cp437Text && format != FileFormat::Utf8Text)
        return std::nullopt;
    // Only the SAUCE record is taken over from the document's format; other members keep their
    // defaults.
    TextFormat text;
    text.encoding = format == FileFormat::Cp437Text ? TextEncoding::Cp437 : TextEncoding::Utf8;
    if (own)
        text.sauce = own->sauce;
    return text;
}

// Only the grid format has a limit here. A picture of 100 x 50 is refused because its width is
// over 80, while one of 40 x 10 passes.
std::optional<QString> WriteRefusal(FileFormat format, const Grid &grid)
{
    // A grid file has no size of its own: it is always a new picture's, and
    // a smaller picture is padded with blanks to fill it.
    if (format == FileFormat::Grid && (grid.width() > GridCols || grid.height() > GridRows))
        return Tr("Grid files hold %1 x %2 cells; this picture is %3 x %4")
            .arg(GridCols)
            .arg(GridRows)
            .arg(grid.width())
            .arg(grid.height());
    return std::nullopt;
}

UnsafeCells CellsToAskAbout(const Grid &grid, const std::optional<TextFormat> &text)
{
    // A grid file stores each cell's byte as it is, so there is nothing to ask without a text
    // format.
    return text ? FindUnsafeCells(grid, *text) : UnsafeCells{};
}

std::optional<QString> LineLossText(const Grid &grid, const std::optional<TextFormat> &text)
{
    if (!text)
        return std::nullopt;
    const LineLossAt loss = FirstLineLoss(grid, *text);
    if (loss.row < 0)
        return std::nullopt;
    const int line = loss.row + 1;
    // A line can lose several things at once, but only the first match is told. The last return
    // takes what none of the tests caught.
    if (loss.lost & LostColumns)
        return Tr("Line %1 is longer than %2 columns, and its characters past column %2 would be lost.")
            .arg(line)
            .arg(MaxCols);
    if (loss.lost & LostCharacters)
        return Tr("Line %1 has characters that code page 437 lacks, and they would be written as \"?\".").arg(line);
    if (loss.lost & LostAnsi)
        return Tr("Line %1 held ANSI escape codes (colours, cursor moves), and the line would be written as the plain "
                  "text it shows.")
            .arg(line);
    return Tr("Line %1 has control characters, and they would be written as the glyphs they show.").arg(line);
}

QString UnsafeCellsText(const UnsafeCells &unsafe)
{
    return (unsafe.count == 1 ? Tr("1 cell holds a code") : Tr("%1 cells hold codes").arg(unsafe.count))
           + Tr(" that a text file cannot hold as it is (0, 9, 10, 13, 26 or 27)");
}

std::optional<FileError> ReadPicture(const QString &path, const Grid &base, OpenedFile &opened)
{
    if (OpensAsGrid(path)) {
        // A short file changes only its first cells, of a picture of the file's size.
        Grid loaded = base.resized(GridCols, GridRows);
        qint64 size = 0;
        if (auto error = LoadGrid(path, loaded, MaxGridFile, &size))
            return error;
        opened = OpenedFile{};
        opened.gridBytes = size;
        // For a file of 100 bytes, `cells` keeps the base picture from cell 100 on, while
        // `fileCells` is blank there. The length can also exceed 4000, hence the min.
        opened.fileCells = NewGrid();
        std::copy_n(loaded.data(), std::min<qint64>(size, GridBytes), opened.fileCells.data());
        opened.cells = std::move(loaded);
        return std::nullopt;
    }
    return ReadText(path, opened);
}

std::optional<FileError> ReadText(const QString &path, OpenedFile &opened)
{
    QByteArray bytes;
    if (auto error = ReadSmallFile(path, MaxTextFile, bytes))
        return error;
    std::string kept(bytes.constData(), std::size_t(bytes.size()));
    // Frees the first copy before decoding, so that a large text is not held twice meanwhile.
    bytes = QByteArray();
    OpenTextBytes(std::move(kept), opened);
    return std::nullopt;
}

void OpenTextBytes(std::string bytes, OpenedFile &opened)
{
    // The reset drops what an earlier file left, such as its grid length. The cells are moved out
    // last, so `details.cells` must not be used afterwards.
    opened = OpenedFile{};
    opened.details = DecodeTextFile(std::move(bytes));
    opened.text = opened.details.format;
    opened.cells = std::move(opened.details.cells);
}

std::optional<FileError> WritePicture(const QString &path, const Grid &grid, const std::optional<TextFormat> &text)
{
    if (!text) {
        // The refusal has to come before SaveGrid, which resizes the picture to 80 x 50 and could
        // not hold the cells beyond that.
        if (auto refused = WriteRefusal(FileFormat::Grid, grid))
            return FileError{FileError::Kind::Write, *refused};
        return SaveGrid(path, grid);
    }
    // The text is encoded completely before the file is touched.
    const std::string bytes = EncodeTextFile(grid, *text);
    return WriteFileAtomically(path, QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

std::optional<FileError> WriteImage(const QString &path, FileFormat format, const PictureLines &picture,
                                    const Progress &progress)
{
    // Every format but PNG is written as BMP, so the caller must pass one of the two image
    // formats.
    return format == FileFormat::Png ? SavePng(path, picture, progress) : SaveBmp(path, picture, progress);
}

} // namespace nfo
