#pragma once

#include "FileIo.h"
#include "Grid.h"

class QIODevice;

namespace nfo {

// A grid file is 4000 bytes; one far larger is not a picture, and is not read at all.
inline constexpr qint64 MaxGridFile = qint64(1) << 20;

// The grid file: the 4000 cells in row-major order, no header.
std::optional<FileError> SaveGrid(const QString &path, const Grid &grid);

// Reads at most the first 4000 bytes of a regular file into the first cells;
// a shorter file changes only its first cells. On any error the grid is
// untouched; a file longer than `limit`, when one is given, is refused.
// `size`, when given, gets the file's length.
std::optional<FileError> LoadGrid(const QString &path, Grid &grid, qint64 limit = -1, qint64 *size = nullptr);
std::optional<FileError> ReadGrid(QIODevice &device, Grid &grid);

} // namespace nfo
