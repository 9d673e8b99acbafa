#include "appearance/settings.h"

#include "textfiles/textmatch.h"

namespace Tarvolin {

namespace {

const QString colorKey = QStringLiteral("Color1");
const QString buttonColorKey = QStringLiteral("ButtonColor");
const QString buttonEditKey = QStringLiteral("ButtonEdit");
const QString buttonPageKey = QStringLiteral("ButtonPage");
const QString buttonSaveKey = QStringLiteral("ButtonSave");
const QString buttonCloseKey = QStringLiteral("ButtonClose");
const QString buttonFolderKey = QStringLiteral("ButtonFolder");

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
        const qsizetype equals = SeparatorPosition(line, u'=');
        return equals > 0 ? line.mid(equals) : defaultValue;
    }
    return defaultValue;
}

AppearanceSettings ParseSettings(const QStringList &lines, const AppearanceSettings &defaults)
{
    AppearanceSettings result;
    result.windowColor =
        TextToColor(LookupSetting(lines, colorKey, ColorToText(defaults.windowColor)));
    result.buttonColor = LookupSetting(lines, buttonColorKey, defaults.buttonColor);
    result.buttonEdit = LookupSetting(lines, buttonEditKey, defaults.buttonEdit);
    result.buttonPage = LookupSetting(lines, buttonPageKey, defaults.buttonPage);
    result.buttonSave = LookupSetting(lines, buttonSaveKey, defaults.buttonSave);
    result.buttonClose = LookupSetting(lines, buttonCloseKey, defaults.buttonClose);
    result.buttonFolder = LookupSetting(lines, buttonFolderKey, defaults.buttonFolder);
    return result;
}

QStringList SettingsLines(const AppearanceSettings &settings)
{
    return {
        settingLine(colorKey, ColorToText(settings.windowColor)),
        settingLine(buttonColorKey, settings.buttonColor),
        settingLine(buttonEditKey, settings.buttonEdit),
        settingLine(buttonPageKey, settings.buttonPage),
        settingLine(buttonSaveKey, settings.buttonSave),
        settingLine(buttonCloseKey, settings.buttonClose),
        settingLine(buttonFolderKey, settings.buttonFolder),
    };
}

} // namespace Tarvolin
