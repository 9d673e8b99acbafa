// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QPalette>
#include <QString>

#include <optional>
#include <variant>

// The look a GTK desktop gives its programs (font, colours, icons, the caret's blink,
// the mouse's timing), read from where GTK reads it on X11: the desktop's XSETTINGS
// and GTK's settings.ini files. The window reads it without starting GTK and hands Qt
// what Qt's own GTK theme would have taken from GTK.
namespace Tarvolin {

// One XSETTINGS value: an integer, a string (bytes, UTF-8 by convention) or a colour.
using XSetting = std::variant<qint32, QByteArray, QColor>;
using XSettings = QHash<QByteArray, XSetting>;

// The _XSETTINGS_SETTINGS property of the desktop's settings manager, laid out as the
// XSETTINGS protocol of freedesktop.org has it; nullopt for anything else (cut short, a
// count larger than the data, an unknown type). A name given twice keeps its last value.
std::optional<XSettings> parseXSettings(const QByteArray &property);

// The [Settings] group of a GTK 3 settings.ini file: key = value lines, # comments.
QHash<QByteArray, QByteArray> parseGtkSettingsIni(const QByteArray &file);

// What Qt's GTK theme takes from GTK, with GTK's own defaults where nothing is set.
struct DesktopLook
{
    QString fontName = QStringLiteral("Sans 10"); // Pango's form: "Family [style] size"
    int cursorFlashTime = 1200;                   // milliseconds
    int doubleClickInterval = 400;                // milliseconds
    int startDragDistance = 8;                    // pixels
    int pressAndHoldInterval = 500;               // milliseconds
    QString iconTheme = QStringLiteral("Adwaita");
    QString fallbackIconTheme;
    bool dark = false;

    bool operator==(const DesktopLook &) const = default;
};

// The look from the desktop's settings (which win), the settings.ini files from the
// most important on, and the GTK_THEME variable ("Name" or "Name:variant").
DesktopLook desktopLook(const XSettings &desktop,
                        const QList<QHash<QByteArray, QByteArray>> &settingsFiles,
                        const QByteArray &gtkThemeVariable);

// The application font Qt makes of a Pango font name: the family is all before the last
// space, the whole points after it.
QFont desktopFont(const QString &fontName);

// The palette Qt gives programs on a GTK desktop whose theme is dark.
QPalette darkDesktopPalette();

} // namespace Tarvolin
