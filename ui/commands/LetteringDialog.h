#pragma once

#include "Block.h"
#include "Lettering.h"

#include <QDialog>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
namespace nfo {
class GlyphAtlas;
}

// Tools > Lettering: a text, a font of the folders, its layout and outline
// style, and a preview in the canvas's glyphs; what it draws comes out as a
// block of cells. The last font, layout and style are remembered.
class LetteringDialog : public QDialog {
    Q_OBJECT
public:
    LetteringDialog(QWidget *parent, const nfo::GlyphAtlas *atlas);

    // The lettering as cells, blanks included; empty when there is nothing to draw.
    const Block &block() const { return m_block; }
    // The font's name as the list shows it.
    QString fontName() const;
    // Chooses a font by its name in the list, as a click on it does; false when there is none.
    bool chooseFont(const QString &name);

    void accept() override;

private:
    struct Face {
        QString name;
        std::shared_ptr<const nfo::LetteringFont> font;
        QString lacking; // the characters outside code page 437 that its letters use
    };
    void loadFonts();
    void filter(const QString &text);
    void redraw();
    const Face *chosen() const;

    const nfo::GlyphAtlas *m_atlas;
    std::vector<Face> m_faces;
    QLineEdit *m_text;
    QLineEdit *m_filter;
    QTreeWidget *m_list;
    QComboBox *m_layout;
    QSpinBox *m_style;
    QLabel *m_preview;
    QLabel *m_said;
    Block m_block;
};
