// SPDX-License-Identifier: GPL-3.0-or-later
#include "appearance/tcolor.h"

#include <QPalette>
#include <QTest>

#include <cstdint>

using namespace Tarvolin;

// Checks how a TColor number becomes a real colour with the help of a QPalette. Negative values
// are system colours whose low byte picks a palette group and role, or black when the index has no
// role; other values must come back as they are. The tests resolve against distinctPalette(),
// where each listed group and role has its own colour, and expectedColor() reads the same palette
// to build the wanted number. The last tests cover toQColor() and fromQColor(), where the top byte
// no longer counts.
Q_DECLARE_METATYPE(QPalette::ColorGroup)
Q_DECLARE_METATYPE(QPalette::ColorRole)

namespace {

// The positions in this array and in roles are the indexes that distinctColor() turns into
// colours.
constexpr QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Inactive,
                                           QPalette::Disabled};
// A role missing here keeps the default palette's colour, so a row using it could match by chance.
// Add the role before testing it.
constexpr QPalette::ColorRole roles[] = {QPalette::WindowText,    QPalette::Button,
                                         QPalette::Light,         QPalette::Midlight,
                                         QPalette::Dark,          QPalette::Mid,
                                         QPalette::Text,          QPalette::BrightText,
                                         QPalette::ButtonText,    QPalette::Base,
                                         QPalette::Window,        QPalette::Shadow,
                                         QPalette::Highlight,     QPalette::HighlightedText,
                                         QPalette::Link,          QPalette::LinkVisited,
                                         QPalette::AlternateBase, QPalette::ToolTipBase,
                                         QPalette::ToolTipText,   QPalette::PlaceholderText};

// Every group and role gets its own colour, so a wrong role or group shows.
QColor distinctColor(int groupIndex, int roleIndex)
{
    // Red and blue depend on the role, green on the group. With 20 roles red runs from 10 to 219
    // and blue from 200 down to 67, so none of these colours is black. Inactive Highlight (indexes
    // 1 and 12) gives 142, 110, 116. More than 23 roles would push red past 255.
    return QColor(10 + roleIndex * 11, 40 + groupIndex * 70, 200 - roleIndex * 7);
}

QPalette distinctPalette()
{
    QPalette palette;
    for (int g = 0; g < int(std::size(groups)); ++g) {
        for (int r = 0; r < int(std::size(roles)); ++r)
            palette.setColor(groups[g], roles[r], distinctColor(g, r));
    }
    return palette;
}

// Looks the colour up in a fresh distinctPalette(), which has the same content on each call, and
// packs it with plainColor() without going through ResolveColor().
TColor expectedColor(QPalette::ColorGroup group, QPalette::ColorRole role)
{
    const QColor color = distinctPalette().color(group, role);
    return plainColor(color.red(), color.green(), color.blue());
}

} // namespace

class TestResolveColor final : public QObject
{
    Q_OBJECT

private slots:
    void namedSystemColorsReadTheirPaletteRole_data();
    void namedSystemColorsReadTheirPaletteRole();
    void unnamedSystemIndexesResolveToBlack_data();
    void unnamedSystemIndexesResolveToBlack();
    void onlyTheLowByteOfASystemColorCounts();
    void resolvingReadsTheGivenPaletteAndLeavesItAlone();
    void translucentPaletteColorsGiveAPlainColor();
    void nonNegativeValuesComeBackUnchanged_data();
    void nonNegativeValuesComeBackUnchanged();
    void paintedColorIgnoresByteThree_data();
    void paintedColorIgnoresByteThree();
};

