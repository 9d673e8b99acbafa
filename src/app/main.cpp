// The program's entry, in plain POSIX: before the window toolkit is loaded it settles
// whether this start shows the window or summons the one already running on this
// program directory, so that a summons costs milliseconds (instance/singleinstance.cpp;
// the running window answers in platform/instanceserver.cpp). Only the start that shows
// the window loads the window module (windowmodule/windowmain.cpp) and with it the toolkit.
// From its first millisecond it holds the keyboard (keygrab/keyboardgrab.cpp), so that the
// keys a user types right after the shortcut wait for the window instead of going astray.
#include "instance/singleinstance.h"
#include "instance/keyhandover.h"
#include "keygrab/keyboardgrab.h"
#include "windowmodule/windowentry.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

// A later start waits this long for the running window's answer.
constexpr int SummonTimeoutMs = 10000;
// A later start that holds the keyboard keeps it until the summoned window is active, but
// never longer than this after the window answered.
constexpr int ActiveWindowWaitMs = 1500;

// The canonical folder of the executable: the program directory.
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
bool refuseFolderNotUtf8(const char *dir)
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
    std::fputs("tarvolin: the name of the program folder ", stderr);
    for (const unsigned char *at = text; *at;) {
        const int length = utf8SequenceLength(at);
        if (length > 0)
            std::fwrite(at, 1, static_cast<size_t>(length), stderr);
        else
            std::fprintf(stderr, "\\x%02X", *at);
        at += length > 0 ? length : 1;
    }
    std::fputs(" is not UTF-8 text, so Tarvolin could neither read nor save its files there; "
               "move it to a folder whose name is\n",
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

int runWindow(const char *programDir, int argc, char *argv[], int summonSocket,
              Tarvolin::KeyboardGrab &keyboardGrab)
{
    char path[PATH_MAX];
    if (std::snprintf(path, sizeof path, "%s/%s", programDir, WindowModuleName) >=
        static_cast<int>(sizeof path)) {
        std::fprintf(stderr, "tarvolin: the program folder's path is too long\n");
        return 1;
    }
    void *module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "tarvolin: cannot load the window: %s\n", dlerror());
        return 1;
    }
    const auto run =
        reinterpret_cast<decltype(&tarvolinRunWindow)>(dlsym(module, "tarvolinRunWindow"));
    if (!run) {
        std::fprintf(stderr, "tarvolin: %s holds no window: %s\n", path, dlerror());
        return 1;
    }
    return run(argc, argv, summonSocket, &keyboardGrab);
}

} // namespace

int main(int argc, char *argv[])
{
    // First of all: every millisecond before it, a key typed goes elsewhere. Ended at the
    // latest when main returns; the window ends it once it has the focus.
    Tarvolin::KeyboardGrab keyboardGrab;
    if (canGrabKeyboard())
        keyboardGrab.start(nullptr);
    char programDir[PATH_MAX];
    if (!programDirectory(programDir)) {
        std::fprintf(stderr, "tarvolin: cannot find the program's folder: %s\n",
                     std::strerror(errno));
        return 1;
    }
    if (refuseFolderNotUtf8(programDir))
        return 1;
    // XDG_RUNTIME_DIR is where the session keeps the user's private runtime files, and
    // DESKTOP_STARTUP_ID is the desktop's launch protocol: neither configures the program.
    // Neither decides which window a start belongs to either: the lock file in the program
    // folder does, and says where its holder listens.
    Tarvolin::InstanceClaim claim;
    Tarvolin::InstancePaths paths;
    if (!Tarvolin::findInstancePaths(programDir, std::getenv("XDG_RUNTIME_DIR"), "/tmp", paths)) {
        std::fprintf(stderr, "tarvolin: the program folder's path is too long for its lock; "
                             "this window runs unguarded\n");
        return runWindow(programDir, argc, argv, -1, keyboardGrab);
    }
    switch (Tarvolin::claimOrSummon(paths, std::getenv("DESKTOP_STARTUP_ID"), SummonTimeoutMs,
                                    claim, {handOverKeys, &keyboardGrab})) {
    case Tarvolin::StartRole::Summoned:
        return 0;
    case Tarvolin::StartRole::NoAnswer:
        std::fprintf(stderr, "tarvolin: the window already running on %s does not answer\n",
                     programDir);
        return 1;
    case Tarvolin::StartRole::Refused:
        std::fprintf(stderr,
                     "tarvolin: %s is not a lock file of yours; remove it to start Tarvolin\n",
                     paths.lock);
        return 1;
    case Tarvolin::StartRole::ShowWindow:
        break;
    }
    // ShowWindow without the lock: the program folder cannot be written, so the window runs
    // unguarded, as nothing it would save there could be written either.
    if (claim.holdsLock() && !claim.socketPath()[0])
        std::fprintf(stderr, "tarvolin: no private folder for the summons socket; "
                             "starting Tarvolin again will not bring this window forward\n");
    return runWindow(programDir, argc, argv, claim.takeListeningSocket(), keyboardGrab);
}
