// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace Tarvolin {

// The line view of the editor text: pieces between CR LF pairs, a last empty piece
// not counted; a lone CR or LF is an ordinary character. Each line is read as at
// most MaxEditorLineLength characters.
inline constexpr qsizetype MaxEditorLineLength = 4096;

// How many lines the view has: the pieces between CR LF pairs, a last empty one not counted.
qsizetype EditorLineCount(QStringView text);
// Line index counted from 0; an index outside 0 to EditorLineCount - 1 gives the empty text.
// Each call walks the text from its start: use editorLineViews to visit every line.
QString EditorLine(QStringView text, qsizetype index);
// All lines of the view in one pass, each already cut to MaxEditorLineLength;
// views into text, valid while text lives.
QList<QStringView> editorLineViews(QStringView text);

} // namespace Tarvolin