void TestResolveColor::namedSystemColorsReadTheirPaletteRole_data()
{
    QTest::addColumn<TColor>("value");
    QTest::addColumn<QPalette::ColorGroup>("group");
    QTest::addColumn<QPalette::ColorRole>("role");

    // The values are written as unsigned hex and cast, because with the top bit set they are
    // negative as TColor.
    const auto row = [](const char *name, std::uint32_t value, QPalette::ColorGroup group,
                        QPalette::ColorRole role) {
        QTest::newRow(name) << static_cast<TColor>(value) << group << role;
    };
    row("clScrollBar", 0xFF000000, QPalette::Active, QPalette::Mid);
    row("clBackground", 0xFF000001, QPalette::Active, QPalette::Dark);
    row("clActiveCaption", 0xFF000002, QPalette::Active, QPalette::Highlight);
    // The inactive captions and border read the Inactive group. Their green of 110 instead of 40
    // exposes a lookup that uses Active.
    row("clInactiveCaption", 0xFF000003, QPalette::Inactive, QPalette::Highlight);
    row("clMenu", 0xFF000004, QPalette::Active, QPalette::Window);
    row("clWindow", 0xFF000005, QPalette::Active, QPalette::Base);
    row("clWindowFrame", 0xFF000006, QPalette::Active, QPalette::Shadow);
    // Menu text pairs with clMenu's Window role, whereas clWindowText below uses Text to go with
    // clWindow's Base.
    row("clMenuText", 0xFF000007, QPalette::Active, QPalette::WindowText);
    row("clWindowText", 0xFF000008, QPalette::Active, QPalette::Text);
    row("clCaptionText", 0xFF000009, QPalette::Active, QPalette::HighlightedText);
    row("clActiveBorder", 0xFF00000A, QPalette::Active, QPalette::Window);
    row("clInactiveBorder", 0xFF00000B, QPalette::Inactive, QPalette::Window);
    row("clAppWorkSpace", 0xFF00000C, QPalette::Active, QPalette::Mid);
    row("clHighlight", 0xFF00000D, QPalette::Active, QPalette::Highlight);
    row("clHighlightText", 0xFF00000E, QPalette::Active, QPalette::HighlightedText);
    row("clBtnFace", 0xFF00000F, QPalette::Active, QPalette::Button);
    row("clBtnShadow", 0xFF000010, QPalette::Active, QPalette::Dark);
    // The one row that reads the Disabled group: grey text is ordinary text in its disabled state.
    row("clGrayText", 0xFF000011, QPalette::Disabled, QPalette::Text);
    row("clBtnText", 0xFF000012, QPalette::Active, QPalette::ButtonText);
    row("clInactiveCaptionText", 0xFF000013, QPalette::Inactive, QPalette::HighlightedText);
    row("clBtnHighlight", 0xFF000014, QPalette::Active, QPalette::Light);
    row("cl3DDkShadow", 0xFF000015, QPalette::Active, QPalette::Shadow);
    row("cl3DLight", 0xFF000016, QPalette::Active, QPalette::Midlight);
    row("clInfoText", 0xFF000017, QPalette::Active, QPalette::ToolTipText);
    row("clInfoBk", 0xFF000018, QPalette::Active, QPalette::ToolTipBase);
    // Index 25 (0x19) is left out of this table; the next test expects black for it.
    row("clHotLight", 0xFF00001A, QPalette::Active, QPalette::Link);
    row("clGradientActiveCaption", 0xFF00001B, QPalette::Active, QPalette::Highlight);
    row("clGradientInactiveCaption", 0xFF00001C, QPalette::Inactive, QPalette::Highlight);
    row("clMenuHighlight", 0xFF00001D, QPalette::Active, QPalette::Highlight);
    row("clMenuBar", 0xFF00001E, QPalette::Active, QPalette::Window);
}

void TestResolveColor::namedSystemColorsReadTheirPaletteRole()
{
    QFETCH(TColor, value);
    QFETCH(QPalette::ColorGroup, group);
    QFETCH(QPalette::ColorRole, role);

    QCOMPARE(ResolveColor(value, distinctPalette()), expectedColor(group, role));
}

void TestResolveColor::unnamedSystemIndexesResolveToBlack_data()
{
    QTest::addColumn<TColor>("value");

    // Parentheses, not braces: a braced initializer rejects an unsigned constant that does not fit
    // the signed type.
    QTest::newRow("index 25") << TColor(0xFF000019u);
    QTest::newRow("index 31") << TColor(0xFF00001Fu);
    // All bits are set in -1, so its low byte is 255.
    QTest::newRow("index 255") << TColor{-1};
    QTest::newRow("other negative pattern with index 25") << TColor(0x80000019u);
}

void TestResolveColor::unnamedSystemIndexesResolveToBlack()
{
    QFETCH(TColor, value);

    // No colour set by distinctPalette() is black, so 0 cannot come from a role picked by mistake.
    QCOMPARE(ResolveColor(value, distinctPalette()), TColor{0});
}

