// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <X11/Xlib.h>

namespace Tarvolin::Bench {

// A window that goes away while it is read: the run that reads it simply fails.
inline int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// Waits until the X server has handled every request sent, then throws away every event
// it has sent: what comes next answers what is done next.
inline void discardEvents(Display *display)
{
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

} // namespace Tarvolin::Bench
