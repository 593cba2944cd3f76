#include "GridFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace nfo {

std::optional<FileError> SaveGrid(const QString &path, const Grid &grid)
{
    // The row-major cells are the file image.
    return WriteFileAtomically(path, QByteArrayView(reinterpret_cast<const char *>(grid.data()),
                                                    qsizetype(std::min<std::size_t>(grid.size(), GridBytes))));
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
