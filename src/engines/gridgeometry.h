// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRect>

namespace Tarvolin {

// The cells of the engine grid for count engines in an area of the given size:
// four to a row, each round(width / 4) - 1 wide (halves to even), the rows sharing
// the height by integer division. A new row starts when less than the cell width
// and 8 pixels is left.
QList<QRect> engineGridCells(int areaWidth, int areaHeight, qsizetype count);

} // namespace Tarvolin
