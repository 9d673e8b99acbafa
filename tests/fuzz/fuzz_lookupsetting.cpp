// SPDX-License-Identifier: GPL-3.0-or-later
// The settings look-up on any lines. The first line that contains the key decides (a plain
// scan with ContainsText), parsing reads every field by that look-up or fails on the colour
// alone, and settings written to the file and read again come back equal unless a caption
// holds the key of a later line, where that line's look-up stops early by design.
#include "appearance/settings.h"
#include "fuzz/fuzzsupport.h"
#include "textfiles/textlistfile.h"
#include "textfiles/textmatch.h"

#include <array>

using namespace Tarvolin;

namespace {

const QString fallback = QStringLiteral("fallback");

QString referenceLookup(const QStringList &lines, const QString &key)
{
    for (const QString &line : lines) {
        if (ContainsText(line, key)) {
            const qsizetype equals = line.indexOf(u'=');
            return equals < 0 ? fallback : line.sliced(equals + 1);
        }
    }
    return fallback;
}

// The fields in the order the file holds them, each with its key.
std::array<std::pair<QString, QString>, 7> keyedFields(const AppearanceSettings &settings)
{
    return {{
        {QStringLiteral("Color1"), ColorToText(settings.windowColor)},
        {QStringLiteral("ButtonColor"), settings.buttonColor},
        {QStringLiteral("ButtonEdit"), settings.buttonEdit},
        {QStringLiteral("ButtonPage"), settings.buttonPage},
        {QStringLiteral("ButtonSave"), settings.buttonSave},
        {QStringLiteral("ButtonClose"), settings.buttonClose},
        {QStringLiteral("ButtonFolder"), settings.buttonFolder},
    }};
}

bool captionHoldsALaterKey(const AppearanceSettings &settings)
{
    const auto fields = keyedFields(settings);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        for (std::size_t later = i + 1; later < fields.size(); ++later) {
            if (ContainsText(fields[i].second, fields[later].first))
                return true;
        }
    }
    return false;
}

QStringList fieldTexts(const AppearanceSettings &settings)
{
    QStringList texts;
    for (const auto &[key, value] : keyedFields(settings))
        texts.append(value);
    return texts;
}

void checkParse(const QStringList &lines)
{
    AppearanceSettings parsed;
    try {
        parsed = parseSettings(lines, AppearanceSettings{});
    } catch (const ConvertError &) {
        // Only the colour can fail, and only when its text is no colour.
        const QString colour = LookupSetting(lines, QStringLiteral("Color1"), fallback);
        FUZZ_EXPECT(colour != fallback);
        return;
    }
    const auto fields = keyedFields(parsed);
    const auto defaults = keyedFields(AppearanceSettings{});
    FUZZ_EXPECT_EQ(parsed.windowColor,
                   TextToColor(LookupSetting(lines, defaults[0].first, defaults[0].second)));
    for (std::size_t i = 1; i < fields.size(); ++i)
        FUZZ_EXPECT_EQ(fields[i].second,
                       LookupSetting(lines, defaults[i].first, defaults[i].second));

    // Written at shutdown, read at the next start; the file drops NUL, and holds half a
    // surrogate pair as "?".
    const QString saved = JoinLines(settingsFileLines(parsed));
    const QStringList reloaded = SplitLines(decodeTextFile(textFileBytes(saved)));
    FUZZ_EXPECT_EQ(reloaded.size(), qsizetype{7});
    const AppearanceSettings again = parseSettings(reloaded, AppearanceSettings{});
    AppearanceSettings stored = parsed;
    for (QString *caption : {&stored.buttonColor, &stored.buttonEdit, &stored.buttonPage,
                             &stored.buttonSave, &stored.buttonClose, &stored.buttonFolder})
        *caption = QString::fromUtf8(caption->toUtf8()).remove(QChar(u'\0'));
    if (!captionHoldsALaterKey(stored))
        FUZZ_EXPECT_EQ(fieldTexts(again), fieldTexts(stored));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first line is the key, the rest the lines of a settings file.
    QStringList lines = SplitLines(Fuzz::textFromBytes(data, size));
    const QString key = lines.isEmpty() ? QString() : lines.takeFirst();

    FUZZ_EXPECT_EQ(LookupSetting(lines, key, fallback), referenceLookup(lines, key));
    checkParse(lines);
    return 0;
}
