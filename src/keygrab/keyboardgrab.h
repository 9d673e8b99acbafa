// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The launcher's hold on the keyboard. A user who starts the program by a shortcut types
// the query at once, long before the window exists; without a grab those first keys go to
// whatever had the focus. The launcher takes the keyboard within a few milliseconds of its
// start, and the window collects the keys once it has the focus, to type them into itself.
//
// Only a start the user made with the keyboard takes it: one of the shortcut's keys is
// still down when the program starts (shortcutkeys.h). A start made by a script, at login
// or by a timer finds no such key down and takes nothing, even while the user types into
// another program, so that what is typed there stays there.
//
// The keyboard is held by a child process of its own, in a process group of its own, that
// lets go after five seconds whatever the launcher does: a launcher that is stopped (by a
// signal, or by a write to a terminal it may not write to) cannot keep the keyboard, and
// the X server frees it when the child's connection goes. Keys held when that limit passed
// are dropped, never typed later.
//
// Plain C-style code without the C++ library, for the launcher: libxcb is loaded at run
// time, so a machine without it, or a start without an X server, only goes without the
// grab.

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace Tarvolin {

// One key event of the grab, as the X server reported it.
struct GrabbedKey
{
    std::uint32_t time = 0;  // the server's time of the event, in ms
    std::uint16_t state = 0; // the modifiers, buttons and keyboard group at the event
    std::uint8_t keycode = 0;
    bool pressed = false; // a press; else a release
};

// The most key events one grab hands on; later ones are dropped, which five seconds of
// typing ahead never reach.
inline constexpr std::size_t GrabbedKeyLimit = 2048;

// The longest the keyboard is held, from the moment it was taken: a start that hangs (a
// window that never shows, a running window that does not answer, a launcher that is
// stopped) must not keep it from the user. A working start ends the grab long before.
inline constexpr int GrabHoldLimitMs = 5000;
// A window manager makes a window active within milliseconds: a window that keys are held
// for takes them after this even when it is not active yet, so that one that refuses never
// keeps the user's keyboard.
inline constexpr int ActivationWaitMs = 1000;

// Every piece of the grab's state lives in the object, and nothing in globals: the window
// module finishes the grab that the launcher started, each with its own copy of this code.
class KeyboardGrab final
{
public:
    KeyboardGrab() = default;
    ~KeyboardGrab();
    KeyboardGrab(const KeyboardGrab &) = delete;
    KeyboardGrab &operator=(const KeyboardGrab &) = delete;

    // Starts the child that takes the keyboard of the X server displayName (null: $DISPLAY)
    // when a shortcut's key is down, and returns once the child has made its first try (after half
    // a second at most), so that the start gives way to it. While another client holds the keyboard
    // (the desktop's shortcut handler until the shortcut's keys are released) the child tries again
    // for up to half a second. The keyboard is let go of GrabHoldLimitMs after it was taken at the
    // latest. Call it while the process has a single thread. Does nothing when it was started
    // before.
    void start(const char *displayName);

    // Whether the grab may be held: start was called, finish was not, and the child has
    // not settled on holding nothing. The window waits for the focus only then.
    bool isActive();

    // Ends the grab: the keyboard is released, and the key events the server reported to
    // it up to that moment are copied to keys, in order, up to capacity of them (keys may
    // be null with capacity 0 to drop them). None once the hold limit had passed. Returns
    // how many were copied. Later calls return 0. Safe when start was never called.
    std::size_t finish(GrabbedKey *keys, std::size_t capacity);

private:
    bool m_started = false;
    bool m_finished = false;
    pid_t m_holder = -1; // the child that holds the keyboard
    int m_socket = -1;   // to the child: "f" asks for the keys; closing it drops them
};

} // namespace Tarvolin
