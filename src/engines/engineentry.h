// SPDX-License-Identifier: GPL-3.0-or-later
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
std::optional<EngineEntry> parseEngineEntry(QStringView line);

// Gives the button the caption and address prefix of a valid engine
// line; leaves it untouched for any other line. Button is any type with
// setCaption(QString) and setAddress(QString): the window's panels, or a test's record.
template <typename Button>
void ApplyEngineEntry(QStringView line, Button *button)
{
    const std::optional<EngineEntry> entry = parseEngineEntry(line);
    if (!entry)
        return;
    button->setCaption(entry->caption);
    button->setAddress(entry->prefix);
}

} // namespace Tarvolin