void TestResolveColor::onlyTheLowByteOfASystemColorCounts()
{
    // Any negative value is a system colour; bytes 1 to 3 do not select anything.
    QCOMPARE(ResolveColor(TColor(0xFF12340Fu), distinctPalette()),
             expectedColor(QPalette::Active, QPalette::Button));
    // Here only the top bit is set above the low byte 0x0D, and that is enough to make the value
    // negative and select index 13, the highlight.
    QCOMPARE(ResolveColor(TColor(0x8000000Du), distinctPalette()),
             expectedColor(QPalette::Active, QPalette::Highlight));
}

void TestResolveColor::resolvingReadsTheGivenPaletteAndLeavesItAlone()
{
    QPalette palette = distinctPalette();
    // Replaces the generated button colour, so a result taken from another palette would show.
    palette.setColor(QPalette::Active, QPalette::Button, QColor(0x12, 0x34, 0x56));
    const QPalette before = palette;

    // Red sits in the lowest byte and blue in the third, so 0x12, 0x34, 0x56 reads backwards as
    // 0x00563412.
    QCOMPARE(ResolveColor(TColor(0xFF00000Fu), palette), TColor{0x00563412});
    QCOMPARE(toQColor(TColor(0xFF00000Fu), palette), QColor(0x12, 0x34, 0x56));
    QCOMPARE(palette, before);
}

void TestResolveColor::translucentPaletteColorsGiveAPlainColor()
{
    QPalette palette = distinctPalette();
    // The alpha of 0x80 must be dropped. Kept in the top byte, it would give 0x80DDEEFF, a
    // negative number that would count as a system colour again.
    palette.setColor(QPalette::Active, QPalette::Base, QColor(0xFF, 0xEE, 0xDD, 0x80));

    QCOMPARE(ResolveColor(TColor(0xFF000005u), palette), TColor{0x00DDEEFF});
}

void TestResolveColor::nonNegativeValuesComeBackUnchanged_data()
{
    QTest::addColumn<TColor>("value");

    QTest::newRow("default window colour") << TColor{0x00181852};
    // clNone and clDefault have bits in the top byte, which must not be masked away here, or they
    // would turn into plain white and black.
    QTest::newRow("clNone") << TColor{0x1FFFFFFF};
    QTest::newRow("clDefault") << TColor{0x20000000};
    QTest::newRow("largest value") << TColor{0x7FFFFFFF};
    QTest::newRow("black") << TColor{0};
}

void TestResolveColor::nonNegativeValuesComeBackUnchanged()
{
    QFETCH(TColor, value);

    QCOMPARE(ResolveColor(value, distinctPalette()), value);
}

void TestResolveColor::paintedColorIgnoresByteThree_data()
{
    QTest::addColumn<TColor>("value");
    QTest::addColumn<QColor>("painted");

    // The low byte 0x52 is red; green and blue are both 0x18.
    QTest::newRow("default window colour") << TColor{0x00181852} << QColor(0x52, 0x18, 0x18);
    QTest::newRow("clNone") << TColor{0x1FFFFFFF} << QColor(255, 255, 255);
    QTest::newRow("clDefault") << TColor{0x20000000} << QColor(0, 0, 0);
    QTest::newRow("byte three only") << TColor{0x7F000000} << QColor(0, 0, 0);
    // Resolved before painting: -1 has index 255, which has no role, so it is black and not the
    // white of its low three bytes.
    QTest::newRow("unnamed system index") << TColor{-1} << QColor(0, 0, 0);
}

void TestResolveColor::paintedColorIgnoresByteThree()
{
    QFETCH(TColor, value);
    QFETCH(QColor, painted);

    QCOMPARE(toQColor(value, distinctPalette()), painted);
    // The mask is needed because ResolveColor() keeps the top byte: clNone stays 0x1FFFFFFF, while
    // fromQColor() of white gives 0x00FFFFFF.
    QCOMPARE(fromQColor(painted), ResolveColor(value, distinctPalette()) & 0x00FFFFFF);
}

// Creates the application object before the tests run, and with it the application palette that a
// default QPalette starts from.
QTEST_MAIN(TestResolveColor)
#include "tst_resolvecolor.moc"
