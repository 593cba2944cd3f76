#include "StatusPanel.h"

#include "Cp437.h"

#include "WindowText.h"
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include <array>

namespace {

// "196  0xC4  ─  U+2500": the code, and its glyph as Unicode text. Made once
// per code: the bar shows one on every move over the canvas.
const QString &CodeText(std::uint8_t code)
{
    static std::array<QString, 256> texts;
    QString &text = texts[code];
    if (text.isEmpty()) {
        const char16_t u = nfo::Cp437ToUnicode(code);
        text = QStringLiteral("%1  0x%2  %3  U+%4")
                   .arg(code)
                   .arg(QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0')))
                   .arg(u < 0x20 ? QString(QLatin1Char(' ')) : QString(QChar(u)))
                   .arg(QString::number(int(u), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    return text;
}

// "Column 2, row 2:  196 ...", in pieces made once: it is set on every move.
// Counted from 1, as text tools count lines and Go to line takes them.
QString CellText(int col, int row, std::uint8_t code)
{
    static const QString column = Tr("Column "), comma = Tr(", row "), colon = QStringLiteral(":  ");
    return column + QString::number(col + 1) + comma + QString::number(row + 1) + colon + CodeText(code);
}

QLabel *Label(const char *name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    // A note can name a file, and a name is never markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

StatusPanel::StatusPanel(QStatusBar *bar, const nfo::Grid &grid)
    : QObject(bar), m_grid(grid), m_pointerTimer(new QTimer(this)), m_noteTimer(new QTimer(this))
{
    bar->setSizeGripEnabled(false);
    CellStatus = Label("CellStatus");
    CharStatus = Label("CharStatus");
    NoteStatus = Label("NoteStatus");
    SizeStatus = Label("SizeStatus");
    ZoomStatus = Label("ZoomStatus");
    FontStatus = Label("FontStatus");
    JoinStatus = Label("JoinStatus");
    OverStatus = Label("OverStatus");
    ModeStatus = Label("ModeStatus");
    // Wide enough for the longest text, and of a fixed size: a new text then
    // repaints the label alone, not the whole bar and the dock beside it.
    CellStatus->setFixedSize(
        CellStatus->fontMetrics().horizontalAdvance(CellText(nfo::MaxCols - 1, nfo::MaxRows - 1, 219)) + 8,
        CellStatus->sizeHint().height());
    JoinStatus->setText(Tr("Join"));
    JoinStatus->setVisible(false);
    OverStatus->setText(Tr("Over"));
    OverStatus->setVisible(false);
    bar->addWidget(CellStatus);
    bar->addWidget(CharStatus);
    bar->addWidget(NoteStatus, 1);
    bar->addPermanentWidget(SizeStatus);
    bar->addPermanentWidget(ZoomStatus);
    bar->addPermanentWidget(FontStatus);
    bar->addPermanentWidget(JoinStatus);
    bar->addPermanentWidget(OverStatus);
    bar->addPermanentWidget(ModeStatus);
    // Moves come far faster than anyone reads the bar: it is set at most once a
    // frame, and never in the same repaint as the cell that a press has just drawn.
    m_pointerTimer->setSingleShot(true);
    m_pointerTimer->setInterval(16);
    connect(m_pointerTimer, &QTimer::timeout, this, &StatusPanel::showPointer);
    m_noteTimer->setSingleShot(true);
    m_noteTimer->setInterval(8000);
    connect(m_noteTimer, &QTimer::timeout, this, [this] { showNote(QString()); });
    // The note takes the room that is left, and is cut at a word when it does not fit.
    NoteStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    NoteStatus->setMinimumWidth(0);
    NoteStatus->installEventFilter(this);
}

void StatusPanel::showCurrentChar(std::uint8_t code)
{
    CharStatus->setText(Tr("Current:  %1").arg(CodeText(code)));
}

void StatusPanel::pointerAt(std::optional<nfo::Cell> cell)
{
    m_pointer = cell && m_grid.contains(*cell) ? cell : std::nullopt;
    schedule();
}

void StatusPanel::caretAt(std::optional<nfo::Cell> cell)
{
    m_caret = cell && m_grid.contains(*cell) ? cell : std::nullopt;
    schedule();
}

void StatusPanel::schedule()
{
    if (!m_pointerTimer->isActive())
        m_pointerTimer->start();
}

void StatusPanel::showPointer()
{
    const std::optional<nfo::Cell> shown = m_caret ? m_caret : m_pointer;
    if (!shown || !m_grid.contains(*shown)) {
        m_shown.reset();
        CellStatus->clear();
        return;
    }
    const nfo::Cell cell = *shown;
    const std::uint8_t code = m_grid.at(cell);
    if (m_shown && *m_shown == std::tuple(cell.row, cell.col, code))
        return;
    m_shown = std::tuple(cell.row, cell.col, code);
    CellStatus->setText(CellText(cell.col, cell.row, code));
}

void StatusPanel::showNote(const QString &note)
{
    m_note = note;
    m_lasting = false;
    NoteStatus->setToolTip(note);
    fitNote();
    if (!note.isEmpty())
        m_noteTimer->start();
}

void StatusPanel::addToNote(const QString &more)
{
    showNote(m_note.isEmpty() ? more : m_note + QLatin1Char(' ') + more);
}

void StatusPanel::showLastingNote(const QString &note)
{
    showNote(note);
    m_noteTimer->stop();
    m_lasting = true;
}

void StatusPanel::endLastingNote()
{
    if (m_lasting)
        showNote(QString());
}

void StatusPanel::fitNote()
{
    const QFontMetrics metrics = NoteStatus->fontMetrics();
    const int room = NoteStatus->contentsRect().width();
    QString shown = m_note;
    if (metrics.horizontalAdvance(shown) > room) {
        // Whole words only, then "…"; the tooltip holds the whole note.
        QStringList words = m_note.split(QLatin1Char(' '));
        const QString more = QStringLiteral("\u2026");
        while (!words.isEmpty() && metrics.horizontalAdvance(words.join(QLatin1Char(' ')) + more) > room)
            words.removeLast();
        shown = words.join(QLatin1Char(' ')) + more;
    }
    NoteStatus->setText(shown);
}

bool StatusPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == NoteStatus && event->type() == QEvent::Resize)
        fitNote();
    return QObject::eventFilter(watched, event);
}

void StatusPanel::showMode(const QString &mode)
{
    ModeStatus->setText(mode);
}

void StatusPanel::showSize()
{
    SizeStatus->setText(Tr("%1 x %2").arg(m_grid.width()).arg(m_grid.height()));
}

void StatusPanel::showZoom(int factor)
{
    ZoomStatus->setText(Tr("Zoom %1x").arg(factor));
}

void StatusPanel::showFont(const QString &name)
{
    FontStatus->setText(name);
}

void StatusPanel::showJoin(bool on)
{
    JoinStatus->setVisible(on);
}

void StatusPanel::showOver(bool on)
{
    OverStatus->setVisible(on);
}
