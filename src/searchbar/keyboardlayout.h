#pragma once

#include "app/desktopservices.h"

#include <QString>

#include <optional>

namespace Tarvolin {

// The two-letter tag of the active layout's language, upper-cased ("EN", "DE"),
// or two spaces on any failure. Never longer than two characters.
QString KeyboardLayoutTag(DesktopServices &services);

// The tag for one XKB layout: the first ISO 639 language libxkbregistry lists for
// it, as its two-letter code (or the first two letters of the three-letter code
// when there is none), upper-cased. Two spaces when the layout is unknown.
QString LayoutLanguageTag(const KeyboardLayout &layout);

} // namespace Tarvolin
