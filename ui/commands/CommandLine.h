#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QCoreApplication;

// The command line: --help, --version and the one file to open.
namespace CommandLine {

// The file named, if any; `argv` tells whether its name survives this
// system's encoding of file names.
struct Parsed {
    std::optional<QString> file;
    bool representable = true;
    // Every file named: the window opens the first.
    QStringList files;
};
Parsed Parse(QCoreApplication &app, int argc, char **argv);

} // namespace CommandLine
