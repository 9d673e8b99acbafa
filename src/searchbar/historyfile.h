// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "textfiles/textlistfile.h"

#include <QString>
#include <QStringList>

namespace Tarvolin {

// hist.txt keeps the newest 401 entries (indexes 0 to 400), the limit its files have
// always had; the list may grow past it during a run and is cut only for the file. A
// start reads no more than that many lines either: a longer file (made by hand) would
// lose the rest at the close anyway, and one of millions of lines starts as fast.
inline constexpr qsizetype HistoryFileEntries = 401;

// The longest history entry, in UTF-16 code units: the length a line edit holds by
// default, far beyond any query typed by hand or any address a browser keeps. A
// longer query (a page pasted into the box) is searched whole, but only its start is
// kept in the history; the lists show even less of it. At this length the fullest
// history file is some 40 MB, so the file written always stays readable.
inline constexpr qsizetype MaxHistoryEntryLength = 32767;

// Every code unit may take three bytes of UTF-8, and each line ends with one LF.
static_assert(HistoryFileEntries * (MaxHistoryEntryLength * 3 + 1) <= MaxTextFileBytes,
              "the fullest history file must stay under the size the reader accepts");

// The entry kept for a query or a line read from hist.txt: its first
// MaxHistoryEntryLength code units, never half a surrogate pair.
QString historyEntry(const QString &text);

// The lines hist.txt is written with: the newest HistoryFileEntries entries, each cut
// as historyEntry cuts it. The list given stays as it is.
QStringList historyFileLines(const QStringList &entries);

} // namespace Tarvolin
