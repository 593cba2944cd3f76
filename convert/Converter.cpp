#include "Converter.h"

#include "CanvasRenderer.h"
#include "FileMessages.h"
#include "Formats.h"
#include "GlyphAtlas.h"
#include "TerminalFont.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThreadPool>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace nfo {

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Converter", text);
}

const char *Extension(OutputType type)
{
    switch (type) {
    case OutputType::Png: return "png";
    case OutputType::Bmp: return "bmp";
    case OutputType::Nfo: return "nfo";
    case OutputType::Txt: return "txt";
    case OutputType::Vkl: return "vkl";
    }
    return "";
}

// What became of one file: its warnings, and why it failed, if it did.
struct Outcome {
    QStringList warnings;
    QString failure;
};

// The font and cell that the window's canvas has at 96 dots per inch.
struct Face {
    std::shared_ptr<const GlyphAtlas> atlas;
    CellSize cell;
};

// The format each output type writes.
FileFormat FormatOf(OutputType type)
{
    switch (type) {
    case OutputType::Png: return FileFormat::Png;
    case OutputType::Bmp: return FileFormat::Bmp;
    case OutputType::Nfo: return FileFormat::Cp437Text;
    case OutputType::Txt: return FileFormat::Utf8Text;
    case OutputType::Vkl: return FileFormat::Grid;
    }
    return FileFormat::Grid;
}

Outcome Convert(const QString &input, const QString &output, const ConvertOptions &options, const Face &face)
{
    Outcome outcome;
    // The picture read as the window opens it.
    OpenedFile opened;
    if (auto error = ReadPicture(input, NewGrid(), opened)) {
        outcome.failure = FileErrorReason(*error);
        return outcome;
    }
    if (opened.details.macBinary)
        outcome.warnings << Tr("it began with a MacBinary header; that was skipped, and only the text was read.");
    outcome.warnings << TextOpenChanges(opened.details, false);
    for (const QString &more : {TextEndNote(opened.details, false), TextAnsiNote(opened.details, false)})
        if (!more.isEmpty())
            outcome.warnings << more;
    const Grid &grid = opened.cells;
    const FileFormat format = FormatOf(options.type);
    std::optional<FileError> error;
    if (!Info(format).cells) {
        error = WriteImage(output, format, Zoomed(PictureOf(grid, face.atlas, face.cell), options.zoom));
    } else if (const auto refused = WriteRefusal(format, grid)) {
        outcome.failure = *refused;
        return outcome;
    } else {
        if (const UnsafeCells unsafe = CellsToAskAbout(grid, TextFormatFor(format, std::nullopt)); unsafe.count > 0)
            outcome.warnings << UnsafeCellsText(unsafe)
                                    + Tr(", written as spaces; the first is at column %1, row %2.")
                                          .arg(unsafe.first.col)
                                          .arg(unsafe.first.row);
        // As Save as writes it: the picture's own SAUCE record goes along.
        error = WritePicture(output, grid, TextFormatFor(format, opened.text));
    }
    if (error)
        outcome.failure = FileErrorText(*error, QDir::toNativeSeparators(output));
    return outcome;
}

using FileId = std::pair<dev_t, ino_t>;
std::optional<FileId> IdOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// The failures known before anything is read: names that cannot be spelled,
// outputs that would replace an input, and outputs that two inputs would write.
std::vector<QString> Refusals(const std::vector<InputFile> &files, const QStringList &outputs)
{
    std::vector<QString> refused(files.size());
    std::map<FileId, QString> inputs;
    for (const InputFile &file : files)
        if (const auto id = IdOf(file.path))
            inputs.emplace(*id, file.path);
    QHash<QString, QStringList> writers;
    for (std::size_t i = 0; i < files.size(); ++i)
        writers[QDir::cleanPath(outputs[qsizetype(i)])] << files[i].path;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const QString &output = outputs[qsizetype(i)];
        const QStringList &same = writers[QDir::cleanPath(output)];
        if (!files[i].nameValid)
            refused[i] = InvalidNameReason();
        else if (const auto id = IdOf(output); id && inputs.count(*id))
            refused[i] = inputs[*id] == files[i].path
                             ? Tr("its output \"%1\" is this file itself; nothing was written.").arg(output)
                             : Tr("its output \"%1\" is the input \"%2\"; nothing was written.").arg(output, inputs[*id]);
        else if (same.size() > 1)
            refused[i] = Tr("\"%1\" would be written from %2 files (%3); nothing was written there.")
                             .arg(output)
                             .arg(same.size())
                             .arg(same.join(QStringLiteral(", ")));
    }
    return refused;
}

