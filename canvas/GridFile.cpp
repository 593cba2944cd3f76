/*
 * Stores a grid as its raw 4000 bytes and reads it back. Saving passes the grid's own memory to
 * the atomic writer; loading checks the opened descriptor, gives it to a QFile and lets ReadGrid
 * fill the grid.
 */
#include "GridFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nfo {

static_assert(sizeof(Grid) == GridBytes, "the grid must be the file image");

std::optional<FileError> SaveGrid(const QString &path, const Grid &grid)
{
    return WriteFileAtomically(path, QByteArrayView(reinterpret_cast<const char *>(grid.data()), GridBytes));
}

// Bytes past the grid's size are not read, and a short input leaves the remaining cells as they
// were: 100 bytes replace row 0 and the first 20 cells of row 1. The local buffer keeps the grid
// untouched when a read fails midway.
std::optional<FileError> ReadGrid(QIODevice &device, Grid &grid)
{
    char buffer[GridBytes];
    qint64 got = 0;
    while (got < GridBytes) {
        const qint64 n = device.read(buffer + got, GridBytes - got);
        if (n < 0)
            return FileError{FileError::Kind::Read, device.errorString()};
        if (n == 0)
            break;
        got += n;
    }
    std::memcpy(grid.data(), buffer, static_cast<std::size_t>(got));
    return std::nullopt;
}

std::optional<FileError> LoadGrid(const QString &path, Grid &grid)
{
    // Non-blocking, so that a FIFO cannot hang the open; only regular files are read.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return FileError{FileError::Kind::Open, QString::fromLocal8Bit(std::strerror(errno))};
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        // errno is taken before close can overwrite it; 0 marks a non-regular file, which has no
        // system reason.
        const int err = !statted ? errno : (S_ISDIR(st.st_mode) ? EISDIR : 0);
        ::close(fd);
        return FileError{FileError::Kind::Open, err ? QString::fromLocal8Bit(std::strerror(err)) : QString()};
    }
    QFile file;
    // On success the QFile owns the descriptor and closes it; only a failed open leaves that to
    // this function.
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return FileError{FileError::Kind::Open, file.errorString()};
    }
    return ReadGrid(file, grid);
}

} // namespace nfo
