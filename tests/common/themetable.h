// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appearance/tcolor.h"
#include "appearance/theme.h"

#include <QColor>
#include <QPalette>
#include <QTest>

namespace Tarvolin {

// The system colour clBtnFace, and the button colour of the desktop palette that the
// colour theme tests install: red 0x30, green 0x60, blue 0x90.
inline constexpr TColor BtnFace = static_cast<TColor>(0xFF00000Fu);
inline const QColor PaletteButtonColor(0x30, 0x60, 0x90);

inline QPalette withPaletteButtonColor(QPalette palette)
{
    palette.setColor(QPalette::Active, QPalette::Button, PaletteButtonColor);
    return palette;
}

// The colour theme, one row a window colour: the colour as settings.txt gives it, its
// value, what the window paints for it, and the seven colours the theme sets.
inline void addThemeTable()
{
    QTest::addColumn<QString>("colourText");
    QTest::addColumn<TColor>("window");
    QTest::addColumn<QColor>("windowShown");
    QTest::addColumn<TColor>("searchBar");
    QTest::addColumn<TColor>("formFontColor");
    QTest::addColumn<TColor>("searchBarFontColor");
    QTest::addColumn<TColor>("queryBoxFontColor");
    QTest::addColumn<TColor>("gridFontColor");
    QTest::addColumn<TColor>("closeButtonFontColor");
    QTest::addColumn<TColor>("minimiseButtonFontColor");

    // In the dark theme every font takes one colour; in the light theme the search
    // bar's font and the query box's take the window colour as it is, byte 3 and all.
    const auto dark = [](const char *name, const char *text, TColor w, const QColor &shown,
                         TColor bar, TColor font) {
        QTest::newRow(name) << QString::fromLatin1(text) << w << shown << bar << font << font
                            << font << font << font << font;
    };
    const auto light = [](const char *name, const char *text, TColor w, const QColor &shown,
                          TColor bar, TColor font) {
        QTest::newRow(name) << QString::fromLatin1(text) << w << shown << bar << font << w << w
                            << font << font << font;
    };
    dark("default window colour", "$00181852", 0x00181852, QColor(0x52, 0x18, 0x18), 0x00000000,
         0x00D6D6FF);
    dark("grey just below the threshold", "$008B8B8B", 0x008B8B8B, QColor(0x8B, 0x8B, 0x8B),
         0x00131313, 0x00FFFFFF);
    dark("pure red", "$000000FF", 0x000000FF, QColor(0xFF, 0, 0), 0x00000087, 0x00BEBEFF);
    // Brightness of the raw bytes says dark; the shades come from the palette.
    dark("button face, shades from the palette", "clBtnFace", BtnFace, PaletteButtonColor,
         0x00180000, 0x00FFFFEE);
    light("white", "clWhite", 0x00FFFFFF, QColor(0xFF, 0xFF, 0xFF), 0x00696969, 0x000F0F0F);
    light("grey at the threshold", "$008C8C8C", 0x008C8C8C, QColor(0x8C, 0x8C, 0x8C), 0x00000000,
          0x00000000);
    light("pure green", "$0000FF00", 0x0000FF00, QColor(0, 0xFF, 0), 0x00006900, 0x00000F00);
    light("clNone", "clNone", 0x1FFFFFFF, QColor(0xFF, 0xFF, 0xFF), 0x00696969, 0x000F0F0F);
    light("minus one", "$FFFFFFFF", -1, QColor(0, 0, 0), 0x00000000, 0x00000000);
}

// One row of the table, fetched in the test that runs it.
struct ThemeRow
{
    QString colourText;
    TColor window = 0;
    QColor windowShown;
    ThemeColors theme;
};

inline ThemeRow fetchThemeRow()
{
    QFETCH(QString, colourText);
    QFETCH(TColor, window);
    QFETCH(QColor, windowShown);
    QFETCH(TColor, searchBar);
    QFETCH(TColor, formFontColor);
    QFETCH(TColor, searchBarFontColor);
    QFETCH(TColor, queryBoxFontColor);
    QFETCH(TColor, gridFontColor);
    QFETCH(TColor, closeButtonFontColor);
    QFETCH(TColor, minimiseButtonFontColor);
    return {colourText,
            window,
            windowShown,
            {searchBar, formFontColor, searchBarFontColor, queryBoxFontColor, gridFontColor,
             closeButtonFontColor, minimiseButtonFontColor}};
}

} // namespace Tarvolin
