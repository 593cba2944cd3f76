#pragma once

#include "Cp437.h"
#include "Document.h"
#include "UMain.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// A picture as Unicode text, for tables of expected cells.

// A row, trailing blanks left out.
inline QSize GridSize(const nfo::Grid &cells)
{
    return {cells.width(), cells.height()};
}

inline QString RowText(const nfo::Grid &cells, int row)
{
    QString line;
    for (std::uint8_t code : cells[std::size_t(row)])
        line += QChar(nfo::Cp437ToUnicode(code));
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line;
}

inline QStringList Rows(const nfo::Grid &cells, int first, int count)
{
    QStringList rows;
    for (int r = first; r < first + count; ++r)
        rows << RowText(cells, r);
    return rows;
}

inline void SetRow(nfo::Grid &cells, int row, const QString &text)
{
    for (int c = 0; c < text.size() && c < cells.width(); ++c)
        cells[std::size_t(row)][std::size_t(c)] = nfo::Cp437FromUnicode(text[c].unicode()).value_or('?');
}

// Sets the picture as if it had been loaded, so that the edits start from it.
inline void StartFrom(TForm1 &form, const std::function<void(nfo::Grid &)> &fill)
{
    nfo::Grid start = form.document().Cells();
    fill(start);
    form.document().openGrid(start, QString());
}
