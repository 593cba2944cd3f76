#include "CommandLineOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("CommandLine", text);
}

} // namespace

namespace CommandLineOptions {
const QString ConvertTo = QStringLiteral("convert-to");
const QString Outdir = QStringLiteral("outdir");
const QString Zoom = QStringLiteral("zoom");
const QString Jobs = QStringLiteral("jobs");
const QString Quiet = QStringLiteral("quiet");
const QString Output = QStringLiteral("output");
const QString Eol = QStringLiteral("eol");
const QString Font = QStringLiteral("font");
const QString Lettering = QStringLiteral("lettering");
const QString Layout = QStringLiteral("layout");
const QString OutlineStyle = QStringLiteral("outline-style");
const QString ListFonts = QStringLiteral("list-fonts");
const QString Width = QStringLiteral("width");
const QString Height = QStringLiteral("height");
const QString Include = QStringLiteral("include");
const QString Exclude = QStringLiteral("exclude");
const QString Columns = QStringLiteral("columns");
const QString Symbols = QStringLiteral("symbols");
const QString Invert = QStringLiteral("invert");
const QString Dither = QStringLiteral("dither");
} // namespace CommandLineOptions

using namespace CommandLineOptions;

std::optional<int> CommandLineOptions::NumberIn(const QString &text, int low, int high)
{
    if (text.isEmpty() || text.size() > 9
        || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return std::nullopt;
    const int n = text.toInt();
    return n >= low && n <= high ? std::optional<int>(n) : std::nullopt;
}

int CommandLineOptions::UsageError(const QString &text)
{
    std::fprintf(stderr, "nfopaint: %s\nTry 'nfopaint --help' for more information.\n", text.toLocal8Bit().constData());
    return 2;
}

void CommandLineOptions::Add(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        Tr("An editor for text-mode character art in code page 437.\n"
           "With --convert-to, it converts files without a window: grid files (.vkl) and text art\n"
           "(.nfo, .diz, .asc, .txt and others) to PNG, BMP, NFO, UTF-8 text or grid files, and\n"
           "pictures (PNG, JPEG, GIF, BMP, WebP) to glyphs."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {ConvertTo, Tr("Convert each FILE to TYPE: png, bmp, nfo, diz or asc (code page 437), txt (UTF-8) or vkl (80 x 50 "
                        "only)."),
         QStringLiteral("TYPE")},
        {Outdir, Tr("Write the converted files below DIR, as they lie below the files' common folder (default: each "
                    "beside its file)."),
         QStringLiteral("DIR")},
        {{QStringLiteral("o"), Output}, Tr("Write the one FILE's output to OUT; - for standard output."),
         QStringLiteral("OUT")},
        {Zoom, Tr("Scale pictures N times, pixel for pixel (1 to 4)."), QStringLiteral("N")},
        {Font, Tr("Draw pictures in FONT: terminus (10 x 18), vga (IBM VGA 8 x 16), vga9 (9 x 16), ega (8 x 14) or "
                  "cga (8 x 8) (default: the font a file's SAUCE record names, else terminus)."),
         QStringLiteral("FONT")},
        {Width, Tr("Draw a text file N columns wide (1 to 1000; a longer line is drawn whole, with a warning), or "
                   "auto: as wide as its widest line (default: as the editor opens it, at least 80)."),
         QStringLiteral("N")},
        {Height, Tr("With auto, draw a text file without its blank lines at the end."), QStringLiteral("auto")},
        {Include, Tr("Of a folder given, convert the files whose path below it matches GLOB (repeatable; default: "
                     "the .nfo, .diz, .asc, .ans, .txt and .vkl files)."),
         QStringLiteral("GLOB")},
        {Exclude, Tr("Of a folder given, leave out the files whose path below it matches GLOB (repeatable)."),
         QStringLiteral("GLOB")},
        {Columns, Tr("Draw a picture given (PNG, JPEG, GIF, BMP or WebP) N columns wide (1 to 1000; default: "
                     "one column for each glyph's width of its pixels)."),
         QStringLiteral("N")},
        {Symbols, Tr("Draw a picture with these glyphs: any of blocks, shades, box and ascii, joined by commas "
                     "(default: blocks,shades)."),
         QStringLiteral("LIST")},
        {Invert, Tr("Draw a picture's light parts in ink, not its dark parts.")},
        {Dither, Tr("Dither a picture's greys: none, ordered or diffusion (default: none)."), QStringLiteral("MODE")},
        {Jobs, Tr("Convert N files at a time (default: one for each core; at most twice as many)."),
         QStringLiteral("N")},
        {Eol, Tr("End the lines of nfo and txt with lf or crlf (default: CR LF for nfo, the file's own for txt)."),
         QStringLiteral("EOL")},
        {{QStringLiteral("q"), Quiet}, Tr("Say nothing but failures.")},
        {Lettering, Tr("Draw TEXT... in big letters of FONT (a FIGlet, TOIlet or TheDraw font: a name, a path, "
                       "then :N or :FACE for a face of a collection), to standard output or to -o FILE."),
         QStringLiteral("FONT")},
        {Layout, Tr("With --lettering, set the letters as the font says (font), at their full width (full), "
                    "moved together until they touch (fitted) or merged where they touch (smushed)."),
         QStringLiteral("LAYOUT")},
        {OutlineStyle, Tr("With --lettering, draw a TheDraw outline face in TheDraw's outline style N (0 to 18; default 0, "
                          "single lines)."),
         QStringLiteral("N")},
        {ListFonts, Tr("List the lettering fonts found: name, kind, faces and path.")},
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
                                      "--eol",        "--font",   "--lettering", "--layout", "--outline-style", "--list-fonts", "--width", "--height", "--include", "--exclude", "--columns", "--symbols", "--invert", "--dither", "-o",       "-q",         "--help", "-h",        "--help-all",
                                      "-?",           "--version", "-v"};
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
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
