#include "Help.h"

#include "Application.h"
#include "CharacterPicker.h"
#include "WindowText.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// In natural order: the numbers in the texts compared as numbers, so F2 comes before F10.
bool NaturalLess(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            const qulonglong x = a.mid(i, ei - i).toULongLong(), y = b.mid(j, ej - j).toULongLong();
            if (x != y)
                return x < y;
            i = ei;
            j = ej;
            continue;
        }
        const int order = QString::compare(a.mid(i, 1), b.mid(j, 1), Qt::CaseInsensitive);
        if (order != 0)
            return order < 0;
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

} // namespace

void ShowShortcuts(QWidget *window)
{
    struct Row {
        QString command, keys;
    };
    std::vector<Row> rows;
    for (QAction *a : window->findChildren<QAction *>()) {
        if (a->shortcuts().isEmpty())
            continue;
        // The menus' texts; the keys with no menu item are named by what they do.
        QString command = QString(a->text()).remove(QLatin1Char('&'));
        // A palette's item is its glyph: named by its code and Unicode name.
        bool isCode = false;
        const int code = a->data().toInt(&isCode);
        if (isCode && code >= 0 && code < 256 && command.size() == 1)
            command = Tr("Pick %1  %2").arg(command, GlyphDescription(std::uint8_t(code)));
        if (command.isEmpty())
            command = a->objectName();
        QStringList keys;
        for (const QKeySequence &k : a->shortcuts())
            keys << k.toString(QKeySequence::NativeText);
        rows.push_back({command, keys.join(Tr(", "))});
    }
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return NaturalLess(a.command, b.command); });
    QDialog dialog(window);
    dialog.setObjectName("ShortcutsDialog");
    dialog.setWindowTitle(Tr("Keyboard shortcuts"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *table = new QTableWidget(int(rows.size()), 2);
    table->setObjectName("Shortcuts");
    table->setHorizontalHeaderLabels({Tr("Command"), Tr("Keys")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < int(rows.size()); ++i) {
        table->setItem(i, 0, new QTableWidgetItem(rows[std::size_t(i)].command));
        table->setItem(i, 1, new QTableWidgetItem(rows[std::size_t(i)].keys));
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(620, 520);
    dialog.exec();
}

void ShowAbout(QWidget *window)
{
    const QString version = QCoreApplication::applicationVersion();
    Application::PlainBox(QMessageBox::Information,
                          Tr("nfopaint %1\nAn editor for text-mode character art in code page 437 glyphs.\n\n"
                             "The glyphs come from the Terminus Font, Copyright (c) 2010-2014 Dimitar Toshkov "
                             "Zhekov, under the SIL Open Font License, Version 1.1.\n\n"
                             "The IBM VGA, EGA and CGA fonts of View > Font come from the Ultimate Oldschool PC "
                             "Font Pack, Copyright (c) 2015-2016 VileR, under the Creative Commons "
                             "Attribution-ShareAlike 4.0 International License, read from the package fonts-pc.")
                              .arg(version),
                          QMessageBox::Ok, window)
        ->exec();
}
