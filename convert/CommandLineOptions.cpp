/*
 * Decides whether a command line can do without a window and, if so, carries it out and gives the
 * exit status. WantsNoWindow looks only at the raw arguments; RunWithoutWindow then parses them
 * with the options that Add declares, answers help and version, and turns the rest into
 * ConvertOptions and a list of inputs for nfo::ConvertFiles. Values are checked before a file is
 * read or written, and the first wrong one ends the run through UsageError. The last checks give
 * ConvertFiles what it relies on: at least one input, and exactly one when -o is set.
 */
#include "CommandLineOptions.h"

#include "Formats.h"

#include "Converter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <algorithm>

#include <cstring>
#include <unistd.h>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("CommandLine", text);
}

// Add declares the options by these constants and RunWithoutWindow reads them by the same ones, so
// a renamed option stays the same in both.
const QString ConvertTo = QStringLiteral("convert-to");
const QString Outdir = QStringLiteral("outdir");
const QString Zoom = QStringLiteral("zoom");
const QString Jobs = QStringLiteral("jobs");
const QString Quiet = QStringLiteral("quiet");
const QString Output = QStringLiteral("output");
const QString Eol = QStringLiteral("eol");

// A whole number from `low` to `high`, in digits alone, or none.
std::optional<int> NumberIn(const QString &text, int low, int high)
{
    // Nine digits at most keep toInt from overflowing: 999999999 still fits an int. Signs, spaces
    // and an empty text give none, while leading zeros pass, so "04" is 4.
    if (text.isEmpty() || text.size() > 9
        || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return std::nullopt;
    const int n = text.toInt();
    return n >= low && n <= high ? std::optional<int>(n) : std::nullopt;
}

} // namespace

int CommandLineOptions::UsageError(const QString &text)
{
    std::fprintf(stderr, "nfopaint: %s\nTry 'nfopaint --help' for more information.\n", text.toLocal8Bit().constData());
    // Status 2 tells a wrong command line from a failed conversion, for which ConvertFiles returns
    // 1.
    return 2;
}

void CommandLineOptions::Add(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        Tr("An editor for text-mode character art in code page 437.\n"
           "With --convert-to, it converts files without a window: grid files (.vkl) and text art\n"
           "(.nfo, .diz, .asc, .txt and others) to PNG, BMP, NFO, UTF-8 text or grid files."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {ConvertTo, Tr("Convert each FILE to TYPE: png, bmp, nfo (code page 437), txt (UTF-8) or vkl (80 x 50 only)."),
         QStringLiteral("TYPE")},
        {Outdir, Tr("Write the converted files below DIR, as they lie below the files' common folder (default: each "
                    "beside its file)."),
         QStringLiteral("DIR")},
        {{QStringLiteral("o"), Output}, Tr("Write the one FILE's output to OUT; - for standard output."),
         QStringLiteral("OUT")},
        {Zoom, Tr("Scale pictures N times, pixel for pixel (1 to 4)."), QStringLiteral("N")},
        {Jobs, Tr("Convert N files at a time (default: one for each core; at most twice as many)."),
         QStringLiteral("N")},
        {Eol, Tr("End the lines of nfo and txt with lf or crlf (default: CR LF for nfo, the file's own for txt)."),
         QStringLiteral("EOL")},
        {{QStringLiteral("q"), Quiet}, Tr("Say nothing but failures.")},
    });
    parser.addPositionalArgument(
        QStringLiteral("file"),
        Tr("A grid file (.vkl) to load, or a text file to open; of several, the first. With --convert-to, the files "
           "to convert; - for standard input, read as text."),
        QStringLiteral("[FILE...]"));
}

bool CommandLineOptions::WantsNoWindow(int argc, char **argv)
{
    static const char *const own[] = {"--convert-to", "--outdir", "--zoom",     "--jobs", "--quiet",   "--output",
                                      "--eol",        "-o",       "-q",         "--help", "-h",        "--help-all",
                                      "-?",           "--version", "-v"};
    // File names and single-dash options that are not in the list are passed over, so "-platform
    // offscreen art.vkl" still gets the window. The first argument that matches decides.
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        // What follows "--" is a file name even if it starts with a dash, so the search for
        // options must end here.
        if (std::strcmp(arg, "--") == 0)
            return false;
        // An option of no one's is a usage error, which needs no display either;
        // Qt's own options for the window have one dash.
        if (std::strncmp(arg, "--", 2) == 0)
            return true;
        for (const char *name : own) {
            const std::size_t n = std::strlen(name);
            if (std::strncmp(arg, name, n) == 0 && (arg[n] == 0 || (arg[n] == '=' && name[1] == '-')))
                return true;
        }
    }
    return false;
}

