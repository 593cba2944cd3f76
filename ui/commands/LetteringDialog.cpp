#include "LetteringDialog.h"

#include "Cp437.h"
#include "FigletFont.h"
#include "FontFolders.h"
#include "Drawing.h"
#include "GlyphAtlas.h"
#include "Grid.h"
#include "TheDrawFont.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("LetteringDialog", text);
}

const QString FontKey = QStringLiteral("lettering/font");
const QString LayoutKey = QStringLiteral("lettering/layout");
const QString StyleKey = QStringLiteral("lettering/style");

// The characters outside code page 437 that a FIGlet or TOIlet font's letters use.
QString Lacking(const nfo::LetteringFont &font)
{
    const auto *figlet = dynamic_cast<const nfo::FigletFont *>(&font);
    if (!figlet)
        return {};
    QString lacking;
    for (const auto &[code, rows] : figlet->letters())
        for (const std::u32string &row : rows)
            for (char32_t c : row)
                if (!nfo::Cp437FromUnicode(c) && lacking.size() < 40) {
                    const QString shown = QString::fromUcs4(&c, 1);
                    if (!lacking.contains(shown))
                        lacking += shown;
                }
    return lacking;
}

// What the folders' fonts read as, and what their letters lack, kept for the
// run: a file is read and looked through once.
struct ReadFace {
    std::shared_ptr<const nfo::LetteringFont> font;
    QString lacking;
};
const std::vector<ReadFace> &FacesOf(const QString &path)
{
    static std::map<QString, std::vector<ReadFace>> read;
    auto [at, isNew] = read.try_emplace(path);
    if (isNew) {
        QString why;
        for (auto &font : nfo::ReadLetteringFile(path, why))
            at->second.push_back({font, Lacking(*font)});
    }
    return at->second;
}

} // namespace

LetteringDialog::LetteringDialog(QWidget *parent, const nfo::GlyphAtlas *atlas) : QDialog(parent), m_atlas(atlas)
{
    setObjectName("LetteringDialog");
    setWindowTitle(Tr("Lettering"));
    m_text = new QLineEdit(this);
    m_text->setObjectName("LetteringText");
    m_text->setPlaceholderText(Tr("The words to draw"));
    m_filter = new QLineEdit(this);
    m_filter->setObjectName("LetteringFilter");
    m_filter->setPlaceholderText(Tr("Filter the fonts"));
    m_filter->setClearButtonEnabled(true);
    m_list = new QTreeWidget(this);
    m_list->setObjectName("LetteringFonts");
    m_list->setHeaderLabels({Tr("Font"), Tr("Kind"), Tr("Rows")});
    m_list->setRootIsDecorated(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_layout = new QComboBox(this);
    m_layout->setObjectName("LetteringLayout");
    m_layout->addItems({Tr("The font's own"), Tr("Full width"), Tr("Fitted"), Tr("Smushed")});
    m_style = new QSpinBox(this);
    m_style->setObjectName("LetteringStyle");
    m_style->setRange(0, nfo::TheDrawFace::OutlineStyles - 1);
    m_preview = new QLabel(this);
    m_preview->setObjectName("LetteringPreview");
    m_preview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_preview);
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(160);
    m_said = new QLabel(this);
    m_said->setObjectName("LetteringSaid");
    m_said->setTextFormat(Qt::PlainText);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &LetteringDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LetteringDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(Tr("&Text:"), m_text);
    form->addRow(Tr("&Fonts:"), m_filter);
    form->addRow(m_list);
    form->addRow(Tr("&Layout:"), m_layout);
    form->addRow(Tr("&Outline style:"), m_style);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(scroll, 1);
    layout->addWidget(m_said);
    layout->addWidget(buttons);
    resize(620, 560);

    loadFonts();
    QSettings s;
    m_layout->setCurrentIndex(std::clamp(s.value(LayoutKey, 0).toInt(), 0, 3));
    m_style->setValue(s.value(StyleKey, 0).toInt());
    if (!chooseFont(s.value(FontKey, QStringLiteral("standard")).toString()))
        chooseFont(QStringLiteral("standard"));
    connect(m_text, &QLineEdit::textChanged, this, &LetteringDialog::redraw);
    connect(m_filter, &QLineEdit::textChanged, this, &LetteringDialog::filter);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &LetteringDialog::redraw);
    connect(m_layout, &QComboBox::currentIndexChanged, this, &LetteringDialog::redraw);
    connect(m_style, &QSpinBox::valueChanged, this, &LetteringDialog::redraw);
    m_text->setFocus();
    redraw();
}

