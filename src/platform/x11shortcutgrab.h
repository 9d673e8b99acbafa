// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keyboard/typedkey.h"
#include "keygrab/keyboardgrab.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QTimer>

#include <cstdint>

namespace Tarvolin {

// The window's own hold on the key that brings it up, on a session whose desktop keeps no
// shortcuts of its own (a plain X11 window manager): the key is grabbed on the root window
// with every combination of Caps Lock and Num Lock. A press takes the whole keyboard from
// that moment, so that what the user types next is neither lost nor sent to the program
// that had it, until the window is active (a second at most); those keys then come as
// keysTyped, in order, without the shortcut's own keys.
class X11ShortcutGrab final : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(X11ShortcutGrab)

public:
    // Grabs key; isGrabbed says whether the X server granted it (another client may hold it).
    explicit X11ShortcutGrab(QKeyCombination key, QObject *parent = nullptr);
    ~X11ShortcutGrab() override;

    bool isGrabbed() const { return m_keycode != 0; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    // The key was pressed; startupId carries the press's time, as a launch's does.
    void pressed(const QByteArray &startupId);
    // The keys typed from the press until the window took the keyboard.
    void keysTyped(const QList<TypedKey> &keys);

private:
    void grab(QKeyCombination key);
    void ungrabAll();
    void take(std::uint32_t time);
    void letGo();
    void record(const GrabbedKey &key);

    std::uint8_t m_keycode = 0;
    std::uint16_t m_modifiers = 0;
    std::uint16_t m_lockMasks = 0; // Caps Lock and Num Lock, which the press may carry
    std::uint32_t m_root = 0;
    // From a press until the window is active: the keyboard is held, the keys recorded.
    bool m_holding = false;
    bool m_shortcutKeyDown = false;
    QList<GrabbedKey> m_recorded;
    qsizetype m_handedOn = 0;
    QTimer m_holdLimit;
};

} // namespace Tarvolin
