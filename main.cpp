#include "CommandLineOptions.h"
#include "ConvertCommand.h"
#include "Converter.h"
#include "Modules.h"

#include <cstdio>
#include <string>

namespace {

int RunWindow(int argc, char **argv)
{
    std::string reason;
    using Entry = int (*)(int, char **);
    if (const auto entry = reinterpret_cast<Entry>(nfo::ModuleEntry("nfopaint-window.so", "nfopaint_window_main", reason)))
        return entry(argc, argv);
    std::fprintf(stderr, "nfopaint: the window cannot be shown: %s\n", reason.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    nfo::GuardStandardInput();
    // Help, the version and conversions need no display: they make no window,
    // and load none of the GUI's libraries.
    if (CommandLineOptions::WantsNoWindow(argc, argv))
        return ConvertCommand::Run(argc, argv);
    return RunWindow(argc, argv);
}
