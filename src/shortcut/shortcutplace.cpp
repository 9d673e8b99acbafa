// SPDX-License-Identifier: GPL-3.0-or-later
#include "shortcutplace.h"

#include <QStringList>

#include <algorithm>

namespace Tarvolin {

// Maps a session's desktop names to a ShortcutPlace, and that place to the settings path shown to
// the user; separately turns a program path into a command word. The three functions share no
// state, and a new desktop needs both a name test here and a case in shortcutPlaceSettings.
ShortcutPlace shortcutPlaceFor(const QString &currentDesktop)
{
    // The first known name wins and unknown ones are passed over: in "ubuntu:GNOME", "ubuntu"
    // matches nothing and "gnome" decides.
    for (const QString &name : currentDesktop.split(u':', Qt::SkipEmptyParts)) {
        const QString desktop = name.trimmed().toLower();
        if (desktop == u"gnome" || desktop == u"budgie" || desktop == u"pantheon")
            return ShortcutPlace::Gnome;
        if (desktop == u"x-cinnamon" || desktop == u"cinnamon")
            return ShortcutPlace::Cinnamon;
        if (desktop == u"mate")
            return ShortcutPlace::Mate;
        if (desktop == u"xfce")
            return ShortcutPlace::Xfce;
        if (desktop == u"kde")
            return ShortcutPlace::Plasma;
    }
    return ShortcutPlace::OwnGrab;
}

QString shortcutPlaceSettings(ShortcutPlace place)
{
    switch (place) {
    case ShortcutPlace::Gnome:
        return QStringLiteral("Settings, Keyboard, View and Customize Shortcuts, Custom Shortcuts");
    case ShortcutPlace::Cinnamon:
        return QStringLiteral("System Settings, Keyboard, Shortcuts, Custom Shortcuts");
    case ShortcutPlace::Mate:
        return QStringLiteral("Control Center, Keyboard Shortcuts, Custom Shortcuts");
    case ShortcutPlace::Xfce:
        return QStringLiteral("Settings Manager, Keyboard, Application Shortcuts");
    case ShortcutPlace::Plasma:
        return QStringLiteral("System Settings, Keyboard, Shortcuts, Tarvolin");
    case ShortcutPlace::OwnGrab:
        break;
    }
    return {};
}

QString shortcutCommand(const QString &programPath)
{
    const bool plain = std::all_of(programPath.cbegin(), programPath.cend(), [](QChar c) {
        return c.isLetterOrNumber() || c == u'/' || c == u'.' || c == u'-' || c == u'_';
    });
    // all_of is true for an empty path, so without the second test it would vanish from the
    // command line instead of becoming ''.
    if (plain && !programPath.isEmpty())
        return programPath;
    QString quoted = programPath;
    // Single quotes allow no escape inside them, so each one closes the quoting, adds \' and
    // reopens it: it's becomes 'it'\''s'.
    quoted.replace(u'\'', QLatin1StringView("'\\''"));
    return u'\'' + quoted + u'\'';
}

} // namespace Tarvolin
