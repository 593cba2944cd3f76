#include "Converter.h"

#include "CellFonts.h"
#include "Drawing.h"
#include "FileMessages.h"
#include "Formats.h"
#include "GlyphAtlas.h"
#include "Modules.h"
#include "Sauce.h"
#include "TerminalFont.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <set>
#include <map>
#include <mutex>

#include <cerrno>
#include <fnmatch.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    case OutputType::Diz: return "diz";
    case OutputType::Asc: return "asc";
    case OutputType::Txt: return "txt";
    case OutputType::Vkl: return "vkl";
    }
    return "";
}

// What became of one file: its warnings, and why it failed, if it did.
struct Outcome {
    QStringList warnings;
    // Empty means success; ConvertFiles takes its exit status from this.
    QString failure;
};

// The font and cell that the window's canvas has at 96 dots per inch.
struct Face {
    // One atlas, read-only, serves all the jobs.
    std::shared_ptr<const GlyphAtlas> atlas;
    CellSize cell;
};

Face FaceOf(CellFont font)
{
    Face face;
    face.atlas = CellFontAtlas(font, TerminalFont::RequestedPixelSize(14, 96));
    face.cell = CellOf(*face.atlas);
    return face;
}

// The font a picture is drawn in: the one asked for, else the one its SAUCE
// record names, else Terminus.
CellFont FontFor(const ConvertOptions &options, const OpenedFile &opened, QStringList &warnings)
{
    if (options.font)
        return *options.font;
    if (opened.text)
        if (const std::optional<SauceFont> named = SauceFontOf(opened.text->sauce)) {
            if (const std::optional<CellFont> font = CellFontForSauce(named->name, named->nineDots))
                return *font;
            warnings << Tr("its SAUCE record names the font \"%1\", which nfopaint does not have; it was drawn in "
                           "Terminus.")
                            .arg(QString::fromLatin1(named->name));
        }
    return CellFont::Terminus;
}

// The format each output type writes.
FileFormat FormatOf(OutputType type)
{
    switch (type) {
    case OutputType::Png: return FileFormat::Png;
    case OutputType::Bmp: return FileFormat::Bmp;
    case OutputType::Nfo:
    case OutputType::Diz:
    case OutputType::Asc: return FileFormat::Cp437Text;
    case OutputType::Txt: return FileFormat::Utf8Text;
    case OutputType::Vkl: return FileFormat::Grid;
    }
    return FileFormat::Grid;
}

// A text document at the width and height asked for: its widest line's, or
// a number of columns that cuts nothing but blanks; without its blank rows
// at the end.
Grid Trimmed(const Grid &cells, const ConvertOptions &options, QStringList &warnings)
{
    int used = 0, rows = cells.height(), widestRow = 0;
    for (int r = 0; r < cells.height(); ++r) {
        const Grid::ConstRow row = cells[std::size_t(r)];
        int end = cells.width();
        while (end > 0 && IsBlank(row[std::size_t(end - 1)]))
            --end;
        if (end > used) {
            used = end;
            widestRow = r;
        }
    }
    if (options.heightAuto) {
        while (rows > 1) {
            const Grid::ConstRow row = cells[std::size_t(rows - 1)];
            if (!std::all_of(row.begin(), row.end(), IsBlank))
                break;
            --rows;
        }
    }
    int width = options.width < 0 ? std::max(1, used) : options.width > 0 ? options.width : cells.width();
    if (options.width > 0 && used > width) {
        warnings << Tr("line %1 is %2 columns long, more than --width %3; it was drawn whole.")
                        .arg(widestRow + 1)
                        .arg(used)
                        .arg(options.width);
        width = used;
    }
    Grid out(width, rows);
    for (int r = 0; r < rows; ++r)
        std::copy_n(cells[std::size_t(r)].begin(), std::min(width, cells.width()), out[std::size_t(r)].begin());
    return out;
}

// Standard input, read whole as a text file is.
std::optional<FileError> ReadStandardInput(const QByteArray &bytes, OpenedFile &opened)
{
    // ConvertFiles reads one byte more than MaxTextFile at most, so a longer input shows here by
    // its size without being read to its end.
    if (bytes.size() > MaxTextFile)
        return FileError{FileError::Kind::TooLarge, {}, false, bytes.size(), MaxTextFile};
    OpenTextBytes(std::string(bytes.constData(), std::size_t(bytes.size())), opened);
    return std::nullopt;
}

