// SPDX-License-Identifier: GPL-3.0-or-later
#include "appearance/theme.h"
#include "common/themetable.h"

#include <QPalette>
#include <QTest>

#include <climits>
#include <cstdint>

using namespace Tarvolin;

namespace {

// Only the Button role of the Active group is set, so a lookup in another role or group gives the
// default palette's colour. As a TColor, with red in the lowest byte, the button colour is
// 0x00906030.
QPalette desktopPalette()
{
    return withPaletteButtonColor(QPalette());
}

} // namespace

// QtTest pairs each slot with the one of the same name plus _data and runs the test once for each
// row that slot adds. Rename both together, and keep each QFETCH equal to its column in name and
// type.
class TestTheme final : public QObject
{
    Q_OBJECT

private slots:
    void brightnessReadsTheValuesOwnBytes_data();
    void brightnessReadsTheValuesOwnBytes();
    void themeDecisionMatchesTheIntegerTestForEveryColour();
    void clampChannelLimitsToAByte_data();
    void clampChannelLimitsToAByte();
    void shadeColorResolvesAndClampsEachChannel_data();
    void shadeColorResolvesAndClampsEachChannel();
    void themeSetsTheSevenTargets_data();
    void themeSetsTheSevenTargets();
};

void TestTheme::brightnessReadsTheValuesOwnBytes_data()
{
    QTest::addColumn<TColor>("value");
    QTest::addColumn<int>("brightness");

    QTest::newRow("default window colour") << TColor{0x00181852} << 45;
    QTest::newRow("white") << TColor{0x00FFFFFF} << 255;
    QTest::newRow("black") << TColor{0} << 0;
    // The weights 241, 691 and 68 used in the integer test below add up to 1000, so the brightness
    // of a grey is its channel value: 0x8C gives 140.
    QTest::newRow("grey at the threshold") << TColor{0x008C8C8C} << 140;
    QTest::newRow("grey just below") << TColor{0x008B8B8B} << 139;
    // The root of 0.691 times 255 is 211.97, so 212 holds only with rounding to nearest, not with
    // cutting off.
    QTest::newRow("pure green") << TColor{0x0000FF00} << 212;
    QTest::newRow("pure red") << TColor{0x000000FF} << 125;
    QTest::newRow("pure blue") << TColor{0x00FF0000} << 66;
    // A system colour is not looked up here: its low byte 0x0F counts as red 15, and the root of
    // 0.241 times 15 is 7.36, hence 7.
    QTest::newRow("clBtnFace, index as red") << BtnFace << 7;
    QTest::newRow("clMenuBar, index as red") << TColor(0xFF00001Eu) << 15;
    QTest::newRow("clNone") << TColor{0x1FFFFFFF} << 255;
    QTest::newRow("clDefault") << TColor{0x20000000} << 0;
    QTest::newRow("minus one") << TColor{-1} << 255;
    QTest::newRow("hover colour") << TColor{0x002C4DBE} << 114;
}

void TestTheme::brightnessReadsTheValuesOwnBytes()
{
    QFETCH(TColor, value);
    QFETCH(int, brightness);

    QCOMPARE(Brightness(value), brightness);
}

void TestTheme::themeDecisionMatchesTheIntegerTestForEveryColour()
{
    for (TColor color = 0; color <= 0x00FFFFFF; ++color) {
        const std::int64_t r = redOf(color);
        const std::int64_t g = greenOf(color);
        const std::int64_t b = blueOf(color);
        // 19460250 is 1000 times 139.5 squared, the lowest weighted sum whose root rounds to 140.
        // Integers keep floating-point error out of the expected answer.
        const bool light = 241 * r * r + 691 * g * g + 68 * b * b >= 19460250;
        // QFAIL returns from the function, so the first wrong colour ends the loop.
        if ((Brightness(color) >= BrightnessThreshold) != light)
            QFAIL(qPrintable(QStringLiteral("wrong theme for %1").arg(ColorToText(color))));
    }
}

