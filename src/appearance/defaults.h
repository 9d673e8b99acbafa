// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appearance/tcolor.h"

namespace Tarvolin {

// The window's look as it is created, before settings.txt and the colour theme
// change it: a dark red window (red 82, green 24, blue 24) with light grey text.
inline constexpr TColor DefaultWindowColor = 0x00181852;
inline constexpr TColor DefaultFontColor = 0x00C9C9C9;

} // namespace Tarvolin
