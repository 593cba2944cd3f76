#include "FileDialogs.h"

#include "TextCodec.h"

#include <QAbstractFileIconProvider>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFileSystemModel>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <span>
#include <vector>

struct FileDialogs::Kind {
    const char *name;
    const char *filter;
    const char *suffix;
    QFileDialog::AcceptMode mode;
    // The extension each filter gives a name typed without one, when they differ.
    std::span<const char *const> suffixes;
};

namespace {

// The name box's completion list fills in the background. Left attached, it
// could open after its dialog had closed, grab the pointer and eat the next
// click on the canvas; so the boxes complete only while their dialog is shown.
class CompletionWhileOpen : public QObject {
public:
    explicit CompletionWhileOpen(QFileDialog *dialog) : QObject(dialog)
    {
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
            if (QCompleter *completer = edit->completer())
                m_boxes.push_back({edit, completer});
        attach(dialog->isVisible());
        dialog->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            attach(event->type() == QEvent::Show);
        return false;
    }

private:
    void attach(bool on)
    {
        for (const auto &[edit, completer] : m_boxes) {
            if (!edit || !completer)
                continue;
            if (!on)
                completer->popup()->hide();
            edit->setCompleter(on ? completer.data() : nullptr);
        }
    }

    struct Box {
        QPointer<QLineEdit> edit;
        QPointer<QCompleter> completer;
    };
    std::vector<Box> m_boxes;
};

// The patterns of a filter such as "Any file (*.*)", between its parentheses.
QStringList FilterPatterns(const QString &filter)
{
    const qsizetype open = filter.lastIndexOf(QLatin1Char('(')), close = filter.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return {};
    return filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// "*.*" means every file, as users of that filter expect; Qt's matching would
// want a dot in the name. The captions stay as they are.
void MatchEveryFileForStarDotStar(QFileDialog *dialog)
{
    auto apply = [dialog] {
        QStringList patterns = FilterPatterns(dialog->selectedNameFilter());
        if (!patterns.contains(QStringLiteral("*.*")))
            return;
        std::replace(patterns.begin(), patterns.end(), QStringLiteral("*.*"), QStringLiteral("*"));
        if (auto *model = dialog->findChild<QFileSystemModel *>())
            model->setNameFilters(patterns);
    };
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, apply);
    // Also when the filter is chosen by the program; queued, so that it comes
    // after the dialog's own setting of the patterns.
    if (auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
        QObject::connect(combo, &QComboBox::currentIndexChanged, dialog, apply, Qt::QueuedConnection);
}

// A name typed without an extension gets the chosen filter's, however the filter was chosen.
void FollowFilterSuffixes(QFileDialog *dialog, std::span<const char *const> suffixes)
{
    if (auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
        QObject::connect(combo, &QComboBox::currentIndexChanged, dialog, [dialog, suffixes](int i) {
            if (i >= 0 && std::size_t(i) < suffixes.size())
                dialog->setDefaultSuffix(QString::fromLatin1(suffixes[std::size_t(i)]));
        });
}

// Icons and type names from the kind of entry alone. Qt's own provider asks the
// MIME database, which reads the file: on the GUI thread that can block for
// good on a /proc file, or for 45 s on a file under another process's lease.
class PlainIconProvider : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QAbstractFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo &info) const override
    {
        return icon(info.isDir() ? Folder : info.isFile() ? File : Drive);
    }
    QString type(const QFileInfo &info) const override
    {
        return info.isDir()       ? QFileDialog::tr("Folder")
               : info.isSymLink() ? QFileDialog::tr("Link")
                                  : QFileDialog::tr("File");
    }
};

constexpr const char *Spd1Suffixes[] = {"bmp", "png"};
constexpr const char *Ted1Suffixes[] = {"nfo", "txt"};
// The text export's filters choose the encoding, in this order.
constexpr nfo::TextEncoding Ted1Encodings[] = {nfo::TextEncoding::Cp437, nfo::TextEncoding::Utf8};

constexpr const char *Sd1Suffixes[] = {"vkl", "nfo", "txt", "vkl"};
constexpr FileDialogs::Kind Sd1{"sd1",
                                QT_TRANSLATE_NOOP("TForm1", "NFO-file (*.vkl);;NFO, code page 437 (*.nfo *.asc *.diz);;"
                                                            "Text, UTF-8 (*.txt);;Any files (*.*)"),
                                "vkl", QFileDialog::AcceptSave, Sd1Suffixes};
// The open dialog accepts a name that does not exist, which the load then
// reports; the extension is added there, only when the name as typed does not exist.
constexpr FileDialogs::Kind Od1{"od1",
                                QT_TRANSLATE_NOOP("TForm1", "NFO-file(*.vkl);;Text art (*.nfo *.asc *.diz *.txt);;"
                                                            "Any file (*.*)"),
                                "",
                                QFileDialog::AcceptOpen, {}};
constexpr FileDialogs::Kind Spd1{"spd1", QT_TRANSLATE_NOOP("TForm1", "Bitmaps (*.bmp);;PNG image (*.png)"), "bmp",
                                 QFileDialog::AcceptSave, Spd1Suffixes};
constexpr FileDialogs::Kind Tid1{"tid1",
                                 QT_TRANSLATE_NOOP("TForm1", "Text files (*.nfo *.asc *.diz *.txt);;Any file (*.*)"),
                                 "", QFileDialog::AcceptOpen, {}};
constexpr FileDialogs::Kind Ted1{
    "ted1", QT_TRANSLATE_NOOP("TForm1", "NFO, code page 437 (*.nfo *.asc *.diz);;Text, UTF-8 (*.txt)"), "nfo",
    QFileDialog::AcceptSave, Ted1Suffixes};

} // namespace

