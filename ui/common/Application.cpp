#include "Application.h"

#include <QFileInfo>
#include <QIconEngine>
#include <QPainter>
#include <QProxyStyle>
#include <QThreadPool>

namespace {

// A picture of the style's own, taken from it only when first drawn.
class LaterIcon : public QIconEngine {
public:
    LaterIcon(const QStyle *style, QStyle::StandardPixmap which) : m_style(style), m_which(which) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QIconEngine *clone() const override { return new LaterIcon(m_style, m_which); }

private:
    const QIcon &icon()
    {
        if (m_icon.isNull())
            m_icon = m_style->standardIcon(m_which);
        return m_icon;
    }

    const QStyle *m_style;
    QStyle::StandardPixmap m_which;
    QIcon m_icon;
};

// The platform's style, but for the pictures of the extension buttons of the
// menu bar, which it makes as it is made: reading them from their files costs
// a scan of the image plugins, which the first frame can do without, and
// they show only when the menu bar is too narrow for its menus.
class StartStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const override
    {
        if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
            return QIcon(new LaterIcon(baseStyle(), which));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // Qt's raster engine hands a fill of more than 96 lines to the global
    // pool in bands of 64, and the pool starts a thread per band up to the
    // number of cores: the first frame's two scroll bars started a dozen
    // and took 6.8 ms to paint, 2.0 with two threads. The window's paints
    // are a screen's worth at most; one, two or three threads paint them
    // alike.
    QThreadPool::globalInstance()->setMaxThreadCount(2);
    // The style asked for (-style, or the platform's), by its name.
    setStyle(new StartStyle(style()->name()));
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
