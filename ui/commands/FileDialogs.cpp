#include "FileDialogs.h"

#include <QSettings>

#include "Formats.h"

#include <QAbstractFileIconProvider>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFileSystemModel>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>

#include "WindowText.h"

#include <algorithm>
#include <span>
#include <vector>

struct FileDialogs::Kind {
    const char *name;
    QFileDialog::AcceptMode mode;
    // A save dialog has a filter for each of these formats, and a name typed
    // without an extension gets the chosen one's.
    std::span<const nfo::FileFormat> formats;
    // After them, a filter that lets every name through, as the first format.
    bool anyFile;
    // An open dialog's filters, where %1 is the grid file's patterns and %2
    // the text files'; a save dialog's come from its formats.
    const char *openFilters = nullptr;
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

// A name typed without an extension gets the chosen filter's, however the
// filter was chosen; past the formats' filters, the first format's.
void FollowFilterSuffixes(QFileDialog *dialog, std::span<const nfo::FileFormat> formats)
{
    if (auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
        QObject::connect(combo, &QComboBox::currentIndexChanged, dialog, [dialog, formats](int i) {
            const std::size_t at = i >= 0 && std::size_t(i) < formats.size() ? std::size_t(i) : 0;
            dialog->setDefaultSuffix(QString::fromLatin1(nfo::Info(formats[at]).extensions.front()));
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

using nfo::FileFormat;
constexpr FileFormat Sd1Formats[] = {FileFormat::Grid, FileFormat::Cp437Text, FileFormat::Utf8Text};
constexpr FileFormat Spd1Formats[] = {FileFormat::Bmp, FileFormat::Png};
constexpr FileFormat Ted1Formats[] = {FileFormat::Cp437Text, FileFormat::Utf8Text};
constexpr FileFormat GridFormat[] = {FileFormat::Grid};
constexpr FileFormat TextFormats[] = {FileFormat::Cp437Text, FileFormat::Utf8Text};

constexpr FileDialogs::Kind Sd1{"sd1", QFileDialog::AcceptSave, Sd1Formats, true};
// The open dialogs accept a name that does not exist, which the load then
// reports; the extension is added there, only when the name as typed does not exist.
constexpr FileDialogs::Kind Od1{"od1", QFileDialog::AcceptOpen, {}, true,
                                QT_TRANSLATE_NOOP("TForm1", "NFO-file(%1);;Text art (%2);;Any file (*.*)")};
constexpr FileDialogs::Kind Spd1{"spd1", QFileDialog::AcceptSave, Spd1Formats, false};
constexpr FileDialogs::Kind Tid1{"tid1", QFileDialog::AcceptOpen, {}, true,
                                 QT_TRANSLATE_NOOP("TForm1", "Text files (%2);;Any file (*.*)")};
constexpr FileDialogs::Kind Ted1{"ted1", QFileDialog::AcceptSave, Ted1Formats, false};
// What Qt's image readers read; the picture is known by its contents.
constexpr FileDialogs::Kind Pid1{"pid1", QFileDialog::AcceptOpen, {}, true,
                                 QT_TRANSLATE_NOOP("TForm1", "Pictures (*.png *.jpg *.jpeg *.gif *.bmp *.webp);;Any file (*.*)")};

QString SettingsKey(const QFileDialog *dialog, const char *what)
{
    return QStringLiteral("dialogs/%1/%2").arg(dialog->objectName(), QLatin1String(what));
}

QString FilterOf(const FileDialogs::Kind &kind)
{
    if (kind.openFilters)
        // Either marker may be missing, which arg() would not allow for.
        return Tr(kind.openFilters)
            .replace(QLatin1String("%1"), nfo::NamePatterns(GridFormat))
            .replace(QLatin1String("%2"), nfo::NamePatterns(TextFormats));
    return nfo::Filters(kind.formats) + (kind.anyFile ? Tr(";;Any files (*.*)") : QString());
}

} // namespace

QFileDialog *FileDialogs::make(QFileDialog *&made, const Kind &kind)
{
    if (made)
        return made;
    made = new QFileDialog(m_parent, QString(), QString(), FilterOf(kind));
    made->setObjectName(kind.name);
    made->setAcceptMode(kind.mode);
    made->setOption(QFileDialog::DontUseNativeDialog);
    static PlainIconProvider icons;
    made->setIconProvider(&icons);
    if (!kind.formats.empty())
        made->setDefaultSuffix(QString::fromLatin1(nfo::Info(kind.formats.front()).extensions.front()));
    if (kind.mode == QFileDialog::AcceptOpen)
        made->setFileMode(QFileDialog::AnyFile);
    // The question about replacing a file is ours, in plain text, about the name that will be written.
    if (kind.mode == QFileDialog::AcceptSave)
        made->setOption(QFileDialog::DontConfirmOverwrite);
    MatchEveryFileForStarDotStar(made);
    if (!kind.formats.empty())
        FollowFilterSuffixes(made, kind.formats);
    new CompletionWhileOpen(made);
    // Where it was left in the last run, and with which filter.
    const QSettings kept;
    const QString folder = kept.value(SettingsKey(made, "folder")).toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        made->setDirectory(folder);
    const QString filter = kept.value(SettingsKey(made, "filter")).toString();
    if (made->nameFilters().contains(filter))
        made->selectNameFilter(filter);
    return made;
}

void FileDialogs::StartIn(QFileDialog *dialog, const QString &currentFile)
{
    if (!currentFile.isEmpty())
        dialog->setDirectory(QFileInfo(currentFile).absolutePath());
}

void FileDialogs::offer(QFileDialog *dialog, const QString &currentFile, const QString &name, nfo::FileFormat format)
{
    // A picture of no file keeps the filter the dialog was left with.
    if (currentFile.isEmpty())
        return;
    StartIn(dialog, currentFile);
    const std::span<const FileFormat> formats = formatsOf(dialog);
    if (const auto at = std::find(formats.begin(), formats.end(), format); at != formats.end())
        dialog->selectNameFilter(dialog->nameFilters().value(qsizetype(at - formats.begin())));
    if (!name.isEmpty())
        dialog->selectFile(name);
}

QFileDialog *FileDialogs::od1() { return make(m_od1, Od1); }
QFileDialog *FileDialogs::sd1() { return make(m_sd1, Sd1); }
QFileDialog *FileDialogs::spd1() { return make(m_spd1, Spd1); }
QFileDialog *FileDialogs::tid1() { return make(m_tid1, Tid1); }
QFileDialog *FileDialogs::ted1() { return make(m_ted1, Ted1); }
QFileDialog *FileDialogs::pid1() { return make(m_pid1, Pid1); }

std::optional<QString> FileDialogs::Run(QFileDialog *dialog)
{
    const int answer = dialog->exec();
    if (answer != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog->selectedFiles().front();
    QSettings kept;
    kept.setValue(SettingsKey(dialog, "folder"), QFileInfo(chosen).absolutePath());
    kept.setValue(SettingsKey(dialog, "filter"), dialog->selectedNameFilter());
    return chosen;
}

qsizetype FileDialogs::SelectedFilter(const QFileDialog *dialog)
{
    return std::max<qsizetype>(0, dialog->nameFilters().indexOf(dialog->selectedNameFilter()));
}

std::span<const FileFormat> FileDialogs::formatsOf(const QFileDialog *dialog) const
{
    using Formats = std::span<const FileFormat>;
    return dialog == m_sd1 ? Formats(Sd1Formats) : dialog == m_spd1 ? Formats(Spd1Formats) : Formats(Ted1Formats);
}

nfo::FileFormat FileDialogs::chosenFormat(QFileDialog *dialog)
{
    const std::span<const FileFormat> formats = formatsOf(dialog);
    const qsizetype i = SelectedFilter(dialog);
    return formats[std::size_t(i) < formats.size() ? std::size_t(i) : 0];
}
