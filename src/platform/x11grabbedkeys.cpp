// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11grabbedkeys.h"

#include "platform/x11display.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <array>
#include <bitset>
#include <memory>

namespace Tarvolin {
namespace {

// Turns a recorded run of key events into typed keys in two passes over the same array. The first
// finds each keycode that is released before any press of it, and the index of that release. The
// second replays the events, drops releases without a press, clears from each state the modifiers
// such early keys held, and looks up the keysym with what is left. Both passes rely on the events
// being in the order they came.
constexpr std::size_t KeycodeCount = 256;

struct ModifierMapFree
{
    void operator()(XModifierKeymap *map) const { XFreeModifiermap(map); }
};

// The modifier bit each keycode sets while it is down (Shift_L: ShiftMask), 0 for others.
std::array<quint32, KeycodeCount> modifierBits(Display *display)
{
    std::array<quint32, KeycodeCount> bits{};
    const std::unique_ptr<XModifierKeymap, ModifierMapFree> map(XGetModifierMapping(display));
    if (!map)
        return bits;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            // The map is eight rows of max_keypermod keycodes, unused places being 0: with 4 to a
            // row, the second key of modifier 2 is at index 9.
            const KeyCode keycode = map->modifiermap[modifier * map->max_keypermod + i];
            if (keycode != 0)
                bits[keycode] |= 1u << modifier;
        }
    }
    return bits;
}

} // namespace

QList<TypedKey> typedKeysFromGrab(const GrabbedKey *keys, std::size_t count)
{
    QList<TypedKey> typed;
    Display *display = applicationDisplay();
    if (!display || count == 0)
        return typed;
    const std::array<quint32, KeycodeCount> modifierOf = modifierBits(display);
    // A key released before any press of it was down when the grab began.
    std::bitset<KeycodeCount> down;
    std::bitset<KeycodeCount> heldFromBefore;
    std::array<std::size_t, KeycodeCount> releasedAt{};
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t keycode = keys[i].keycode;
        if (keys[i].pressed) {
            down.set(keycode);
        } else if (!down.test(keycode) && !heldFromBefore.test(keycode)) {
            heldFromBefore.set(keycode);
            releasedAt[keycode] = i;
        } else {
            down.reset(keycode);
        }
    }
    // The replay starts with no key down: a key left down by the first pass would make its early
    // release look like the end of a typed press.
    down.reset();
    for (std::size_t i = 0; i < count; ++i) {
        const GrabbedKey &key = keys[i];
        if (key.pressed) {
            down.set(key.keycode);
        } else if (!down.test(key.keycode)) {
            continue;
        } else {
            down.reset(key.keycode);
        }
        quint32 state = key.state;
        for (std::size_t keycode = 0; keycode < KeycodeCount; ++keycode) {
            // With a modifier key's early release at index 3, events 0 to 2 lose its bit and later
            // ones keep their state as reported.
            if (heldFromBefore.test(keycode) && i < releasedAt[keycode])
                state &= ~modifierOf[keycode];
        }
        unsigned int consumed = 0;
        KeySym keysym = NoSymbol;
        // The keyboard group travels in state above the eight modifier bits, so the clearing above
        // leaves it in place for this lookup.
        XkbLookupKeySym(display, key.keycode, state, &consumed, &keysym);
        typed.append(
            typedKeyFromKeysym(static_cast<quint32>(keysym), state, key.pressed, key.keycode));
    }
    return typed;
}

} // namespace Tarvolin
