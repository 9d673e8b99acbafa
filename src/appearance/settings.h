// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appearance/defaults.h"
#include "appearance/tcolor.h"

#include <QString>
#include <QStringList>

namespace Tarvolin {

// The lines of settings.txt that are read: the program writes seven, and a file made by
// hand has no use for more; a file of millions of lines is read no further.
inline constexpr qsizetype SettingsFileLinesRead = 1000;

// The first line that contains the key decides: the text after its first "=",
// or the default when that line has none.
QString LookupSetting(const QStringList &lines, const QString &key, const QString &defaultValue);

// What settings.txt stores. The defaults are the window's captions and colour as it
// is created.
struct AppearanceSettings
{
    TColor windowColor = DefaultWindowColor;
    QString buttonColor = QStringLiteral("Color");
    QString buttonEdit = QStringLiteral("Edit");
    QString buttonPage = QStringLiteral("Page");
    QString buttonSave = QStringLiteral("Save");
    QString buttonClose = QStringLiteral("Close");
    QString buttonFolder = QStringLiteral("Folder");
};

// Reads the colour first (throws ConvertError on a bad colour, before any caption
// is read), then the six captions in file order; missing keys keep the defaults.
AppearanceSettings parseSettings(const QStringList &lines, const AppearanceSettings &defaults);
// The seven lines written at shutdown, in their fixed order.
QStringList settingsFileLines(const AppearanceSettings &settings);

} // namespace Tarvolin
