// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11keyboard.h"

#include "keyboard/keyboardlayout.h"
#include "platform/x11display.h"

#include <QByteArray>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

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

struct ContextDeleter
{
    void operator()(xkb_context *context) const { xkb_context_unref(context); }
};

struct StateDeleter
{
    void operator()(xkb_state *state) const { xkb_state_unref(state); }
};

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

LayoutKeymap x11KeyboardKeymap()
{
    xcb_connection_t *connection = applicationXcbConnection();
    if (!connection)
        return {};
    if (!xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return {};
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device == -1)
        return {};
    // The server's keymap is complete: no file of the system's keyboard data is read.
    const std::unique_ptr<xkb_context, ContextDeleter> context(
        xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES |
                                                       XKB_CONTEXT_NO_ENVIRONMENT_NAMES)));
    if (!context)
        return {};
    xkb_keymap *keymap = xkb_x11_keymap_new_from_device(context.get(), connection, device,
                                                        XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap)
        return {};
    // Frees the keymap when the state cannot be read.
    const LayoutKeymap withoutState(keymap, 0);
    const std::unique_ptr<xkb_state, StateDeleter> state(
        xkb_x11_state_new_from_device(keymap, connection, device));
    if (!state)
        return {};
    return LayoutKeymap(xkb_keymap_ref(keymap), static_cast<int>(xkb_state_serialize_layout(
                                                    state.get(), XKB_STATE_LAYOUT_EFFECTIVE)));
}

} // namespace Tarvolin
