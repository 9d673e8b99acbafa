// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11shortcutgrab.h"

#include "platform/x11display.h"
#include "platform/x11grabbedkeys.h"
#include "shortcut/shortcutkey.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>
#include <memory>
#include <xcb/xcb.h>

namespace Tarvolin {

namespace {

// The longest the keyboard is held after a press: a window that never becomes active
// (a window manager that refuses it) must not keep it from the user.
constexpr int HoldLimitMs = 1000;

struct ModifierMapFree
{
    void operator()(XModifierKeymap *map) const { XFreeModifiermap(map); }
};

// The modifier mask that a key symbol's keys set (Num_Lock: usually Mod2), or fallback.
std::uint16_t maskOf(Display *display, KeySym keysym, std::uint16_t fallback)
{
    const std::unique_ptr<XModifierKeymap, ModifierMapFree> map(XGetModifierMapping(display));
    if (!map)
        return fallback;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            const KeyCode keycode = map->modifiermap[modifier * map->max_keypermod + i];
            if (keycode != 0 && XkbKeycodeToKeysym(display, keycode, 0, 0) == keysym)
                return std::uint16_t(1u << modifier);
        }
    }
    return fallback;
}

} // namespace

X11ShortcutGrab::X11ShortcutGrab(QKeyCombination key, QObject *parent)
    : QObject(parent)
{
    m_holdLimit.setSingleShot(true);
    m_holdLimit.setInterval(HoldLimitMs);
    connect(&m_holdLimit, &QTimer::timeout, this, &X11ShortcutGrab::letGo);
    grab(key);
    if (!isGrabbed())
        return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    // The window has the keyboard: what comes next goes to it directly.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
        if (m_holding && window)
            letGo();
    });
}

X11ShortcutGrab::~X11ShortcutGrab()
{
    if (m_holding)
        letGo();
    ungrabAll();
}

// Modifiers as X11 knows them; Super is the modifier Super_L sets (Mod4 on every common
// keymap), Alt the one Alt_L sets.
void X11ShortcutGrab::grab(QKeyCombination key)
{
    Display *display = applicationDisplay();
    xcb_connection_t *connection = applicationXcbConnection();
    const auto keysym = shortcutKeysym(key);
    if (!display || !connection || !keysym)
        return;
    const KeyCode keycode = XKeysymToKeycode(display, *keysym);
    if (keycode == 0)
        return;
    std::uint16_t modifiers = 0;
    const Qt::KeyboardModifiers wanted = key.keyboardModifiers();
    if (wanted & Qt::ShiftModifier)
        modifiers |= XCB_MOD_MASK_SHIFT;
    if (wanted & Qt::ControlModifier)
        modifiers |= XCB_MOD_MASK_CONTROL;
    if (wanted & Qt::AltModifier)
        modifiers |= maskOf(display, XK_Alt_L, XCB_MOD_MASK_1);
    if (wanted & Qt::MetaModifier)
        modifiers |= maskOf(display, XK_Super_L, XCB_MOD_MASK_4);
    const std::uint16_t numLock = maskOf(display, XK_Num_Lock, XCB_MOD_MASK_2);
    m_lockMasks = XCB_MOD_MASK_LOCK | numLock;
    m_root = DefaultRootWindow(display);

    const std::array<std::uint16_t, 4> locks{0, XCB_MOD_MASK_LOCK, numLock,
                                             std::uint16_t(XCB_MOD_MASK_LOCK | numLock)};
    bool granted = true;
    for (const std::uint16_t lock : locks) {
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(connection, 0, m_root, modifiers | lock, keycode,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        // BadAccess: another client holds the key.
        if (xcb_generic_error_t *error = xcb_request_check(connection, cookie)) {
            free(error);
            granted = false;
        }
    }
    m_keycode = keycode;
    m_modifiers = modifiers;
    if (!granted) {
        ungrabAll();
        m_keycode = 0;
    }
}

void X11ShortcutGrab::ungrabAll()
{
    xcb_connection_t *connection = applicationXcbConnection();
    if (!connection || m_keycode == 0)
        return;
    for (const std::uint16_t lock : {std::uint16_t(0), std::uint16_t(XCB_MOD_MASK_LOCK),
                                     std::uint16_t(m_lockMasks & ~XCB_MOD_MASK_LOCK), m_lockMasks})
        xcb_ungrab_key(connection, m_keycode, m_root, m_modifiers | lock);
    xcb_flush(connection);
}

bool X11ShortcutGrab::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Key events reach the root window only through this grab: the shortcut, and what
    // is typed while the keyboard is held.
    const auto *key = static_cast<const xcb_key_press_event_t *>(message);
    if (key->event != m_root)
        return false;
    const bool press = type == XCB_KEY_PRESS;
    const bool isShortcut =
        key->detail == m_keycode && std::uint16_t(key->state & ~m_lockMasks & 0xff) == m_modifiers;
    const bool repeating = m_holding && m_shortcutKeyDown && key->detail == m_keycode;
    if (press && isShortcut && !repeating) {
        take(key->time);
        return true;
    }
    if (repeating) {
        // The shortcut's key repeating while held is no typing.
        if (press)
            return true;
        m_shortcutKeyDown = false;
    }
    record({key->time, key->state, key->detail, press});
    return true;
}

void X11ShortcutGrab::take(std::uint32_t time)
{
    xcb_connection_t *connection = applicationXcbConnection();
    if (!connection)
        return;
    // The press's own grab ends with the key's release; this one lasts until the window
    // has the keyboard.
    xcb_discard_reply(connection, xcb_grab_keyboard(connection, 0, m_root, time,
                                                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)
                                      .sequence);
    xcb_flush(connection);
    m_holding = true;
    m_shortcutKeyDown = true;
    m_recorded.clear();
    m_handedOn = 0;
    m_holdLimit.start();
    emit pressed(QByteArrayLiteral("tarvolin-shortcut_TIME") + QByteArray::number(time));
    if (QGuiApplication::focusWindow())
        letGo();
}

void X11ShortcutGrab::letGo()
{
    m_holdLimit.stop();
    if (!m_holding)
        return;
    m_holding = false;
    if (xcb_connection_t *connection = applicationXcbConnection()) {
        xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
        xcb_flush(connection);
    }
    record({});
}

// Keys come in order; those still on their way when the keyboard was let go of reach the
// root window after it and are handed on as they come.
void X11ShortcutGrab::record(const GrabbedKey &key)
{
    if (key.keycode != 0)
        m_recorded.append(key);
    if (m_holding)
        return;
    const QList<TypedKey> typed =
        typedKeysFromGrab(m_recorded.constData(), std::size_t(m_recorded.size()));
    if (typed.size() > m_handedOn) {
        const QList<TypedKey> fresh = typed.mid(m_handedOn);
        m_handedOn = typed.size();
        emit keysTyped(fresh);
    }
}

} // namespace Tarvolin
