#pragma once

#include "Grid.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <tuple>

class QLabel;
class QStatusBar;
class QTimer;

// The status bar: the cell under the pointer with its code, the current
// character, a note that fades, and the picture's size, the zoom, the
// joining mark and the tool's mode.
class StatusPanel : public QObject {
    Q_OBJECT
public:
    StatusPanel(QStatusBar *bar, const nfo::Grid &grid);

    void showCurrentChar(std::uint8_t code);
    // The cell under the pointer, or none once it has left the canvas.
    void pointerAt(std::optional<nfo::Cell> cell);
    // With the Text tool, the readout shows the caret's cell instead of the pointer's.
    void caretAt(std::optional<nfo::Cell> cell);
    // Shows the pointer's cell anew, at most once a frame.
    void schedule();
    void showNote(const QString &note);
    // More of the note just shown, after it.
    void addToNote(const QString &more);
    // A note that stays until the next edit (endLastingNote), whole in its tooltip.
    void showLastingNote(const QString &note);
    void endLastingNote();
    void showMode(const QString &mode);
    // The picture's size, in columns and rows.
    void showSize();
    void showZoom(int factor);
    // The cell font's short name, beside the zoom.
    void showFont(const QString &name);
    void showJoin(bool on);
    void showOver(bool on);

    QLabel *CellStatus;
    QLabel *CharStatus;
    QLabel *NoteStatus;
    QLabel *SizeStatus;
    QLabel *ZoomStatus;
    QLabel *FontStatus;
    QLabel *JoinStatus;
    QLabel *OverStatus;
    QLabel *ModeStatus;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPointer();
    void fitNote();
    QString m_note;
    bool m_lasting = false;

    const nfo::Grid &m_grid;
    std::optional<nfo::Cell> m_pointer;
    std::optional<nfo::Cell> m_caret;
    // What the cell label shows, so that an unchanged text is not set again.
    std::optional<std::tuple<int, int, std::uint8_t>> m_shown;
    QTimer *m_pointerTimer;
    QTimer *m_noteTimer;
};
