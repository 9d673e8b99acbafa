// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One window per file folder (the folder of the three files). The first start on a folder takes an
// exclusive lock on the hidden file ".tarvolin.lock" in that folder, listens on a Unix socket in a
// folder private to the user, and writes the socket's path into the lock file. A later start finds
// the lock taken, reads where the socket is from the lock file, asks the running window through it
// to come forward, and ends.
//
// The lock lives beside the files it guards, so every start on the folder finds the same
// one whatever its environment (XDG_RUNTIME_DIR set or not); only a user who may write the
// folder can make, replace or remove it, and as a 0600 file of its owner nobody else can
// open it, so nobody else can take it. Another user can at most keep a summons from
// arriving (by squatting the place of the socket), never make a second window.
//
// Plain POSIX and no C++ library: the launcher runs this before the window toolkit is
// loaded, so that a second start costs a few milliseconds, not the toolkit's start-up.

#include <climits>
#include <cstddef>
#include <sys/types.h>

namespace Tarvolin {

// Room for a Unix socket address (sun_path), which bounds the socket's path.
inline constexpr std::size_t InstancePathSize = 108;
// Room for an X display's name ("host:display.screen") handed to the running window.
inline constexpr std::size_t DisplayNameSize = 64;
// The longest launch identifier handed to the running window; longer ones are dropped.
inline constexpr std::size_t StartupIdSize = 256;
// The lock's name in the file folder; the uninstaller tests and removes it too.
inline constexpr char LockFileName[] = ".tarvolin.lock";

// Where the starts on one file folder find each other.
struct InstancePaths
{
    char lock[PATH_MAX] = {}; // "<file folder>/.tarvolin.lock": locked while a window runs
    // Where a window that takes the lock may listen, in this order; empty when not to be had:
    char runtimeSocket[InstancePathSize] = {};  // in "<runtimeDir>/tarvolin"
    char fallbackSocket[InstancePathSize] = {}; // in "<fallbackBase>/tarvolin-<uid>"
    // The lock taken instead of the folder's own where the folder's file system has no
    // locks (flock fails with ENOLCK, as on some network file systems): in the same
    // private folder as fallbackSocket, named after the file folder's device and inode,
    // so that every start on the folder finds it whatever its environment. Empty when not
    // to be had.
    char fallbackLock[InstancePathSize] = {};
};

// The instance paths of fileFolder (canonical) for this user. The lock depends on the
// folder alone. The socket's places are named after the folder; the first is offered when
// runtimeDir (the session's XDG_RUNTIME_DIR) is an absolute folder of the user's own that
// nobody else may enter, the second and the fallback lock when fallbackBase is a folder
// where others cannot rename what the user makes (not writable by others, or sticky as
// /tmp) and fileFolder can be looked at. Makes nothing.
// False when fileFolder is not absolute or the lock's path does not fit.
bool findInstancePaths(const char *fileFolder, const char *runtimeDir, const char *fallbackBase,
                       InstancePaths &paths);

// What a later start does on the connection once the window took its summons, before it
// closes it: it hands on the keys it held for the window (instance/keyhandover.h).
struct SummonFollowUp
{
    void (*run)(int socket, void *context) = nullptr;
    void *context = nullptr;
};

// The socket of a window that holds the lock: the first place of paths whose folder is a
// real folder of this user's with mode 0700, made so when missing (one of the user's own
// with wider access is narrowed; a link, a file or another user's folder is refused).
// False when neither place can be had: then the window cannot be summoned.
bool prepareSummonSocket(const InstancePaths &paths, char (&socket)[InstancePathSize]);

// What a start does after claimOrSummon.
enum class StartRole {
    ShowWindow,     // this process holds the folder (or nothing can guard it): show the window
    Summoned,       // the running window took the request: end with status 0
    NoAnswer,       // a process holds the folder but did not answer in time
    Refused,        // something not to be trusted lies at the lock's name: no window
    Unreachable,    // the window that holds the folder found no place to listen: no summons
    OtherDisplay,   // the window that holds the folder is on another X display than startDisplay
    NoLock,         // the folder cannot be locked and no lock of its own can be had: no window
    AlreadyRunning, // a process holds the folder, and this start leaves it alone: end with 0
};

// What a start does when another process holds the folder: summon its window, or leave it
// alone (a start at login finds the window ready already).
enum class HeldLock { Summon, LeaveAlone };

// The lock and the listening socket of the process that shows the window. Both are closed
// on exec, so programs the window starts never inherit them. The lock is held for the
// process's whole life, until release. Releasing removes the socket and the lock file
// while the lock is still held; a process that dies leaves them behind, and the next
// start takes them over: the lock is what counts, not whether the file exists.
class InstanceClaim final
{
public:
    InstanceClaim() = default;
    ~InstanceClaim() { release(); }
    InstanceClaim(const InstanceClaim &) = delete;
    InstanceClaim &operator=(const InstanceClaim &) = delete;

