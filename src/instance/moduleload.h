// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Loading the window module safely: only a regular file is handed to dlopen (a FIFO or a
// device in its place would block the launcher for ever, with the folder's lock held),
// and only a module of the launcher's own build is run (an update cut short could leave
// an old executable beside a new module, whose entry may take other arguments).
//
// Plain POSIX and no C++ library, for the launcher.

#include <climits>
#include <cstddef>

namespace Tarvolin {

// The exported names the module holds.
inline constexpr char WindowEntrySymbol[] = "tarvolinRunWindow";
inline constexpr char WindowBuildSymbol[] = "tarvolinWindowBuild";

enum class ModuleLoad {
    Loaded,         // entry holds the module's entry point
    Missing,        // nothing at the path
    NotRegularFile, // a folder, a FIFO, a device...: never opened
    NotLoadable,    // dlopen refused it (message holds dlerror's text)
    NoEntry,        // no entry point or no build name in it
    OtherBuild,     // a module of another build (build holds its name)
};

struct LoadedModule
{
    void *handle = nullptr;
    void *entry = nullptr;
    char build[128] = {};   // the module's build name, when it has one
    char message[512] = {}; // dlerror's text for NotLoadable and NoEntry
};

// Loads the module at path when it is a regular file (links followed) that names
// expectedBuild as its build. Anything but Loaded leaves no module loaded.
ModuleLoad loadWindowModule(const char *path, const char *expectedBuild, LoadedModule &module);

} // namespace Tarvolin
