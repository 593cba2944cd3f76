/*
 * Runs a modal dialog with two spin boxes and returns the chosen columns and rows, or nothing
 * unless the dialog was accepted.
 */
#include "PictureSize.h"

#include "Grid.h"
#include "WindowText.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

std::optional<QSize> AskPictureSize(QWidget *parent, int cols, int rows)
{
    QDialog dialog(parent);
    dialog.setObjectName("SizeDialog");
    dialog.setWindowTitle(Tr("Picture size"));
    auto *form = new QFormLayout(&dialog);
    auto spin = [&](const char *name, int most, int value) {
        auto *box = new QSpinBox;
        box->setObjectName(name);
        // The range comes before the value, because a spin box clamps to its current range, 0 to
        // 99 at first: 120 set too early would become 99.
        box->setRange(1, most);
        box->setValue(value);
        return box;
    };
    QSpinBox *columns = spin("Columns", nfo::MaxCols, cols);
    QSpinBox *lines = spin("Rows", nfo::MaxRows, rows);
    form->addRow(Tr("&Columns (1 to %1):").arg(nfo::MaxCols), columns);
    form->addRow(Tr("&Rows (1 to %1):").arg(nfo::MaxRows), lines);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The first number is selected, so that typing replaces it.
    columns->selectAll();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return QSize(columns->value(), lines->value());
}
