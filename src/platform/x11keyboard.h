// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keyboard/keyboardlayout.h"
#include "keyboard/layoutretype.h"

#include <optional>

namespace Tarvolin {

// The keyboard groups of the X server that the application's own connection talks to
// (Qt's xcb platform). Both work on the core keyboard. Without a QGuiApplication, or on
// any platform other than xcb, the first finds nothing and the second does nothing.

// The layout (and variant) of the core keyboard's active XKB group, taken from the
// running keymap's layout list (the root window property _XKB_RULES_NAMES). Nothing
// when the group, the list or the display cannot be read, or the list has no entry
// for the group.
std::optional<KeyboardLayout> activeX11KeyboardLayout();

// Locks the group after the active one, wrapping after the keymap's last group, and
// waits until the server has done it. With one group it locks that group again.
void lockNextX11KeyboardLayout();

// The core keyboard's keymap as the server holds it, with all its groups, and its active
// group, read through xkbcommon's X11 support; null when the display or its keyboard
// extension cannot be reached. It is read afresh at each call (a few requests), so that a
// keymap loaded meanwhile (setxkbmap) is the one used.
LayoutKeymap x11KeyboardKeymap();

} // namespace Tarvolin
