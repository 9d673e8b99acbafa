// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <Qt>

namespace Tarvolin {

// The keys the query box gives a meaning of its own beyond typing.

// Alt+1 … Alt+9 and Alt+0 press the first ten engine buttons.
inline constexpr int EngineKeyCount = 10;

// The engine button, 0 to 9, that the key pressed with these modifiers stands for, or -1.
// The digits of the top row and of the keypad count alike; Alt must be the only modifier.
int engineKeyIndex(int key, Qt::KeyboardModifiers modifiers);

// The digit that, with Alt, presses engine button index (0 to 9): "1" … "9", "0".
QString engineKeyDigit(int index);

// Alt pressed on its own, which shows the digits of the engine buttons.
bool isAltAlone(int key, Qt::KeyboardModifiers modifiers);

// Ctrl+= and Ctrl++ zoom in, Ctrl+- zooms out, with the keys of the top row or the keypad.
bool isZoomInKey(int key, Qt::KeyboardModifiers modifiers);
bool isZoomOutKey(int key, Qt::KeyboardModifiers modifiers);

// Pause, or Ctrl+Shift+R for keyboards without Pause: re-types the query in the next
// keyboard layout. Ctrl+Shift+R counts in any layout: with Ctrl held the toolkit reports
// the Latin letter of the key.
bool isRetypeKey(int key, Qt::KeyboardModifiers modifiers);

// Delete, or Shift+Delete, with the keys of the main block or the keypad: in the history
// and the suggestions it forgets the selected entry. In the query box only Shift+Delete
// does, and only while the box holds a suggestion walked to with Up or Down.
bool isForgetKey(int key, Qt::KeyboardModifiers modifiers);

} // namespace Tarvolin
