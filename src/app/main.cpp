// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry, in plain POSIX: before the window toolkit is loaded it settles
// whether this start shows the window or summons the one already running on this
// file folder, so that a summons costs milliseconds (instance/singleinstance.cpp;
// the running window answers in platform/instanceserver.cpp). Only the start that shows
// the window loads the window module (windowmodule/windowmain.cpp) and with it the toolkit.
// A start from a shortcut holds the keyboard from its first milliseconds
// (keygrab/keyboardgrab.cpp), so that the keys a user types right after the shortcut wait
// for the window instead of going astray. A start at login (--background) makes the
// window ready without showing it, so that every later start only summons it.
#include "buildstamp.h"
#include "instance/datafolder.h"
#include "instance/keyhandover.h"
#include "instance/moduleload.h"
#include "instance/singleinstance.h"
#include "keygrab/keyboardgrab.h"
#include "windowmodule/windowentry.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The command line: a start shows the window (or summons the running one), or answers an
// option and ends without touching the display.
enum class StartOption { ShowWindow, Background, Help, Version, Unknown };

struct CommandLine
{
    StartOption option = StartOption::ShowWindow;
    const char *unknown = nullptr; // the argument not understood, for Unknown
};

// One option at most: a second one, or anything that is not an option, is not understood.
CommandLine readCommandLine(int argc, char *argv[])
{
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        StartOption option = StartOption::Unknown;
        if (std::strcmp(argument, "--background") == 0)
            option = StartOption::Background;
        else if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)
            option = StartOption::Help;
        else if (std::strcmp(argument, "--version") == 0)
            option = StartOption::Version;
        if (option == StartOption::Unknown || line.option != StartOption::ShowWindow)
            return {StartOption::Unknown, argument};
        line.option = option;
    }
    return line;
}

void printUsage()
{
    std::fputs("Usage: tarvolin [--background | --help | --version]\n"
               "Shows the Tarvolin search window, or brings forward the one already running.\n"
               "\n"
               "  --background  start without showing the window, so that the next start\n"
               "                shows it at once; does nothing when Tarvolin already runs\n"
               "  --help        show this help and exit\n"
               "  --version     show the version and exit\n",
               stdout);
}

// "Tarvolin 5.2": the build's name without its digest of the sources.
void printVersion()
{
    const char *build = TARVOLIN_BUILD;
    const char *space = std::strchr(build, ' ');
    std::printf("Tarvolin %.*s\n", space ? static_cast<int>(space - build) : INT_MAX, build);
}

// The window needs an X server (directly, or the one a Wayland session runs); the toolkit
// would abort without one. A toolkit platform named outside X11 (offscreen, say) brings
// its own.
bool hasDisplay()
{
    const auto isSet = [](const char *name) {
        const char *value = std::getenv(name);
        return value && value[0];
    };
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") ||
           (platform && platform[0] && std::strncmp(platform, "xcb", 3) != 0);
}

// A later start waits this long for the running window's answer.
constexpr int SummonTimeoutMs = 10000;
// A later start that holds the keyboard keeps it until the summoned window is active, but
// never longer than this after the window answered.
constexpr int ActiveWindowWaitMs = 1500;

// The canonical folder of the executable: the program folder.
bool programDirectory(char (&dir)[PATH_MAX])
{
    const ssize_t length = readlink("/proc/self/exe", dir, sizeof dir - 1);
    if (length <= 0)
        return false;
    dir[length] = '\0';
    char *slash = std::strrchr(dir, '/');
    if (!slash)
        return false;
    *(slash == dir ? slash + 1 : slash) = '\0';
    return true;
}

