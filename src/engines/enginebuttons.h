#pragma once

#include <QStringView>

namespace Tarvolin {

class TPanel;

// Gives the button the caption and address prefix (its hint) of a valid engine
// line; leaves it untouched for any other line.
void ApplyEngineEntry(QStringView line, TPanel *button);

} // namespace Tarvolin
