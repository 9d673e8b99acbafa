#pragma once

// One window per program directory and user. The first start on a directory takes a
// lock and listens on a Unix socket; a later start finds the lock taken, asks the
// running window through the socket to come forward, and ends.
//
// Plain POSIX and no C++ library: the launcher runs this before the window toolkit is
// loaded, so that a second start costs a few milliseconds, not the toolkit's start-up.

#include <cstddef>
#include <sys/types.h>

namespace Tarvolin {

// Room for a Unix socket address (sun_path), which bounds both paths.
inline constexpr std::size_t InstancePathSize = 108;
// The longest launch identifier handed to the running window; longer ones are dropped.
inline constexpr std::size_t StartupIdSize = 256;

// The two files through which the starts on one program directory find each other.
struct InstancePaths
{
    char lock[InstancePathSize] = {};   // locked while a window runs on the directory
    char socket[InstancePathSize] = {}; // where that window listens for summons
};

// The instance files of programDir (canonical) for this user. They live in
// "<runtimeDir>/tarvolin" when runtimeDir (the session's XDG_RUNTIME_DIR) is an absolute
// folder of the user's own that nobody else may enter, else in
// "<fallbackBase>/tarvolin-<uid>". That folder is made with mode 0700 and accepted only as
// a real folder owned by the user; one of the user's own with wider access is narrowed.
// False when no such folder can be had: then nothing guards the start, and another user
// can never keep the program from starting.
bool findInstancePaths(const char *programDir, const char *runtimeDir, const char *fallbackBase,
                       InstancePaths &paths);

// What a later start does on the connection once the window took its summons, before it
// closes it: it hands on the keys it held for the window (instance/typedkeys.h).
struct SummonFollowUp
{
    void (*run)(int socket, void *context) = nullptr;
    void *context = nullptr;
};

// What a start does after claimOrSummon.
enum class StartRole {
    ShowWindow, // this process holds the directory: it shows the window and answers summons
    Summoned,   // the running window took the request: end with status 0
    NoAnswer,   // a process holds the directory but did not answer in time
};

// The lock and the listening socket of the process that shows the window. Both are closed
// on exec, so programs the window starts never inherit them. Releasing removes the two
// files while the lock is still held; a process that dies leaves them behind, and the next
// start takes them over.
class InstanceClaim final
{
public:
    InstanceClaim() = default;
    ~InstanceClaim() { release(); }
    InstanceClaim(const InstanceClaim &) = delete;
    InstanceClaim &operator=(const InstanceClaim &) = delete;

    bool holdsLock() const { return m_lockFd >= 0; }
    // Hands the listening socket (non-blocking) to the caller, who closes it; -1 when none.
    int takeListeningSocket();
    void release();

private:
    friend StartRole claimOrSummon(const InstancePaths &, const char *, int, InstanceClaim &,
                                   SummonFollowUp);

    int m_lockFd = -1;
    int m_listenFd = -1;
    InstancePaths m_paths;
};

// Takes the program directory for this process, or asks the process that holds it to bring
// its window forward, handing on startupId (the launch's DESKTOP_STARTUP_ID; null, empty or
// unusable ones are sent as empty). Two starts at the same moment settle on the lock: exactly
// one gets ShowWindow. A holder that is ending (its window closed) makes this wait until it
// has ended and then take over. NoAnswer after timeoutMs without either. A lock file that
// cannot be opened gives ShowWindow without the lock: unguarded rather than not at all.
// followUp runs once the window has answered, on the same connection.
StartRole claimOrSummon(const InstancePaths &paths, const char *startupId, int timeoutMs,
                        InstanceClaim &claim, SummonFollowUp followUp = {});

// The protocol on the socket: one request line from the later start, "summon <id>\n" with an
// id of printable ASCII without spaces (or none), answered by SummonAnswer.
inline constexpr char SummonAnswer[] = "ok\n";
inline constexpr std::size_t SummonRequestLimit = StartupIdSize + 16;

enum class SummonRequest {
    Incomplete, // no line end yet
    Complete,   // a well-formed request; its id was copied
    Invalid,    // not a request, or longer than SummonRequestLimit
};

// Reads the request in data[0, size); on Complete copies the id, NUL-terminated, into
// startupId (StartupIdSize bytes).
SummonRequest parseSummonRequest(const char *data, std::size_t size, char *startupId);

// Whether id can be handed on: 1 to StartupIdSize - 1 characters of printable ASCII
// without spaces.
bool isUsableStartupId(const char *id);

} // namespace Tarvolin
