/*
 * Runs one image write at a time on a worker thread and reports its end on the object's own
 * thread. A write that outlasts the first timer gets a progress panel, which a second timer feeds
 * from an atomic line count. The worker posts end() when done, while wait() calls it directly; the
 * run number and the join make sure each run is reported once.
 */
#include "PictureExport.h"

#include "WindowText.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

PictureExport::PictureExport(QStatusBar *bar) : QObject(bar), m_bar(bar)
{
    m_show.setSingleShot(true);
    m_show.setInterval(ShowAfterMs);
    connect(&m_show, &QTimer::timeout, this, &PictureExport::showProgress);
    // The bar follows the lines written, a few times a second.
    m_poll.setInterval(100);
    connect(&m_poll, &QTimer::timeout, this, [this] { m_progress->setValue(m_linesDone); });
}

PictureExport::~PictureExport()
{
    // The worker uses this object's members, so it must be joined before they go; no finished() is
    // emitted here.
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

void PictureExport::start(const QString &path, nfo::FileFormat format, nfo::PictureLines picture)
{
    // Assigning over a joinable std::thread would terminate the program, and running() stays true
    // until end() has joined.
    Q_ASSERT(!running());
    m_path = path;
    m_lines = picture.size.height();
    m_cancel = false;
    m_linesDone = 0;
    m_error.reset();
    const int run = ++m_run;
    m_thread = std::thread([this, path, format, run, picture = std::move(picture)] {
        m_error = nfo::WriteImage(path, format, picture, [this](int done) {
            m_linesDone = done;
            return !m_cancel;
        });
        // Queued, so that end() joins from the object's thread; the worker cannot join itself.
        QMetaObject::invokeMethod(this, [this, run] { end(run); }, Qt::QueuedConnection);
    });
    m_show.start();
}

void PictureExport::showProgress()
{
    if (!m_panel) {
        m_panel = new QWidget(m_bar);
        m_panel->setObjectName(QStringLiteral("ExportProgress"));
        auto *row = new QHBoxLayout(m_panel);
        row->setContentsMargins(0, 0, 0, 0);
        m_progress = new QProgressBar(m_panel);
        m_progress->setMaximumWidth(160);
        m_cancelButton = new QPushButton(Tr("Cancel"), m_panel);
        m_cancelButton->setObjectName(QStringLiteral("CancelExport"));
        m_cancelButton->setToolTip(Tr("Stop the export, and keep the file as it was (Escape)"));
        connect(m_cancelButton, &QPushButton::clicked, this, &PictureExport::cancel);
        row->addWidget(m_progress);
        row->addWidget(m_cancelButton);
    }
    // In the status bar only while it shows: a hidden one would still keep its spacing.
    m_bar->addPermanentWidget(m_panel);
    // At least 1, since a range of 0 to 0 would turn the bar into a busy indicator.
    m_progress->setRange(0, std::max(1, m_lines));
    m_progress->setValue(m_linesDone);
    m_progress->setFormat(Tr("Exporting %p %"));
    m_panel->show();
    m_poll.start();
}

void PictureExport::cancel()
{
    m_cancel = true;
}

bool PictureExport::cancelShown()
{
    if (!running() || !m_panel || !m_panel->isVisible())
        return false;
    cancel();
    return true;
}

void PictureExport::wait()
{
    end(m_run);
}

void PictureExport::end(int run)
{
    // The report of a write that wait() has ended already comes after it.
    if (run != m_run || !m_thread.joinable())
        return;
    // The join also makes the worker's m_error ready to read below.
    m_thread.join();
    m_show.stop();
    m_poll.stop();
    if (m_panel && m_panel->isVisible())
        m_bar->removeWidget(m_panel);
    // A cancel that came too late to stop the write leaves no error, and counts as written.
    const bool cancelled = m_cancel && m_error.has_value();
    emit finished(m_path, m_error, cancelled);
}