void TestTheme::clampChannelLimitsToAByte_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("clamped");

    QTest::newRow("smallest int") << INT_MIN << 0;
    QTest::newRow("minus one") << -1 << 0;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("inside") << 128 << 128;
    QTest::newRow("top") << 255 << 255;
    QTest::newRow("one above") << 256 << 255;
    QTest::newRow("largest int") << INT_MAX << 255;
}

void TestTheme::clampChannelLimitsToAByte()
{
    QFETCH(int, value);
    QFETCH(int, clamped);

    QCOMPARE(ClampChannel(value), clamped);
}

void TestTheme::shadeColorResolvesAndClampsEachChannel_data()
{
    QTest::addColumn<TColor>("value");
    QTest::addColumn<int>("amount");
    QTest::addColumn<TColor>("shaded");

    // Red 190 + 190 and green 77 + 190 stop at 255, while blue 44 + 190 gives 234, 0xEA.
    // Unclamped, a sum would carry into the next channel.
    QTest::newRow("channels clamp separately") << TColor{0x002C4DBE} << 190 << TColor{0x00EAFFFF};
    QTest::newRow("darken to black") << TColor{0x00181852} << -120 << TColor{0};
    QTest::newRow("darken partly") << TColor{0x00FFFFFF} << -150 << TColor{0x00696969};
    QTest::newRow("zero amount") << TColor{0x00123456} << 0 << TColor{0x00123456};
    QTest::newRow("byte three dropped") << TColor{0x7F123456} << 0 << TColor{0x00123456};
    QTest::newRow("clNone reads as white") << TColor{0x1FFFFFFF} << -1 << TColor{0x00FEFEFE};
    QTest::newRow("clDefault reads as black") << TColor{0x20000000} << 1 << TColor{0x00010101};
    QTest::newRow("system colour resolves first") << BtnFace << 16 << TColor{0x00A07040};
    // From 0x00906030, blue falls to 0x40 and green to 0x10, while red 0x30 would go below zero
    // and stops at 0.
    QTest::newRow("system colour darkened") << BtnFace << -0x50 << TColor{0x00401000};
    QTest::newRow("unnamed system index is black") << TColor{-1} << 5 << TColor{0x00050505};
    // 1 + INT_MAX does not fit in an int, so the sum must not be formed in plain int before
    // clamping.
    QTest::newRow("largest amount") << TColor{0x00000001} << INT_MAX << TColor{0x00FFFFFF};
    QTest::newRow("smallest amount") << TColor{0x00FFFFFF} << INT_MIN << TColor{0};
}

void TestTheme::shadeColorResolvesAndClampsEachChannel()
{
    QFETCH(TColor, value);
    QFETCH(int, amount);
    QFETCH(TColor, shaded);

    QCOMPARE(ShadeColor(value, amount, desktopPalette()), shaded);
}

void TestTheme::themeSetsTheSevenTargets_data()
{
    addThemeTable();
}

void TestTheme::themeSetsTheSevenTargets()
{
    const ThemeRow row = fetchThemeRow();

    // The window colour goes in unresolved: clBtnFace counts as dark by its raw bytes, yet its
    // shades start from the palette's button colour.
    const ThemeColors theme = computeTheme(row.window, desktopPalette());
    QCOMPARE(ColorToText(theme.searchBar), ColorToText(row.theme.searchBar));
    QCOMPARE(ColorToText(theme.formFontColor), ColorToText(row.theme.formFontColor));
    QCOMPARE(ColorToText(theme.searchBarFontColor), ColorToText(row.theme.searchBarFontColor));
    QCOMPARE(ColorToText(theme.queryBoxFontColor), ColorToText(row.theme.queryBoxFontColor));
    QCOMPARE(ColorToText(theme.gridFontColor), ColorToText(row.theme.gridFontColor));
    QCOMPARE(ColorToText(theme.closeButtonFontColor), ColorToText(row.theme.closeButtonFontColor));
    QCOMPARE(ColorToText(theme.minimiseButtonFontColor),
             ColorToText(row.theme.minimiseButtonFontColor));
}

// Supplies main(), which runs the slots. The class is declared in a .cpp file, so its moc output
// has to be included after it.
QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