QString OutputName(const QString &input, const QString &outdir, OutputType type)
{
    const QString name = QFileInfo(input).fileName();
    // The last extension is replaced; a name that is all extension keeps it.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    return (outdir.isEmpty() ? QString() : outdir + QLatin1Char('/')) + base + QLatin1Char('.')
           + QLatin1String(Extension(type));
}

// Lines on the message stream, with the progress count kept below them.
class Messages {
public:
    Messages(std::FILE *stream, bool progress, int total) : m_stream(stream), m_progress(progress), m_total(total) {}
    void line(const QString &file, QString text)
    {
        clearProgress();
        // One line each, as a command's messages are: no closing period.
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        std::fputs(QStringLiteral("nfopaint: %1: %2\n").arg(file, text).toLocal8Bit().constData(), m_stream);
        showProgress();
    }
    void done(int count)
    {
        m_done = count;
        clearProgress();
        showProgress();
    }
    void finish()
    {
        clearProgress();
        m_progress = false;
    }

private:
    void clearProgress()
    {
        if (m_progress)
            std::fputs("\r\033[K", m_stream);
    }
    void showProgress()
    {
        if (m_progress)
            std::fprintf(m_stream, "%d/%d files", m_done, m_total);
        std::fflush(m_stream);
    }
    std::FILE *m_stream;
    bool m_progress;
    int m_total;
    int m_done = 0;
};

} // namespace

std::optional<OutputType> OutputTypeNamed(const QString &name)
{
    for (OutputType type : {OutputType::Png, OutputType::Bmp, OutputType::Nfo, OutputType::Txt, OutputType::Vkl})
        if (name.compare(QLatin1String(Extension(type)), Qt::CaseInsensitive) == 0)
            return type;
    return std::nullopt;
}

int ConvertFiles(const std::vector<InputFile> &files, const ConvertOptions &options, std::FILE *stream)
{
    if (!options.outdir.isEmpty()) {
        std::error_code error;
        std::filesystem::create_directories(QFile::encodeName(options.outdir).toStdString(), error);
        if (error && !QFileInfo(options.outdir).isDir()) {
            std::fputs(QStringLiteral("nfopaint: %1: %2\n")
                           .arg(options.outdir, QString::fromLocal8Bit(error.message()))
                           .toLocal8Bit()
                           .constData(),
                       stream);
            return 1;
        }
    }
    const int count = int(files.size());
    QStringList outputs;
    for (const InputFile &file : files)
        outputs << OutputName(file.path, options.outdir, options.type);
    const std::vector<QString> refused = Refusals(files, outputs);

    Face face;
    face.atlas = SharedTerminalAtlas(TerminalFont::RequestedPixelSize(14, 96));
    face.cell = {face.atlas->width(176), face.atlas->height()};

    std::vector<std::optional<Outcome>> outcomes(files.size());
    std::mutex mutex;
    std::condition_variable finished;
    int done = 0;
    QThreadPool pool;
    if (options.jobs > 0)
        pool.setMaxThreadCount(options.jobs);
    for (int i = 0; i < count; ++i) {
        if (!refused[std::size_t(i)].isEmpty()) {
            outcomes[std::size_t(i)] = Outcome{{}, refused[std::size_t(i)]};
            ++done;
            continue;
        }
        pool.start([&, i] {
            Outcome outcome = Convert(files[std::size_t(i)].path, outputs[i], options, face);
            const std::lock_guard lock(mutex);
            outcomes[std::size_t(i)] = std::move(outcome);
            ++done;
            finished.notify_one();
        });
    }

    Messages messages(stream, options.progress && count > 4, count);
    bool failed = false;
    int shownDone = -1;
    for (int next = 0; next < count;) {
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return outcomes[std::size_t(next)].has_value() || done != shownDone; });
        const int doneNow = done;
        // What is ready, in the order given; later files wait for the earlier ones.
        std::vector<Outcome> ready;
        const int first = next;
        while (next < count && outcomes[std::size_t(next)]) {
            ready.push_back(std::move(*outcomes[std::size_t(next)]));
            outcomes[std::size_t(next)] = Outcome{};
            ++next;
        }
        lock.unlock();
        for (std::size_t k = 0; k < ready.size(); ++k) {
            const QString &name = files[std::size_t(first) + k].path;
            if (!options.quiet)
                for (const QString &warning : ready[k].warnings)
                    messages.line(name, warning);
            if (!ready[k].failure.isEmpty()) {
                failed = true;
                messages.line(name, ready[k].failure);
            }
        }
        if (doneNow != shownDone) {
            shownDone = doneNow;
            messages.done(doneNow);
        }
    }
    pool.waitForDone();
    messages.finish();
    return failed ? 1 : 0;
}

} // namespace nfo
