// SPDX-License-Identifier: GPL-3.0-or-later
#include "textfiles/editorlines.h"

#include <algorithm>

namespace Tarvolin {

namespace {

// End of the piece that starts at pos: the index of the next CR LF pair, or the end.
qsizetype pieceEnd(QStringView text, qsizetype pos)
{
    for (qsizetype i = pos; i + 1 < text.size(); ++i) {
        if (text[i] == u'\r' && text[i + 1] == u'\n')
            return i;
    }
    return text.size();
}

// Calls visit(piece) for every line of the view, in order; stops early when it returns false.
template <typename Visit>
void forEachPiece(QStringView text, Visit visit)
{
    qsizetype pos = 0;
    // Every piece but the last is followed by a CR LF; an empty last piece is no line.
    while (pos < text.size()) {
        const qsizetype end = pieceEnd(text, pos);
        if (!visit(text.sliced(pos, end - pos)))
            return;
        pos = end + 2;
    }
}

QStringView cutToMaxLength(QStringView piece)
{
    return piece.first(std::min(piece.size(), MaxEditorLineLength));
}

} // namespace

qsizetype EditorLineCount(QStringView text)
{
    qsizetype count = 0;
    forEachPiece(text, [&count](QStringView) {
        ++count;
        return true;
    });
    return count;
}

QString EditorLine(QStringView text, qsizetype index)
{
    QStringView line;
    qsizetype current = 0;
    forEachPiece(text, [&](QStringView piece) {
        if (current++ != index)
            return true;
        line = cutToMaxLength(piece);
        return false;
    });
    return line.toString();
}

QList<QStringView> editorLineViews(QStringView text)
{
    QList<QStringView> lines;
    forEachPiece(text, [&lines](QStringView piece) {
        lines.append(cutToMaxLength(piece));
        return true;
    });
    return lines;
}

} // namespace Tarvolin
