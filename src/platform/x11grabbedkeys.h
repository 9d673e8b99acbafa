// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keyboard/typedkey.h"
#include "keygrab/keyboardgrab.h"

#include <QList>

#include <cstddef>

namespace Tarvolin {

// The key events of a grab of the keyboard as the window's toolkit would have reported
// them, through the keymap of the application's own X connection: each keycode with the
// modifiers and keyboard group of its event. Keys that were already down when the grab
// began (the shortcut that started the program) are left out, and so are the modifiers
// they held, up to their release. Nothing without a Qt application on X11.
QList<TypedKey> typedKeysFromGrab(const GrabbedKey *keys, std::size_t count);

} // namespace Tarvolin
