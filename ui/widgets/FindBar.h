#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// Edit > Find and Replace: a bar below the canvas, not a dialog, so that the
// canvas stays at hand. It holds the words and says how many matches there
// are; the window finds them.
class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(QWidget *parent = nullptr);

    // Shows the bar, with the replacement field or without, the text chosen.
    void open(bool replacing);
    QString text() const;
    QString replacement() const;
    bool matchCase() const;
    // "3 of 17", "No matches", or why nothing can match.
    void showCount(int current, int total);
    void showProblem(const QString &problem);

signals:
    void changed();
    void next();
    void previous();
    void replace();
    void replaceAll();
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_text;
    QCheckBox *m_case;
    QLabel *m_count;
    QLineEdit *m_with;
    QPushButton *m_replace;
    QPushButton *m_replaceAll;
    QWidget *m_replaceRow;
};
