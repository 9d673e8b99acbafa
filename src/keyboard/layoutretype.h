// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <memory>

struct xkb_keymap;

namespace Tarvolin {

// An XKB keymap with all its groups (one layout each), shared, and the group the
// keyboard types with. A null keymap has no layouts.
class LayoutKeymap final
{
public:
    LayoutKeymap() = default;
    // Takes over keymap (null or a keymap xkbcommon handed out).
    LayoutKeymap(xkb_keymap *keymap, int activeLayout);

    // The keymap xkbcommon compiles from rule names, with the default rules and model:
    // layouts "us,ru", variants ",phonetic" (one entry per layout, may be empty). Null
    // when a name is unknown or the keyboard data cannot be read.
    static LayoutKeymap fromNames(const QString &layouts, const QString &variants = {},
                                  int activeLayout = 0);

    // The same keymap, shared, with another group active.
    LayoutKeymap withActiveLayout(int activeLayout) const;

    bool isNull() const { return !m_keymap; }
    xkb_keymap *keymap() const { return m_keymap.get(); }
    // The number of groups, 0 for a null keymap.
    int layoutCount() const;
    // The group the keyboard types with, within 0 … layoutCount() - 1.
    int activeLayout() const;
    // The group a layout switch goes to: the one after the active group, wrapping.
    int nextLayout() const;

private:
    std::shared_ptr<xkb_keymap> m_keymap;
    int m_activeLayout = 0;
};

// The text typed again in layout `to` with the keys that typed it in layout `from`:
// each character becomes what its key gives at the same shift level in `to`.
//
// The key of a character is the first that gives it in `from`, keys of the keymap in
// the order of their keycodes (the main block of a PC keyboard first), without AltGr
// (levels 1 and 2) before any key with AltGr. So "," is the comma key, not the keypad's,
// and "<" on a US keyboard is Shift+comma. A dead key gives the spacing form of its
// accent ("^" for dead_circumflex) in either layout, never a dead character.
//
// A character stays as it is when no key of `from` gives it (an emoji, "ß" in a US
// layout), or when its key gives no character at that level in `to`. Keys that `to`
// leaves undefined type as in the keymap (Space in every group). Characters are whole
// code points, surrogate pairs included; a lone surrogate stays. Layouts out of range,
// or a null keymap, leave the text unchanged.
QString retypeInLayout(const LayoutKeymap &keymap, int from, int to, QStringView text);

} // namespace Tarvolin
