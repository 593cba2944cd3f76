#include "PictureOptions.h"

#include <QStringList>

#include <algorithm>
#include <iterator>
#include <utility>

namespace nfo {

std::optional<unsigned> PictureSymbolsNamed(const QString &list)
{
    static constexpr std::pair<const char *, PictureSymbols> Names[] = {
        {"blocks", SymbolBlocks}, {"shades", SymbolShades}, {"box", SymbolBox}, {"ascii", SymbolAscii}};
    unsigned symbols = 0;
    for (const QString &part : list.split(QLatin1Char(','))) {
        const auto named = std::find_if(std::begin(Names), std::end(Names), [&](const auto &n) {
            return part.trimmed().compare(QLatin1String(n.first), Qt::CaseInsensitive) == 0;
        });
        if (named == std::end(Names))
            return std::nullopt;
        symbols |= named->second;
    }
    return symbols;
}

std::optional<PictureDither> PictureDitherNamed(const QString &name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("none"))
        return PictureDither::None;
    if (n == QLatin1String("ordered"))
        return PictureDither::Ordered;
    if (n == QLatin1String("diffusion"))
        return PictureDither::Diffusion;
    return std::nullopt;
}

namespace {

// "BM" alone begins many a text: a bitmap also has zeros where its header is
// reserved and one of the known sizes for the header that follows.
bool LooksLikeBmp(QByteArrayView head)
{
    if (head.size() < 18 || !head.startsWith("BM") || head.sliced(6, 4) != QByteArrayView("\0\0\0\0", 4))
        return false;
    const auto byte = [&](int i) { return unsigned(static_cast<unsigned char>(head[i])); };
    const unsigned info = byte(14) | byte(15) << 8 | byte(16) << 16 | byte(17) << 24;
    return info == 12 || info == 40 || info == 52 || info == 56 || info == 64 || info == 108 || info == 124;
}

} // namespace

bool LooksLikePicture(QByteArrayView head)
{
    return head.startsWith("\x89PNG\r\n\x1a\n") || head.startsWith("\xff\xd8\xff") || head.startsWith("GIF87a")
           || head.startsWith("GIF89a") || LooksLikeBmp(head)
           || (head.size() >= 12 && head.startsWith("RIFF") && head.sliced(8, 4) == "WEBP");
}

} // namespace nfo
