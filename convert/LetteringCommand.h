#pragma once

class QCommandLineParser;

// --lettering and --list-fonts: big letters drawn from the command line.
namespace LetteringCommand {

// Prints one line a font found: name, kind, faces and path.
int ListFonts();
// Draws the positional words, joined by spaces, in the font --lettering names.
int Run(const QCommandLineParser &parser);

} // namespace LetteringCommand
