// SPDX-License-Identifier: GPL-3.0-or-later
// Tells whether a client can take the keyboard of $DISPLAY now, for the end-to-end tests:
// a start of the program must never leave it grabbed.
//   e2e_grabkeyboard        takes the keyboard, lets go, and prints "free"; or prints
//                           "grabbed" (another client holds it) and exits with status 1
//   e2e_grabkeyboard held   prints "ready", then waits up to 10 s until a client takes
//                           the keyboard and prints "held"; status 1 if none took it by
//                           then, or by a SIGUSR1, which asks whether a grab began up to
//                           that moment. It watches the root window's focus events, which
//                           tell of a grab there, so it never takes the keyboard itself.
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <poll.h>
#include <unistd.h>

namespace {

struct DisplayCloser final
{
    void operator()(Display *display) const { XCloseDisplay(display); }
};

// Takes the keyboard and lets go at once when nobody holds it.
bool isHeldByAnother(Display *display)
{
    const int status = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync,
                                     GrabModeAsync, CurrentTime);
    if (status == GrabSuccess) {
        XUngrabKeyboard(display, CurrentTime);
        XSync(display, False);
    }
    return status == AlreadyGrabbed || status == GrabFrozen;
}

long long nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

int askedToAnswer[2] = {-1, -1};

void answerNow(int)
{
    const char byte = 1;
    if (write(askedToAnswer[1], &byte, 1) < 0) {
        // The pipe is full: an answer is asked for already.
    }
}

// A grab of the keyboard on the root window moves the focus there for its time: the root
// window gets a FocusIn event of mode NotifyGrab.
int waitUntilHeld(Display *display)
{
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, FocusChangeMask);
    XSync(display, False);
    if (pipe(askedToAnswer) != 0)
        return 2;
    std::signal(SIGUSR1, answerNow);
    std::puts("ready");
    std::fflush(stdout);
    const long long deadline = nowMs() + 10000;
    bool lastLook = false;
    for (;;) {
        // Every event the server sent before the round trip has come once it is back.
        if (lastLook)
            XSync(display, False);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == FocusIn && event.xfocus.window == root &&
                event.xfocus.mode == NotifyGrab) {
                std::puts("held");
                return 0;
            }
        }
        const long long left = deadline - nowMs();
        if (left <= 0 || lastLook)
            break;
        pollfd entries[2] = {{ConnectionNumber(display), POLLIN, 0}, {askedToAnswer[0], POLLIN, 0}};
        poll(entries, 2, static_cast<int>(left));
        lastLook = entries[1].revents != 0;
    }
    std::puts("never held");
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        std::fputs("e2e_grabkeyboard: cannot open the display\n", stderr);
        return 2;
    }
    if (argc > 1 && std::strcmp(argv[1], "held") == 0)
        return waitUntilHeld(display.get());
    if (isHeldByAnother(display.get())) {
        std::puts("grabbed");
        return 1;
    }
    std::puts("free");
    return 0;
}
