#pragma once

#include <QFont>
#include <QObject>

class QFontDialog;
class QWidget;
namespace nfo {
class CanvasRenderer;
}

// The canvas font and its dialog: Terminal at 14 points from the bitmap
// strikes, any other face drawn by Qt. A new font changes the glyphs drawn
// from then on, never the cell size or the glyphs already drawn.
class FontCommands : public QObject {
    Q_OBJECT
public:
    FontCommands(QWidget *window, nfo::CanvasRenderer &renderer);

    // Gives the canvas the Terminal font at 14 points, in the shared atlas.
    void useTerminal();
    void setCanvasFont(const QFont &font);
    const QFont &canvasFont() const { return m_canvasFont; }
    // The dialog opens on the font given here.
    void primeDialog() { m_dialogFont = m_canvasFont; }
    QFontDialog *fd1();
    // Runs the dialog and gives the canvas the font chosen.
    void choose();

    // The pixel height asked of the Terminal font at 14 points on this screen.
    int terminalPixels() const;

private:
    double logicalDpi() const;

    QWidget *m_window;
    nfo::CanvasRenderer &m_renderer;
    QFont m_canvasFont;
    QFont m_dialogFont;
    QFontDialog *m_fd1 = nullptr;
};
