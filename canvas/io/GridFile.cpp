#include "GridFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace nfo {

std::optional<FileError> SaveGrid(const QString &path, const Grid &grid)
{
    // The row-major cells are the file image; a smaller picture, such as a
    // short text file's, is padded with blanks.
    const Grid full = grid.sameSize(NewGrid()) ? Grid(0, 0) : grid.resized(GridCols, GridRows);
    const Grid &image = full.size() ? full : grid;
    return WriteFileAtomically(path, QByteArrayView(reinterpret_cast<const char *>(image.data()), qsizetype(GridBytes)));
}

std::optional<FileError> ReadGrid(QIODevice &device, Grid &grid)
{
    QByteArray bytes;
    if (auto error = ReadUpTo(device, GridBytes, bytes))
        return error;
    std::memcpy(grid.data(), bytes.constData(), std::min(grid.size(), static_cast<std::size_t>(bytes.size())));
    return std::nullopt;
}

std::optional<FileError> LoadGrid(const QString &path, Grid &grid, qint64 limit, qint64 *size)
{
    QFile file;
    if (auto error = OpenRegularFile(path, file, size, limit))
        return error;
    return ReadGrid(file, grid);
}

} // namespace nfo
