// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/geometry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace Tarvolin {

// Does the whole-number arithmetic for zooming and for placing the window, with no state kept
// between calls. Both scaling functions round through MulDiv, while the position functions work
// with plain differences and halves. zoomedWindowPosition() starts from centredWindowPosition()
// and then limits each axis.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const std::uint64_t magnitude = static_cast<std::uint64_t>(std::llabs(product));
    const std::uint64_t divisor =
        static_cast<std::uint64_t>(std::llabs(static_cast<std::int64_t>(c)));
    // Adding half the divisor rounds the magnitude: 10 * 125 / 100 gives (1250 + 50) / 100 = 13,
    // and -10 gives -13.
    const std::uint64_t rounded = (magnitude + divisor / 2) / divisor;
    const std::int64_t result =
        negative ? -static_cast<std::int64_t>(rounded) : static_cast<std::int64_t>(rounded);
    // A result too large for int also gives -1, which a true result of -1 cannot be told from.
    if (result > INT32_MAX || result < INT32_MIN)
        return -1;
    return static_cast<int>(result);
}

QRect scaleBounds(const QRect &bounds, ZoomFactor factor)
{
    const int left = factor.scale(bounds.x());
    const int top = factor.scale(bounds.y());
    // At 125/100, neighbours spanning 10 to 20 and 20 to 30 become 13 to 25 and 25 to 38. A width
    // of 10 scaled alone would be 13 and overlap by one.
    const int right = factor.scale(bounds.x() + bounds.width());
    const int bottom = factor.scale(bounds.y() + bounds.height());
    return QRect(left, top, right - left, bottom - top);
}

int scaleFontPixelSize(int pixelSize, ZoomFactor factor, int dpi)
{
    // At 96 dpi, 16 pixels are 12 points; 125/100 makes them 15 points, or 20 pixels.
    const int points = MulDiv(pixelSize, 72, dpi);
    return MulDiv(factor.scale(points), dpi, 72);
}

QPoint initialWindowPosition(const QSize &window, const QRect &primaryScreen,
                             const QRect &primaryWorkArea, const QRect &desktop)
{
    const int left = (primaryWorkArea.width() - window.width()) / 2;
    const int top = (primaryWorkArea.height() - window.height()) / 2;
    return {std::max(primaryScreen.x() + left, desktop.x()),
            std::max(primaryScreen.y() + top, desktop.y())};
}

QPoint centredWindowPosition(const QSize &window, const QRect &primaryScreen)
{
    // For heights 1080 and 501 this gives 540 - 250 = 290; halving the difference would give 289.
    const int top = primaryScreen.height() / 2 - window.height() / 2;
    const int left = primaryScreen.width() / 2 - window.width() / 2;
    return primaryScreen.topLeft() + QPoint(left, top);
}

namespace {

// The start of a window of length extent, centred at centred, held on [start, start + room).
int heldOnArea(int centred, int extent, int start, int room)
{
    // This test also keeps the upper limit from falling below start, which std::clamp requires.
    if (extent <= room)
        return std::clamp(centred, start, start + room - extent);
    return std::max(centred, start);
}

} // namespace

QPoint zoomedWindowPosition(const QSize &window, const QRect &primaryScreen, const QRect &workArea)
{
    const QPoint centred = centredWindowPosition(window, primaryScreen);
    return {heldOnArea(centred.x(), window.width(), workArea.left(), workArea.width()),
            heldOnArea(centred.y(), window.height(), workArea.top(), workArea.height())};
}

QPoint draggedWindowPosition(const QPoint &windowAtPress, const QPoint &pointerAtPress,
                             const QPoint &pointerNow)
{
    // Counting from the press, not the last move, keeps skipped moves from adding up to an error.
    return windowAtPress + (pointerNow - pointerAtPress);
}

} // namespace Tarvolin
