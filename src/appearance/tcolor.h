// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <stdexcept>

namespace Tarvolin {

// Red in the low byte, then green, then blue; byte 3 is 0 for a plain colour and
// 0xFF for a system colour whose low byte indexes the desktop's colour scheme.
using TColor = std::int32_t;

// The conversion error of TextToColor: "''%s'' is not a valid integer value".
class ConvertError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The text form of a colour value: its colour name where it has one ("clRed",
// "clBtnFace"), else "$" and eight upper-case hexadecimal digits.
QString ColorToText(TColor value);
// The colour value of a colour name (any letter case) or of a 32-bit number: leading
// spaces, a sign, then decimal digits or hexadecimal after "$", "x" or "0x". Throws
// ConvertError for anything else.
TColor TextToColor(QStringView text);
// A system colour becomes the desktop's current colour as a plain colour: its low
// byte indexes a role of desktopPalette (the application's palette in the window),
// and indexes that name no colour give black. Any non-negative value comes back
// unchanged.
TColor ResolveColor(TColor value, const QPalette &desktopPalette);
// What a control paints for the value: ResolveColor, byte 3 ignored.
QColor toQColor(TColor value, const QPalette &desktopPalette);
// A plain colour from a QColor's red, green and blue.
TColor fromQColor(const QColor &color);

inline constexpr int redOf(TColor value)
{
    return value & 0xFF;
}
inline constexpr int greenOf(TColor value)
{
    return (value >> 8) & 0xFF;
}
inline constexpr int blueOf(TColor value)
{
    return (value >> 16) & 0xFF;
}
inline constexpr TColor plainColor(int red, int green, int blue)
{
    return red + green * 256 + blue * 65536;
}

} // namespace Tarvolin
