// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/windowkeys.h"

namespace Tarvolin {
namespace {

// The modifiers that leave the key's meaning alone: the keypad's, and Shift where the
// key needs it on some layouts ("+" is Shift+= on many).
Qt::KeyboardModifiers withoutKeypad(Qt::KeyboardModifiers modifiers)
{
    return modifiers & ~Qt::KeypadModifier;
}

bool isCtrlChord(Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers held = withoutKeypad(modifiers) & ~Qt::ShiftModifier;
    return held == Qt::ControlModifier;
}

} // namespace

int engineKeyIndex(int key, Qt::KeyboardModifiers modifiers)
{
    // AltGr, Ctrl+Alt and Shift+Alt type characters or switch layouts on some desktops.
    if (withoutKeypad(modifiers) != Qt::AltModifier)
        return -1;
    if (key < Qt::Key_0 || key > Qt::Key_9)
        return -1;
    return key == Qt::Key_0 ? EngineKeyCount - 1 : key - Qt::Key_1;
}

QString engineKeyDigit(int index)
{
    return QString::number((index + 1) % EngineKeyCount);
}

bool isAltAlone(int key, Qt::KeyboardModifiers modifiers)
{
    return key == Qt::Key_Alt && (modifiers & ~Qt::AltModifier) == Qt::NoModifier;
}

bool isZoomInKey(int key, Qt::KeyboardModifiers modifiers)
{
    return (key == Qt::Key_Equal || key == Qt::Key_Plus) && isCtrlChord(modifiers);
}

bool isZoomOutKey(int key, Qt::KeyboardModifiers modifiers)
{
    return key == Qt::Key_Minus && isCtrlChord(modifiers);
}

bool isRetypeKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Pause)
        return withoutKeypad(modifiers) == Qt::NoModifier;
    return key == Qt::Key_R &&
           withoutKeypad(modifiers) == (Qt::ControlModifier | Qt::ShiftModifier);
}

bool isForgetKey(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers held = withoutKeypad(modifiers);
    return key == Qt::Key_Delete && (held == Qt::NoModifier || held == Qt::ShiftModifier);
}

} // namespace Tarvolin
