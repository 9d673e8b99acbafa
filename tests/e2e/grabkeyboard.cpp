// Tells whether a client can take the keyboard of $DISPLAY now, for the end-to-end tests:
// a start of the program must never leave it grabbed.
//   e2e_grabkeyboard        takes the keyboard, lets go, and prints "free"; or prints
//                           "grabbed" (another client holds it) and exits with status 1
//   e2e_grabkeyboard held   waits up to 10 s until another client holds the keyboard,
//                           trying every millisecond, and prints "held"; status 1 if none
//                           took it by then
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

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

int waitUntilHeld(Display *display)
{
    for (int tries = 0; tries < 10000; ++tries) {
        if (isHeldByAnother(display)) {
            std::puts("held");
            return 0;
        }
        const timespec pause{0, 1'000'000};
        nanosleep(&pause, nullptr);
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
