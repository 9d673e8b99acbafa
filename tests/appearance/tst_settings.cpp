// SPDX-License-Identifier: GPL-3.0-or-later
#include "appearance/settings.h"

#include <QTest>

using namespace Tarvolin;

// Checks how appearance settings are looked up in lines of text, parsed into AppearanceSettings
// and written back. LookupSetting() is tested alone first, since its loose matching explains the
// odder results of parseSettings(). Later tests cover defaults, colour errors, the order of
// written lines and a full trip through settingsFileLines() and back. Settings are compared
// through fields(), and translated() supplies values that differ from the defaults in each field.
Q_DECLARE_METATYPE(AppearanceSettings)

namespace {

// The seven stored values, the colour as its raw number, for readable comparisons.
QStringList fields(const AppearanceSettings &s)
{
    // The order matches that of the written lines. A setting added to the struct has to be added
    // here too, or the comparisons will not notice it.
    return {QString::number(s.windowColor, 16),
            s.buttonColor,
            s.buttonEdit,
            s.buttonPage,
            s.buttonSave,
            s.buttonClose,
            s.buttonFolder};
}

AppearanceSettings translated()
{
    AppearanceSettings s;
    s.windowColor = 0x002C4DBE;
    s.buttonColor = QStringLiteral("Farbe");
    s.buttonEdit = QStringLiteral("Bearbeiten");
    s.buttonPage = QStringLiteral("Seite");
    s.buttonSave = QStringLiteral("Speichern");
    s.buttonClose = QStringLiteral("Schlie\u00DFen");
    s.buttonFolder = QStringLiteral("Ordner");
    return s;
}

} // namespace

class TestSettings final : public QObject
{
    Q_OBJECT

private slots:
    void lookupTakesTheFirstLineThatContainsTheKey_data();
    void lookupTakesTheFirstLineThatContainsTheKey();
    void parsingFillsEverySettingFromItsKey();
    void missingKeysKeepTheGivenDefaults();
    void colourIsKeptAsWrittenWithoutResolving();
    void badColourFailsTheWholeParse_data();
    void badColourFailsTheWholeParse();
    void writtenLinesHaveTheFixedOrder();
    void writtenSettingsReadBack_data();
    void writtenSettingsReadBack();
};

void TestSettings::lookupTakesTheFirstLineThatContainsTheKey_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    const QString key = QStringLiteral("ButtonEdit");
    // Qt Test stores a plain literal in a row as a QString, so it fits the column type.
    QTest::newRow("no lines") << QStringList{} << key << "default";
    QTest::newRow("plain line") << QStringList{"ButtonEdit=Go"} << key << "Go";
    // The key is found inside "MyButtonEditor", and that line wins over the exact one after it.
    QTest::newRow("containment, not the key itself")
        << QStringList{"MyButtonEditor=Go", "ButtonEdit=Later"} << key << "Go";
    // The first line with the key settles the lookup even when it has no value; the search does
    // not go on.
    QTest::newRow("line without equals gives the default, later value ignored")
        << QStringList{"ButtonEdit", "ButtonEdit=Later"} << key << "default";
    QTest::newRow("empty value") << QStringList{"ButtonEdit="} << key << "";
    QTest::newRow("only the first equals separates")
        << QStringList{"ButtonEdit=Seite=2"} << key << "Seite=2";
    QTest::newRow("key in other letter case") << QStringList{"buttonedit=Farbe"} << key << "Farbe";
    QTest::newRow("nothing trimmed")
        << QStringList{"  ButtonEdit =  Go  "} << key << QStringLiteral("  Go  ");
    // The whole line is searched, value included, so the ButtonColor line answers for ButtonEdit
    // with its own value.
    QTest::newRow("key only in the value")
        << QStringList{"ButtonColor=ButtonEdit", "ButtonEdit=Edit"} << key << "ButtonEdit";
    // The value starts after the line's first equals sign, not after the key, which is why the key
    // itself is part of the result.
    QTest::newRow("equals before the key")
        << QStringList{"x=ButtonEdit=y"} << key << "ButtonEdit=y";
    QTest::newRow("other lines skipped")
        << QStringList{"", "Color1=clRed", "garbage", "ButtonEdit=E"} << key << "E";
    QTest::newRow("key split across lines") << QStringList{"Button", "Edit=x"} << key << "default";
    QTest::newRow("non-ASCII value")
        << QStringList{QStringLiteral("ButtonEdit=\u0420\u0435\u0434. \u00FC")} << key
        << QStringLiteral("\u0420\u0435\u0434. \u00FC");
    // QString::contains() finds an empty string in any text, which would make "x" the result here.
    // An empty key must give the default instead.
    QTest::newRow("empty key is never contained") << QStringList{"=x"} << ""
                                                  << "default";
}

void TestSettings::lookupTakesTheFirstLineThatContainsTheKey()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, key);
    QFETCH(QString, value);

    QCOMPARE(LookupSetting(lines, key, QStringLiteral("default")), value);
}

void TestSettings::parsingFillsEverySettingFromItsKey()
{
    // The lines run in the reverse of the written order and one key is in lower case, so neither
    // order nor letter case may matter.
    const QStringList lines{
        "ButtonFolder=Ordner", "ButtonClose=Schlie\u00DFen", "ButtonSave=Speichern",
        "buttonpage=Seite",    "ButtonEdit=Bearbeiten",      "ButtonColor=Farbe",
        "Color1=$002C4DBE",
    };
    const AppearanceSettings expected = translated();

    QCOMPARE(fields(parseSettings(lines, AppearanceSettings{})), fields(expected));
}

