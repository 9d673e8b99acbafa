// SPDX-License-Identifier: GPL-3.0-or-later
// Reads or locks the XKB group of the core keyboard on $DISPLAY, for the
// end-to-end tests: the program's layout switch must change the server's group,
// and a switch made outside the program must show at its next refresh.
//   e2e_xkbgroup          prints the effective group (0 for the first layout)
//   e2e_xkbgroup lock N   locks group N
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

struct DisplayCloser final
{
    void operator()(Display *display) const { XCloseDisplay(display); }
};

int printGroup(Display *display)
{
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) {
        std::fputs("e2e_xkbgroup: cannot read the keyboard state\n", stderr);
        return 1;
    }
    std::printf("%d\n", static_cast<int>(state.group));
    return 0;
}

int lockGroup(Display *display, unsigned int group)
{
    if (!XkbLockGroup(display, XkbUseCoreKbd, group)) {
        std::fputs("e2e_xkbgroup: cannot lock the group\n", stderr);
        return 1;
    }
    XSync(display, False);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    int reason = 0;
    const std::unique_ptr<Display, DisplayCloser> display(
        XkbOpenDisplay(nullptr, nullptr, nullptr, &major, &minor, &reason));
    if (!display) {
        std::fprintf(stderr, "e2e_xkbgroup: cannot open the display with XKB (reason %d)\n",
                     reason);
        return 1;
    }
    if (argc == 1)
        return printGroup(display.get());
    if (argc == 3 && std::string_view(argv[1]) == "lock")
        return lockGroup(display.get(),
                         static_cast<unsigned int>(std::strtoul(argv[2], nullptr, 10)));
    std::fputs("usage: e2e_xkbgroup [lock N]\n", stderr);
    return 2;
}
