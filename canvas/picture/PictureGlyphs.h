#pragma once

#include "CellGeometry.h"
#include "Grid.h"
#include "PictureOptions.h"

#include <QImage>
#include <QString>

#include <stdexcept>

namespace nfo {

class GlyphAtlas;

// Why a picture cannot be read or drawn; the caller names the file.
class PictureError : public std::runtime_error {
public:
    explicit PictureError(const QString &reason) : std::runtime_error(reason.toStdString()) {}
};

inline constexpr long long MaxPicturePixels = 100'000'000;

// Reads a picture in any format Qt reads, by its contents; one larger than
// MaxPicturePixels is refused before it is decoded. Throws PictureError.
QImage ReadPictureImage(const QString &path);

// The picture in opaque RGB32, what is see-through in it white paper.
QImage OnPaper(const QImage &picture);

// The columns that give one cell for each cell of the picture's pixels, 1 to 1,000.
int NaturalColumns(QSize picture, CellSize cell);
// The rows that keep the picture's shape at `columns` in cells of `cell`.
int RowsFor(QSize picture, CellSize cell, int columns);

// The picture as glyphs of `atlas`, matched as they look in it: ink where the
// picture is dark (or light, inverted), paper elsewhere. Throws PictureError
// when it would be taller than a picture may be.
Grid PictureToCells(const QImage &picture, const GlyphAtlas &atlas, const PictureOptions &options);

} // namespace nfo
