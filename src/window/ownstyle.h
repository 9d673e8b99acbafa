// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appearance/tcolor.h"

#include <QString>

#include <optional>

class QWidget;

namespace Tarvolin {

// Colour and font inheritance. A control follows its parent's colour and font
// through Qt's palette and font propagation unless it has its own; unsetting its
// own value makes it follow the parent again at once.
// A colour goes to the Window, Base and Button roles, a font colour to WindowText,
// Text and ButtonText, in every colour group, so panels, edit boxes, lists and the
// engine list editor all show it.
void setOwnColor(QWidget *control, std::optional<TColor> color);
std::optional<TColor> ownColor(const QWidget *control);
void setOwnFontColor(QWidget *control, std::optional<TColor> color);
std::optional<TColor> ownFontColor(const QWidget *control);

// Fonts are set by pixel size; missing families are left to fontconfig.
struct FontSpec
{
    QString family;
    int pixelSize = 0;
    friend bool operator==(const FontSpec &, const FontSpec &) = default;
};
void setOwnFont(QWidget *control, const FontSpec &font);
std::optional<FontSpec> ownFont(const QWidget *control);

} // namespace Tarvolin