// Whether the file begins as a PNG, JPEG, GIF, BMP or WebP picture does. Only
// a plain file is looked into: opening a pipe would wait for its writer.
bool IsPictureFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    char head[32];
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        do
            got = ::read(fd, head, sizeof head);
        while (got < 0 && errno == EINTR);
    ::close(fd);
    return got > 0 && LooksLikePicture(QByteArrayView(head, got));
}

// A picture given as input, drawn in glyphs by the picture module.
std::optional<QString> ReadPictureFile(const QString &path, const ConvertOptions &options, OpenedFile &opened)
{
    static const auto entry = [] {
        std::string reason;
        const auto found = reinterpret_cast<PictureEntry>(ModuleEntry(PictureModuleFile, PictureModuleEntry, reason));
        return std::pair(found, QString::fromLocal8Bit(reason.c_str()));
    }();
    if (!entry.first)
        return Tr("pictures cannot be read: %1").arg(entry.second);
    PictureResult result;
    entry.first({path, options.font.value_or(CellFont::Terminus), TerminalFont::RequestedPixelSize(14, 96), options.picture}, result);
    if (!result.failure.isEmpty())
        return result.failure;
    // Written as a grid file's cells are: LF-ended UTF-8, CR LF-ended NFO.
    opened.cells = std::move(result.cells);
    return std::nullopt;
}

Outcome Convert(const QString &input, const QString &output, const ConvertOptions &options,
                const QByteArray *standardInput)
{
    Outcome outcome;
    // The picture read as the window opens it.
    OpenedFile opened;
    if (!standardInput && IsPictureFile(input)) {
        if (auto failure = ReadPictureFile(input, options, opened)) {
            outcome.failure = *failure;
            return outcome;
        }
    } else if (auto error = standardInput ? ReadStandardInput(*standardInput, opened) : ReadPicture(input, NewGrid(), opened)) {
        outcome.failure = FileErrorReason(*error);
        return outcome;
    }
    if (opened.details.macBinary)
        outcome.warnings << Tr("it began with a MacBinary header; that was skipped, and only the text was read.");
    outcome.warnings << TextOpenChanges(opened.details, false);
    for (const QString &more : {TextEndNote(opened.details, false), TextAnsiNote(opened.details, false)})
        if (!more.isEmpty())
            outcome.warnings << more;
    if (opened.text && (options.width != 0 || options.heightAuto))
        opened.cells = Trimmed(opened.cells, options, outcome.warnings);
    const Grid &grid = opened.cells;
    const FileFormat format = FormatOf(options.type);
    std::optional<FileError> error;
    if (!Info(format).cells) {
        Face face;
        try {
            face = FaceOf(FontFor(options, opened, outcome.warnings));
        } catch (const CellFontMissing &) {
            outcome.failure = Tr("its SAUCE record names a font that needs the package fonts-pc.");
            return outcome;
        } catch (const std::runtime_error &e) {
            outcome.failure = QString::fromStdString(e.what());
            return outcome;
        }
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
        // As Save as writes it: the picture's own SAUCE record goes along into
        // NFO text; UTF-8 text stays valid UTF-8 without it.
        std::optional<TextFormat> text = TextFormatFor(format, opened.text);
        if (text) {
            if (format == FileFormat::Utf8Text && opened.text && !opened.text->sauce.empty())
                outcome.warnings << Tr("its SAUCE record was left out of the UTF-8 text.");
            if (format == FileFormat::Utf8Text)
                text->sauce.clear();
            text->lineEnd = options.eol == QLatin1String("lf")     ? "\n"
                            : options.eol == QLatin1String("crlf") ? "\r\n"
                            : format == FileFormat::Utf8Text        ? (opened.text ? opened.text->lineEnd : "\n")
                                                                    : "\r\n";
        }
        error = WritePicture(output, grid, text);
    }
    if (error)
        outcome.failure = FileErrorText(*error, QDir::toNativeSeparators(output));
    return outcome;
}

