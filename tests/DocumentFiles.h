#pragma once

#include "Document.h"
#include "Formats.h"

// A document's own file, read and written as the window does: through the
// table of formats, the document getting or giving the cells.
inline std::optional<nfo::FileError> Load(nfo::Document &doc, const QString &path)
{
    nfo::OpenedFile opened;
    if (auto error = nfo::ReadPicture(path, doc.Cells(), opened))
        return error;
    if (opened.text)
        doc.openText(opened.cells, path, *opened.text);
    else
        doc.openGrid(opened.cells, path);
    return std::nullopt;
}

inline std::optional<nfo::FileError> Save(nfo::Document &doc, const QString &path)
{
    if (auto error = nfo::WritePicture(path, doc.Cells(), doc.textFormat()))
        return error;
    doc.savedAs(path, doc.textFormat());
    return std::nullopt;
}