// The length of the valid UTF-8 sequence at text, or 0 when none starts there.
int utf8SequenceLength(const unsigned char *text)
{
    const unsigned char lead = text[0];
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if (text[i] < low || text[i] > high)
            return 0;
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

// The window names its files, and hands the folder and the manual to the desktop, as
// text: a folder whose name is not UTF-8 cannot be named that way, and the window
// would load and save nothing. Such a start is refused, naming the folder with each
// stray byte written as \xHH.
bool refuseFolderNotUtf8(const char *what, const char *dir)
{
    const auto *text = reinterpret_cast<const unsigned char *>(dir);
    bool valid = true;
    for (const unsigned char *at = text; *at;) {
        const int length = utf8SequenceLength(at);
        valid = valid && length > 0;
        at += length > 0 ? length : 1;
    }
    if (valid)
        return false;
    std::fprintf(stderr, "tarvolin: the name of %s ", what);
    for (const unsigned char *at = text; *at;) {
        const int length = utf8SequenceLength(at);
        if (length > 0)
            std::fwrite(at, 1, static_cast<size_t>(length), stderr);
        else
            std::fprintf(stderr, "\\x%02X", *at);
        at += length > 0 ? length : 1;
    }
    std::fputs(" is not UTF-8 text, so Tarvolin could neither read nor save its files there; "
               "move it to a folder whose name is UTF-8 text\n",
               stderr);
    return true;
}

// Only an X server owns the keyboard: under Wayland the compositor does, and the window
// runs through XWayland (DISPLAY and WAYLAND_DISPLAY describe the session, they configure
// nothing).
bool canGrabKeyboard()
{
    const char *display = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    return display && display[0] && !(wayland && wayland[0]);
}

// The keys a later start held go to the window it summoned, once that window is active.
void handOverKeys(int socket, void *keyboardGrab)
{
    Tarvolin::handOverTypedKeys(socket, *static_cast<Tarvolin::KeyboardGrab *>(keyboardGrab),
                                ActiveWindowWaitMs);
}

// The file folder: the folder of the three files and of the lock (instance/datafolder.h); false,
// said on standard error, when there is none to be had.
bool settleFileFolder(const char *programDir, char (&folder)[PATH_MAX])
{
    const Tarvolin::FileFolderInput input{programDir, access(programDir, W_OK) == 0,
                                          std::getenv("XDG_DATA_HOME"), std::getenv("HOME"),
                                          getuid()};
    bool narrowed = false;
    const Tarvolin::FileFolder found = Tarvolin::findFileFolder(input, folder, &narrowed);
    if (narrowed)
        std::fprintf(stderr,
                     "tarvolin: %s, where Tarvolin keeps your files, could be written by "
                     "other users; it is now yours alone (mode 0700)\n",
                     folder);
    switch (found) {
    case Tarvolin::FileFolder::ProgramFolder:
        return true;
    case Tarvolin::FileFolder::DataFolder: {
        // A first start in a fresh data folder gets the packaged engine list.
        char defaults[PATH_MAX];
        if (Tarvolin::installedPartPath(programDir, Tarvolin::InstalledPart::DefaultEngines,
                                        defaults) &&
            !Tarvolin::copyDefaultEngines(defaults, folder))
            std::fprintf(stderr, "tarvolin: cannot copy the engine list %s into %s\n", defaults,
                         folder);
        return true;
    }
    case Tarvolin::FileFolder::NoHome:
        std::fprintf(stderr,
                     "tarvolin: %s cannot be written and HOME names no folder, so "
                     "there is nowhere to keep your files\n",
                     programDir);
        return false;
    case Tarvolin::FileFolder::DataNotAFolder:
        std::fprintf(stderr,
                     "tarvolin: %s, where Tarvolin keeps your files, is not a folder; "
                     "move it away to start Tarvolin\n",
                     folder);
        return false;
    case Tarvolin::FileFolder::DataNotYours:
        std::fprintf(stderr,
                     "tarvolin: %s, where Tarvolin keeps your files, belongs to "
                     "another user; remove it to start Tarvolin\n",
                     folder);
        return false;
    case Tarvolin::FileFolder::LinkNotYours:
        std::fprintf(stderr,
                     "tarvolin: %s, where Tarvolin keeps your files, is a link that "
                     "another user owns; remove it to start Tarvolin\n",
                     folder);
        return false;
    case Tarvolin::FileFolder::OpenToOthers:
        std::fprintf(stderr,
                     "tarvolin: %s, where Tarvolin keeps your files, belongs to another "
                     "user and others may write it; run a copy of Tarvolin in a folder of "
                     "your own\n",
                     folder);
        return false;
    case Tarvolin::FileFolder::DataCannotBeMade:
        std::fprintf(stderr, "tarvolin: cannot make %s for your files: %s\n", folder,
                     std::strerror(errno));
        return false;
    }
    return false;
}

int runWindow(const char *programDir, const char *fileFolder, int argc, char *argv[],
              int summonSocket, Tarvolin::KeyboardGrab &keyboardGrab, bool hidden)
{
    char path[PATH_MAX];
    char manual[PATH_MAX];
    if (!Tarvolin::installedPartPath(programDir, Tarvolin::InstalledPart::WindowModule, path) ||
        !Tarvolin::installedPartPath(programDir, Tarvolin::InstalledPart::Manual, manual)) {
        std::fprintf(stderr, "tarvolin: the program folder's path is too long\n");
        return 1;
    }
    Tarvolin::LoadedModule module;
    switch (Tarvolin::loadWindowModule(path, TARVOLIN_BUILD, module)) {
    case Tarvolin::ModuleLoad::Loaded:
        break;
    case Tarvolin::ModuleLoad::Missing:
        std::fprintf(stderr, "tarvolin: cannot load the window: %s is missing\n", path);
        return 1;
    case Tarvolin::ModuleLoad::NotRegularFile:
        std::fprintf(stderr, "tarvolin: cannot load the window: %s is not a file\n", path);
        return 1;
    case Tarvolin::ModuleLoad::NotLoadable:
        std::fprintf(stderr, "tarvolin: cannot load the window: %s\n", module.message);
        return 1;
    case Tarvolin::ModuleLoad::NoEntry:
        std::fprintf(stderr, "tarvolin: %s holds no window: %s\n", path, module.message);
        return 1;
    case Tarvolin::ModuleLoad::OtherBuild:
        std::fprintf(stderr,
                     "tarvolin: the window module %s is of Tarvolin %s, but this program is "
                     "Tarvolin %s; install them again together\n",
                     path, module.build, TARVOLIN_BUILD);
        return 1;
    }
    const auto run = reinterpret_cast<decltype(&tarvolinRunWindow)>(module.entry);
    return run(argc, argv, fileFolder, manual, summonSocket, &keyboardGrab, hidden);
}

// Says why this start ends without a window, once the keyboard is the user's again.
__attribute__((format(printf, 2, 3))) void giveUp(Tarvolin::KeyboardGrab &keyboardGrab,
                                                  const char *format, ...)
{
    keyboardGrab.finish(nullptr, 0);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
}

// The private folder a window without XDG_RUNTIME_DIR listens in, for messages.
void socketFolder(const Tarvolin::InstancePaths &paths, char (&folder)[PATH_MAX])
{
    std::snprintf(folder, sizeof folder, "%s", paths.fallbackSocket);
    if (char *slash = std::strrchr(folder, '/'))
        *slash = '\0';
    else
        std::snprintf(folder, sizeof folder, "/tmp/tarvolin-%lu",
                      static_cast<unsigned long>(geteuid()));
}

// Why that folder cannot be used, when it is plain to see.
const char *folderFault(const char *folder)
{
    struct stat status
    {
    };
    if (lstat(folder, &status) != 0)
        return "cannot be made";
    if (S_ISLNK(status.st_mode))
        return "is a link";
    if (!S_ISDIR(status.st_mode))
        return "is not a folder";
    if (status.st_uid != geteuid())
        return "is another user's";
    return "cannot be used";
}

} // namespace

