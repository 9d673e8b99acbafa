// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/gridgeometry.h"

#include <cmath>

namespace Tarvolin {

QList<QRect> engineGridCells(int areaWidth, int areaHeight, qsizetype count)
{
    QList<QRect> cells;
    if (count <= 0)
        return cells;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const int width = static_cast<int>(std::nearbyint(areaWidth / 4.0)) - 1;
    const auto rows = static_cast<int>(std::ceil(static_cast<double>(count) / 4.0));
    const int height = areaHeight / rows;
    cells.reserve(count);
    int x = 0;
    int y = 0;
    for (qsizetype i = 0; i < count; ++i) {
        cells.append(QRect(x, y, width, height));
        if (areaWidth - x < width + 8) {
            y += height;
            x = 0;
        } else {
            x += width;
        }
    }
    return cells;
}

} // namespace Tarvolin