using FileId = std::pair<dev_t, ino_t>;
// Device and inode name the file itself, whatever the spelling. stat follows links, so a link has
// the id of its target; a path that does not exist has none.
std::optional<FileId> IdOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// A name as a message shows it: a control character, a newline above
// all, escaped, so that every message stays one line.
QString Shown(const QString &name)
{
    // An escape character in a name comes out as \x1b and a bell as \x07, so a name cannot steer
    // the terminal either.
    QString out;
    for (const QChar c : name) {
        if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// Where each input's output goes, and what is known before anything is read.
struct Planned {
    QString output;
    QStringList warnings;
    QString failure;
    int sameAs = -1; // the earlier input that is this very file
};

std::vector<Planned> PlanOutputs(const std::vector<InputFile> &files, const ConvertOptions &options)
{
    std::vector<Planned> plan(files.size());
    const QString extension = QLatin1Char('.') + QLatin1String(Extension(options.type));
    // The same file named twice, through a link or another spelling, is converted once.
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!files[i].nameValid)
            plan[i].failure = InvalidNameReason();
    if (!options.output.isEmpty()) {
        plan[0].output = options.output;
        return plan;
    }
    // Below the output folder, each keeps its place under the inputs' deepest
    // common folder; a file found in a folder given, under that folder.
    QStringList folders, tops;
    for (const InputFile &file : files) {
        folders << QFileInfo(file.path).absolutePath();
        tops << (file.base.isEmpty() ? folders.last() : QFileInfo(file.base).absoluteFilePath());
    }
    QString common = tops.value(0);
    for (const QString &folder : tops)
        while (!(folder == common || folder.startsWith(common.endsWith(QLatin1Char('/')) ? common : common + QLatin1Char('/'))))
            common = QFileInfo(common).path();
    std::vector<QString> places(files.size()), stems(files.size());
    QHash<QString, std::vector<std::size_t>> byStem;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const QString &folder = folders[qsizetype(i)];
        // Beside its input, named as the input was given.
        places[i] = options.outdir.isEmpty() ? QFileInfo(files[i].path).path()
                                             : QDir::cleanPath(options.outdir + QLatin1Char('/')
                                                               + QDir(common).relativeFilePath(folder));
        const QString name = QFileInfo(files[i].path).fileName();
        // The last extension is replaced; a name that is all extension keeps it.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        stems[i] = dot > 0 ? name.left(dot) : name;
    }
    // One input only where its output is another's too: the same file named
    // twice (a.nfo and ./a.nfo). Two paths to one file in other places each
    // get their output.
    std::map<std::pair<FileId, QString>, std::size_t> first;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].path == QLatin1String("-") || !plan[i].failure.isEmpty())
            continue;
        if (const auto id = IdOf(files[i].path)) {
            const auto [at, isNew] = first.emplace(std::pair(*id, QDir::cleanPath(places[i] + QLatin1Char('/') + stems[i])), i);
            if (!isNew) {
                plan[i].sameAs = int(at->second);
                plan[i].warnings << Tr("it is the same file as \"%1\", which is converted once.")
                                        .arg(Shown(files[at->second].path));
            }
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        if (plan[i].sameAs < 0)
            byStem[places[i] + QLatin1Char('/') + stems[i]].push_back(i);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto &sharing = byStem[places[i] + QLatin1Char('/') + stems[i]];
        QString name = stems[i];
        if (sharing.size() > 1 && plan[i].sameAs < 0) {
            // FURY.NFO beside FURY.DIZ: each keeps its whole name.
            name = QFileInfo(files[i].path).fileName();
            const std::size_t other = sharing[0] == i ? sharing[1] : sharing[0];
            plan[i].warnings << Tr("\"%1\" has the same name before its extension, so the output keeps the whole name.")
                                    .arg(Shown(files[other].path));
        }
        plan[i].output = QDir::cleanPath(places[i] + QLatin1Char('/') + name + extension);
    }
    return plan;
}

