#include "FontCommands.h"

#include "CanvasRenderer.h"
#include "EmbeddedFont.h"
#include "TerminalFont.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QScreen>
#include <QWidget>

namespace {

const QString TerminalFamily = QStringLiteral("Terminal");

QString TerminusFamily()
{
    // Registered once, on the first call; the literal name stands in when no family comes back.
    static const QString family = [] {
        const auto data = nfo::EmbeddedTerminusFont();
        const int id = QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char *>(data.data()), qsizetype(data.size())));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QStringLiteral("Terminus") : families.front();
    }();
    return family;
}

bool IsTerminalFace(const QFont &font)
{
    return font.family() == TerminalFamily || font.family() == TerminusFamily();
}

} // namespace

FontCommands::FontCommands(QWidget *window, nfo::CanvasRenderer &renderer)
    : QObject(window), m_window(window), m_renderer(renderer)
{
}

double FontCommands::logicalDpi() const
{
    const QScreen *s = m_window->screen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}

int FontCommands::terminalPixels() const
{
    return nfo::TerminalFont::RequestedPixelSize(14, logicalDpi());
}

void FontCommands::useTerminal()
{
    m_canvasFont = QFont(TerminalFamily, 14);
    m_toolbarAtlas = nfo::SharedTerminalAtlas(terminalPixels());
    m_renderer.setAtlas(m_toolbarAtlas);
}

void FontCommands::setCanvasFont(const QFont &font)
{
    std::shared_ptr<const nfo::GlyphAtlas> atlas;
    if (IsTerminalFace(font)) {
        // Qt cannot draw the bitmap strikes; take them from FreeType.
        const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / logicalDpi();
        const nfo::TerminalFont terminal(nfo::TerminalFont::RequestedPixelSize(points, logicalDpi()), font.bold());
        atlas = std::make_shared<const nfo::GlyphAtlas>(nfo::GlyphAtlas::FromTerminal(
            terminal, 0xFF000000, 0xFFFFFFFF, {font.underline(), font.strikeOut()}));
    } else {
        atlas = std::make_shared<const nfo::GlyphAtlas>(nfo::GlyphAtlas::FromQFont(font));
    }
    m_canvasFont = font;
    m_toolbarAtlas = atlas;
    m_renderer.setAtlas(std::move(atlas));
}

std::shared_ptr<const nfo::GlyphAtlas> FontCommands::cellFontAtlas(nfo::CellFont font) const
{
    return nfo::CellFontAtlas(font, terminalPixels());
}

void FontCommands::useCellFont(nfo::CellFont font, std::shared_ptr<const nfo::GlyphAtlas> atlas)
{
    m_cellFont = font;
    // The cell first: the renderer measures how far glyphs reach by it.
    m_renderer.setCellSize(nfo::CellOf(*atlas));
    if (font == nfo::CellFont::Terminus)
        useTerminal();
    else
        m_renderer.setAtlas(std::move(atlas));
}

QFontDialog *FontCommands::fd1()
{
    if (!m_fd1) {
        m_fd1 = new QFontDialog(m_window);
        m_fd1->setObjectName("fd1");
        m_fd1->setOption(QFontDialog::DontUseNativeDialog);
        QFont primed = m_dialogFont;
        // The dialog gets the family registered with Qt; IsTerminalFace() accepts that name too,
        // so choosing it still leads to the strikes.
        if (IsTerminalFace(primed))
            primed.setFamily(TerminusFamily());
        m_fd1->setCurrentFont(primed);
    }
    return m_fd1;
}

void FontCommands::choose()
{
    QFontDialog *dialog = fd1();
    if (dialog->exec() != QDialog::Accepted)
        return;
    setCanvasFont(dialog->selectedFont());
}