int main(int argc, char *argv[])
{
    // A start in the background of a terminal with "stty tostop" would be stopped by its
    // first message; it writes instead, and never waits to read.
    std::signal(SIGTTOU, SIG_IGN);
    std::signal(SIGTTIN, SIG_IGN);
    const CommandLine commandLine = readCommandLine(argc, argv);
    switch (commandLine.option) {
    case StartOption::Help:
        printUsage();
        return 0;
    case StartOption::Version:
        printVersion();
        return 0;
    case StartOption::Unknown:
        std::fprintf(stderr, "tarvolin: unknown option '%s'; 'tarvolin --help' lists the options\n",
                     commandLine.unknown);
        return 2;
    case StartOption::ShowWindow:
    case StartOption::Background:
        break;
    }
    if (!hasDisplay()) {
        std::fputs("tarvolin: no display to show the window on (DISPLAY is not set)\n", stderr);
        return 1;
    }
    // A start at login shows nothing and takes no keys: what the user types meanwhile is
    // for other programs.
    const bool background = commandLine.option == StartOption::Background;
    // First of all: every millisecond before it, a key typed goes elsewhere. Ended at the
    // latest when main returns; the window ends it once it has the focus.
    Tarvolin::KeyboardGrab keyboardGrab;
    if (!background && canGrabKeyboard())
        keyboardGrab.start(nullptr);
    char programDir[PATH_MAX];
    if (!programDirectory(programDir)) {
        std::fprintf(stderr, "tarvolin: cannot find the program's folder: %s\n",
                     std::strerror(errno));
        return 1;
    }
    if (refuseFolderNotUtf8("the program folder", programDir))
        return 1;
    char fileFolder[PATH_MAX];
    if (!settleFileFolder(programDir, fileFolder) ||
        refuseFolderNotUtf8("the folder of your files", fileFolder))
        return 1;
    // XDG_RUNTIME_DIR is where the session keeps the user's private runtime files, and
    // DESKTOP_STARTUP_ID is the desktop's launch protocol: neither configures the program.
    // Neither decides which window a start belongs to either: the lock file in the file
    // folder does, and says where its holder listens.
    Tarvolin::InstanceClaim claim;
    Tarvolin::InstancePaths paths;
    if (!Tarvolin::findInstancePaths(fileFolder, std::getenv("XDG_RUNTIME_DIR"), "/tmp", paths)) {
        std::fprintf(stderr,
                     "tarvolin: the path of the folder of your files is too long for its lock; "
                     "this window runs unguarded\n");
        return runWindow(programDir, fileFolder, 1, argv, -1, keyboardGrab, background);
    }
    const char *display = std::getenv("DISPLAY");
    char folder[PATH_MAX];
    socketFolder(paths, folder);
    switch (Tarvolin::claimOrSummon(paths, std::getenv("DESKTOP_STARTUP_ID"), SummonTimeoutMs,
                                    claim, {handOverKeys, &keyboardGrab}, display,
                                    background ? Tarvolin::HeldLock::LeaveAlone
                                               : Tarvolin::HeldLock::Summon)) {
    case Tarvolin::StartRole::Summoned:
    case Tarvolin::StartRole::AlreadyRunning:
        return 0;
    case Tarvolin::StartRole::NoAnswer:
        giveUp(keyboardGrab, "tarvolin: the window already running on %s does not answer\n",
               fileFolder);
        return 1;
    case Tarvolin::StartRole::Refused:
        giveUp(keyboardGrab,
               "tarvolin: %s is not a lock file of yours; remove it to start Tarvolin\n",
               paths.lock);
        return 1;
    case Tarvolin::StartRole::Unreachable: {
        char where[PATH_MAX + 32];
        std::snprintf(where, sizeof where, "%s %s", folder, folderFault(folder));
        giveUp(keyboardGrab,
               "tarvolin: the window already running on %s cannot be brought forward: it "
               "has no private folder to listen in (%s)\n",
               fileFolder, where);
        return 1;
    }
    case Tarvolin::StartRole::OtherDisplay:
        giveUp(keyboardGrab,
               "tarvolin: the window already running on %s is on another display than %s; "
               "close it there to start Tarvolin here\n",
               fileFolder, display && display[0] ? display : "this start's (none)");
        return 1;
    case Tarvolin::StartRole::NoLock:
        giveUp(keyboardGrab,
               "tarvolin: %s cannot be locked on its file system, nor a lock be made in %s; "
               "not starting a window that might be a second one on this folder\n",
               paths.lock, folder);
        return 1;
    case Tarvolin::StartRole::ShowWindow:
        break;
    }
    // ShowWindow without the lock: the file folder cannot be written, so the window runs
    // unguarded, as nothing it would save there could be written either.
    if (claim.holdsLock() && !claim.socketPath()[0])
        std::fprintf(stderr,
                     "tarvolin: no private folder for the summons socket (%s %s); starting "
                     "Tarvolin again will not bring this window forward\n",
                     folder, folderFault(folder));
    return runWindow(programDir, fileFolder, 1, argv, claim.takeListeningSocket(), keyboardGrab,
                     background);
}
