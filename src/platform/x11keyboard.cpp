#include "platform/x11keyboard.h"

#include "platform/x11display.h"
#include "keyboard/keyboardlayout.h"

#include <QByteArray>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

namespace Tarvolin {

namespace {

struct KeyboardDeleter
{
    void operator()(XkbDescPtr keyboard) const
    {
        XkbFreeKeyboard(keyboard, XkbAllComponentsMask, True);
    }
};

int groupCount(Display *display)
{
    const std::unique_ptr<XkbDescRec, KeyboardDeleter> keyboard(XkbAllocKeyboard());
    if (!keyboard)
        return 0;
    keyboard->device_spec = XkbUseCoreKbd;
    if (XkbGetControls(display, XkbAllControlsMask, keyboard.get()) != Success || !keyboard->ctrls)
        return 0;
    return keyboard->ctrls->num_groups;
}

// The effective group (locked, latched and base together, as the keyboard types), within
// the keymap's groups. After a new keymap with fewer groups is loaded, the server keeps
// reporting the old group number although keys then type in that number wrapped.
std::optional<int> activeGroup(Display *display, int groups)
{
    XkbStateRec state{};
    if (groups < 1 || XkbGetState(display, XkbUseCoreKbd, &state) != Success)
        return std::nullopt;
    return state.group % groups;
}

QByteArray rulesNames(Display *display)
{
    const Atom property = XInternAtom(display, "_XKB_RULES_NAMES", True);
    if (property == None)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long length = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    // Up to 64 KiB (the length counts 32-bit units); the names are far shorter.
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 16384, False,
                           XA_STRING, &type, &format, &length, &remaining, &data) != Success)
        return {};
    const std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
    if (!data || type != XA_STRING || format != 8)
        return {};
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(length));
}

} // namespace

std::optional<KeyboardLayout> activeX11KeyboardLayout()
{
    Display *display = applicationDisplay();
    if (!display)
        return std::nullopt;
    const std::optional<int> group = activeGroup(display, groupCount(display));
    if (!group)
        return std::nullopt;
    return layoutFromRulesNames(rulesNames(display), *group);
}

void lockNextX11KeyboardLayout()
{
    Display *display = applicationDisplay();
    if (!display)
        return;
    const int groups = groupCount(display);
    const std::optional<int> group = activeGroup(display, groups);
    if (!group)
        return;
    XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned int>((*group + 1) % groups));
    // The indicator is read again right after the switch: the server must have made it.
    XSync(display, False);
}

} // namespace Tarvolin
