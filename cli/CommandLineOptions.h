#pragma once

#include <QString>

#include <optional>

class QCommandLineParser;

// The program's options, for the window and the converter alike.
namespace CommandLineOptions {

// The long names of the converter's options.
extern const QString ConvertTo, Outdir, Zoom, Jobs, Quiet, Output, Eol, Font, Lettering, Layout, OutlineStyle,
    ListFonts, Width, Height, Include, Exclude, Columns, Symbols, Invert, Dither;

void Add(QCommandLineParser &parser);
// Says what was wrong on stderr, with where to read more; returns the exit status of a usage error.
int UsageError(const QString &text);
// A whole number from `low` to `high`, in digits alone, or none.
std::optional<int> NumberIn(const QString &text, int low, int high);

// Whether the command line asks for no window: help, the version, or a
// conversion. Those run without a display.
bool WantsNoWindow(int argc, char **argv);

} // namespace CommandLineOptions
