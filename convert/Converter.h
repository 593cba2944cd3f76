#pragma once

#include "CellFonts.h"
#include "PictureOptions.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <vector>

namespace nfo {

enum class OutputType { Png, Bmp, Nfo, Diz, Asc, Txt, Vkl };
// "png", "bmp", "nfo", "diz", "asc", "txt" or "vkl", in any case.
std::optional<OutputType> OutputTypeNamed(const QString &name);

struct ConvertOptions {
    OutputType type = OutputType::Png;
    QString outdir;       // empty: each output beside its input
    QString output;       // the one input's output, given with -o; "-" for standard output
    QString eol;          // "lf" or "crlf" for nfo and txt; empty: nfo CR LF, txt the input's own
    int zoom = 1;         // 1 to 4
    std::optional<CellFont> font; // none: the one each file's SAUCE record names, else Terminus
    int width = 0;        // a text document's columns: 0 the editor's, -1 its widest line's, else that many
    bool heightAuto = false; // a text document without its blank rows at the end
    int jobs = 0;         // 0: one for each core
    bool quiet = false;   // no warnings, only failures
    bool progress = false; // a count of the files done, overwritten in place
    PictureOptions picture; // how a picture given is drawn in glyphs
};

struct InputFile {
    QString path; // "-" for standard input
    // False when this system's encoding of file names cannot spell it as given.
    bool nameValid = true;
    // The folder given as input that it was found in; its output keeps its place below it.
    QString base;
};

// The files a folder holds that a text document or a grid file opens from
// (or those the globs choose), depth first in name order, matched against
// their paths below it; links to folders are not followed.
std::vector<InputFile> FilesOfFolder(const QString &folder, const QStringList &include, const QStringList &exclude);

// Called first thing: a standard input that the caller closed is held open on
// /dev/null for writing, so that no file the program opens takes its number,
// and reading it is an error, not empty text.
void GuardStandardInput();

// Converts each file as the window would open it and export it, in parallel:
// beside itself, or below the output folder as it lies below the inputs'
// deepest common folder. Every failure and warning is one line on
// `messages`, in the order of the files given, naming one input and at most
// one other name. Returns 0 when every file converted, else 1.
int ConvertFiles(const std::vector<InputFile> &files, const ConvertOptions &options, std::FILE *messages);

} // namespace nfo
