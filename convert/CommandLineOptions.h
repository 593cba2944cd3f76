#pragma once

class QCommandLineParser;
class QString;

// The program's options, for the window and the converter alike.
namespace CommandLineOptions {

void Add(QCommandLineParser &parser);
// Says what was wrong on stderr, with where to read more; returns the exit status of a usage error.
int UsageError(const QString &text);

// Whether the command line asks for no window: help, the version, or a
// conversion. Those run without a display.
bool WantsNoWindow(int argc, char **argv);
// Runs them; returns the exit status.
int RunWithoutWindow(int argc, char **argv);

} // namespace CommandLineOptions