int CommandLineOptions::RunWithoutWindow(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    app.setApplicationVersion(QStringLiteral(NFOPAINT_VERSION));
    QCommandLineParser parser;
    Add(parser);
    // parse() only reports an error, where process() would print its own message and exit. That
    // lets UsageError give the wording and status, but leaves help and version to be answered by
    // hand below; showHelp and showVersion both end the process.
    if (!parser.parse(app.arguments()))
        return UsageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    // A command line such as "-q art.nfo" gets this far, since WantsNoWindow takes -q alone as a
    // sign that no window is wanted.
    if (!parser.isSet(ConvertTo))
        return UsageError(Tr("--outdir, --zoom, --jobs and --quiet go with --convert-to."));
    nfo::ConvertOptions options;
    const auto type = nfo::OutputTypeNamed(parser.value(ConvertTo));
    if (!type)
        return UsageError(Tr("Unknown type \"%1\"; the types are png, bmp, nfo, txt and vkl.").arg(parser.value(ConvertTo)));
    options.type = *type;
    if (parser.isSet(Outdir) && (parser.value(Outdir).isEmpty() || parser.value(Outdir) == QLatin1String("-")))
        return UsageError(Tr("--outdir takes a folder, not \"%1\".").arg(parser.value(Outdir)));
    options.outdir = parser.value(Outdir);
    if (parser.isSet(Output)) {
        // An empty name must not get through: from here on, an empty options.output means that -o
        // was not given.
        if (parser.value(Output).isEmpty())
            return UsageError(Tr("-o takes a file name, or - for standard output."));
        if (parser.isSet(Outdir))
            return UsageError(Tr("-o and --outdir do not go together."));
        options.output = parser.value(Output);
    }
    if (parser.isSet(Eol)) {
        // Lower case is stored because Convert compares with "lf" and "crlf" exactly; "--eol CRLF"
        // thus works too.
        options.eol = parser.value(Eol).toLower();
        if (options.eol != QLatin1String("lf") && options.eol != QLatin1String("crlf"))
            return UsageError(Tr("--eol takes lf or crlf, not \"%1\".").arg(parser.value(Eol)));
        if (*type != nfo::OutputType::Nfo && *type != nfo::OutputType::Txt)
            return UsageError(Tr("--eol goes with nfo and txt."));
    }
    if (parser.isSet(Zoom)) {
        const auto zoom = NumberIn(parser.value(Zoom), 1, 4);
        if (!zoom)
            return UsageError(Tr("--zoom takes a whole number from 1 to 4, not \"%1\".").arg(parser.value(Zoom)));
        options.zoom = *zoom;
    }
    if (parser.isSet(Jobs)) {
        const auto jobs = NumberIn(parser.value(Jobs), 1, 1024);
        if (!jobs)
            return UsageError(Tr("--jobs takes a whole number from 1 to 1024, not \"%1\".").arg(parser.value(Jobs)));
        // Each job holds a picture: past twice the cores, more only cost memory.
        const int most = 2 * std::max(1, QThread::idealThreadCount());
        // With 8 cores `most` is 16, so --jobs 40 becomes 16 with a note on stderr, and --jobs 12
        // stays 12.
        options.jobs = std::min(*jobs, most);
        if (*jobs > most && !parser.isSet(Quiet))
            std::fprintf(stderr, "nfopaint: --jobs %d is more than twice the %d cores; %d are used\n", *jobs, most / 2,
                         most);
    }
    options.quiet = parser.isSet(Quiet);
    // The count is redrawn in place with terminal control codes, which would litter a log file or
    // a pipe. ConvertFiles still leaves it out for a quiet run or a short list.
    options.progress = ::isatty(STDERR_FILENO) == 1;
    const QStringList names = parser.positionalArguments();
    if (names.isEmpty())
        return UsageError(Tr("No files to convert."));
    if (!options.output.isEmpty() && names.size() > 1)
        return UsageError(Tr("-o names the output of one file; %1 were given.").arg(names.size()));
    if (names.contains(QStringLiteral("-")) && options.output.isEmpty())
        return UsageError(Tr("Standard input has no name to give its output: name it with -o."));
    std::vector<nfo::InputFile> files;
    // The raw arguments go along, without the program's name, because a QString no longer shows
    // which bytes it was decoded from.
    for (const QString &name : names)
        files.push_back({name, nfo::NameIsValid(name, std::span(argv + 1, std::size_t(argc - 1)))});
    return nfo::ConvertFiles(files, options, stderr);
}
