// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "textfiles/textmatch.h"

#include <QStringList>

namespace Tarvolin {

// The entries that contain part, by ContainsText, tried one entry at a time and kept
// in order: the plain scan that the history model's suggestion search must agree with.
inline QStringList entriesContaining(const QStringList &entries, const QString &part)
{
    QStringList found;
    for (const QString &entry : entries) {
        if (ContainsText(entry, part))
            found.append(entry);
    }
    return found;
}

} // namespace Tarvolin