// An output that would replace an input fails for that file alone, and so
// does one that another input would write too.
void RefuseOverwrites(const std::vector<InputFile> &files, std::vector<Planned> &plan)
{
    std::map<FileId, QString> inputs;
    for (const InputFile &file : files)
        if (const auto id = IdOf(file.path))
            inputs.emplace(*id, file.path);
    // Outputs are compared with each other by cleaned path, as one that does not exist yet has no
    // id to compare.
    QHash<QString, std::size_t> writer;
    for (std::size_t i = 0; i < files.size(); ++i) {
        Planned &p = plan[i];
        if (!p.failure.isEmpty() || p.sameAs >= 0 || p.output == QLatin1String("-"))
            continue;
        const QString clean = QDir::cleanPath(p.output);
        // Comparing ids also catches an output path that is a link to an input. Converting a.nfo
        // to nfo beside itself ends here. An existing file that is none of the inputs does not
        // stop the output.
        if (const auto id = IdOf(p.output); id && inputs.count(*id))
            p.failure = inputs[*id] == files[i].path
                            ? Tr("its output \"%1\" is this file itself; nothing was written.").arg(Shown(p.output))
                            : Tr("its output \"%1\" is the input \"%2\"; nothing was written.")
                                  .arg(Shown(p.output), Shown(inputs[*id]));
        else if (writer.contains(clean))
            p.failure = Tr("its output \"%1\" is also \"%2\"'s; nothing was written for this one.")
                            .arg(Shown(p.output), Shown(files[writer[clean]].path));
        else
            writer.insert(clean, i);
    }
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
        // The two-argument arg() fills both places in one step, so a "%2" inside a file name is
        // not taken for a place to fill.
        std::fputs(QStringLiteral("nfopaint: %1: %2\n").arg(file, text).toLocal8Bit().constData(), m_stream);
        showProgress();
    }
    void done(int count)
    {
        m_done = count;
        clearProgress();
        showProgress();
    }
    // Wipes the count and switches it off, so that the terminal is left without half a line.
    void finish()
    {
        clearProgress();
        m_progress = false;
    }

private:
    void clearProgress()
    {
        // Back to the first column, then erase to the end of the line: the count was written
        // without a newline, so the cursor still stands behind it.
        if (m_progress)
            std::fputs("\r\033[K", m_stream);
    }
    void showProgress()
    {
        if (m_progress)
            std::fprintf(m_stream, "%d/%d files", m_done, m_total);
        // The count has no newline to push it out of a buffered stream, so it is flushed by hand.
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
    for (OutputType type : {OutputType::Png, OutputType::Bmp, OutputType::Nfo, OutputType::Diz, OutputType::Asc,
                            OutputType::Txt, OutputType::Vkl})
        if (name.compare(QLatin1String(Extension(type)), Qt::CaseInsensitive) == 0)
            return type;
    return std::nullopt;
}

std::vector<InputFile> FilesOfFolder(const QString &folder, const QStringList &include, const QStringList &exclude)
{
    static const QStringList Kinds{"nfo", "diz", "asc", "ans", "txt", "vkl"};
    std::vector<InputFile> files;
    std::set<FileId> seen;
    const QString top = QDir::cleanPath(folder);
    auto matches = [](const QStringList &globs, const QByteArray &path) {
        return std::any_of(globs.begin(), globs.end(), [&](const QString &glob) {
            return ::fnmatch(QFile::encodeName(glob).constData(), path.constData(), 0) == 0;
        });
    };
    // `below` is the folder's path below the one given: what the globs see.
    std::function<void(const QString &, const QString &)> walk = [&](const QString &dir, const QString &below) {
        // A folder reached twice (through a bind mount) is walked once.
        if (const auto id = IdOf(dir); !id || !seen.insert(*id).second)
            return;
        QFileInfoList entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        std::sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
            return QFile::encodeName(a.fileName()) < QFile::encodeName(b.fileName());
        });
        for (const QFileInfo &entry : entries) {
            const QString path = dir + QLatin1Char('/') + entry.fileName();
            const QString name = below.isEmpty() ? entry.fileName() : below + QLatin1Char('/') + entry.fileName();
            if (entry.isDir()) {
                if (!entry.isSymLink())
                    walk(path, name);
                continue;
            }
            const QByteArray matched = QFile::encodeName(name);
            const bool chosen = include.isEmpty() ? Kinds.contains(entry.suffix().toLower()) : matches(include, matched);
            if (chosen && !matches(exclude, matched))
                files.push_back({path, true, top});
        }
    };
    walk(top, QString());
    return files;
}

void GuardStandardInput()
{
    // Write-only, so that a read of it fails as a read of a closed one does.
    if (::fcntl(STDIN_FILENO, F_GETFD) == -1 && errno == EBADF) {
        const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (fd > STDIN_FILENO)
            ::close(fd);
    }
}

