// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The keys a later start held for the running window, on the summons socket. The window
// answers a summons with SummonAnswer at once, then, once it is the active window (or
// after it waited a while), with WindowActiveNotice; a later start that holds the keyboard
// then lets go of it and sends the keys it got meanwhile as one line, and one that holds
// nothing just closes the connection.
//
// Plain POSIX and no C++ library, for the launcher.

#include "keygrab/keyboardgrab.h"

#include <cstddef>

namespace Tarvolin {

inline constexpr char WindowActiveNotice[] = "active\n";

// The line: "keys", then for each key event a space and seven characters, 'p' (press) or
// 'r' (release), the keycode in two and the state in four lower-case hexadecimal digits,
// then "\n". It carries at most TypedKeysLimit events; later ones are dropped, which a
// summons answered within a second never comes near.
inline constexpr std::size_t TypedKeysLimit = 512;
inline constexpr std::size_t TypedKeysLineLimit = 4 + TypedKeysLimit * 8 + 1;

// Writes the line for keys[0, count) (the first TypedKeysLimit of them) into line, which
// holds TypedKeysLineLimit bytes; returns its length, without a terminating NUL.
std::size_t formatTypedKeysLine(const GrabbedKey *keys, std::size_t count, char *line);

enum class TypedKeysLine {
    Incomplete, // no line end yet
    Complete,   // a well-formed line; its keys were read
    Invalid,    // anything else, or longer than TypedKeysLineLimit
};

// Reads the line in data[0, size) into keys (TypedKeysLimit of them) and count. Their time
// is not carried and reads as 0.
TypedKeysLine parseTypedKeysLine(const char *data, std::size_t size, GrabbedKey *keys,
                                 std::size_t &count);

// The later start's side, on the connection of a summons the window took: waits up to
// timeoutMs for the window's notice that it is active, ends the grab (whatever came) and
// sends the keys it held. Without a grab it sends nothing.
void handOverTypedKeys(int socket, KeyboardGrab &grab, int timeoutMs);

} // namespace Tarvolin
