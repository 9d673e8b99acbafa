// SPDX-License-Identifier: GPL-3.0-or-later
#include "searchbar/historyfile.h"

#include <algorithm>

namespace Tarvolin {

// Bounds what the history file receives: the list is capped by count first, then each remaining
// entry by length.
QString historyEntry(const QString &text)
{
    qsizetype length = MaxHistoryEntryLength;
    if (text.size() <= length)
        return text;
    // A pair at indexes 32766 and 32767 would be split, so 32766 units are kept; the size check
    // above keeps at(length) in range.
    if (text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate())
        --length;
    return text.left(length);
}

QStringList historyFileLines(const QStringList &entries)
{
    QStringList lines;
    const qsizetype count = std::min(entries.size(), HistoryFileEntries);
    lines.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        lines.append(historyEntry(entries.at(i)));
    return lines;
}

} // namespace Tarvolin
