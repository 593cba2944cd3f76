#pragma once

#include "FileIo.h"
#include "Formats.h"
#include "PictureLines.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <optional>
#include <thread>

class QProgressBar;
class QPushButton;
class QStatusBar;
class QWidget;

// Writes a picture as PNG or BMP in a thread of its own, from a snapshot taken
// when it began, so that the window goes on painting and answering, and edits
// go on. Once it has run for a moment the status bar shows its progress and a
// Cancel button; a cancelled write leaves the old file as it was.
class PictureExport : public QObject {
    Q_OBJECT
public:
    explicit PictureExport(QStatusBar *bar);
    // Stops a write still running, and waits for it.
    ~PictureExport() override;

    bool running() const { return m_thread.joinable(); }
    const QString &path() const { return m_path; }
    // Starts writing `picture`, which must own what it draws from; one at a time.
    void start(const QString &path, nfo::FileFormat format, nfo::PictureLines picture);
    // Tells the write to stop; `finished` follows.
    void cancel();
    // Cancels when the progress shows, as Escape does; whether it did.
    bool cancelShown();
    // Waits until the write has ended, and reports it.
    void wait();

    // How long a write runs before its progress shows.
    static constexpr int ShowAfterMs = 300;

signals:
    // The write ended: `error` is empty when it was written, and `cancelled`
    // says it was stopped.
    void finished(const QString &path, const std::optional<nfo::FileError> &error, bool cancelled);

private:
    void end(int run);
    void showProgress();

    QStatusBar *m_bar;
    QWidget *m_panel = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QTimer m_show;
    QTimer m_poll;
    std::thread m_thread;
    std::atomic<bool> m_cancel = false;
    std::atomic<int> m_linesDone = 0;
    std::optional<nfo::FileError> m_error;
    QString m_path;
    int m_lines = 0;
    int m_run = 0;
};
