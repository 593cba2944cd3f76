#include "CommandLine.h"

#include "Application.h"
#include "CommandLineOptions.h"
#include "FileMessages.h"
#include "Formats.h"
#include "Journal.h"
#include "UMain.h"
#include "WindowText.h"

#include <QCommandLineParser>
#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <memory>
#include <semaphore>
#include <thread>

namespace {

QString RecoveryQuestion(const nfo::JournalContents &journal)
{
    const QString name = journal.start->path.isEmpty() ? Tr("Untitled") : QFileInfo(journal.start->path).fileName();
    const std::size_t n = journal.entries.size();
    QString question = Tr("nfopaint closed while \"%1\" had unsaved changes (%2, last at %3). Recover them?")
                           .arg(name, n == 1 ? Tr("1 step") : Tr("%1 steps").arg(n))
                           .arg(QLocale().toString(journal.lastWritten.time(), QStringLiteral("HH:mm")));
    if (journal.unreadBytes > 0)
        question += QLatin1Char('\n')
                    + Tr("The journal's last %1 bytes do not read back; the steps before them are offered.")
                          .arg(journal.unreadBytes);
    return question;
}

// Two waits of the start, taken in a thread of its own beside the window's:
// - Fontconfig reads its configuration, some seventy files, the first time
//   a font is asked for: 5 ms that the window's first text would wait. It
//   is read while the application connects to the display, and is ready
//   before the window asks for a font, so that one configuration is loaded.
// - The first text a widget is given starts the accessibility bridge, which
//   connects to the session bus and waits for it: 3 to 4 ms of the first
//   frame, with a bus or with none to find. It is connected to while the
//   window is built, where the platform's bridge uses the bus.
// One thread for both: each thread costs a stack and a heap of its own.
class StartBeside {
public:
    StartBeside() : m_thread([this] { run(); }) {}
    ~StartBeside() { go(false); }

    void waitForFonts() { m_fontsRead.acquire(); }
    // The application is made.
    void go(bool connectBus)
    {
        if (m_gone)
            return;
        m_gone = true;
        m_connectBus = connectBus;
        m_go.release();
    }
    void join()
    {
        go(false);
        m_thread.join();
    }

private:
    void run()
    {
        FcInit();
        m_fontsRead.release();
        m_go.acquire();
        if (m_connectBus)
            QDBusConnection::sessionBus();
    }

    std::binary_semaphore m_fontsRead{0}, m_go{0};
    bool m_gone = false, m_connectBus = false;
    std::jthread m_thread; // last: started once the rest is made, joined first
};

} // namespace

void CommandLine::OfferRecoveries(TForm1 &first, std::vector<std::unique_ptr<TForm1>> &more)
{
    bool firstTaken = first.isModified() || !first.currentFile().isEmpty();
    for (nfo::OrphanJournal &orphan : nfo::FindOrphanJournals(nfo::JournalFolder())) {
        const nfo::JournalContents journal = orphan.read();
        // One whose picture began but took no step holds nothing to lose.
        if (journal.start && journal.entries.empty() && journal.unreadBytes == 0) {
            orphan.discard();
            continue;
        }
        const QString question = journal.start
                                     ? RecoveryQuestion(journal)
                                     : Tr("A recovery journal that nfopaint left, \"%1\", does not read back. Discard it?")
                                           .arg(orphan.path());
        auto box = Application::PlainBox(QMessageBox::Question, question, QMessageBox::NoButton, &first);
        QPushButton *recover = journal.start ? box->addButton(Tr("&Recover"), QMessageBox::AcceptRole) : nullptr;
        QPushButton *discard = box->addButton(Tr("&Discard"), QMessageBox::DestructiveRole);
        QPushButton *later = box->addButton(Tr("&Later"), QMessageBox::RejectRole);
        box->setDefaultButton(recover ? recover : later);
        box->setEscapeButton(later);
        box->exec();
        if (box->clickedButton() == discard) {
            orphan.discard();
        } else if (recover && box->clickedButton() == recover) {
            TForm1 *target = &first;
            if (firstTaken) {
                more.emplace_back(UMain::CreateForm());
                target = more.back().get();
                target->show();
            }
            firstTaken = true;
            if (target->recover(journal))
                orphan.discard();
        }
    }
}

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
    StartBeside beside;
    Application app(argc, argv);
    beside.waitForFonts();
    app.setApplicationVersion(QStringLiteral(NFOPAINT_VERSION));
    const CommandLine::Parsed line = CommandLine::Parse(app, argc, argv);
    const QString platform = QGuiApplication::platformName();
    beside.go(platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")));
    if (startupFilter)
        app.installEventFilter(startupFilter);
    std::unique_ptr<TForm1> form(CreateForm());
    beside.join();
    mainForm = form.get();
    form->restoreSession();
    form->show();
    if (line.file && !line.representable)
        Application::ShowError(InvalidNameText(*line.file), form.get());
    else if (line.file)
        form->openFiles(line.files);
    std::vector<std::unique_ptr<TForm1>> recovered;
    CommandLine::OfferRecoveries(*form, recovered);
    const int status = app.exec();
    mainForm = nullptr;
    return status;
}
