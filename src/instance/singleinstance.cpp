#include "instance/singleinstance.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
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

long long nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void closeFd(int &fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// FNV-1a over the canonical path: a file name of fixed length for any program directory.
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

bool fillPaths(const char *folder, std::uint64_t key, InstancePaths &paths)
{
    const unsigned long long value = key;
    const int socketLength =
        std::snprintf(paths.socket, sizeof paths.socket, "%s/%016llx.socket", folder, value);
    const int lockLength =
        std::snprintf(paths.lock, sizeof paths.lock, "%s/%016llx.lock", folder, value);
    return socketLength > 0 && static_cast<std::size_t>(socketLength) < sizeof paths.socket &&
           lockLength > 0 && static_cast<std::size_t>(lockLength) < sizeof paths.lock;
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

enum class LockTry { Taken, Held, Retry, Unavailable };

LockTry tryLock(const InstancePaths &paths, int &lockFd)
{
    // The sticky bit keeps the session's clean-up of old runtime files away from them.
    lockFd = open(paths.lock, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 01600);
    if (lockFd < 0)
        return LockTry::Unavailable;
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        closeFd(lockFd);
        return LockTry::Held;
    }
    if (!isLockAtPath(lockFd, paths.lock)) {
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
    chmod(path, 01600);
    return fd;
}

enum class SummonTry { Answered, NotListening, Unanswered };

bool waitFor(int fd, short events, long long deadline)
{
    for (;;) {
        const long long left = deadline - nowMs();
        if (left <= 0)
            return false;
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// One request to the process that listens at path. A refused or reset connection means it
// is not listening (yet, or any more): the caller tries again.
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
        send(fd, request, length, MSG_NOSIGNAL) != static_cast<ssize_t>(length)) {
        closeFd(fd);
        return SummonTry::NotListening;
    }
    char answer[sizeof SummonAnswer] = {};
    std::size_t received = 0;
    SummonTry result = SummonTry::Unanswered;
    while (received < sizeof SummonAnswer - 1) {
        if (!waitFor(fd, POLLIN, deadline))
            break;
        const ssize_t count = recv(fd, answer + received, sizeof SummonAnswer - 1 - received, 0);
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (count <= 0) {
            result = SummonTry::NotListening;
            break;
        }
        received += static_cast<std::size_t>(count);
    }
    if (received == sizeof SummonAnswer - 1)
        result = std::memcmp(answer, SummonAnswer, received) == 0 ? SummonTry::Answered
                                                                  : SummonTry::NotListening;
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

bool findInstancePaths(const char *programDir, const char *runtimeDir, const char *fallbackBase,
                       InstancePaths &paths)
{
    paths = {};
    if (!programDir || programDir[0] != '/')
        return false;
    const std::uint64_t key = pathKey(programDir);
    char folder[InstancePathSize];
    if (runtimeDir && runtimeDir[0] == '/' && isPrivateFolder(runtimeDir, false)) {
        const int length = std::snprintf(folder, sizeof folder, "%s/tarvolin", runtimeDir);
        if (length > 0 && static_cast<std::size_t>(length) < sizeof folder &&
            fillPaths(folder, key, paths) && makePrivateFolder(folder))
            return true;
    }
    paths = {};
    if (!fallbackBase || !isSafeBase(fallbackBase))
        return false;
    const unsigned long user = geteuid();
    const int length = std::snprintf(folder, sizeof folder, "%s/tarvolin-%lu", fallbackBase, user);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof folder &&
        fillPaths(folder, key, paths) && makePrivateFolder(folder))
        return true;
    paths = {};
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
    // its path and opens the new one.
    unlink(m_paths.socket);
    unlink(m_paths.lock);
    closeFd(m_lockFd);
}

StartRole claimOrSummon(const InstancePaths &paths, const char *startupId, int timeoutMs,
                        InstanceClaim &claim, SummonFollowUp followUp)
{
    claim.release();
    char request[SummonRequestLimit];
    const char *id = startupId && isUsableStartupId(startupId) ? startupId : "";
    const int length = std::snprintf(request, sizeof request, "%s%s\n", RequestPrefix, id);
    const long long deadline = nowMs() + timeoutMs;
    for (;;) {
        switch (tryLock(paths, claim.m_lockFd)) {
        case LockTry::Taken:
            claim.m_paths = paths;
            claim.m_listenFd = listenAt(paths.socket);
            return StartRole::ShowWindow;
        case LockTry::Unavailable:
            // Nothing to settle on: the start goes ahead unguarded rather than not at all.
            return StartRole::ShowWindow;
        case LockTry::Retry:
            break;
        case LockTry::Held:
            switch (sendSummon(paths.socket, request, static_cast<std::size_t>(length), deadline,
                               followUp)) {
            case SummonTry::Answered:
                return StartRole::Summoned;
            case SummonTry::Unanswered:
                return StartRole::NoAnswer;
            case SummonTry::NotListening:
                pauseBeforeRetry();
                break;
            }
            break;
        }
        if (nowMs() >= deadline)
            return StartRole::NoAnswer;
    }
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

SummonRequest parseSummonRequest(const char *data, std::size_t size, char *startupId)
{
    const void *end = std::memchr(data, '\n', size);
    if (!end)
        return size >= SummonRequestLimit ? SummonRequest::Invalid : SummonRequest::Incomplete;
    const std::size_t lineLength = static_cast<std::size_t>(static_cast<const char *>(end) - data);
    if (lineLength >= SummonRequestLimit || lineLength < RequestPrefixLength ||
        std::memcmp(data, RequestPrefix, RequestPrefixLength) != 0)
        return SummonRequest::Invalid;
    char id[SummonRequestLimit];
    const std::size_t idLength = lineLength - RequestPrefixLength;
    std::memcpy(id, data + RequestPrefixLength, idLength);
    id[idLength] = '\0';
    if (idLength > 0 && (std::memchr(id, '\0', idLength) || !isUsableStartupId(id)))
        return SummonRequest::Invalid;
    std::memcpy(startupId, id, idLength + 1);
    return SummonRequest::Complete;
}

} // namespace Tarvolin
