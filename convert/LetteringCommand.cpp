#include "LetteringCommand.h"

#include "CommandLineOptions.h"
#include "Cp437.h"
#include "FileIo.h"
#include "FileMessages.h"
#include "Formats.h"
#include "FontFolders.h"
#include "Grid.h"
#include "TheDrawFont.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

using namespace CommandLineOptions;

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("CommandLine", text);
}

void Print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

int Failure(const QString &text)
{
    Print(stderr, QStringLiteral("nfopaint: %1\n").arg(text));
    return 1;
}

QString Rows(const nfo::LetteringRows &lettering, const QString &end)
{
    QString out;
    for (const std::u32string &row : lettering.rows) {
        QString line = QString::fromStdU32String(row);
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out += line + end;
    }
    return out;
}

} // namespace

int LetteringCommand::ListFonts()
{
    for (const nfo::FontFile &file : nfo::LetteringFontFiles()) {
        QString why;
        const auto faces = nfo::ReadLetteringFile(file.path, why);
        const QString kind = faces.empty() ? Tr("unreadable") : QString::fromLatin1(nfo::KindName(faces.front()->kind()));
        Print(stdout, QStringLiteral("%1\t%2\t%3\t%4\n").arg(file.name, kind).arg(faces.size()).arg(file.path));
    }
    return 0;
}

int LetteringCommand::Run(const QCommandLineParser &parser)
{
    const QString name = parser.value(Lettering);
    nfo::LetteringLayout layout = nfo::LetteringLayout::Font;
    if (parser.isSet(Layout)) {
        const QString value = parser.value(Layout).toLower();
        const QStringList names{"font", "full", "fitted", "smushed"};
        if (!names.contains(value))
            return UsageError(Tr("--layout takes font, full, fitted or smushed, not \"%1\".").arg(parser.value(Layout)));
        layout = nfo::LetteringLayout(names.indexOf(value));
    }
    int style = 0;
    if (parser.isSet(OutlineStyle)) {
        const int last = nfo::TheDrawFace::OutlineStyles - 1;
        const auto n = NumberIn(parser.value(OutlineStyle), 0, last);
        if (!n)
            return UsageError(Tr("--outline-style takes a whole number from 0 to %1, not \"%2\".")
                                  .arg(last)
                                  .arg(parser.value(OutlineStyle)));
        style = *n;
    }
    const QStringList words = parser.positionalArguments();
    if (words.isEmpty())
        return UsageError(Tr("No text to draw: give it after the options."));
    const nfo::FontRequest request = nfo::FindLetteringFont(name);
    if (request.path.isEmpty())
        return UsageError(Tr("No lettering font \"%1\": fonts are looked for in %2, or named by their path.")
                              .arg(name, nfo::LetteringFolders().join(QLatin1String(" and "))));
    QString why;
    const auto font = nfo::LoadLetteringFace(request, why);
    if (!font && why.isEmpty())
        return UsageError(Tr("\"%1\" has no face \"%2\".").arg(request.path, request.face));
    if (!font)
        return Failure(Tr("%1: not a usable FIGlet, TOIlet or TheDraw font (%2).").arg(request.path, why));
    const nfo::LetteringRows lettering =
        nfo::DrawLettering(*font, words.join(QLatin1Char(' ')).toStdU32String(), layout, style);
    if (lettering.width() > nfo::MaxCols)
        return Failure(Tr("The lettering is %1 columns wide; a picture holds %2.").arg(lettering.width()).arg(nfo::MaxCols));
    if (!parser.isSet(Output)) {
        Print(stdout, Rows(lettering, QStringLiteral("\n")));
        return 0;
    }
    const QString output = parser.value(Output);
    const std::optional<nfo::FileFormat> format = nfo::FormatNamed(output);
    // UTF-8 text holds any character; code page 437 text is written as a picture's cells.
    if (format == nfo::FileFormat::Utf8Text) {
        if (const auto error = nfo::WriteFileAtomically(output, QByteArrayView(Rows(lettering, QStringLiteral("\n")).toUtf8())))
            return Failure(FileErrorText(*error, output));
        return 0;
    }
    if (format != nfo::FileFormat::Cp437Text)
        return UsageError(Tr("-o with --lettering writes .nfo, .diz, .asc or .txt, not \"%1\".").arg(output));
    std::u32string lacking;
    const nfo::Grid cells = nfo::LetteringCells(lettering, lacking);
    if (!lacking.empty())
        return Failure(Tr("%1: the font's letters use characters that code page 437 lacks (%2).")
                           .arg(output, QString::fromStdU32String(lacking)));
    if (const auto error = nfo::WritePicture(output, cells, nfo::TextFormatFor(*format, std::nullopt)))
        return Failure(FileErrorText(*error, output));
    return 0;
}
