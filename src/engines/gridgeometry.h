// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRect>

namespace Tarvolin {

// The most engine buttons the grid shows: the first lines of the engine list, fifty rows,
// already too small to read in the window's design size. A longer list (a file of
// thousands of lines) is kept whole in the editor, but only its start becomes buttons,
// so that the start and each zoom step stay quick.
inline constexpr qsizetype MaxEngineButtons = 200;

// The cells of the engine grid for count engines in an area of the given size:
// four to a row, each round(width / 4) - 1 wide (halves to even), the rows sharing
// the height by integer division. A new row starts when less than the cell width
// and 8 pixels is left.
QList<QRect> engineGridCells(int areaWidth, int areaHeight, qsizetype count);

} // namespace Tarvolin
