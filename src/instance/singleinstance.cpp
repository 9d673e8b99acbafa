// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/singleinstance.h"

#include "posix/deadline.h"
#include "posix/sockets.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Tarvolin {

namespace {

constexpr char RequestPrefix[] = "summon ";
constexpr std::size_t RequestPrefixLength = sizeof(RequestPrefix) - 1;
// How long a start waits between two tries while the holder is not listening yet, or is
// ending.
constexpr long RetryPauseNs = 2'000'000;

void closeFd(int &fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// FNV-1a over the canonical path: a file name of fixed length for any file folder.
std::uint64_t pathKey(const char *path)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char *c = path; *c; ++c) {
        hash ^= static_cast<unsigned char>(*c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Whether dir is a folder of this user that nobody else may enter. With narrow, dir must
// not be a symbolic link, and wider access of the user's own folder is taken away.
bool isPrivateFolder(const char *dir, bool narrow)
{
    const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (narrow ? O_NOFOLLOW : 0));
    if (fd < 0)
        return false;
    struct stat status
    {
    };
    bool isPrivate =
        fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid();
    if (isPrivate && (status.st_mode & 077) != 0)
        isPrivate = narrow && fchmod(fd, 0700) == 0;
    close(fd);
    return isPrivate;
}

// A shared folder such as /tmp must keep others from renaming what this user made in it.
bool isSafeBase(const char *base)
{
    struct stat status
    {
    };
    if (base[0] != '/' || stat(base, &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    return (status.st_mode & S_IWOTH) == 0 || (status.st_mode & S_ISVTX) != 0;
}

bool makePrivateFolder(const char *dir)
{
    if (mkdir(dir, 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolder(dir, true);
}

bool socketPathIn(char (&socket)[InstancePathSize], const char *folder, std::uint64_t key)
{
    const unsigned long long value = key;
    const int length = std::snprintf(socket, sizeof socket, "%s/%016llx.socket", folder, value);
    const bool fits = length > 0 && static_cast<std::size_t>(length) < sizeof socket;
    if (!fits)
        socket[0] = '\0';
    return fits;
}

bool socketAddress(const char *path, sockaddr_un &address)
{
    address = {};
    address.sun_family = AF_UNIX;
    const std::size_t length = std::strlen(path);
    if (length == 0 || length >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path, length + 1);
    return true;
}

// The lock file is taken as it stands at its path: a holder that was ending may have
// removed the file this process opened, and a lock on that one guards nothing.
bool isLockAtPath(int fd, const char *path)
{
    struct stat opened
    {
    };
    struct stat named
    {
    };
    return fstat(fd, &opened) == 0 && lstat(path, &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// Only a plain file of this user's under one name is a lock file: a link could point at
// any file, another user's file could say anything, and a second name could be any file
// of the user's that the lock's writing would cut short.
bool isOwnLockFile(const struct stat &status)
{
    return S_ISREG(status.st_mode) && status.st_uid == geteuid() && status.st_nlink <= 1;
}

// NoLocks: the lock file is there and ours, but its file system takes no locks.
enum class LockTry { Taken, Held, Retry, Unguarded, Untrusted, NoLocks };

LockTry tryLock(const char *path, int &lockFd)
{
    struct stat status
    {
    };
    // Looked at before opening too, so that no device or pipe of another user's is opened.
    if (lstat(path, &status) == 0 && !isOwnLockFile(status))
        return LockTry::Untrusted;
    lockFd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (lockFd < 0) {
        // No lock file can be made in a folder that cannot be written; one that is there
        // and cannot be opened is not a lock this start may use.
        const int error = errno;
        const bool present = lstat(path, &status) == 0;
        return present && error != EROFS && error != EMFILE && error != ENFILE && error != ENOMEM
                   ? LockTry::Untrusted
                   : LockTry::Unguarded;
    }
    if (fstat(lockFd, &status) != 0 || !isOwnLockFile(status) ||
        ((status.st_mode & 077) != 0 && fchmod(lockFd, 0600) != 0)) {
        closeFd(lockFd);
        return LockTry::Untrusted;
    }
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return LockTry::Held;
        // Some network file systems take no locks at all (ENOLCK); there a second window
        // must be kept off some other way.
        closeFd(lockFd);
        return LockTry::NoLocks;
    }
    if (status.st_nlink == 0 || !isLockAtPath(lockFd, path)) {
        closeFd(lockFd);
        return LockTry::Retry;
    }
    return LockTry::Taken;
}

// Under the lock: a socket file left by a process that died is replaced.
int listenAt(const char *path)
{
    sockaddr_un address{};
    if (!socketAddress(path, address))
        return -1;
    unlink(path);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        listen(fd, 16) != 0) {
        closeFd(fd);
        return -1;
    }
    // The sticky bit keeps the session's clean-up of old runtime files away from it.
    chmod(path, 01600);
    return fd;
}

enum class LockText { Socket, Nowhere, Nothing };

// The holder's socket as its lock file tells it.
LockText readSocketPath(int lockFd, char (&socket)[InstancePathSize])
{
    char text[InstancePathSize + 1];
    const ssize_t length = pread(lockFd, text, sizeof text, 0);
    if (length == sizeof NowhereLockText - 1 &&
        std::memcmp(text, NowhereLockText, sizeof NowhereLockText - 1) == 0)
        return LockText::Nowhere;
    return length > 0 && socketPathFromLock(text, static_cast<std::size_t>(length), socket)
               ? LockText::Socket
               : LockText::Nothing;
}

bool writeSocketPath(int lockFd, const char *socket)
{
    char text[InstancePathSize + 1];
    const int length = std::snprintf(text, sizeof text, "%s\n", socket);
    return length > 0 && static_cast<std::size_t>(length) < sizeof text &&
           pwrite(lockFd, text, static_cast<std::size_t>(length), 0) == length;
}

enum class SummonTry { Answered, NotListening, Unanswered, OtherDisplay };

// One request to the process that listens at path. A refused or reset connection means it
// is not listening (yet, or any more): the caller tries again. So does a socket of another
// user's, found where a lock file of a process that died pointed.
SummonTry sendSummon(const char *path, const char *request, std::size_t length, long long deadline,
                     SummonFollowUp followUp)
{
    sockaddr_un address{};
    if (!socketAddress(path, address))
        return SummonTry::NotListening;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return SummonTry::NotListening;
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        !isSameUser(fd) ||
        send(fd, request, length, MSG_NOSIGNAL) != static_cast<ssize_t>(length)) {
        closeFd(fd);
        return SummonTry::NotListening;
    }
    // Read a byte at a time up to the line end: what follows the answer is the key
    // hand-over's.
    char answer[sizeof OtherDisplayAnswer] = {};
    std::size_t received = 0;
    SummonTry result = SummonTry::Unanswered;
    while (received < sizeof answer - 1 && (received == 0 || answer[received - 1] != '\n')) {
        if (!awaitReadable(fd, deadline))
            break;
        const ssize_t count = recv(fd, answer + received, 1, 0);
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (count <= 0) {
            result = SummonTry::NotListening;
            break;
        }
        received += static_cast<std::size_t>(count);
    }
    if (received > 0 && answer[received - 1] == '\n') {
        answer[received] = '\0';
        result = std::strcmp(answer, SummonAnswer) == 0         ? SummonTry::Answered
                 : std::strcmp(answer, OtherDisplayAnswer) == 0 ? SummonTry::OtherDisplay
                                                                : SummonTry::NotListening;
    } else if (received > 0) {
        result = SummonTry::NotListening;
    }
    if (result == SummonTry::Answered && followUp.run)
        followUp.run(fd, followUp.context);
    closeFd(fd);
    return result;
}

void pauseBeforeRetry()
{
    timespec pause{0, RetryPauseNs};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

} // namespace

bool findInstancePaths(const char *fileFolder, const char *runtimeDir, const char *fallbackBase,
                       InstancePaths &paths)
{
    paths = {};
    if (!fileFolder || fileFolder[0] != '/')
        return false;
    const char *separator = fileFolder[std::strlen(fileFolder) - 1] == '/' ? "" : "/";
    const int lockLength =
        std::snprintf(paths.lock, sizeof paths.lock, "%s%s%s", fileFolder, separator, LockFileName);
    if (lockLength <= 0 || static_cast<std::size_t>(lockLength) >= sizeof paths.lock) {
        paths = {};
        return false;
    }
    const std::uint64_t key = pathKey(fileFolder);
    char folder[InstancePathSize];
    if (runtimeDir && runtimeDir[0] == '/' && isPrivateFolder(runtimeDir, false)) {
        const int length = std::snprintf(folder, sizeof folder, "%s/tarvolin", runtimeDir);
        if (length > 0 && static_cast<std::size_t>(length) < sizeof folder)
            socketPathIn(paths.runtimeSocket, folder, key);
    }
    if (fallbackBase && isSafeBase(fallbackBase)) {
        const unsigned long user = geteuid();
        const int length =
            std::snprintf(folder, sizeof folder, "%s/tarvolin-%lu", fallbackBase, user);
        if (length > 0 && static_cast<std::size_t>(length) < sizeof folder) {
            socketPathIn(paths.fallbackSocket, folder, key);
            struct stat folderStatus
            {
            };
            if (stat(fileFolder, &folderStatus) == 0) {
                const unsigned long long device = folderStatus.st_dev;
                const unsigned long long inode = folderStatus.st_ino;
                const int fallbackLength =
                    std::snprintf(paths.fallbackLock, sizeof paths.fallbackLock,
                                  "%s/%llx-%llx.lock", folder, device, inode);
                if (fallbackLength <= 0 ||
                    static_cast<std::size_t>(fallbackLength) >= sizeof paths.fallbackLock)
                    paths.fallbackLock[0] = '\0';
            }
        }
    }
    return true;
}

bool prepareSummonSocket(const InstancePaths &paths, char (&socket)[InstancePathSize])
{
    const char *const places[] = {paths.runtimeSocket, paths.fallbackSocket};
    for (const char *place : places) {
        if (!place[0])
            continue;
        char folder[InstancePathSize];
        std::memcpy(folder, place, sizeof folder);
        *std::strrchr(folder, '/') = '\0';
        if (makePrivateFolder(folder)) {
            std::memcpy(socket, place, sizeof socket);
            return true;
        }
    }
    socket[0] = '\0';
    return false;
}

int InstanceClaim::takeListeningSocket()
{
    const int fd = m_listenFd;
    m_listenFd = -1;
    return fd;
}

void InstanceClaim::release()
{
    closeFd(m_listenFd);
    if (m_lockFd < 0)
        return;
    // Removed while still locked: a start that opened this lock file finds it gone from
    // its path and opens a new one.
    if (m_socket[0])
        unlink(m_socket);
    if (isLockAtPath(m_lockFd, m_lock))
        unlink(m_lock);
    closeFd(m_lockFd);
    m_socket[0] = '\0';
}

StartRole claimOrSummon(const InstancePaths &paths, const char *startupId, int timeoutMs,
                        InstanceClaim &claim, SummonFollowUp followUp, const char *startDisplay,
                        HeldLock held)
{
    claim.release();
    char request[SummonRequestLimit];
    const char *id = startupId && isUsableStartupId(startupId) ? startupId : "";
    const bool hasDisplay = startDisplay && startDisplay[0] &&
                            std::strlen(startDisplay) < DisplayNameSize &&
                            isUsableStartupId(startDisplay);
    const int length = std::snprintf(request, sizeof request, "%s%s%s%s\n", RequestPrefix, id,
                                     hasDisplay ? " " : "", hasDisplay ? startDisplay : "");
    const long long deadline = monotonicMs() + timeoutMs;
    // Where the folder's file system takes no locks, the fallback lock stands in for it.
    const char *lockPath = paths.lock;
    for (;;) {
        int lockFd = -1;
        switch (tryLock(lockPath, lockFd)) {
        case LockTry::Taken:
            claim.m_lockFd = lockFd;
            // The fallback lock's path lives in a shorter array than the folder's own.
            std::snprintf(claim.m_lock, sizeof claim.m_lock, "%s", lockPath);
            // What a holder that died wrote is no longer true.
            if (ftruncate(lockFd, 0) == 0) {
                if (prepareSummonSocket(paths, claim.m_socket)) {
                    claim.m_listenFd = listenAt(claim.m_socket);
                    // A write cut short lacks the line end, and later starts read no path.
                    if (claim.m_listenFd < 0 || !writeSocketPath(lockFd, claim.m_socket))
                        closeFd(claim.m_listenFd);
                }
                // Later starts learn at once that no summons can reach this window,
                // instead of waiting for it to listen.
                if (claim.m_listenFd < 0) {
                    claim.m_socket[0] = '\0';
                    if (pwrite(lockFd, NowhereLockText, sizeof NowhereLockText - 1, 0) < 0) {
                        // Then later starts wait for an answer until they give up.
                    }
                }
            }
            return StartRole::ShowWindow;
        case LockTry::NoLocks: {
            char folder[InstancePathSize];
            std::memcpy(folder, paths.fallbackLock, sizeof folder);
            char *slash = std::strrchr(folder, '/');
            if (lockPath != paths.lock || !slash)
                return StartRole::NoLock;
            *slash = '\0';
            if (!makePrivateFolder(folder))
                return StartRole::NoLock;
            lockPath = paths.fallbackLock;
            continue;
        }
        case LockTry::Unguarded:
            // The file folder cannot be written: no lock file can be made there, and
            // nothing the window would save there could be written either. The start goes
            // ahead unguarded rather than not at all. Not so when the fallback lock cannot
            // be had: the folder itself may well be written.
            return lockPath == paths.lock ? StartRole::ShowWindow : StartRole::NoLock;
        case LockTry::Untrusted:
            return lockPath == paths.lock ? StartRole::Refused : StartRole::NoLock;
        case LockTry::Retry:
            break;
        case LockTry::Held: {
            if (held == HeldLock::LeaveAlone) {
                closeFd(lockFd);
                return StartRole::AlreadyRunning;
            }
            char socket[InstancePathSize];
            const LockText told = readSocketPath(lockFd, socket);
            closeFd(lockFd);
            if (told == LockText::Nowhere)
                return StartRole::Unreachable;
            switch (told == LockText::Socket
                        ? sendSummon(socket, request, static_cast<std::size_t>(length), deadline,
                                     followUp)
                        : SummonTry::NotListening) {
            case SummonTry::Answered:
                return StartRole::Summoned;
            case SummonTry::OtherDisplay:
                return StartRole::OtherDisplay;
            case SummonTry::Unanswered:
                return StartRole::NoAnswer;
            case SummonTry::NotListening:
                pauseBeforeRetry();
                break;
            }
            break;
        }
        }
        if (monotonicMs() >= deadline)
            return StartRole::NoAnswer;
    }
}

bool socketPathFromLock(const char *data, std::size_t size, char (&socket)[InstancePathSize])
{
    socket[0] = '\0';
    if (size < 2 || size > InstancePathSize || data[0] != '/' || data[size - 1] != '\n')
        return false;
    const std::size_t length = size - 1;
    if (std::memchr(data, '\n', length) || std::memchr(data, '\0', length))
        return false;
    std::memcpy(socket, data, length);
    socket[length] = '\0';
    return true;
}

bool isUsableStartupId(const char *id)
{
    std::size_t length = 0;
    for (; id[length]; ++length) {
        const unsigned char c = static_cast<unsigned char>(id[length]);
        if (c <= 0x20 || c >= 0x7f || length + 1 >= StartupIdSize)
            return false;
    }
    return length > 0;
}

SummonRequest parseSummonRequest(const char *data, std::size_t size, char *startupId, char *display)
{
    const void *end = std::memchr(data, '\n', size);
    if (!end)
        return size >= SummonRequestLimit ? SummonRequest::Invalid : SummonRequest::Incomplete;
    const std::size_t lineLength = static_cast<std::size_t>(static_cast<const char *>(end) - data);
    if (lineLength >= SummonRequestLimit || lineLength < RequestPrefixLength ||
        std::memcmp(data, RequestPrefix, RequestPrefixLength) != 0)
        return SummonRequest::Invalid;
    const char *fields = data + RequestPrefixLength;
    const std::size_t fieldsLength = lineLength - RequestPrefixLength;
    const void *space = std::memchr(fields, ' ', fieldsLength);
    const std::size_t idLength =
        space ? static_cast<std::size_t>(static_cast<const char *>(space) - fields) : fieldsLength;
    const std::size_t displayLength = space ? fieldsLength - idLength - 1 : 0;
    char id[SummonRequestLimit];
    std::memcpy(id, fields, idLength);
    id[idLength] = '\0';
    if (idLength > 0 && (std::memchr(id, '\0', idLength) || !isUsableStartupId(id)))
        return SummonRequest::Invalid;
    char displayName[SummonRequestLimit];
    std::memcpy(displayName, fields + idLength + (space ? 1 : 0), displayLength);
    displayName[displayLength] = '\0';
    // A space is there only before a display.
    if (space && (displayLength == 0 || displayLength >= DisplayNameSize ||
                  std::memchr(displayName, '\0', displayLength) || !isUsableStartupId(displayName)))
        return SummonRequest::Invalid;
    std::memcpy(startupId, id, idLength + 1);
    if (display)
        std::memcpy(display, displayName, displayLength + 1);
    return SummonRequest::Complete;
}

namespace {

// The host and the display number of an X display name: "host:number[.screen]".
bool splitDisplay(const char *name, const char *&host, std::size_t &hostLength,
                  unsigned long &number)
{
    if (!name)
        return false;
    const char *colon = std::strrchr(name, ':');
    if (!colon || colon[1] < '0' || colon[1] > '9')
        return false;
    host = name;
    hostLength = static_cast<std::size_t>(colon - name);
    if (hostLength == 4 && std::memcmp(name, "unix", 4) == 0)
        hostLength = 0;
    char *end = nullptr;
    errno = 0;
    number = std::strtoul(colon + 1, &end, 10);
    if (errno != 0)
        return false;
    if (*end == '.') {
        const char *screen = end + 1;
        if (*screen < '0' || *screen > '9')
            return false;
        std::strtoul(screen, &end, 10);
    }
    return *end == '\0';
}

} // namespace

bool isSameDisplay(const char *first, const char *second)
{
    const char *firstHost = nullptr;
    const char *secondHost = nullptr;
    std::size_t firstLength = 0;
    std::size_t secondLength = 0;
    unsigned long firstNumber = 0;
    unsigned long secondNumber = 0;
    return splitDisplay(first, firstHost, firstLength, firstNumber) &&
           splitDisplay(second, secondHost, secondLength, secondNumber) &&
           firstNumber == secondNumber && firstLength == secondLength &&
           std::memcmp(firstHost, secondHost, firstLength) == 0;
}

} // namespace Tarvolin
