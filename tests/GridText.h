#pragma once

#include "Cp437.h"
#include "Document.h"
#include "UMain.h"

#include <QString>
#include <QStringList>

#include <functional>

// The program's grid as Unicode text, for tables of expected cells.

// A row, trailing blanks left out.
inline QString RowText(int row)
{
    QString line;
    for (std::uint8_t code : UMain::Cells[std::size_t(row)])
        line += QChar(nfo::Cp437ToUnicode(code));
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line;
}

inline QStringList Rows(int first, int count)
{
    QStringList rows;
    for (int r = first; r < first + count; ++r)
        rows << RowText(r);
    return rows;
}

inline void SetRow(int row, const QString &text)
{
    for (int c = 0; c < text.size() && c < nfo::GridCols; ++c)
        UMain::Cells[std::size_t(row)][std::size_t(c)] = nfo::Cp437FromUnicode(text[c].unicode()).value_or('?');
}

// Sets the picture as if it had been loaded, so that the edits start from it.
inline void StartFrom(TForm1 &form, const std::function<void()> &fill)
{
    fill();
    const nfo::Grid start = UMain::Cells;
    form.document().reset();
    UMain::Cells = start;
    form.RedrawGrid();
}
