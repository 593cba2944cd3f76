#pragma once

#include "TestSupport.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

// Puts `name` in the dialog's name box, as typing it would. selectFile is
// no use here: Qt ignores it while the name box has the keyboard focus.
inline void TypeFileName(QFileDialog *dialog, const QString &name)
{
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!edit) {
        QTest::qFail("the file dialog has no name box", __FILE__, __LINE__);
        dialog->reject();
        return;
    }
    edit->setText(name);
}

// Answers the next file dialog with `name`, as a user typing it and pressing
// Enter would; an empty name cancels. A filter given is chosen first.
inline void AnswerFileDialog(const QString &name, QStringList *filters = nullptr, const QString &filter = {})
{
    WhenModal([=](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog) {
            w->close();
            return;
        }
        if (filters)
            *filters = dialog->nameFilters();
        if (!filter.isEmpty())
            dialog->selectNameFilter(filter);
        if (name.isEmpty()) {
            dialog->reject();
            return;
        }
        TypeFileName(dialog, name);
        QMetaObject::invokeMethod(dialog, "accept");
    }, "QFileDialog");
}

struct BoxSeen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool shown = false;
    QWidget *parent = nullptr;
    Qt::TextFormat format = Qt::AutoText;
    QString shownText; // what its label puts on the screen
};

// Records the next message box and presses the button that `pick` finds on it.
inline void AnswerBoxWith(BoxSeen *seen, std::function<QAbstractButton *(QMessageBox *)> pick)
{
    WhenModal([=](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box) {
            w->close();
            return;
        }
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        *seen = {box->windowTitle(), box->text(), box->icon(), true, box->parentWidget(), box->textFormat(),
                 label && label->textFormat() == Qt::PlainText ? label->text() : QString()};
        if (QAbstractButton *b = pick(box))
            b->click();
        else
            box->close();
    }, "QMessageBox");
}

inline void AnswerBox(BoxSeen *seen, QMessageBox::StandardButton button = QMessageBox::Ok)
{
    AnswerBoxWith(seen, [button](QMessageBox *box) { return box->button(button); });
}

// Presses the box's first button of `role`.
inline void AnswerBox(BoxSeen *seen, QMessageBox::ButtonRole role)
{
    AnswerBoxWith(seen, [role](QMessageBox *box) -> QAbstractButton * {
        for (QAbstractButton *b : box->buttons())
            if (box->buttonRole(b) == role)
                return b;
        return nullptr;
    });
}
