#pragma once

#include "appearance/tcolor.h"

namespace Tarvolin {

inline constexpr int BrightnessThreshold = 140;
inline constexpr TColor HoverColor = 0x002C4DBE;

// Perceived brightness 0..255 of the value's own bytes (not resolved).
int Brightness(TColor value);
int ClampChannel(int value);
// ResolveColor, then amount added to each channel and clamped; byte 3 dropped.
TColor ShadeColor(TColor value, int amount, const QPalette &desktopPalette);

// The seven colours the theme sets, in the order it sets them.
struct ThemeColors
{
    TColor searchBar = 0;
    TColor formFont = 0;
    TColor searchBarFont = 0;
    TColor editFont = 0;
    TColor gridFont = 0;
    TColor closeFont = 0;
    TColor minimiseFont = 0;
};
// A system colour as the window colour is resolved against desktopPalette.
ThemeColors computeTheme(TColor windowColor, const QPalette &desktopPalette);

} // namespace Tarvolin
