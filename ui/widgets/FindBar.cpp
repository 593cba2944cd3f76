#include "FindBar.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("FindBar", text);
}

QToolButton *Button(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

} // namespace

FindBar::FindBar(QWidget *parent) : QWidget(parent)
{
    setObjectName("FindBar");
    m_text = new QLineEdit(this);
    m_text->setObjectName("FindText");
    m_text->setPlaceholderText(Tr("Find"));
    m_text->setClearButtonEnabled(true);
    m_case = new QCheckBox(Tr("Match &case"), this);
    m_case->setObjectName("MatchCase");
    m_count = new QLabel(this);
    m_count->setObjectName("FindCount");
    m_count->setTextFormat(Qt::PlainText);
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(QStringLiteral("10,000,000 of 10,000,000")));
    QToolButton *previous = Button(this, "FindPrevious", QStringLiteral("\u25B2"), Tr("Previous match (Shift+F3)"));
    QToolButton *next = Button(this, "FindNext", QStringLiteral("\u25BC"), Tr("Next match (F3)"));
    QToolButton *close = Button(this, "FindClose", QStringLiteral("\u2715"), Tr("Close (Escape)"));
    m_with = new QLineEdit(this);
    m_with->setObjectName("ReplaceText");
    m_with->setPlaceholderText(Tr("Replace with"));
    m_replace = new QPushButton(Tr("&Replace"), this);
    m_replace->setObjectName("ReplaceOne");
    m_replaceAll = new QPushButton(Tr("Replace &all"), this);
    m_replaceAll->setObjectName("ReplaceAll");

    auto *findRow = new QHBoxLayout;
    findRow->setContentsMargins(4, 2, 4, 2);
    for (QWidget *w : std::initializer_list<QWidget *>{m_text, m_case, previous, next, m_count, close})
        findRow->addWidget(w, w == m_text ? 1 : 0);
    m_replaceRow = new QWidget(this);
    auto *replaceRow = new QHBoxLayout(m_replaceRow);
    replaceRow->setContentsMargins(4, 0, 4, 2);
    replaceRow->addWidget(m_with, 1);
    replaceRow->addWidget(m_replace);
    replaceRow->addWidget(m_replaceAll);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(findRow);
    layout->addWidget(m_replaceRow);

    connect(m_text, &QLineEdit::textChanged, this, &FindBar::changed);
    connect(m_case, &QCheckBox::toggled, this, &FindBar::changed);
    connect(next, &QToolButton::clicked, this, &FindBar::next);
    connect(previous, &QToolButton::clicked, this, &FindBar::previous);
    connect(m_replace, &QPushButton::clicked, this, &FindBar::replace);
    connect(m_replaceAll, &QPushButton::clicked, this, &FindBar::replaceAll);
    connect(close, &QToolButton::clicked, this, [this] {
        hide();
        emit closed();
    });
    for (QLineEdit *edit : {m_text, m_with})
        edit->installEventFilter(this);
    // Tab goes from the words to their replacement.
    setTabOrder(m_text, m_with);
    hide();
}

void FindBar::open(bool replacing)
{
    m_replaceRow->setVisible(replacing);
    show();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
    emit changed();
}

QString FindBar::text() const
{
    return m_text->text();
}

QString FindBar::replacement() const
{
    return m_with->text();
}

bool FindBar::matchCase() const
{
    return m_case->isChecked();
}

void FindBar::showCount(int current, int total)
{
    m_count->setText(total == 0 ? Tr("No matches")
                                : Tr("%1 of %2").arg(QLocale().toString(current + 1), QLocale().toString(total)));
    m_replace->setEnabled(total > 0);
    m_replaceAll->setEnabled(total > 0);
}

void FindBar::showProblem(const QString &problem)
{
    m_count->setText(problem);
    m_replace->setEnabled(false);
    m_replaceAll->setEnabled(false);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    // Return and Escape are the bar's while it has the keyboard, not the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            hide();
            emit closed();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == m_with)
                emit replace();
            else if (key->modifiers() & Qt::ShiftModifier)
                emit previous();
            else
                emit next();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
