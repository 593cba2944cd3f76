#include "Application.h"

#include <QFileInfo>

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationDisplayName(TitleFromPath(applicationFilePath()));
    // So that docks and task bars match the window to its menu entry.
    setDesktopFileName(DesktopFileName);
    // Where QSettings keeps what the window remembers: ~/.config/nfopaint/nfopaint.conf.
    setOrganizationName(QStringLiteral("nfopaint"));
    setApplicationName(QStringLiteral("nfopaint"));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ShowException(e);
        return false;
    }
}

QString Application::TitleFromPath(const QString &executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString Application::ErrorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

QString Application::Title()
{
    return applicationDisplayName();
}

void Application::ShowError(const QString &message, QWidget *parent)
{
    if (!parent)
        parent = activeModalWidget() ? activeModalWidget() : activeWindow();
    PlainBox(QMessageBox::Critical, ErrorBoxText(message), QMessageBox::Ok, parent)->exec();
}

std::unique_ptr<QMessageBox> Application::PlainBox(QMessageBox::Icon icon, const QString &text,
                                                   QMessageBox::StandardButtons buttons, QWidget *parent)
{
    auto box = std::make_unique<QMessageBox>(icon, Title(), text, buttons, parent);
    box->setTextFormat(Qt::PlainText);
    return box;
}

void Application::ShowException(const std::exception &e)
{
    ShowError(QString::fromUtf8(e.what()));
}
