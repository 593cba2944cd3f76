#include "PictureImportDialog.h"

#include "CellFonts.h"
#include "Drawing.h"
#include "GlyphAtlas.h"
#include "PictureGlyphs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("PictureImportDialog", text);
}

const QString SymbolsKey = QStringLiteral("importPicture/symbols");
const QString InvertKey = QStringLiteral("importPicture/invert");
const QString DitherKey = QStringLiteral("importPicture/dither");

struct SymbolBox {
    nfo::PictureSymbols symbols;
    const char *name, *text;
};
constexpr SymbolBox SymbolBoxes[] = {
    {nfo::SymbolBlocks, "Blocks", QT_TRANSLATE_NOOP("PictureImportDialog", "&Blocks █ ▀ ▄ ▌ ▐")},
    {nfo::SymbolShades, "Shades", QT_TRANSLATE_NOOP("PictureImportDialog", "&Shades ░ ▒ ▓")},
    {nfo::SymbolBox, "BoxLines", QT_TRANSLATE_NOOP("PictureImportDialog", "Bo&x lines ─ │ ┌ ╔")},
    {nfo::SymbolAscii, "Ascii", QT_TRANSLATE_NOOP("PictureImportDialog", "&ASCII")},
};

} // namespace

PictureImportDialog::PictureImportDialog(QWidget *parent, QImage picture, const QString &name,
                                         const nfo::GlyphAtlas &atlas, int widest)
    : QDialog(parent), m_picture(std::move(picture)), m_atlas(atlas)
{
    setObjectName("PictureImportDialog");
    setWindowTitle(Tr("Import picture"));
    auto *form = new QFormLayout;
    m_columns = new QSpinBox(this);
    m_columns->setObjectName("Columns");
    m_columns->setRange(1, nfo::MaxCols);
    m_columns->setValue(std::min(nfo::NaturalColumns(m_picture.size(), nfo::CellOf(atlas)), std::max(1, widest)));
    form->addRow(Tr("&Width in columns:"), m_columns);
    auto *symbols = new QHBoxLayout;
    const QSettings kept;
    const unsigned chosen = kept.value(SymbolsKey, nfo::SymbolBlocks | nfo::SymbolShades).toUInt();
    for (std::size_t i = 0; i < std::size(SymbolBoxes); ++i) {
        m_symbols[i] = new QCheckBox(Tr(SymbolBoxes[i].text), this);
        m_symbols[i]->setObjectName(SymbolBoxes[i].name);
        m_symbols[i]->setChecked(chosen & SymbolBoxes[i].symbols);
        symbols->addWidget(m_symbols[i]);
    }
    form->addRow(Tr("Glyphs:"), symbols);
    m_invert = new QCheckBox(Tr("&Invert: ink for the light parts"), this);
    m_invert->setObjectName("Invert");
    m_invert->setChecked(kept.value(InvertKey, false).toBool());
    form->addRow(QString(), m_invert);
    m_dither = new QComboBox(this);
    m_dither->setObjectName("Dither");
    m_dither->addItems({Tr("None"), Tr("Ordered"), Tr("Diffusion")});
    m_dither->setCurrentIndex(std::clamp(kept.value(DitherKey, 0).toInt(), 0, 2));
    form->addRow(Tr("&Dithering:"), m_dither);

    m_preview = new QLabel(this);
    m_preview->setObjectName("PicturePreview");
    m_preview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_preview);
    scroll->setWidgetResizable(true);
    scroll->setMinimumSize(640, 360);
    m_said = new QLabel(this);
    m_said->setObjectName("PictureSaid");
    m_said->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(name, this));
    layout->addLayout(form);
    layout->addWidget(scroll, 1);
    layout->addWidget(m_said);
    layout->addWidget(buttons);

    // A change of the width by its arrows comes often: the preview follows
    // once they rest.
    m_later = new QTimer(this);
    m_later->setSingleShot(true);
    m_later->setInterval(0);
    connect(m_later, &QTimer::timeout, this, &PictureImportDialog::redraw);
    const auto later = [this] { m_later->start(); };
    connect(m_columns, &QSpinBox::valueChanged, this, later);
    for (QCheckBox *box : m_symbols)
        connect(box, &QCheckBox::toggled, this, later);
    connect(m_invert, &QCheckBox::toggled, this, later);
    connect(m_dither, &QComboBox::currentIndexChanged, this, later);
    redraw();
}

nfo::PictureOptions PictureImportDialog::options() const
{
    nfo::PictureOptions o;
    o.columns = m_columns->value();
    o.symbols = 0;
    for (std::size_t i = 0; i < std::size(SymbolBoxes); ++i)
        if (m_symbols[i]->isChecked())
            o.symbols |= SymbolBoxes[i].symbols;
    o.invert = m_invert->isChecked();
    o.dither = nfo::PictureDither(m_dither->currentIndex());
    return o;
}

void PictureImportDialog::redraw()
{
    m_later->stop();
    m_cells = nfo::Grid(0, 0);
    QPushButton *ok = findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    const nfo::PictureOptions o = options();
    if (o.symbols == 0) {
        m_preview->clear();
        m_said->setText(Tr("Choose the glyphs to draw with."));
        ok->setEnabled(false);
        return;
    }
    try {
        m_cells = nfo::PictureToCells(m_picture, m_atlas, o);
    } catch (const nfo::PictureError &e) {
        m_preview->clear();
        QString reason = QString::fromStdString(e.what());
        reason[0] = reason[0].toUpper();
        m_said->setText(reason + QLatin1Char('.'));
        ok->setEnabled(false);
        return;
    }
    m_preview->setPixmap(QPixmap::fromImage(nfo::GridImage(m_cells, m_atlas)));
    m_said->setText(Tr("%1 x %2 cells").arg(m_cells.width()).arg(m_cells.height()));
    ok->setEnabled(true);
}

void PictureImportDialog::accept()
{
    if (m_later->isActive())
        redraw();
    if (m_cells.size() == 0)
        return;
    const nfo::PictureOptions o = options();
    QSettings kept;
    kept.setValue(SymbolsKey, o.symbols);
    kept.setValue(InvertKey, o.invert);
    kept.setValue(DitherKey, m_dither->currentIndex());
    QDialog::accept();
}
