// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace Tarvolin {

// a * b / c with a 64-bit intermediate, rounded to the nearest integer, halves away
// from zero. Gives -1 for a zero divisor.
int MulDiv(int a, int b, int c);

// A zoom factor M/D applied by MulDiv.
struct ZoomFactor
{
    int numerator = 1;
    int denominator = 1;
    int scale(int value) const { return MulDiv(value, numerator, denominator); }
};
inline constexpr ZoomFactor ZoomIn{125, 100};
inline constexpr ZoomFactor ZoomOut{80, 100};

// Scales the edges rather than the size, so controls that touched still touch.
QRect scaleBounds(const QRect &bounds, ZoomFactor factor);
// A font of pixelSize pixels, scaled in whole points at dpi pixels per inch.
int scaleFontPixelSize(int pixelSize, ZoomFactor factor, int dpi);

// Where the window first appears: centred by the size of the primary screen's work
// area, counted from the primary screen's origin, raised to the whole desktop's
// left and top edge.
QPoint initialWindowPosition(const QSize &window, const QRect &primaryScreen,
                             const QRect &primaryWorkArea, const QRect &desktop);

// Centred on the full primary screen after a zoom step; each half truncated on its
// own and nothing clamped.
QPoint centredWindowPosition(const QSize &window, const QRect &primaryScreen);

// Where a zoom step puts the window: centred on the full primary screen, then held on
// the work area, along each axis on its own: the whole window where it fits, else its
// left edge and its title bar (the top), the window's only handle, so that it grows
// past the right and bottom edges only.
QPoint zoomedWindowPosition(const QSize &window, const QRect &primaryScreen, const QRect &workArea);

// The window position while dragging: where it was at the press, moved by the
// pointer's movement since.
QPoint draggedWindowPosition(const QPoint &windowAtPress, const QPoint &pointerAtPress,
                             const QPoint &pointerNow);

} // namespace Tarvolin
