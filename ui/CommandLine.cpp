/*
 * Starts the program: the arguments are parsed before any window exists, then the main window is
 * created and shown, given its files, and kept until the event loop ends.
 */
#include "CommandLine.h"

#include "Application.h"
#include "CommandLineOptions.h"
#include "UMain.h"
#include "WindowText.h"

#include <QCommandLineParser>
#include <QFile>

#include <cstdlib>
#include <memory>

CommandLine::Parsed CommandLine::Parse(QCoreApplication &app, int argc, char **argv)
{
    QCommandLineParser parser;
    CommandLineOptions::Add(parser);
    // Wrong options end the process here, so callers get only arguments that parsed.
    if (!parser.parse(app.arguments()))
        std::exit(CommandLineOptions::UsageError(parser.errorText()));
    Parsed parsed;
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return parsed;
    parsed.file = files.front();
    parsed.files = files;
    // A name that this system's encoding cannot hold would be opened, and
    // later saved, under another name.
    bool representable = false;
    // The first file passes if a raw argument decodes to its name and encodes back to the same
    // bytes. A lone byte 0xE9 under UTF-8 decodes to a replacement character, which encodes
    // differently, so it fails.
    for (int i = 1; i < argc; ++i)
        if (QFile::decodeName(argv[i]) == *parsed.file)
            representable = representable || QFile::encodeName(*parsed.file) == QByteArray(argv[i]);
    parsed.representable = representable;
    return parsed;
}

int UMain::Run(int &argc, char **argv, TForm1 *&mainForm, QObject *startupFilter)
{
    Application app(argc, argv);
    app.setApplicationVersion(QStringLiteral(NFOPAINT_VERSION));
    const CommandLine::Parsed line = CommandLine::Parse(app, argc, argv);
    if (startupFilter)
        app.installEventFilter(startupFilter);
    std::unique_ptr<TForm1> form(CreateForm());
    mainForm = form.get();
    form->show();
    if (line.file && !line.representable)
        Application::ShowError(
            Tr("Cannot open file \"%1\". Its name is not valid in the encoding of this system's file names.")
                .arg(*line.file),
            form.get());
    else if (line.file)
        form->openFiles(line.files);
    const int status = app.exec();
    // The form is destroyed on return, so the caller's pointer is cleared first.
    mainForm = nullptr;
    return status;
}
