#include "ConvertCommand.h"

#include "CommandLineOptions.h"
#include "Converter.h"
#include "Formats.h"
#include "LetteringCommand.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

using namespace CommandLineOptions;

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("CommandLine", text);
}

} // namespace

int ConvertCommand::Run(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    app.setApplicationVersion(QStringLiteral(NFOPAINT_VERSION));
    QCommandLineParser parser;
    Add(parser);
    if (!parser.parse(app.arguments()))
        return UsageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (parser.isSet(ListFonts))
        return LetteringCommand::ListFonts();
    if (parser.isSet(Lettering))
        return LetteringCommand::Run(parser);
    if (!parser.isSet(ConvertTo))
        return UsageError(Tr("--outdir, --zoom, --font, --jobs and --quiet go with --convert-to."));
    nfo::ConvertOptions options;
    const auto type = nfo::OutputTypeNamed(parser.value(ConvertTo));
    if (!type)
        return UsageError(Tr("Unknown type \"%1\"; the types are png, bmp, nfo, diz, asc, txt and vkl.").arg(parser.value(ConvertTo)));
    options.type = *type;
    if (parser.isSet(Outdir) && (parser.value(Outdir).isEmpty() || parser.value(Outdir) == QLatin1String("-")))
        return UsageError(Tr("--outdir takes a folder, not \"%1\".").arg(parser.value(Outdir)));
    options.outdir = parser.value(Outdir);
    if (parser.isSet(Output)) {
        if (parser.value(Output).isEmpty())
            return UsageError(Tr("-o takes a file name, or - for standard output."));
        if (parser.isSet(Outdir))
            return UsageError(Tr("-o and --outdir do not go together."));
        options.output = parser.value(Output);
    }
    if (parser.isSet(Eol)) {
        options.eol = parser.value(Eol).toLower();
        if (options.eol != QLatin1String("lf") && options.eol != QLatin1String("crlf"))
            return UsageError(Tr("--eol takes lf or crlf, not \"%1\".").arg(parser.value(Eol)));
        if (*type == nfo::OutputType::Png || *type == nfo::OutputType::Bmp || *type == nfo::OutputType::Vkl)
            return UsageError(Tr("--eol goes with nfo, diz, asc and txt."));
    }
    if (parser.isSet(Zoom)) {
        const auto zoom = NumberIn(parser.value(Zoom), 1, 4);
        if (!zoom)
            return UsageError(Tr("--zoom takes a whole number from 1 to 4, not \"%1\".").arg(parser.value(Zoom)));
        options.zoom = *zoom;
    }
    if (parser.isSet(Font)) {
        options.font = nfo::CellFontNamed(parser.value(Font));
        if (!options.font)
            return UsageError(
                Tr("--font takes %1, not \"%2\".").arg(nfo::CellFontOptions(), parser.value(Font)));
    }
    if (parser.isSet(Width)) {
        const QString value = parser.value(Width);
        const auto n = NumberIn(value, 1, nfo::MaxCols);
        if (value != QLatin1String("auto") && !n)
            return UsageError(Tr("--width takes auto or a whole number from 1 to 1000, not \"%1\".").arg(value));
        options.width = n ? *n : -1;
    }
    if (parser.isSet(Height)) {
        if (parser.value(Height) != QLatin1String("auto"))
            return UsageError(Tr("--height takes auto, not \"%1\".").arg(parser.value(Height)));
        options.heightAuto = true;
    }
    if (parser.isSet(Jobs)) {
        const auto jobs = NumberIn(parser.value(Jobs), 1, 1024);
        if (!jobs)
            return UsageError(Tr("--jobs takes a whole number from 1 to 1024, not \"%1\".").arg(parser.value(Jobs)));
        // Each job holds a picture: past twice the cores, more only cost memory.
        const int most = 2 * std::max(1, QThread::idealThreadCount());
        options.jobs = std::min(*jobs, most);
        if (*jobs > most && !parser.isSet(Quiet))
            std::fprintf(stderr, "nfopaint: --jobs %d is more than twice the %d cores; %d are used\n", *jobs, most / 2,
                         most);
    }
    if (parser.isSet(Columns)) {
        const auto columns = NumberIn(parser.value(Columns), 1, nfo::MaxCols);
        if (!columns)
            return UsageError(Tr("--columns takes a whole number from 1 to 1000, not \"%1\".").arg(parser.value(Columns)));
        options.picture.columns = *columns;
    }
    if (parser.isSet(Symbols)) {
        const auto symbols = nfo::PictureSymbolsNamed(parser.value(Symbols));
        if (!symbols)
            return UsageError(Tr("--symbols takes blocks, shades, box and ascii, joined by commas, not \"%1\".")
                                  .arg(parser.value(Symbols)));
        options.picture.symbols = *symbols;
    }
    if (parser.isSet(Dither)) {
        const auto dither = nfo::PictureDitherNamed(parser.value(Dither));
        if (!dither)
            return UsageError(Tr("--dither takes none, ordered or diffusion, not \"%1\".").arg(parser.value(Dither)));
        options.picture.dither = *dither;
    }
    options.picture.invert = parser.isSet(Invert);
    options.quiet = parser.isSet(Quiet);
    options.progress = ::isatty(STDERR_FILENO) == 1;
    const QStringList names = parser.positionalArguments();
    if (names.isEmpty())
        return UsageError(Tr("No files to convert."));
    if (!options.output.isEmpty() && names.size() > 1)
        return UsageError(Tr("-o names the output of one file; %1 were given.").arg(names.size()));
    if (names.contains(QStringLiteral("-")) && options.output.isEmpty())
        return UsageError(Tr("Standard input has no name to give its output: name it with -o."));
    std::vector<nfo::InputFile> files;
    for (const QString &name : names) {
        const bool valid = nfo::NameIsValid(name, std::span(argv + 1, std::size_t(argc - 1)));
        // A folder stands for the text art and grid files below it.
        if (valid && name != QLatin1String("-") && QFileInfo(name).isDir()) {
            if (!options.output.isEmpty())
                return UsageError(Tr("-o names the output of one file; \"%1\" is a folder.").arg(name));
            std::vector<nfo::InputFile> found = nfo::FilesOfFolder(name, parser.values(Include), parser.values(Exclude));
            if (found.empty() && !parser.isSet(Quiet))
                std::fprintf(stderr, "nfopaint: %s: the folder holds no files to convert\n", name.toLocal8Bit().constData());
            for (nfo::InputFile &file : found)
                files.push_back(std::move(file));
            continue;
        }
        files.push_back({name, valid, {}});
    }
    if (files.empty())
        return UsageError(Tr("The folders given hold no files to convert."));
    return nfo::ConvertFiles(files, options, stderr);
}
