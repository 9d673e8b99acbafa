// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shortcut/shortcutplace.h"

#include <QKeyCombination>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Tarvolin {

// The desktop's own shortcut settings, holding one entry of this program's: the key that
// runs it. The entry shows in the desktop's settings, where the user changes or removes it.
class ShortcutStore
{
public:
    virtual ~ShortcutStore() = default;

    // Whether the desktop's settings can be read and written here (their schema installed).
    virtual bool isAvailable() = 0;
    // The key of the program's entry; nothing when there is none (or it has no key).
    virtual std::optional<QKeyCombination> boundKey() = 0;
    // Makes the entry run command on key; false when the settings could not be written.
    virtual bool bind(QKeyCombination key, const QString &command) = 0;
    // Removes the entry, if there is one.
    virtual void unbind() = 0;

    // A desktop whose shortcuts act only while the program runs tells it of each press
    // instead of starting it: pressed is called with the press's launch identifier (its
    // time). The others start the program, which then summons the running window.
    virtual void listen(std::function<void(const QByteArray &startupId)> pressed)
    {
        Q_UNUSED(pressed);
    }

    // Calls changed whenever the desktop's shortcut settings may have changed (the user
    // changed or removed the key there), as the desktop's settings service announces it on
    // the session bus; nothing where it announces nothing.
    virtual void watch(std::function<void()> changed) { Q_UNUSED(changed); }
};

// The store of place: GSettings through the gsettings program, xfconf through
// xfconf-query, each run without a shell, KDE Plasma's kglobalaccel on the session bus;
// null for the window's own hold. command: what
// the entry runs, by which an entry of this program's is found where the desktop names
// entries by their key (Xfce).
std::unique_ptr<ShortcutStore> makeShortcutStore(ShortcutPlace place, const QString &command);

} // namespace Tarvolin
