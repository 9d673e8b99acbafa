// SPDX-License-Identifier: GPL-3.0-or-later
#include "posix/sockets.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Tarvolin {
namespace {

// How long a full socket buffer may stall a send.
constexpr int SendStallMs = 1000;

} // namespace

bool isSameUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    // A failed query counts as another user.
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

bool sendAll(int socket, const void *data, std::size_t size)
{
    const auto *bytes = static_cast<const char *>(data);
    // With size 0 nothing is sent and the result is true.
    while (size > 0) {
        const ssize_t sent = send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd entry{socket, POLLOUT, 0};
            // The limit starts over at each full buffer, so a slow reader can keep the whole call
            // going for longer than SendStallMs.
            if (poll(&entry, 1, SendStallMs) <= 0)
                return false;
            continue;
        }
        if (sent <= 0)
            return false;
        // The kernel may take only a part: after 4 of 10 bytes, the next round sends the remaining
        // 6.
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

} // namespace Tarvolin
