#include "CellFonts.h"

#include <QtGlobal>

namespace nfo {

namespace {

constexpr CellFontInfo Table[] = {
    {CellFont::Terminus, "terminus", QT_TRANSLATE_NOOP("TForm1", "&Terminus 10 x 18"), "Terminus", nullptr},
    {CellFont::Vga, "vga", QT_TRANSLATE_NOOP("TForm1", "IBM &VGA 8 x 16"), "VGA", "Px_IBM_VGA8.ttf"},
    {CellFont::Vga9, "vga9", QT_TRANSLATE_NOOP("TForm1", "IBM VGA &9 x 16"), "VGA 9", "Px_IBM_VGA9.ttf"},
    {CellFont::Ega, "ega", QT_TRANSLATE_NOOP("TForm1", "IBM &EGA 8 x 14"), "EGA", "Px_IBM_EGA8.ttf"},
    {CellFont::Cga, "cga", QT_TRANSLATE_NOOP("TForm1", "IBM &CGA 8 x 8"), "CGA", "Px_IBM_CGA.ttf"},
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