QFileDialog *FileDialogs::make(QFileDialog *&made, const Kind &kind)
{
    if (made)
        return made;
    made = new QFileDialog(m_parent, QString(), QString(), QCoreApplication::translate("TForm1", kind.filter));
    made->setObjectName(kind.name);
    made->setAcceptMode(kind.mode);
    made->setOption(QFileDialog::DontUseNativeDialog);
    static PlainIconProvider icons;
    made->setIconProvider(&icons);
    made->setDefaultSuffix(QString::fromLatin1(kind.suffix));
    if (kind.mode == QFileDialog::AcceptOpen)
        made->setFileMode(QFileDialog::AnyFile);
    // The question about replacing a file is ours, in plain text, about the name that will be written.
    if (kind.mode == QFileDialog::AcceptSave)
        made->setOption(QFileDialog::DontConfirmOverwrite);
    MatchEveryFileForStarDotStar(made);
    if (!kind.suffixes.empty())
        FollowFilterSuffixes(made, kind.suffixes);
    new CompletionWhileOpen(made);
    return made;
}

QFileDialog *FileDialogs::od1() { return make(m_od1, Od1); }
QFileDialog *FileDialogs::sd1() { return make(m_sd1, Sd1); }
QFileDialog *FileDialogs::spd1() { return make(m_spd1, Spd1); }
QFileDialog *FileDialogs::tid1() { return make(m_tid1, Tid1); }
QFileDialog *FileDialogs::ted1() { return make(m_ted1, Ted1); }

std::optional<QString> FileDialogs::Run(QFileDialog *dialog)
{
    const int answer = dialog->exec();
    if (answer != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().front();
}

qsizetype FileDialogs::SelectedFilter(const QFileDialog *dialog)
{
    return std::max<qsizetype>(0, dialog->nameFilters().indexOf(dialog->selectedNameFilter()));
}

nfo::TextEncoding FileDialogs::chosenEncoding()
{
    return Ted1Encodings[std::min<qsizetype>(SelectedFilter(ted1()), std::size(Ted1Encodings) - 1)];
}
