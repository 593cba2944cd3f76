/*
 * Runs the two modal questions behind a change of picture size. AskPictureSize() returns a size
 * within the limits or nothing, and MayRemoveCells() asks for consent when content would be lost.
 * Neither touches the picture: the caller counts the lost cells and applies the size.
 */
#include "PictureSize.h"

#include "Application.h"
#include "Grid.h"
#include "WindowText.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

#include <tuple>

std::optional<QSize> AskPictureSize(QWidget *parent, int cols, int rows)
{
    QDialog dialog(parent);
    dialog.setObjectName("SizeDialog");
    dialog.setWindowTitle(Tr("Picture size"));
    auto *form = new QFormLayout(&dialog);
    // A digit past the limit is taken as typed, so that 1001 is refused as
    // 1001 and not quietly read as 100.
    auto spin = [&](const char *name, int most, int value) {
        auto *box = new QSpinBox;
        box->setObjectName(name);
        // For a limit of 1000 the range would end at 10009, which leaves room for one digit more.
        // The limit itself is checked when OK is pressed.
        box->setRange(1, most * 10 + 9);
        box->setValue(value);
        return box;
    };
    QSpinBox *columns = spin("Columns", nfo::MaxCols, cols);
    QSpinBox *lines = spin("Rows", nfo::MaxRows, rows);
    form->addRow(Tr("&Columns (1 to %1):").arg(nfo::MaxCols), columns);
    form->addRow(Tr("&Rows (1 to %1):").arg(nfo::MaxRows), lines);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    // OK does not close the dialog by itself. Columns are checked before rows; the first value
    // past its limit is reported, then selected for retyping, and the dialog stays open with both
    // entries kept.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        for (const auto &[box, most, what] : {std::tuple(columns, nfo::MaxCols, Tr("columns")),
                                              std::tuple(lines, nfo::MaxRows, Tr("rows"))})
            if (box->value() > most) {
                Application::ShowError(Tr("A picture has at most %1 %2; %3 is too many.").arg(most).arg(what).arg(box->value()),
                                       &dialog);
                box->setFocus();
                box->selectAll();
                return;
            }
        dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    columns->selectAll();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Read while the dialog still exists, since it owns both spin boxes.
    return QSize(columns->value(), lines->value());
}

bool MayRemoveCells(QWidget *parent, int lost, int cols, int rows)
{
    if (lost <= 0)
        return true;
    auto box = Application::PlainBox(
        QMessageBox::Warning,
        (lost == 1 ? Tr("1 cell that is not blank lies outside %1 x %2; it would be removed.").arg(cols).arg(rows)
                   : Tr("%1 cells that are not blank lie outside %2 x %3; they would be removed.")
                         .arg(lost)
                         .arg(cols)
                         .arg(rows))
            + Tr("\nChange the size anyway?"),
        QMessageBox::Cancel, parent);
    QPushButton *shrink = box->addButton(Tr("&Change size"), QMessageBox::AcceptRole);
    // Enter cancels unless the user moves to the other button, so cells are not removed by a stray
    // key.
    box->setDefaultButton(QMessageBox::Cancel);
    box->exec();
    // Cancel and Escape both give false. The box is held in a variable because its clicked button
    // is asked for after exec() returns.
    return box->clickedButton() == shrink;
}
