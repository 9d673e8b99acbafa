// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/engineentry.h"

#include "textfiles/textmatch.h"

namespace Tarvolin {

// Splits a line at its first "|", counted from 1: "Web|http" gives position 4, so left(3) is "Web"
// and mid(4) is "http".
std::optional<EngineEntry> parseEngineEntry(QStringView line)
{
    if (!ContainsText(line, u"http"))
        return std::nullopt;
    const qsizetype position = separatorPosition(line, u'|');
    if (position == 0)
        return std::nullopt;
    return EngineEntry{line.left(position - 1).toString(), line.mid(position).toString()};
}

} // namespace Tarvolin
