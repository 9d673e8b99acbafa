// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether the keys held down when the program starts are a shortcut's. A start from a
// desktop shortcut finds the shortcut's keys still down: a modifier other than Shift
// (Super, Ctrl, Alt, Meta, Hyper) or a key that types nothing (a function key, a media
// key). Anything else down (letters, Shift, AltGr, Return) is a person typing, into
// another program, while a script or a timer starts this one: that start must not take
// the keyboard.
//
// Plain C-style code, for the launcher's holder of the keyboard.

#include <cstddef>
#include <cstdint>

namespace Tarvolin {

// The keys down as the X server reports them (QueryKeymap): bit k of the 32 bytes is
// keycode k.
inline constexpr std::size_t KeymapBytes = 32;

// The keyboard map as the X server reports it (GetKeyboardMapping): keysymsPerKeycode
// keysyms for each keycode from firstKeycode on, count keysyms in all.
struct KeyboardMapping
{
    const std::uint32_t *keysyms = nullptr;
    std::size_t count = 0;
    std::uint8_t firstKeycode = 0;
    std::uint8_t keysymsPerKeycode = 0;
};

// Whether a key with this keysym is one of a shortcut's.
bool isShortcutKeysym(std::uint32_t keysym);

// Whether any key down is one of a shortcut's, read by its first keysym (its symbol
// without modifiers); a key the map does not cover counts as none.
bool isShortcutHeld(const std::uint8_t (&keysDown)[KeymapBytes], const KeyboardMapping &mapping);

} // namespace Tarvolin
