// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeyCombination>
#include <QString>

#include <cstdint>
#include <optional>

namespace Tarvolin {

// The key that brings the window up while settings.txt names none: Super and J, which
// the default shortcuts of GNOME, KDE Plasma, Xfce, Cinnamon and MATE all leave free,
// and which no program's own shortcuts use (Super belongs to the desktop).
inline constexpr QKeyCombination DefaultShortcut(Qt::MetaModifier, Qt::Key_J);

// The shortcut written as Qt's portable key text ("Meta+J"), one key with its modifiers;
// nothing when the text names no key, more than one, or a key that may not be a shortcut
// (shortcutAllowed). Surrounding spaces are ignored, letter case is not significant.
std::optional<QKeyCombination> parseShortcut(const QString &text);

// Qt's portable key text of the key, as settings.txt holds it ("Meta+J").
QString shortcutText(QKeyCombination key);

// The key as the user reads it on the keyboard: Super in place of Qt's Meta ("Super+J").
QString shortcutDisplayName(QKeyCombination key);

// Whether the key may bring the window up from anywhere: a key that types nothing (a
// function or media key) with any modifiers, else a key held with Super, or with Ctrl and
// Alt together. A character key alone or with Shift would take that character from every
// program; Alt alone, Ctrl alone and Shift with either are the keys that programs, and
// this window, give meanings of their own (Alt+1 presses an engine button, Ctrl+= zooms,
// Ctrl+Shift+R re-types the query, Ctrl+V pastes), which a key held from anywhere would
// take from them.
bool shortcutAllowed(QKeyCombination key);

// The key as GTK writes accelerators, which GNOME, Cinnamon, MATE and Xfce keep
// ("<Super>j"); empty for a key without an X key name.
QString gtkAccelerator(QKeyCombination key);
// The key of a GTK accelerator text; nothing when it names no key this program binds.
std::optional<QKeyCombination> parseGtkAccelerator(const QString &accelerator);

// The X key symbol of the key without its modifiers (XK_j for Meta+J); nothing when the
// key has no X name.
std::optional<std::uint32_t> shortcutKeysym(QKeyCombination key);

} // namespace Tarvolin
