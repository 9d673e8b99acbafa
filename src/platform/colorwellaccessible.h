// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>

namespace Tarvolin {

// The colour dialog's two grids of colour cells, the basic colours and the custom
// colours, are one plain widget each in Qt's dialog: a screen reader found neither cells
// nor names in them. Once installed, assistive technology reads each grid as a table
// whose cells are named after their colours ("dark red, #800000") and says which cell
// is selected; the keyboard moves through the cells as before (arrow keys, Space).
// Calls after the first do nothing.
void installColorWellAccessibility();

// A colour's name as a listener understands it: a basic colour word, "dark" or "light"
// where it applies, and its hexadecimal form, e.g. "dark red, #800000".
QString spokenColorName(const QColor &color);

} // namespace Tarvolin
