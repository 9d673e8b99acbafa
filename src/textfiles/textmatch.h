// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace Tarvolin {

// True when part occurs in text, both upper-cased code unit by code unit with the
// simple mapping. The empty text contains nothing and is never contained.
bool ContainsText(QStringView text, QStringView part);

// The simple upper-case form used by ContainsText, for callers that cache it.
QString simpleUpper(QStringView text);
// Appends simpleUpper(text) to target.
void appendSimpleUpper(QString &target, QStringView text);
// ContainsText on texts that are already simpleUpper forms.
bool containsUpper(QStringView upperText, QStringView upperPart);

// Index of the first entry equal to text with letter case ignored, or -1.
qsizetype FindEntry(const QStringList &list, QStringView text);

// Position of the first separator counted from 1, as the text positions of the file
// formats are; 0 when absent. Not Qt's 0-based index: callers subtract 1.
qsizetype separatorPosition(QStringView text, QChar separator);

} // namespace Tarvolin