int ConvertFiles(const std::vector<InputFile> &files, const ConvertOptions &options, std::FILE *stream)
{
    auto fail = [stream](const QString &name, const QString &why) {
        std::fputs(QStringLiteral("nfopaint: %1: %2\n").arg(Shown(name), why).toLocal8Bit().constData(), stream);
        return 1;
    };
    if (!options.outdir.isEmpty()) {
        const QByteArray native = QFile::encodeName(options.outdir);
        struct stat st {};
        if (::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(native.constData(), &st) != 0)
            return fail(options.outdir, Tr("a link to a missing folder"));
    }
    const int count = int(files.size());
    std::vector<Planned> plan = PlanOutputs(files, options);
    RefuseOverwrites(files, plan);
    // Standard input is read once, to its end, before the work is shared out;
    // what cannot be read stops the run before anything is written.
    QByteArray standardInput;
    for (const InputFile &file : files)
        if (file.path == QLatin1String("-")) {
            if (auto error = ReadDescriptor(STDIN_FILENO, MaxTextFile + 1, standardInput)) {
                std::fputs(Tr("nfopaint: Cannot read the standard input: %1.\n").arg(error->reason).toLocal8Bit().constData(),
                           stream);
                return 1;
            }
            break;
        }
    // Standard output takes the bytes of a file written aside.
    std::optional<QTemporaryDir> aside;
    const bool toStandardOutput = options.output == QLatin1String("-");
    if (toStandardOutput)
        plan[0].output = aside.emplace().filePath(QStringLiteral("out.") + QLatin1String(Extension(options.type)));

    // A font asked for is read before any file, so that one it lacks stops the run.
    if (options.font && !Info(FormatOf(options.type)).cells) {
        try {
            FaceOf(*options.font);
        } catch (const std::runtime_error &e) {
            std::fprintf(stream, "nfopaint: %s\n", e.what());
            return 1;
        }
    }

    std::vector<std::optional<Outcome>> outcomes(files.size());
    std::mutex mutex;
    std::condition_variable finished;
    int done = 0;
    QThreadPool pool;
    if (options.jobs > 0)
        pool.setMaxThreadCount(options.jobs);
    const auto toConvert = std::count_if(plan.begin(), plan.end(),
                                         [](const Planned &p) { return p.failure.isEmpty() && p.sameAs < 0; });
    for (int i = 0; i < count; ++i) {
        const Planned &p = plan[std::size_t(i)];
        if (!p.failure.isEmpty() || p.sameAs >= 0) {
            outcomes[std::size_t(i)] = Outcome{p.warnings, p.failure};
            ++done;
            continue;
        }
        const auto convert = [&, i] {
            const Planned &p = plan[std::size_t(i)];
            const bool standard = files[std::size_t(i)].path == QLatin1String("-");
            Outcome outcome;
            // The folders an output goes into are made as it needs them.
            std::error_code error;
            const QString folder = QFileInfo(p.output).path();
            std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
            if (error && !QFileInfo(folder).isDir())
                outcome.failure = Tr("its output folder \"%1\" cannot be made: %2")
                                      .arg(Shown(folder), QString::fromLocal8Bit(error.message()));
            else
                outcome = Convert(files[std::size_t(i)].path, p.output, options, standard ? &standardInput : nullptr);
            outcome.warnings = p.warnings + outcome.warnings;
            const std::lock_guard lock(mutex);
            outcomes[std::size_t(i)] = std::move(outcome);
            ++done;
            finished.notify_one();
        };
        // One file is converted here: a thread would only add its start.
        if (toConvert == 1)
            convert();
        else
            pool.start(convert);
    }

    Messages messages(stream, options.progress && !options.quiet && count > 4, count);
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
            const QString &path = files[std::size_t(first) + k].path;
            const QString name = path == QLatin1String("-") ? QStringLiteral("stdin") : Shown(path);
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
    if (toStandardOutput && !failed) {
        QFile written(plan[0].output), out;
        if (!written.open(QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly)
            || out.write(written.readAll()) < 0 || !out.flush())
            return fail(QStringLiteral("stdout"), Tr("cannot be written"));
    }
    return failed ? 1 : 0;
}

} // namespace nfo
