#pragma once

#include "CellFonts.h"

#include <QFont>
#include <QObject>

#include <memory>

class QFontDialog;
class QWidget;
namespace nfo {
class CanvasRenderer;
class GlyphAtlas;
}

// The canvas font and its dialog: Terminal at 14 points from the bitmap
// strikes, any other face drawn by Qt. A new font changes the glyphs drawn
// from then on, never the cell size or the glyphs already drawn.
// The cell font (View > Font) is another matter: it gives the canvas its
// glyphs and its cell, and the window lays the canvas out anew for it.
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

    // The cell font's glyphs: throws, saying why, when they cannot be read.
    std::shared_ptr<const nfo::GlyphAtlas> cellFontAtlas(nfo::CellFont font) const;
    // Gives the canvas a cell font's glyphs, and its cell.
    void useCellFont(nfo::CellFont font, std::shared_ptr<const nfo::GlyphAtlas> atlas);
    nfo::CellFont cellFont() const { return m_cellFont; }
    // The glyphs the toolbar shows the palettes' choice in: the font the
    // dialog chose, whatever cell font the canvas has.
    const nfo::GlyphAtlas *toolbarAtlas() const { return m_toolbarAtlas.get(); }

private:
    double logicalDpi() const;

    QWidget *m_window;
    nfo::CanvasRenderer &m_renderer;
    QFont m_canvasFont;
    QFont m_dialogFont;
    nfo::CellFont m_cellFont = nfo::CellFont::Terminus;
    std::shared_ptr<const nfo::GlyphAtlas> m_toolbarAtlas;
    QFontDialog *m_fd1 = nullptr;
};
