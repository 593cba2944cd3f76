#include "CellFonts.h"

#include "GlyphAtlas.h"
#include "TerminalFont.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QtGlobal>

#include <map>
#include <mutex>

namespace nfo {

namespace {

constexpr CellFontInfo Table[] = {
    {CellFont::Terminus, "terminus", QT_TRANSLATE_NOOP("TForm1", "&Terminus 10 x 18"), "Terminus", nullptr, "Terminus"},
    {CellFont::Vga, "vga", QT_TRANSLATE_NOOP("TForm1", "IBM &VGA 8 x 16"), "VGA", "Px_IBM_VGA8.ttf", "IBM VGA"},
    {CellFont::Vga9, "vga9", QT_TRANSLATE_NOOP("TForm1", "IBM VGA &9 x 16"), "VGA 9", "Px_IBM_VGA9.ttf", "IBM VGA"},
    {CellFont::Ega, "ega", QT_TRANSLATE_NOOP("TForm1", "IBM &EGA 8 x 14"), "EGA", "Px_IBM_EGA8.ttf", "IBM EGA"},
    {CellFont::Cga, "cga", QT_TRANSLATE_NOOP("TForm1", "IBM &CGA 8 x 8"), "CGA", "Px_IBM_CGA.ttf", "IBM CGA"},
};

} // namespace

std::span<const CellFontInfo> CellFonts()
{
    return Table;
}

const CellFontInfo &Info(CellFont font)
{
    return Table[std::size_t(font)];
}

QString PcFontFolder()
{
    const QString folder = qEnvironmentVariable("NFOPAINT_PC_FONTS");
    return folder.isEmpty() ? QStringLiteral("/usr/share/fonts/pc") : folder;
}

QString CellFontFile(CellFont font)
{
    const char *file = Info(font).file;
    return file ? PcFontFolder() + QLatin1Char('/') + QLatin1String(file) : QString();
}

} // namespace nfo

namespace nfo {

std::optional<CellFont> CellFontNamed(QStringView option)
{
    for (const CellFontInfo &info : Table)
        if (option.compare(QLatin1String(info.option), Qt::CaseInsensitive) == 0)
            return info.font;
    return std::nullopt;
}

QString CellFontOptions()
{
    QStringList names;
    for (const CellFontInfo &info : Table)
        names << QLatin1String(info.option);
    const QString last = names.takeLast();
    return names.join(QLatin1String(", ")) + QLatin1String(" or ") + last;
}

QString MissingFontMessage(CellFont font)
{
    return QCoreApplication::translate("nfopaint", "The %1 font needs the package fonts-pc.")
        .arg(QLatin1String(Info(font).family));
}

bool CellFontPresent(CellFont font)
{
    return !Info(font).file || QFile::exists(CellFontFile(font));
}

std::shared_ptr<const GlyphAtlas> CellFontAtlas(CellFont font, int terminusPixels)
{
    if (font == CellFont::Terminus)
        return SharedTerminalAtlas(terminusPixels);
    static std::mutex mutex;
    // Kept for the program's life: five fonts of 256 small glyphs at most.
    static std::map<CellFont, std::shared_ptr<const GlyphAtlas>> made;
    const std::lock_guard lock(mutex);
    if (auto &atlas = made[font])
        return atlas;
    const QString file = CellFontFile(font);
    if (!QFile::exists(file))
        throw CellFontMissing(MissingFontMessage(font).toStdString());
    auto atlas = std::make_shared<const GlyphAtlas>(
        GlyphAtlas::FromTerminal(TerminalFont(QFile::encodeName(file).toStdString())));
    made[font] = atlas;
    return atlas;
}

CellSize CellOf(const GlyphAtlas &atlas)
{
    return {atlas.width(176), atlas.height()};
}

std::optional<CellFont> CellFontForSauce(std::string_view name, bool nineDots)
{
    if (name == "IBM VGA")
        return nineDots ? CellFont::Vga9 : CellFont::Vga;
    if (name == "IBM EGA")
        return CellFont::Ega;
    if (name == "IBM VGA50" || name == "IBM EGA43")
        return CellFont::Cga;
    return std::nullopt;
}

} // namespace nfo
