// SPDX-License-Identifier: GPL-3.0-or-later
#include "posix/deadline.h"

#include <cerrno>
#include <ctime>
#include <poll.h>

namespace Tarvolin {

// Reads the monotonic clock in whole milliseconds and polls a single descriptor against a deadline
// on that clock.
long long monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

bool awaitReadable(int fd, long long deadlineMs)
{
    for (;;) {
        // Worked out again after each interrupted poll, so signals cannot lengthen the wait: 300
        // ms into 1000, 700 are left.
        const long long left = deadlineMs - monotonicMs();
        if (left <= 0)
            return false;
        pollfd entry{fd, POLLIN, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

} // namespace Tarvolin
