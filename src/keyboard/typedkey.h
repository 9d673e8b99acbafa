// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace Tarvolin {

// One key event as the window's toolkit reports it on X11: what the window needs to type a
// key that reached it some other way (the keys a user typed while the program started)
// into itself as if it had been typed there.
struct TypedKey
{
    bool pressed = true; // a press; else a release
    int key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
    QString text;
    quint32 keycode = 0; // the X keycode, the event's native scan code
    quint32 keysym = 0;  // the X keysym, the event's native virtual key
    quint32 state = 0;   // the X modifier state, the event's native modifiers

    friend bool operator==(const TypedKey &, const TypedKey &) = default;
};

// The key event for an X keysym with the X modifier state at the key (Shift, Lock,
// Control, Mod1 as Alt, Mod4 as Meta): the key code and text as the toolkit gives them.
// Keys that type a character carry its upper-case form as key code and the character as
// text, Control turning letters into control characters; the editing and navigation keys
// carry their own key code and the text of their character, if any (Enter "\r",
// Backspace "\b", Esc "\x1b"); a keysym of neither kind gives Qt::Key_unknown.
TypedKey typedKeyFromKeysym(quint32 keysym, quint32 state, bool pressed, quint32 keycode = 0);

// The keys as the toolkit's compose input method turns live ones into text: a dead key or a
// Compose sequence (xkbcommon's compose table for the locale of LC_ALL, LC_CTYPE or LANG, as
// the toolkit picks it) becomes one key press that carries the composed text, on its last
// key; the other presses of a sequence, and the key that cancels one, type nothing and are
// left out. Releases pass unchanged. Without a table for the locale the keys stay as they
// are.
QList<TypedKey> composeTypedKeys(const QList<TypedKey> &keys);

// The same through the compose table composeTable, in the Compose file format.
QList<TypedKey> composeTypedKeys(const QList<TypedKey> &keys, const QByteArray &composeTable);

} // namespace Tarvolin
