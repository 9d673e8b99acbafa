// SPDX-License-Identifier: GPL-3.0-or-later
#include "appearance/settings.h"

#include "textfiles/textmatch.h"

namespace Tarvolin {

namespace {

// Turns key=value lines into AppearanceSettings and back. Both directions share these key
// constants, so after a key is changed here, older files no longer match it and that setting falls
// back to its default. parseSettings looks up each key separately, so the lines may stand in
// another order than settingsFileLines writes.
const QString ColorKey = QStringLiteral("Color1");
const QString ButtonColorKey = QStringLiteral("ButtonColor");
const QString ButtonEditKey = QStringLiteral("ButtonEdit");
const QString ButtonPageKey = QStringLiteral("ButtonPage");
const QString ButtonSaveKey = QStringLiteral("ButtonSave");
const QString ButtonCloseKey = QStringLiteral("ButtonClose");
const QString ButtonFolderKey = QStringLiteral("ButtonFolder");

QString settingLine(const QString &key, const QString &value)
{
    return key + QLatin1Char('=') + value;
}

} // namespace

QString LookupSetting(const QStringList &lines, const QString &key, const QString &defaultValue)
{
    for (const QString &line : lines) {
        if (!ContainsText(line, key))
            continue;
        // The position counts from 1, with 0 for no "=", so it is also the index just after the
        // sign: "ButtonEdit=a=b" gives 11, and mid(11) is "a=b". "ButtonEdit=" gives an empty
        // caption, not the default.
        const qsizetype equals = separatorPosition(line, u'=');
        return equals > 0 ? line.mid(equals) : defaultValue;
    }
    return defaultValue;
}

AppearanceSettings parseSettings(const QStringList &lines, const AppearanceSettings &defaults)
{
    AppearanceSettings result;
    // The default goes through its text form, so TextToColor handles it like a stored value.
    // Unlike a caption, an empty colour value throws.
    result.windowColor =
        TextToColor(LookupSetting(lines, ColorKey, ColorToText(defaults.windowColor)));
    result.buttonColor = LookupSetting(lines, ButtonColorKey, defaults.buttonColor);
    result.buttonEdit = LookupSetting(lines, ButtonEditKey, defaults.buttonEdit);
    result.buttonPage = LookupSetting(lines, ButtonPageKey, defaults.buttonPage);
    result.buttonSave = LookupSetting(lines, ButtonSaveKey, defaults.buttonSave);
    result.buttonClose = LookupSetting(lines, ButtonCloseKey, defaults.buttonClose);
    result.buttonFolder = LookupSetting(lines, ButtonFolderKey, defaults.buttonFolder);
    return result;
}

QStringList settingsFileLines(const AppearanceSettings &settings)
{
    return {
        settingLine(ColorKey, ColorToText(settings.windowColor)),
        settingLine(ButtonColorKey, settings.buttonColor),
        settingLine(ButtonEditKey, settings.buttonEdit),
        settingLine(ButtonPageKey, settings.buttonPage),
        settingLine(ButtonSaveKey, settings.buttonSave),
        settingLine(ButtonCloseKey, settings.buttonClose),
        settingLine(ButtonFolderKey, settings.buttonFolder),
    };
}

} // namespace Tarvolin
