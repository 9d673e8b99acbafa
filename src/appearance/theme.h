// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appearance/tcolor.h"

namespace Tarvolin {

// A window colour of this perceived brightness (0 to 255) or more gets the light theme,
// dark text; a darker one the dark theme, light text. No 24-bit colour gives exactly
// 139.5, so how halves are rounded never changes the decision.
inline constexpr int BrightnessThreshold = 140;
// The colour of a button under the pointer, the same in both themes. TColor order, red in
// the low byte: red 190, green 77, blue 44, a brick red that stands out on either theme.
inline constexpr TColor HoverColor = 0x002C4DBE;

// What ShadeColor adds to each channel of the window colour. In both themes the search
// bar is a shade darker than the window, so the grid lines it colours show; the dark
// theme's text is lightened far enough to read on the window and on the bar, the light
// theme's darkened to near black.
inline constexpr int DarkSearchBarShade = -120;
inline constexpr int DarkFontShade = 190;
inline constexpr int LightSearchBarShade = -150;
inline constexpr int LightFontShade = -240;

// Perceived brightness 0..255 of the value's own bytes (not resolved).
int Brightness(TColor value);
// A channel with a shade amount added, limited to 0 to 255.
int ClampChannel(int value);
// ResolveColor, then amount added to each channel and clamped; byte 3 dropped.
TColor ShadeColor(TColor value, int amount, const QPalette &desktopPalette);

// The seven colours the theme sets, in the order it sets them.
struct ThemeColors
{
    TColor searchBar = 0;
    TColor formFontColor = 0;
    TColor searchBarFontColor = 0;
    TColor queryBoxFontColor = 0;
    TColor gridFontColor = 0;
    TColor closeButtonFontColor = 0;
    TColor minimiseButtonFontColor = 0;
};
// A system colour as the window colour is resolved against desktopPalette.
ThemeColors computeTheme(TColor windowColor, const QPalette &desktopPalette);

} // namespace Tarvolin
