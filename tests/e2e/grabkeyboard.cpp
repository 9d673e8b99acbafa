// Tells whether a client can take the keyboard of $DISPLAY now, for the end-to-end tests:
// a start of the program must never leave it grabbed.
//   e2e_grabkeyboard    takes the keyboard, lets go, and prints "free"; or prints who
//                       holds it ("grabbed", "frozen") and exits with status 1
#include <X11/Xlib.h>

#include <cstdio>
#include <memory>

namespace {

struct DisplayCloser final
{
    void operator()(Display *display) const { XCloseDisplay(display); }
};

} // namespace

int main()
{
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        std::fputs("e2e_grabkeyboard: cannot open the display\n", stderr);
        return 2;
    }
    const int status = XGrabKeyboard(display.get(), DefaultRootWindow(display.get()), False,
                                     GrabModeAsync, GrabModeAsync, CurrentTime);
    if (status == GrabSuccess) {
        XUngrabKeyboard(display.get(), CurrentTime);
        XSync(display.get(), False);
        std::puts("free");
        return 0;
    }
    std::puts(status == AlreadyGrabbed ? "grabbed" : status == GrabFrozen ? "frozen" : "refused");
    return 1;
}
