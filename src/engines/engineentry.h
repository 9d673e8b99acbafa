#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace Tarvolin {

// One line of the engine list: the caption before the first "|", the address
// prefix after it. Neither is trimmed.
struct EngineEntry
{
    QString caption;
    QString prefix;
};

// The entry of a line that contains "http" (letter case ignored) and holds a "|";
// nothing for any other line.
std::optional<EngineEntry> ParseEngineEntry(QStringView line);

} // namespace Tarvolin
