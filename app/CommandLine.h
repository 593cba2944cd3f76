#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QCoreApplication;
class QObject;
class TForm1;

namespace UMain {
// The program: the application object, the main window, the message loop.
// `form` holds the main window while it exists. A filter, when given, is
// installed on the application before the window exists.
int Run(int &argc, char **argv, TForm1 *&form, QObject *startupFilter = nullptr);
} // namespace UMain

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

// Offers back, one by one, the journals that editors which died left: a
// picture recovered goes into `first` while that holds nothing of its own,
// else into a new window, kept in `more`.
void OfferRecoveries(TForm1 &first, std::vector<std::unique_ptr<TForm1>> &more);

} // namespace CommandLine
