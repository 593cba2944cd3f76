#include "Modules.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace nfo {

void *ModuleEntry(const char *file, const char *entry, std::string &reason)
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = error ? std::filesystem::path(".") : program.parent_path();
    const std::filesystem::path places[] = {folder / NFOPAINT_MODULE_DIR / file, folder / file};
    reason = "it is not installed";
    for (const std::filesystem::path &place : places) {
        if (!std::filesystem::exists(place, error))
            continue;
        void *module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            reason = dlerror();
            return nullptr;
        }
        if (void *found = dlsym(module, entry))
            return found;
        reason = dlerror();
        return nullptr;
    }
    return nullptr;
}

} // namespace nfo