void LetteringDialog::loadFonts()
{
    for (const nfo::FontFile &file : nfo::LetteringFontFiles()) {
        const std::vector<ReadFace> &faces = FacesOf(file.path);
        for (std::size_t i = 0; i < faces.size(); ++i) {
            const QString face = QString::fromStdString(faces[i].font->faceName());
            const QString name = faces.size() == 1 ? file.name : QStringLiteral("%1:%2").arg(file.name).arg(i + 1);
            m_faces.push_back({name, faces[i].font, faces[i].lacking});
            auto *item = new QTreeWidgetItem(m_list, {face.isEmpty() || faces.size() == 1 ? name : name + " " + face,
                                                      QLatin1String(nfo::KindName(faces[i].font->kind())),
                                                      QString::number(faces[i].font->height())});
            item->setData(0, Qt::UserRole, int(m_faces.size() - 1));
            item->setToolTip(0, file.path);
            if (!m_faces.back().lacking.isEmpty()) {
                item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
                item->setToolTip(0, Tr("Its letters use characters that code page 437 lacks: %1")
                                        .arg(m_faces.back().lacking));
            }
        }
    }
}

void LetteringDialog::filter(const QString &text)
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        item->setHidden(!item->text(0).contains(text, Qt::CaseInsensitive));
    }
}

const LetteringDialog::Face *LetteringDialog::chosen() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    return item ? &m_faces[std::size_t(item->data(0, Qt::UserRole).toInt())] : nullptr;
}

QString LetteringDialog::fontName() const
{
    const Face *face = chosen();
    return face ? face->name : QString();
}

bool LetteringDialog::chooseFont(const QString &name)
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        const Face &face = m_faces[std::size_t(item->data(0, Qt::UserRole).toInt())];
        if (face.name.compare(name, Qt::CaseInsensitive) == 0 && face.lacking.isEmpty()) {
            m_list->setCurrentItem(item);
            return true;
        }
    }
    return false;
}

void LetteringDialog::redraw()
{
    m_block = {};
    const Face *face = chosen();
    m_style->setEnabled(face && face->font->kind() == nfo::LetteringFont::Kind::TheDrawOutline);
    QPushButton *ok = findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    if (!face || m_text->text().isEmpty()) {
        m_preview->clear();
        m_said->setText(face ? QString() : Tr("Choose a font."));
        ok->setEnabled(false);
        return;
    }
    const nfo::LetteringRows rows = nfo::DrawLettering(*face->font, m_text->text().toStdU32String(),
                                                       nfo::LetteringLayout(m_layout->currentIndex()), m_style->value());
    // The fonts listed take only code page 437's characters: none is lacking here.
    std::u32string lacking;
    nfo::Grid cells(0, 0);
    if (rows.width() > 0) {
        cells = nfo::LetteringCells(rows, lacking);
        m_block = Block::Lift(cells, cells.bounds());
    }
    const bool fits = m_block.cols <= nfo::MaxCols;
    m_said->setText(fits ? Tr("%1 x %2 cells").arg(m_block.cols).arg(m_block.rows)
                         : Tr("%1 columns: wider than a picture can be (%2).").arg(m_block.cols).arg(nfo::MaxCols));
    ok->setEnabled(fits && !m_block.empty());
    if (!m_atlas || m_block.empty() || !fits) {
        m_preview->clear();
        return;
    }
    m_preview->setPixmap(QPixmap::fromImage(nfo::GridImage(cells, *m_atlas)));
}

void LetteringDialog::accept()
{
    if (m_block.empty())
        return;
    QSettings s;
    s.setValue(FontKey, fontName());
    s.setValue(LayoutKey, m_layout->currentIndex());
    s.setValue(StyleKey, m_style->value());
    QDialog::accept();
}
