// SPDX-License-Identifier: GPL-3.0-or-later
#include "appearance/theme.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Tarvolin {

namespace {

// Halves go to the even neighbour, whatever the floating-point rounding mode.
int roundHalfToEven(double y)
{
    const double lower = std::floor(y);
    const double fraction = y - lower;
    auto result = static_cast<int>(lower);
    if (fraction > 0.5 || (fraction == 0.5 && result % 2 != 0))
        ++result;
    return result;
}

// Signed channel plus amount without overflow for any amount.
int shadeChannel(int channel, int amount)
{
    const std::int64_t sum = std::int64_t{channel} + amount;
    return ClampChannel(static_cast<int>(std::clamp<std::int64_t>(sum, -1, 256)));
}

} // namespace

int Brightness(TColor value)
{
    const int red = redOf(value);
    const int green = greenOf(value);
    const int blue = blueOf(value);
    const double sum = 0.241 * (red * red) + 0.691 * (green * green) + 0.068 * (blue * blue);
    return roundHalfToEven(std::sqrt(sum));
}

int ClampChannel(int value)
{
    return std::clamp(value, 0, 255);
}

TColor ShadeColor(TColor value, int amount, const QPalette &desktopPalette)
{
    const TColor c = ResolveColor(value, desktopPalette);
    return plainColor(shadeChannel(redOf(c), amount), shadeChannel(greenOf(c), amount),
                      shadeChannel(blueOf(c), amount));
}

ThemeColors computeTheme(TColor windowColor, const QPalette &desktopPalette)
{
    const TColor w = windowColor;
    if (Brightness(w) < BrightnessThreshold) {
        const TColor font = ShadeColor(w, DarkFontShade, desktopPalette);
        return {
            ShadeColor(w, DarkSearchBarShade, desktopPalette), font, font, font, font, font, font};
    }
    const TColor font = ShadeColor(w, LightFontShade, desktopPalette);
    // The search bar's font and the query text take the window colour itself, unresolved.
    return {ShadeColor(w, LightSearchBarShade, desktopPalette), font, w, w, font, font, font};
}

} // namespace Tarvolin