void TestSettings::missingKeysKeepTheGivenDefaults()
{
    AppearanceSettings defaults = translated();

    QCOMPARE(fields(parseSettings({}, defaults)), fields(defaults));

    // "ButtonSave=" sets an empty caption, while "Color1" without an equals sign keeps the default
    // colour and is no conversion error.
    const AppearanceSettings parsed = parseSettings({"ButtonSave=", "Color1"}, defaults);
    // Cleared only after parsing, because defaults now serves as the expected result. Cleared
    // earlier, it would hide a parser that ignores the empty value.
    defaults.buttonSave.clear();
    QCOMPARE(fields(parsed), fields(defaults));
}

void TestSettings::colourIsKeptAsWrittenWithoutResolving()
{
    // The system colour stays the number 0xFF00000F and is not turned into a palette colour, so it
    // can later be written by name again.
    QCOMPARE(parseSettings({"Color1=clBtnFace"}, {}).windowColor, TColor(0xFF00000Fu));
    QCOMPARE(parseSettings({"Color1=-1"}, {}).windowColor, TColor{-1});
    QCOMPARE(parseSettings({"color1=clred"}, {}).windowColor, TColor{0xFF});
}

void TestSettings::badColourFailsTheWholeParse_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("message");

    QTest::newRow("word") << QStringList{"Color1=blue", "ButtonEdit=E"}
                          << "''blue'' is not a valid integer value";
    // The message puts two single quotes on each side of the text, so an empty value shows as four
    // in a row.
    QTest::newRow("empty value") << QStringList{"Color1="} << "'''' is not a valid integer value";
    // The value is not trimmed, so a single trailing space makes an otherwise valid number fail.
    QTest::newRow("trailing space")
        << QStringList{"Color1=$00181852 "} << "''$00181852 '' is not a valid integer value";
    // The colour button's caption holds the colour key, and its line comes first.
    QTest::newRow("caption naming the colour key first")
        << QStringList{"ButtonColor=Color1", "Color1=clRed"}
        << "''Color1'' is not a valid integer value";
}

void TestSettings::badColourFailsTheWholeParse()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, message);

    try {
        parseSettings(lines, AppearanceSettings{});
        // Reached only if nothing was thrown; QFAIL then records the failure and leaves the test.
        QFAIL("no conversion error");
    } catch (const ConvertError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
}

void TestSettings::writtenLinesHaveTheFixedOrder()
{
    const QStringList expected{
        "Color1=$00181852", "ButtonColor=Color", "ButtonEdit=Edit",     "ButtonPage=Page",
        "ButtonSave=Save",  "ButtonClose=Close", "ButtonFolder=Folder",
    };
    // The default colour is written as a dollar sign and eight hex digits.
    QCOMPARE(settingsFileLines(AppearanceSettings{}), expected);

    AppearanceSettings s = translated();
    // A system colour that has a name is written as that name, not as a number.
    s.windowColor = TColor(0xFF00000Fu);
    QCOMPARE(settingsFileLines(s).first(), QStringLiteral("Color1=clBtnFace"));
}

void TestSettings::writtenSettingsReadBack_data()
{
    QTest::addColumn<AppearanceSettings>("written");
    QTest::addColumn<AppearanceSettings>("read");

    QTest::newRow("defaults") << AppearanceSettings{} << AppearanceSettings{};
    QTest::newRow("translated") << translated() << translated();

    AppearanceSettings odd = translated();
    // These values test the lookup's edges together. The folder caption "ButtonColor" does no
    // harm, because the real ButtonColor line is written earlier and is found first.
    odd.windowColor = -1;
    odd.buttonSave.clear();
    odd.buttonPage = QStringLiteral("Seite=2");
    odd.buttonClose = QStringLiteral("  spaced  ");
    odd.buttonFolder = QStringLiteral("ButtonColor");
    QTest::newRow("empty, equals, spaces, earlier key") << odd << odd;

    AppearanceSettings system = translated();
    // Index 25 has no name to write, so the number itself has to survive the trip.
    system.windowColor = TColor(0xFF000019u);
    QTest::newRow("unnamed system colour") << system << system;

    // A caption that holds a later key answers that key's look-up as well.
    AppearanceSettings captionIsKey = translated();
    captionIsKey.buttonColor = QStringLiteral("ButtonEdit");
    AppearanceSettings captionIsKeyRead = captionIsKey;
    // The ButtonColor line is written before the ButtonEdit line and contains its key, so
    // ButtonEdit reads back as "ButtonEdit" and "Bearbeiten" is lost.
    captionIsKeyRead.buttonEdit = QStringLiteral("ButtonEdit");
    QTest::newRow("caption holding a later key") << captionIsKey << captionIsKeyRead;
}

void TestSettings::writtenSettingsReadBack()
{
    QFETCH(AppearanceSettings, written);
    QFETCH(AppearanceSettings, read);

    // Differs from the values in the first row, so a line that was not written or not found there
    // shows up as a German caption or the other colour.
    const AppearanceSettings unrelatedDefaults = translated();
    QCOMPARE(fields(parseSettings(settingsFileLines(written), unrelatedDefaults)), fields(read));
}

// The tests handle only strings and numbers, so no application object is created.
QTEST_APPLESS_MAIN(TestSettings)
#include "tst_settings.moc"
