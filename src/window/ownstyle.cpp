// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ownstyle.h"

#include <QGuiApplication>
#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace Tarvolin {
namespace {

// Keeps a control's own colours and font as properties on the widget, so they live as long as it
// does and need no table. The setters store the value first and then rebuild the palette or font
// from it. The getters read the properties, not the palette or font in effect, and so can tell an
// own value from an inherited one.
constexpr char ColorProperty[] = "tarvolinColor";
constexpr char FontColorProperty[] = "tarvolinFontColor";
constexpr char FontFamilyProperty[] = "tarvolinFontFamily";
constexpr char FontSizeProperty[] = "tarvolinFontPixelSize";

constexpr QPalette::ColorGroup ColorGroups[] = {QPalette::Active, QPalette::Inactive,
                                                QPalette::Disabled};

std::optional<TColor> colorProperty(const QWidget *control, const char *name)
{
    const QVariant value = control->property(name);
    // An unset property reads as an invalid QVariant; a stored 0 is valid and still counts as a
    // colour.
    if (!value.isValid())
        return std::nullopt;
    return static_cast<TColor>(value.toInt());
}

// Builds the control's palette from its own values only, so that every role it
// does not set is resolved from its parent.
void applyOwnPalette(QWidget *control)
{
    const QPalette desktopPalette = QGuiApplication::palette();
    // Starting from the control's current palette would keep a colour that has just been unset.
    // With neither colour set, this palette sets no role at all.
    QPalette palette;
    const auto setRoles = [&palette](const QColor &color,
                                     std::initializer_list<QPalette::ColorRole> roles) {
        for (QPalette::ColorGroup group : ColorGroups) {
            for (QPalette::ColorRole role : roles)
                palette.setColor(group, role, color);
        }
    };
    if (const auto color = colorProperty(control, ColorProperty))
        setRoles(toQColor(*color, desktopPalette),
                 {QPalette::Window, QPalette::Base, QPalette::Button});
    if (const auto color = colorProperty(control, FontColorProperty))
        setRoles(toQColor(*color, desktopPalette),
                 {QPalette::WindowText, QPalette::Text, QPalette::ButtonText});
    control->setPalette(palette);
}

} // namespace

void setOwnColor(QWidget *control, std::optional<TColor> color)
{
    // An invalid QVariant removes the property, so ownColor() gives nullopt again. This must come
    // before applyOwnPalette(), which reads it back.
    control->setProperty(ColorProperty, color ? QVariant(*color) : QVariant());
    applyOwnPalette(control);
}

std::optional<TColor> ownColor(const QWidget *control)
{
    return colorProperty(control, ColorProperty);
}

void setOwnFontColor(QWidget *control, std::optional<TColor> color)
{
    control->setProperty(FontColorProperty, color ? QVariant(*color) : QVariant());
    // The rebuild reads both colours, so a background set earlier survives a change of font
    // colour.
    applyOwnPalette(control);
}

std::optional<TColor> ownFontColor(const QWidget *control)
{
    return colorProperty(control, FontColorProperty);
}

void setOwnFont(QWidget *control, const FontSpec &spec)
{
    control->setProperty(FontFamilyProperty, spec.family);
    control->setProperty(FontSizeProperty, spec.pixelSize);
    // Only family and size are set on this new font; weight, slant and the rest still come from
    // the parent.
    QFont font;
    font.setFamilies({spec.family});
    font.setPixelSize(spec.pixelSize);
    control->setFont(font);
}

std::optional<FontSpec> ownFont(const QWidget *control)
{
    // The size alone decides whether there is an own font, since setOwnFont() writes both
    // properties together.
    const QVariant size = control->property(FontSizeProperty);
    if (!size.isValid())
        return std::nullopt;
    return FontSpec{control->property(FontFamilyProperty).toString(), size.toInt()};
}

} // namespace Tarvolin
