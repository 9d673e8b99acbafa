// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Tarvolin {

// Milliseconds of the monotonic clock: deadlines that a change of the wall clock cannot
// move.
long long monotonicMs();

// Waits until fd can be read (data, or its peer gone) or the deadline, in monotonicMs,
// passes: true when it can be read. A signal that interrupts the wait does not end it.
bool awaitReadable(int fd, long long deadlineMs);

} // namespace Tarvolin
