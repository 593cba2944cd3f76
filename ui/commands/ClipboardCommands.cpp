#include "ClipboardCommands.h"

#include "CanvasController.h"
#include "Document.h"
#include "FileIo.h"
#include "TextCodec.h"

#include "Cp437.h"
#include "WindowText.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

const QString CellsMimeType = QStringLiteral("application/x-nfopaint-cells");

// The block as the clipboard takes its text: UTF-16, written once straight
// from the cells, one line per row ended by LF, with the trailing blanks of
// each row and the trailing blank rows left out, and NUL as a space.
QString ClipboardText(const nfo::Grid &grid, nfo::CellBounds block)
{
    block = grid.clip(block);
    if (block.empty())
        return {};
    const qsizetype cols = block.lastCol - block.firstCol + 1, rows = block.lastRow - block.firstRow + 1;
    QString text(rows * (cols + 1), Qt::Uninitialized);
    QChar *const start = text.data();
    QChar *to = start;
    qsizetype kept = 0; // up to the last row with text
    for (int r = block.firstRow; r <= block.lastRow; ++r) {
        const nfo::Grid::ConstRow row = grid[std::size_t(r)];
        const int end = nfo::TextRowEnd(row, block.firstCol, block.lastCol, true);
        for (int c = block.firstCol; c < end; ++c) {
            const std::uint8_t code = row[std::size_t(c)];
            *to++ = QChar(code == 0 ? u' ' : nfo::Cp437ToUnicode(code));
        }
        *to++ = u'\n';
        if (end > block.firstCol)
            kept = to - start;
    }
    text.truncate(kept);
    return text;
}

// The block's exact codes, made where the clipboard keeps them.
QByteArray ClipboardCells(const nfo::Grid &grid, nfo::CellBounds block)
{
    QByteArray cells(qsizetype(nfo::CellBlockBytes(grid, block)), Qt::Uninitialized);
    nfo::WriteCellBlock(grid, block, cells.data());
    return cells;
}

} // namespace

ClipboardCommands::ClipboardCommands(nfo::Document &document, CanvasController &canvas, QObject *parent)
    : QObject(parent), m_document(document), m_canvas(canvas)
{
}

void ClipboardCommands::copy()
{
    // A floating block is copied where it lies, laid down.
    m_canvas.endStroke();
    m_canvas.drop();
    const bool all = !m_canvas.selection();
    const nfo::CellBounds block = m_canvas.selectionOrAll();
    const nfo::Grid &grid = m_document.Cells();
    auto *data = new QMimeData;
    data->setText(ClipboardText(grid, block));
    data->setData(CellsMimeType, ClipboardCells(grid, block));
    QGuiApplication::clipboard()->setMimeData(data);
    emit note(all ? Tr("Copied the picture.") : Tr("Copied the selection."));
}

void ClipboardCommands::cut()
{
    copy();
    m_canvas.blank(m_canvas.selectionOrAll(), nfo::StepKind::Cut);
}

void ClipboardCommands::remove()
{
    if (m_canvas.hasFloating())
        m_canvas.cancel();
    else if (auto s = m_canvas.selection())
        m_canvas.blank(*s, nfo::StepKind::Delete);
}

void ClipboardCommands::paste()
{
    if (m_canvas.textMode() && !m_canvas.text().caret()) {
        emit note(Tr("Click where the text goes first."));
        return;
    }
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    nfo::TextBlock block;
    if (!data->hasFormat(CellsMimeType) || !nfo::DecodeCellBlock(nfo::AsBytes(data->data(CellsMimeType)), block)) {
        if (!data->hasText()) {
            emit note(Tr("The clipboard holds no text."));
            return;
        }
        // The clipboard's text is Unicode: its mark says so, and nothing is guessed.
        block = nfo::DecodeText(nfo::AsBytes("\xEF\xBB\xBF" + data->text().toUtf8()));
    }
    if (m_canvas.textMode()) {
        const int clipped = m_canvas.pasteText(block);
        emit note(clipped > 0 ? Tr("Pasted; %1 characters did not fit.").arg(clipped)
                              : Tr("Pasted."));
        return;
    }
    const auto s = m_canvas.selection();
    // Floating: at the pointer while it is over the canvas; else at the selection, or the first cell in view.
    const nfo::Cell at = m_canvas.pointer() ? *m_canvas.pointer()
                         : s                ? nfo::Cell{s->firstRow, s->firstCol}
                                            : m_canvas.firstVisibleCell();
    const int clipped = m_canvas.paste(Block::FromRows(block.cells, std::span(block.widths).first(std::size_t(block.rows))), at, block.charsCut + block.charsBelow);
    emit note(clipped > 0 ? Tr("Pasted, floating; %1 cells lie beyond the edge.").arg(clipped)
                          : Tr("Pasted, floating: drag it, then Enter or a click outside lays it down."));
}
