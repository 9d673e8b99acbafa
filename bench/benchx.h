#pragma once

#include <X11/Xlib.h>

namespace Tarvolin::Bench {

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
