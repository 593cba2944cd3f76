// Edit > Find, Replace and Go to line: matches of a row's characters in code
// page 437, outlined over the canvas, and the view brought to them.
#include "UMain.h"

#include "CanvasController.h"
#include "CanvasRenderer.h"
#include "CanvasView.h"
#include "Cp437.h"
#include "Document.h"
#include "Find.h"
#include "FindBar.h"
#include "StatusPanel.h"
#include "UFrame1.h"

#include <QInputDialog>
#include <QScrollBar>

void TForm1::Find1Click()
{
    openFindBar(false);
}

void TForm1::Replace1Click()
{
    openFindBar(true);
}

void TForm1::openFindBar(bool replacing)
{
    m_canvas->layDownPending();
    // F3 is the slot's key while the bar is closed, the next match's while it is open.
    if (QAction *slot = findChild<QAction *>("Slot3"))
        slot->setEnabled(false);
    FindNext1->setEnabled(true);
    FindPrevious1->setEnabled(true);
    FindBar1->open(replacing);
}

void TForm1::findBarClosed()
{
    if (QAction *slot = findChild<QAction *>("Slot3"))
        slot->setEnabled(true);
    FindNext1->setEnabled(false);
    FindPrevious1->setEnabled(false);
    m_matches.clear();
    m_canvas->setMarks({}, -1);
    if (m_canvas->textMode())
        Frame11->img->setFocus(Qt::OtherFocusReason);
}

std::optional<std::vector<std::uint8_t>> TForm1::findCodes(const QString &text, QString &lacking) const
{
    std::vector<std::uint8_t> codes;
    for (const char32_t c : text.toStdU32String()) {
        if (const auto code = nfo::Cp437FromUnicode(c))
            codes.push_back(*code);
        else
            lacking += QString::fromUcs4(&c, 1);
    }
    if (!lacking.isEmpty())
        return std::nullopt;
    return codes;
}

void TForm1::findAgain(bool keepPlace)
{
    m_matches.clear();
    QString lacking;
    const auto word = findCodes(FindBar1->text(), lacking);
    if (!word) {
        FindBar1->showProblem(tr("Code page 437 has no %1").arg(lacking));
        m_canvas->setMarks({}, -1);
        return;
    }
    m_findLength = int(word->size());
    m_matches = nfo::FindAll(m_document->Cells(), *word, FindBar1->matchCase());
    // The first match at or after the view's top-left cell, unless the place is kept.
    const nfo::Cell from = keepPlace && m_currentMatch >= 0 ? m_lastMatch : m_canvas->firstVisibleCell();
    m_currentMatch = m_matches.empty() ? -1 : 0;
    for (int i = 0; i < int(m_matches.size()); ++i) {
        const nfo::Cell c = m_matches[std::size_t(i)];
        if (c.row > from.row || (c.row == from.row && c.col >= from.col)) {
            m_currentMatch = i;
            break;
        }
    }
    showMatch();
}

void TForm1::showMatch()
{
    std::vector<nfo::CellBounds> marks;
    marks.reserve(m_matches.size());
    for (const nfo::Cell c : m_matches)
        marks.push_back({c.row, c.row, c.col, c.col + std::max(1, m_findLength) - 1});
    FindBar1->showCount(m_currentMatch, int(m_matches.size()));
    if (m_currentMatch >= 0) {
        const nfo::Cell c = m_matches[std::size_t(m_currentMatch)];
        m_lastMatch = c;
        m_view->follow(m_renderer->cellRect(marks[std::size_t(m_currentMatch)]));
        if (m_canvas->textMode())
            m_canvas->placeCaret(c);
    }
    m_canvas->setMarks(std::move(marks), m_currentMatch);
}

void TForm1::stepMatch(int by)
{
    if (!FindBar1->isVisible())
        return;
    if (m_matches.empty()) {
        findAgain(true);
        return;
    }
    const int n = int(m_matches.size());
    m_currentMatch = ((m_currentMatch + by) % n + n) % n;
    showMatch();
}

void TForm1::FindNext1Click()
{
    stepMatch(1);
}

void TForm1::FindPrevious1Click()
{
    stepMatch(-1);
}

void TForm1::replaceMatches(bool all)
{
    if (m_currentMatch < 0)
        return;
    QString lacking;
    const auto with = findCodes(FindBar1->replacement(), lacking);
    if (!with) {
        m_status->showNote(tr("Code page 437 has no %1; nothing was replaced.").arg(lacking));
        return;
    }
    m_canvas->layDownPending();
    std::vector<nfo::Cell> chosen = all ? m_matches : std::vector<nfo::Cell>{m_matches[std::size_t(m_currentMatch)]};
    const bool widen = m_document->textFormat().has_value();
    nfo::Replacing replacing = nfo::ReplaceMatches(m_document->Cells(), chosen, m_findLength, *with, widen);
    if (replacing.blockedRow) {
        m_status->showNote(widen ? tr("Row %1 would be wider than 1,000 columns; nothing was replaced.")
                                       .arg(*replacing.blockedRow + 1)
                                 : tr("Row %1 would push characters past the picture's edge; nothing was replaced.")
                                       .arg(*replacing.blockedRow + 1));
        return;
    }
    // A text document widens first for what the replacements push right.
    if (replacing.width > m_document->Cells().width()) {
        m_document->resize(replacing.width, m_document->Cells().height());
        replacing = nfo::ReplaceMatches(m_document->Cells(), chosen, m_findLength, *with, widen);
    }
    m_document->endStep();
    m_document->apply(replacing.edit, nfo::StepKind::Replace);
    m_document->endStep();
    m_status->showNote(all ? tr("Replaced %1.").arg(replacing.count == 1 ? tr("1 match") : tr("%1 matches").arg(replacing.count))
                           : tr("Replaced 1 match."));
    findAgain(true);
}

void TForm1::GoToLine1Click()
{
    m_canvas->layDownPending();
    const int rows = m_document->Cells().height();
    bool ok = false;
    const int line = QInputDialog::getInt(this, tr("Go to line"), tr("Line (1 to %1):").arg(rows),
                                          std::clamp(m_canvas->firstVisibleCell().row + 1, 1, rows), 1, rows, 1, &ok);
    if (ok)
        goToLine(line);
}

void TForm1::goToLine(int line)
{
    const int row = std::clamp(line, 1, m_document->Cells().height()) - 1;
    const nfo::PixelPoint at = nfo::CellOrigin({row, 0}, m_renderer->cellSize());
    Frame11->keepUnder(QPoint(0, at.y * m_view->zoom()), {});
    if (m_canvas->textMode())
        m_canvas->placeCaret({row, 0});
}