    bool holdsLock() const { return m_lockFd >= 0; }
    // Where this process listens for summons; empty when nowhere.
    const char *socketPath() const { return m_socket; }
    // Hands the listening socket (non-blocking) to the caller, who closes it; -1 when none.
    int takeListeningSocket();
    void release();

private:
    friend StartRole claimOrSummon(const InstancePaths &, const char *, int, InstanceClaim &,
                                   SummonFollowUp, const char *, HeldLock);

    int m_lockFd = -1;
    int m_listenFd = -1;
    char m_lock[PATH_MAX] = {};
    char m_socket[InstancePathSize] = {};
};

// Takes the file folder for this process, or asks the process that holds it to bring
// its window forward, handing on startupId (the launch's DESKTOP_STARTUP_ID; null, empty or
// unusable ones are sent as empty). Two starts at the same moment settle on the lock: at
// most one gets ShowWindow. A holder that is ending (its window closed), or that has not
// said yet where it listens, makes this wait and try again; one that ended is taken over.
// NoAnswer after timeoutMs without either. The lock file is opened without following a
// link and trusted only as a regular file of this user's with a single name; one of the
// user's own with wider access is narrowed to 0600; anything else gives Refused. When no
// lock file can be made because the folder cannot be written, ShowWindow without the
// lock: nothing could be saved in such a folder, so an unguarded window loses nothing.
// When the folder's file system has no locks, the fallback lock of paths stands in for the
// folder's; NoLock when that cannot be had either, for two windows on one folder would
// overwrite each other's files. Unreachable at once when the holder said it listens
// nowhere. followUp runs once the window has answered, on the same connection.
// startDisplay: the X display this start belongs to ($DISPLAY; null or empty for none),
// sent with the request; a window on another display answers OtherDisplay and is not
// summoned. held: with LeaveAlone, a folder held by another process gives AlreadyRunning at
// once, and nothing is sent.
StartRole claimOrSummon(const InstancePaths &paths, const char *startupId, int timeoutMs,
                        InstanceClaim &claim, SummonFollowUp followUp = {},
                        const char *startDisplay = nullptr, HeldLock held = HeldLock::Summon);

// The text of a lock file: the holder's socket path and a line end, NowhereLockText when it
// found no place to listen, or nothing while it has not listened yet. Reads the path into
// socket; false for anything but one absolute path that fits a socket address.
bool socketPathFromLock(const char *data, std::size_t size, char (&socket)[InstancePathSize]);
inline constexpr char NowhereLockText[] = "nowhere\n";

// The protocol on the socket: one request line from the later start, "summon <id> <display>\n"
// with an id of printable ASCII without spaces (or none) and the X display the start
// belongs to (the same characters; it and its space left out when the start has none),
// answered by SummonAnswer, or by OtherDisplayAnswer from a window on another display,
// which is then not summoned. Each side checks that the other is a process of the same
// user.
inline constexpr char SummonAnswer[] = "ok\n";
inline constexpr char OtherDisplayAnswer[] = "elsewhere\n";
inline constexpr std::size_t SummonRequestLimit = StartupIdSize + DisplayNameSize + 16;

enum class SummonRequest {
    Incomplete, // no line end yet
    Complete,   // a well-formed request; its id was copied
    Invalid,    // not a request, or longer than SummonRequestLimit
};

// Reads the request in data[0, size); on Complete copies the id, NUL-terminated, into
// startupId (StartupIdSize bytes), and the display into display (DisplayNameSize bytes;
// empty when the request names none) unless display is null.
SummonRequest parseSummonRequest(const char *data, std::size_t size, char *startupId,
                                 char *display = nullptr);

// Whether two X display names ("host:display.screen") name the same display: the screen
// does not count, and "unix:N" is ":N". An empty or malformed name matches nothing.
bool isSameDisplay(const char *first, const char *second);

// Whether id can be handed on: 1 to StartupIdSize - 1 characters of printable ASCII
// without spaces.
bool isUsableStartupId(const char *id);

} // namespace Tarvolin
