#include "CommandLineOptions.h"
#include "ConvertCommand.h"
#include "Converter.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// The window lives in a module of its own, beside the program in the build
// and in its library folder when installed, found from where the program is.
int RunWindow(int argc, char **argv)
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = error ? std::filesystem::path(".") : program.parent_path();
    const std::filesystem::path places[] = {folder / NFOPAINT_MODULE_DIR / "nfopaint-window.so",
                                            folder / "nfopaint-window.so"};
    std::string reason = "it is not installed";
    for (const std::filesystem::path &place : places) {
        if (!std::filesystem::exists(place, error))
            continue;
        void *module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            reason = dlerror();
            break;
        }
        using Entry = int (*)(int, char **);
        if (const auto entry = reinterpret_cast<Entry>(dlsym(module, "nfopaint_window_main")))
            return entry(argc, argv);
        reason = dlerror();
        break;
    }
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
