// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace Tarvolin {

// Whether the process at the other end of the Unix socket fd runs as this process's
// effective user (SO_PEERCRED): a socket of another user's is never talked to.
bool isSameUser(int fd);

// Sends all of data on socket, without SIGPIPE. A signal that interrupts the send does
// not end it; on a non-blocking socket whose buffer is full it waits for room, but no
// longer than a second at a time, so that a peer that stopped reading never holds the
// sender. False when the peer is gone, the wait ran out or the send failed.
bool sendAll(int socket, const void *data, std::size_t size);

} // namespace Tarvolin
