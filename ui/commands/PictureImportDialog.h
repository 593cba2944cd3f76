#pragma once

#include "Grid.h"
#include "PictureOptions.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QTimer;
namespace nfo {
class GlyphAtlas;
}

// File > Import picture: the width in columns, the glyphs to use, ink for the
// dark or the light parts, chafa's dithering, and a preview in the canvas's
// glyphs, matched as they look there. The choices but the width are remembered.
class PictureImportDialog : public QDialog {
    Q_OBJECT
public:
    // `widest`: the columns it starts at, at most (the current picture's width).
    PictureImportDialog(QWidget *parent, QImage picture, const QString &name, const nfo::GlyphAtlas &atlas, int widest);

    // The picture in glyphs as the preview shows it; empty when it cannot be drawn.
    const nfo::Grid &cells() const { return m_cells; }
    nfo::PictureOptions options() const;

    void accept() override;

private:
    void redraw();

    QImage m_picture;
    const nfo::GlyphAtlas &m_atlas;
    QSpinBox *m_columns;
    QCheckBox *m_symbols[4];
    QCheckBox *m_invert;
    QComboBox *m_dither;
    QLabel *m_preview;
    QLabel *m_said;
    QTimer *m_later;
    nfo::Grid m_cells{0, 0};
};
