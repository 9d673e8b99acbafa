// SPDX-License-Identifier: GPL-3.0-or-later
// Prints, one a line, what clients say to the window manager and the desktop through
// the root window of $DISPLAY, for the end-to-end tests: activation requests and
// startup notification messages, and the server time of each change of the active
// window. Runs until it is ended; prints "ready" once it listens.
//   activate window=ID source=N time=T
//   startup MESSAGE
//   active-changed time=T
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

struct DisplayCloser final
{
    void operator()(Display *display) const { XCloseDisplay(display); }
};

} // namespace

int main()
{
    const std::unique_ptr<Display, DisplayCloser> connection(XOpenDisplay(nullptr));
    if (!connection) {
        std::fputs("e2e_rootmessages: cannot open the display\n", stderr);
        return 1;
    }
    Display *display = connection.get();
    const Window root = DefaultRootWindow(display);
    const Atom activeWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    const Atom startupBegin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom startupMore = XInternAtom(display, "_NET_STARTUP_INFO", False);
    // Requests to the window manager go with the substructure masks, startup messages with
    // the property mask.
    XSelectInput(display, root, SubstructureNotifyMask | PropertyChangeMask);
    XSync(display, False);
    std::puts("ready");
    std::fflush(stdout);

    // Startup messages arrive in pieces of 20 bytes, per sending window, ending in a NUL.
    std::map<Window, std::string> startupMessages;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == PropertyNotify && event.xproperty.atom == activeWindow) {
            std::printf("active-changed time=%lu\n", event.xproperty.time);
        } else if (event.type == ClientMessage && event.xclient.message_type == activeWindow) {
            std::printf("activate window=%lu source=%ld time=%ld\n", event.xclient.window,
                        event.xclient.data.l[0], event.xclient.data.l[1]);
        } else if (event.type == ClientMessage && (event.xclient.message_type == startupBegin ||
                                                   event.xclient.message_type == startupMore)) {
            std::string &message = startupMessages[event.xclient.window];
            if (event.xclient.message_type == startupBegin)
                message.clear();
            const char *piece = event.xclient.data.b;
            const std::size_t length = strnlen(piece, sizeof event.xclient.data.b);
            message.append(piece, length);
            if (length < sizeof event.xclient.data.b) {
                std::printf("startup %s\n", message.c_str());
                startupMessages.erase(event.xclient.window);
            }
        }
        std::fflush(stdout);
    }
}
