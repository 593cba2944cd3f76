#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <exception>
#include <memory>

// The application object: a failure inside a handler ends that handler and is
// shown in the standard error box; the program goes on.
class Application : public QApplication {
    Q_OBJECT
public:
    // The desktop file's name, without ".desktop", as the install names it.
    static constexpr const char *DesktopFileName = "io.github.nfopaint";

    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The program file's name without folder and from its first "." on, every
    // character after the first in lower case.
    static QString TitleFromPath(const QString &executablePath);
    // The message with a period added unless it ends at or below "." in code order.
    static QString ErrorBoxText(const QString &message);

    static QString Title();
    // The standard error box: stop icon, OK, the application's title; modal to
    // and centred on `parent`, or on the active window. Its text is plain text:
    // a file name may hold markup.
    static void ShowError(const QString &message, QWidget *parent = nullptr);
    // A message box of ours, captioned with the title, whose text is plain text.
    static std::unique_ptr<QMessageBox> PlainBox(QMessageBox::Icon icon, const QString &text,
                                                 QMessageBox::StandardButtons buttons, QWidget *parent);
    static void ShowException(const std::exception &e);
};
