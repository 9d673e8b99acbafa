// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where a start keeps the three files (search.txt, hist.txt, settings.txt) and the lock:
// the program folder when it is a copy of the program the user owns (the window module
// beside the executable and the folder writable) or already holds one of the files (a
// read-only copy keeps running as it is); otherwise, as for an install in /usr/bin, the
// user's data folder "$XDG_DATA_HOME/tarvolin" (~/.local/share/tarvolin), made 0700 on
// first use, so that nothing the user does is lost at the close.
//
// Also where the parts of an install lie: beside the executable, or in the package's
// folders around it (<prefix>/bin/tarvolin, <prefix>/lib/tarvolin/tarvolin-window.so,
// <prefix>/share/tarvolin/search.txt, <prefix>/share/doc/tarvolin/manual.html).
//
// Plain POSIX and no C++ library: the launcher settles this before the toolkit loads.

#include <climits>
#include <sys/types.h>

namespace Tarvolin {

// The files a folder of the program's files holds, and that mark a folder as one.
inline constexpr const char *UserFileNames[] = {"search.txt", "hist.txt", "settings.txt"};
// The window module's file name, beside the executable or in <prefix>/lib/tarvolin.
inline constexpr char WindowModuleName[] = "tarvolin-window.so";
// The data folder's name inside $XDG_DATA_HOME.
inline constexpr char DataFolderName[] = "tarvolin";

enum class FileFolder {
    ProgramFolder,    // beside the executable
    DataFolder,       // the user's data folder, ready
    NoHome,           // neither an absolute XDG_DATA_HOME nor an absolute home
    DataNotAFolder,   // something that is not a folder lies at the data folder's path
    DataNotYours,     // the data folder belongs to another user
    DataCannotBeMade, // the data folder is missing and cannot be made
    LinkNotYours,     // the data folder's path is a link that another user owns
    OpenToOthers,     // the folder belongs to another user, and others may write it
};

// What the choice looks at.
struct FileFolderInput
{
    const char *programDir = nullptr;  // canonical, no trailing separator (but "/")
    bool programDirWritable = false;   // whether this user may make files in it
    const char *xdgDataHome = nullptr; // the environment's XDG_DATA_HOME, or null
    const char *home = nullptr;        // the user's home folder, or null
    uid_t uid = 0;                     // the user the data folder must belong to
};

// Settles the folder of the files into folder, making the data folder (and its missing
// parents) with mode 0700 when the data folder is chosen and missing. A relative
// XDG_DATA_HOME is ignored, as the desktop does. folder is set for ProgramFolder and for
// the other results (the path concerned), empty for NoHome.
// The files never pass through another user's hands: a data folder that another user
// owns, or a link to it that another user owns (root aside), is refused, and so is a
// program folder of another user's that others may write. A folder of the user's own
// that others may write is made 0700, and narrowed says so.
FileFolder findFileFolder(const FileFolderInput &input, char (&folder)[PATH_MAX],
                          bool *narrowed = nullptr);

// Whether any of UserFileNames exists in dir (whatever its type).
bool holdsUserFiles(const char *dir);

// The parts of an install that the launcher finds around the executable.
enum class InstalledPart {
    WindowModule,   // tarvolin-window.so: beside, else <prefix>/lib/tarvolin
    Manual,         // manual.html: beside, else <prefix>/share/doc/tarvolin
    DefaultEngines, // the packaged engine list: <prefix>/share/tarvolin/search.txt only
};
// The path of part: the first of its places where something exists (of any type: the
// caller checks that it is what it should be), else its first place. <prefix> is the
// program folder's parent. False when a path does not fit.
bool installedPartPath(const char *programDir, InstalledPart part, char (&path)[PATH_MAX]);

// Copies the default engine list to folder/search.txt when there is none, whole or not at
// all (a copy under a temporary name that is linked into place). True when the folder has
// an engine list afterwards or there was no default to copy.
bool copyDefaultEngines(const char *defaultList, const char *folder);

} // namespace Tarvolin
