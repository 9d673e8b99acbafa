// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace Tarvolin {

// Where the key that brings the window up is kept: in the desktop's own shortcut settings,
// where the user sees, changes and removes it, or, on a session whose desktop keeps none
// that this program knows (a plain X11 window manager), in the window's own hold on the
// key.
enum class ShortcutPlace {
    OwnGrab,
    Gnome,    // custom keybindings of GNOME's settings daemon, also for Budgie, Pantheon
    Cinnamon, // Cinnamon's custom keybindings
    Mate,     // MATE's custom keybindings
    Xfce,     // the xfconf channel of Xfce's keyboard shortcuts
    Plasma,   // KDE Plasma's global shortcuts (kglobalaccel), held while the window runs
};

// The place for a session whose XDG_CURRENT_DESKTOP is currentDesktop: its names are
// tried in order, separated by colons, letter case ignored ("ubuntu:GNOME" is GNOME).
ShortcutPlace shortcutPlaceFor(const QString &currentDesktop);

// Where the user changes the key on that desktop, for the box that offers it; empty for
// the window's own hold.
QString shortcutPlaceSettings(ShortcutPlace place);

// The command a desktop runs for the key: the program's path, quoted for the shell-like
// splitting the desktops do (GLib's) when it holds anything but plain characters.
QString shortcutCommand(const QString &programPath);

} // namespace Tarvolin
