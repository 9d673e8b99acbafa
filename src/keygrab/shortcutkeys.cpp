// SPDX-License-Identifier: GPL-3.0-or-later
#include "keygrab/shortcutkeys.h"

namespace Tarvolin {

namespace {

// The keysyms (X11/keysymdef.h, XF86keysym.h) a shortcut is made of.
// Control_L to Hyper_R: Control, Meta, Alt, Super and Hyper, left and right, and between
// them the two locks, which are not.
constexpr std::uint32_t ControlLeft = 0xffe3;
constexpr std::uint32_t HyperRight = 0xffee;
constexpr std::uint32_t CapsLock = 0xffe5;
constexpr std::uint32_t ShiftLock = 0xffe6;
constexpr std::uint32_t FunctionFirst = 0xffbe; // F1
constexpr std::uint32_t FunctionLast = 0xffe0;  // F35
// Vendor keysyms: media, volume, brightness, launch keys and their kin.
constexpr std::uint32_t VendorFirst = 0x10080000;
constexpr std::uint32_t VendorLast = 0x1008ffff;
// Keys of the misc group that neither type nor edit.
constexpr std::uint32_t NonTypingKeys[] = {
    0xff13, // Pause
    0xff14, // Scroll_Lock
    0xff15, // Sys_Req
    0xff61, // Print
    0xff62, // Execute
    0xff67, // Menu
    0xff68, // Find
    0xff69, // Cancel
    0xff6a, // Help
    0xff6b, // Break
};

} // namespace

bool isShortcutKeysym(std::uint32_t keysym)
{
    if ((keysym >= ControlLeft && keysym <= HyperRight && keysym != CapsLock &&
         keysym != ShiftLock) ||
        (keysym >= FunctionFirst && keysym <= FunctionLast) ||
        (keysym >= VendorFirst && keysym <= VendorLast))
        return true;
    for (const std::uint32_t key : NonTypingKeys) {
        if (keysym == key)
            return true;
    }
    return false;
}

bool isShortcutHeld(const std::uint8_t (&keysDown)[KeymapBytes], const KeyboardMapping &mapping)
{
    if (!mapping.keysyms || mapping.keysymsPerKeycode == 0)
        return false;
    for (std::size_t keycode = 0; keycode < KeymapBytes * 8; ++keycode) {
        if (!(keysDown[keycode / 8] & (1U << (keycode % 8))) || keycode < mapping.firstKeycode)
            continue;
        const std::size_t at = (keycode - mapping.firstKeycode) * mapping.keysymsPerKeycode;
        if (at < mapping.count && isShortcutKeysym(mapping.keysyms[at]))
            return true;
    }
    return false;
}

} // namespace Tarvolin
