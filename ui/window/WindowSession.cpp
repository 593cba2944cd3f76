// What the window remembers from one run to the next, in QSettings: the
// files lately opened or saved, its place and size, the picker, the zoom, the
// cell font and the guides, the F-key slots and the two switches.
#include "UMain.h"

#include "Application.h"
#include "CanvasView.h"
#include "CharacterChoice.h"
#include "Document.h"
#include "FileCommands.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSettings>

namespace {

// The menu's numbering relies on this being ten at most: any entry past the ninth is labelled 10.
constexpr int RecentCount = 10;
const QString RecentKey = QStringLiteral("recentFiles");

} // namespace

// Read from the settings on each call, with nothing cached. A missing key gives an empty list, and
// a longer stored one is cut to the limit.
QStringList TForm1::RecentFiles()
{
    return QSettings().value(RecentKey).toStringList().mid(0, RecentCount);
}

void TForm1::rememberFile()
{
    if (m_document->path().isEmpty())
        return;
    // Whole paths: the next run may start in another folder.
    const QString path = QFileInfo(m_document->path()).absoluteFilePath();
    QStringList files = RecentFiles();
    // Removing before prepending moves a known file to the front instead of listing it twice: a,
    // b, c with c opened again becomes c, a, b. An eleventh file pushes out the oldest.
    files.removeAll(path);
    files.prepend(path);
    QSettings().setValue(RecentKey, files.mid(0, RecentCount));
}

void TForm1::showRecentFiles()
{
    OpenRecent1->clear();
    const QStringList files = RecentFiles();
    for (int i = 0; i < files.size(); ++i) {
        const QString &path = files[i];
        // Indexes 0 to 8 give the keys 1 to 9; index 9 shows as 10 with 0 as its key.
        const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("1&0");
        // A single ampersand would be taken as a shortcut mark, so R&D.nfo is written R&&D.nfo.
        // The replacement works on a copy, which keeps the real path for opening.
        QString label = number + QLatin1Char(' ') + QString(path).replace(QLatin1Char('&'), QStringLiteral("&&"));
        const bool gone = !QFileInfo(path).isFile();
        if (gone)
            label += tr(" (not found)");
        QAction *a = OpenRecent1->addAction(label);
        if (gone) {
            // Greyed, and still there to choose: choosing it says why it does not open.
            QFont italic = a->font();
            italic.setItalic(true);
            a->setFont(italic);
        }
        // The path is captured by value, because the list it refers to is gone when the entry is
        // chosen.
        connect(a, &QAction::triggered, this, [this, path] { openRecent(path); });
    }
    OpenRecent1->addSeparator();
    QAction *clear = OpenRecent1->addAction(tr("Clear list"));
    clear->setObjectName("ClearRecent1");
    clear->setEnabled(!files.isEmpty());
    connect(clear, &QAction::triggered, this, [] { QSettings().remove(RecentKey); });
}

void TForm1::openRecent(const QString &path)
{
    // Tested again here, since the file may have vanished after the menu was filled. The entry
    // stays in the list.
    if (!QFileInfo(path).isFile()) {
        Application::ShowError(tr("Cannot open file \"%1\". It no longer exists.").arg(path), this);
        return;
    }
    m_files->openAfterAsking(path);
}

void TForm1::saveSession()
{
    QSettings s;
    s.setValue("window/geometry", normalGeometry());
    s.setValue("window/maximised", isMaximized());
    s.setValue("window/state", saveState());
    s.setValue("view/zoom", m_view->zoom());
    s.setValue("view/font", QLatin1String(nfo::Info(m_chosenFont).option));
    QList<QVariant> codes;
    for (std::uint8_t code : m_chars->slotCodes())
        codes << int(code);
    s.setValue("characters/slots", codes);
    s.setValue("switches/join", Join1->isChecked());
    s.setValue("switches/over", Over1->isChecked());
    s.setValue("view/guide80", Guide801->isChecked());
    s.setValue("view/guideDiz", GuideDiz1->isChecked());
}

void TForm1::restoreSession()
{
    QSettings s;
    // The designed place, unless one was kept that a screen still shows.
    const QRect kept = s.value("window/geometry").toRect();
    const QRect title(kept.topLeft(), QSize(std::min(kept.width(), 200), 30));
    const auto screens = QGuiApplication::screens();
    if (kept.isValid() && std::any_of(screens.begin(), screens.end(), [&](const QScreen *screen) {
            return screen->availableGeometry().intersects(title);
        })) {
        setGeometry(kept);
        if (s.value("window/maximised").toBool())
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    if (const QByteArray state = s.value("window/state").toByteArray(); !state.isEmpty())
        restoreState(state);
    if (const int zoom = s.value("view/zoom", 1).toInt(); zoom > 1)
        m_view->setZoom(zoom);
    if (const auto font = nfo::CellFontNamed(s.value("view/font").toString()); font && *font != m_chosenFont)
        FontClick(*font);
    const QList<QVariant> codes = s.value("characters/slots").toList();
    if (codes.size() == CharacterPicker::SlotCount) {
        CharacterPicker::Slots held;
        for (int i = 0; i < CharacterPicker::SlotCount; ++i)
            held[std::size_t(i)] = std::uint8_t(std::clamp(codes[i].toInt(), 0, 255));
        m_chars->setSlotCodes(held);
    }
    Join1->setChecked(s.value("switches/join", Join1->isChecked()).toBool());
    if (s.value("switches/over", false).toBool() != Over1->isChecked()) {
        Over1->setChecked(!Over1->isChecked());
        Over1Click();
    }
    Guide801->setChecked(s.value("view/guide80", Guide801->isChecked()).toBool());
    GuideDiz1->setChecked(s.value("view/guideDiz", GuideDiz1->isChecked()).toBool());
    GuidesClick();
}
