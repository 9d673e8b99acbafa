// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/moduleload.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>

namespace Tarvolin {

namespace {

// Loads the window module and checks it before its entry point is handed out. loadWindowModule
// checks the file type, opens the module, looks up both symbols and compares the build name; a
// failure after dlopen closes the handle, so the caller gets one only with Loaded. copyText cuts
// long text to fit and turns null into an empty string.
void copyText(char *to, std::size_t size, const char *text)
{
    std::snprintf(to, size, "%s", text ? text : "");
}

} // namespace

ModuleLoad loadWindowModule(const char *path, const char *expectedBuild, LoadedModule &module)
{
    module = LoadedModule{};
    struct stat info;
    if (stat(path, &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? ModuleLoad::Missing
                                                   : ModuleLoad::NotRegularFile;
    if (!S_ISREG(info.st_mode))
        return ModuleLoad::NotRegularFile;
    // RTLD_NOW makes unresolved functions fail here, not later when the window calls one.
    void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        copyText(module.message, sizeof module.message, dlerror());
        return ModuleLoad::NotLoadable;
    }
    const auto *build = static_cast<const char *>(dlsym(handle, WindowBuildSymbol));
    void *entry = build ? dlsym(handle, WindowEntrySymbol) : nullptr;
    if (!build || !entry) {
        // Read before dlclose, which may replace the error text.
        copyText(module.message, sizeof module.message, dlerror());
        dlclose(handle);
        return ModuleLoad::NoEntry;
    }
    // build points into the module's memory, so it is copied before dlclose can unmap it.
    copyText(module.build, sizeof module.build, build);
    if (std::strcmp(build, expectedBuild) != 0) {
        dlclose(handle);
        return ModuleLoad::OtherBuild;
    }
    module.handle = handle;
    module.entry = entry;
    return ModuleLoad::Loaded;
}

} // namespace Tarvolin
