#pragma once

#include <QFileDialog>
#include <QString>

#include <optional>
#include <span>

namespace nfo {
enum class FileFormat : std::uint8_t;
}

// The file dialogs, each made when first needed: their names, filters,
// default extensions and modes, and the ways they are made safe to use.
class FileDialogs {
public:
    explicit FileDialogs(QWidget *parent) : m_parent(parent) {}

    QFileDialog *od1();  // load a grid file
    QFileDialog *sd1();  // save the grid
    QFileDialog *spd1(); // export the picture
    QFileDialog *tid1(); // import text
    QFileDialog *ted1(); // export text
    QFileDialog *pid1(); // a picture to import or to trace

    // The name confirmed, or nothing when cancelled. The folder and the
    // filter it ended with are kept for the next time, and the next run.
    static std::optional<QString> Run(QFileDialog *dialog);
    // An open dialog starts in the folder of the picture's file, when it has
    // one; else where it was last.
    static void StartIn(QFileDialog *dialog, const QString &currentFile);
    // A save dialog offers `name` in the folder of the picture's file, with
    // the filter of `format` chosen; for a picture of no file, it stays as
    // it was left.
    void offer(QFileDialog *dialog, const QString &currentFile, const QString &name, nfo::FileFormat format);
    // Which of its filters the dialog ended with; the first when it cannot tell.
    static qsizetype SelectedFilter(const QFileDialog *dialog);
    // The format that a save dialog's chosen filter stands for; a filter
    // that lets every name through stands for the first.
    nfo::FileFormat chosenFormat(QFileDialog *dialog);

    struct Kind;

private:
    QFileDialog *make(QFileDialog *&made, const Kind &kind);
    // The formats of a save dialog's filters, in their order.
    std::span<const nfo::FileFormat> formatsOf(const QFileDialog *dialog) const;

    QWidget *m_parent;
    QFileDialog *m_od1 = nullptr;
    QFileDialog *m_sd1 = nullptr;
    QFileDialog *m_spd1 = nullptr;
    QFileDialog *m_tid1 = nullptr;
    QFileDialog *m_ted1 = nullptr;
    QFileDialog *m_pid1 = nullptr;
};
