// SPDX-License-Identifier: GPL-3.0-or-later
#include "appearance/tcolor.h"

#include <array>
#include <cstdint>
#include <optional>

namespace Tarvolin {

namespace {

struct ColorName
{
    const char16_t *name;
    TColor value;
};

constexpr TColor systemColor(int index)
{
    return static_cast<TColor>(0xFF000000u | static_cast<std::uint32_t>(index));
}

// Order matters only for reading: the first equal name wins.
constexpr std::array<ColorName, 52> ColorNames{{
    {u"clBlack", 0x00000000},
    {u"clMaroon", 0x00000080},
    {u"clGreen", 0x00008000},
    {u"clOlive", 0x00008080},
    {u"clNavy", 0x00800000},
    {u"clPurple", 0x00800080},
    {u"clTeal", 0x00808000},
    {u"clGray", 0x00808080},
    {u"clSilver", 0x00C0C0C0},
    {u"clRed", 0x000000FF},
    {u"clLime", 0x0000FF00},
    {u"clYellow", 0x0000FFFF},
    {u"clBlue", 0x00FF0000},
    {u"clFuchsia", 0x00FF00FF},
    {u"clAqua", 0x00FFFF00},
    {u"clWhite", 0x00FFFFFF},
    {u"clMoneyGreen", 0x00C0DCC0},
    {u"clSkyBlue", 0x00F0CAA6},
    {u"clCream", 0x00F0FBFF},
    {u"clMedGray", 0x00A4A0A0},
    {u"clActiveBorder", systemColor(0x0A)},
    {u"clActiveCaption", systemColor(0x02)},
    {u"clAppWorkSpace", systemColor(0x0C)},
    {u"clBackground", systemColor(0x01)},
    {u"clBtnFace", systemColor(0x0F)},
    {u"clBtnHighlight", systemColor(0x14)},
    {u"clBtnShadow", systemColor(0x10)},
    {u"clBtnText", systemColor(0x12)},
    {u"clCaptionText", systemColor(0x09)},
    {u"clDefault", 0x20000000},
    {u"clGradientActiveCaption", systemColor(0x1B)},
    {u"clGradientInactiveCaption", systemColor(0x1C)},
    {u"clGrayText", systemColor(0x11)},
    {u"clHighlight", systemColor(0x0D)},
    {u"clHighlightText", systemColor(0x0E)},
    {u"clHotLight", systemColor(0x1A)},
    {u"clInactiveBorder", systemColor(0x0B)},
    {u"clInactiveCaption", systemColor(0x03)},
    {u"clInactiveCaptionText", systemColor(0x13)},
    {u"clInfoBk", systemColor(0x18)},
    {u"clInfoText", systemColor(0x17)},
    {u"clMenu", systemColor(0x04)},
    {u"clMenuBar", systemColor(0x1E)},
    {u"clMenuHighlight", systemColor(0x1D)},
    {u"clMenuText", systemColor(0x07)},
    {u"clNone", 0x1FFFFFFF},
    {u"clScrollBar", systemColor(0x00)},
    {u"cl3DDkShadow", systemColor(0x15)},
    {u"cl3DLight", systemColor(0x16)},
    {u"clWindow", systemColor(0x05)},
    {u"clWindowFrame", systemColor(0x06)},
    {u"clWindowText", systemColor(0x08)},
}};

// The desktop colour behind each named system colour index. Qt knows no
// system colour indices, so each index reads the application palette role
// that paints the same thing:
//
//   index  name                      group     role
//   0      clScrollBar               Active    Mid
//   1      clBackground (desktop)    Active    Dark
//   2      clActiveCaption           Active    Highlight
//   3      clInactiveCaption         Inactive  Highlight
//   4      clMenu                    Active    Window
//   5      clWindow                  Active    Base
//   6      clWindowFrame             Active    Shadow
//   7      clMenuText                Active    WindowText
//   8      clWindowText              Active    Text
//   9      clCaptionText             Active    HighlightedText
//   10     clActiveBorder            Active    Window
//   11     clInactiveBorder          Inactive  Window
//   12     clAppWorkSpace            Active    Mid
//   13     clHighlight               Active    Highlight
//   14     clHighlightText           Active    HighlightedText
//   15     clBtnFace                 Active    Button
//   16     clBtnShadow               Active    Dark
//   17     clGrayText                Disabled  Text
//   18     clBtnText                 Active    ButtonText
//   19     clInactiveCaptionText     Inactive  HighlightedText
//   20     clBtnHighlight            Active    Light
//   21     cl3DDkShadow              Active    Shadow
//   22     cl3DLight                 Active    Midlight
//   23     clInfoText                Active    ToolTipText
//   24     clInfoBk                  Active    ToolTipBase
//   26     clHotLight                Active    Link
//   27     clGradientActiveCaption   Active    Highlight
//   28     clGradientInactiveCaption Inactive  Highlight
//   29     clMenuHighlight           Active    Highlight
//   30     clMenuBar                 Active    Window
//
// Index 25 and 31 to 255 name nothing and resolve to black, which is also
// what the Windows colour call answers for an index it does not define.
struct PaletteSource
{
    int index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

constexpr std::array<PaletteSource, 30> PaletteSources{{
    {0, QPalette::Active, QPalette::Mid},
    {1, QPalette::Active, QPalette::Dark},
    {2, QPalette::Active, QPalette::Highlight},
    {3, QPalette::Inactive, QPalette::Highlight},
    {4, QPalette::Active, QPalette::Window},
    {5, QPalette::Active, QPalette::Base},
    {6, QPalette::Active, QPalette::Shadow},
    {7, QPalette::Active, QPalette::WindowText},
    {8, QPalette::Active, QPalette::Text},
    {9, QPalette::Active, QPalette::HighlightedText},
    {10, QPalette::Active, QPalette::Window},
    {11, QPalette::Inactive, QPalette::Window},
    {12, QPalette::Active, QPalette::Mid},
    {13, QPalette::Active, QPalette::Highlight},
    {14, QPalette::Active, QPalette::HighlightedText},
    {15, QPalette::Active, QPalette::Button},
    {16, QPalette::Active, QPalette::Dark},
    {17, QPalette::Disabled, QPalette::Text},
    {18, QPalette::Active, QPalette::ButtonText},
    {19, QPalette::Inactive, QPalette::HighlightedText},
    {20, QPalette::Active, QPalette::Light},
    {21, QPalette::Active, QPalette::Shadow},
    {22, QPalette::Active, QPalette::Midlight},
    {23, QPalette::Active, QPalette::ToolTipText},
    {24, QPalette::Active, QPalette::ToolTipBase},
    {26, QPalette::Active, QPalette::Link},
    {27, QPalette::Active, QPalette::Highlight},
    {28, QPalette::Inactive, QPalette::Highlight},
    {29, QPalette::Active, QPalette::Highlight},
    {30, QPalette::Active, QPalette::Window},
}};

constexpr TColor UndefinedSystemColor = 0x00000000;

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// Only a to z fold: Unicode case folding would let the Kelvin sign match "k".
bool equalsName(QStringView text, QStringView name)
{
    if (text.size() != name.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t a = text[i].unicode();
        const char16_t b = name[i].unicode();
        if (a == b)
            continue;
        if (!isAsciiLetter(a) || !isAsciiLetter(b) || asciiLower(a) != asciiLower(b))
            return false;
    }
    return true;
}

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

std::optional<TColor> parseHex(QStringView digits, bool negative)
{
    if (digits.isEmpty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const QChar c : digits) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    auto pattern = static_cast<std::uint32_t>(value);
    // Negation is on the bit pattern, without a range test: "-$80000000" is $80000000.
    if (negative)
        pattern = 0u - pattern;
    return static_cast<TColor>(pattern);
}

std::optional<TColor> parseDecimal(QStringView digits, bool negative)
{
    if (digits.isEmpty())
        return std::nullopt;
    constexpr std::int64_t limit = 2147483648; // the magnitude of the smallest value
    std::int64_t magnitude = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (u - u'0');
        if (magnitude > limit)
            return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > 2147483647)
        return std::nullopt;
    return static_cast<TColor>(value);
}

std::optional<TColor> parseInteger(QStringView text)
{
    qsizetype pos = 0;
    while (pos < text.size() && text[pos] == u' ')
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    const QStringView rest = text.mid(pos);
    if (rest.startsWith(u"0x") || rest.startsWith(u"0X"))
        return parseHex(rest.mid(2), negative);
    if (rest.startsWith(u'$') || rest.startsWith(u'x') || rest.startsWith(u'X'))
        return parseHex(rest.mid(1), negative);
    return parseDecimal(rest, negative);
}

TColor systemColorFromPalette(int index, const QPalette &palette)
{
    for (const PaletteSource &source : PaletteSources) {
        if (source.index == index)
            return fromQColor(palette.color(source.group, source.role));
    }
    return UndefinedSystemColor;
}

} // namespace

QString ColorToText(TColor value)
{
    for (const ColorName &entry : ColorNames) {
        if (entry.value == value)
            return QString::fromUtf16(entry.name);
    }
    return QLatin1Char('$') +
           QString::number(static_cast<std::uint32_t>(value), 16).rightJustified(8, u'0').toUpper();
}

TColor TextToColor(QStringView text)
{
    for (const ColorName &entry : ColorNames) {
        if (equalsName(text, QStringView(entry.name)))
            return entry.value;
    }
    if (const std::optional<TColor> number = parseInteger(text))
        return *number;
    const QString message =
        QStringLiteral("''") + text.toString() + QStringLiteral("'' is not a valid integer value");
    throw ConvertError(message.toStdString());
}

TColor ResolveColor(TColor value, const QPalette &desktopPalette)
{
    if (value >= 0)
        return value;
    return systemColorFromPalette(value & 0xFF, desktopPalette);
}

QColor toQColor(TColor value, const QPalette &desktopPalette)
{
    const TColor resolved = ResolveColor(value, desktopPalette);
    return QColor(redOf(resolved), greenOf(resolved), blueOf(resolved));
}

TColor fromQColor(const QColor &color)
{
    return plainColor(color.red(), color.green(), color.blue());
}

} // namespace Tarvolin
