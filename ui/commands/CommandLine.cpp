#include "CommandLine.h"

#include "Application.h"
#include "CommandLineOptions.h"
#include "FileMessages.h"
#include "Formats.h"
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
    if (!parser.parse(app.arguments()))
        std::exit(CommandLineOptions::UsageError(parser.errorText()));
    Parsed parsed;
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return parsed;
    parsed.file = files.front();
    parsed.files = files;
    parsed.representable = nfo::NameIsValid(*parsed.file, std::span(argv + 1, std::size_t(argc - 1)));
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
        Application::ShowError(InvalidNameText(*line.file), form.get());
    else if (line.file)
        form->openFiles(line.files);
    const int status = app.exec();
    mainForm = nullptr;
    return status;
}
