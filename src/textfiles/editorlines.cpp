#include "textfiles/editorlines.h"

#include <algorithm>

namespace Tarvolin {

namespace {

// End of the piece that starts at pos: the index of the next CR LF pair, or the end.
qsizetype PieceEnd(QStringView text, qsizetype pos)
{
    for (qsizetype i = pos; i + 1 < text.size(); ++i) {
        if (text[i] == u'\r' && text[i + 1] == u'\n')
            return i;
    }
    return text.size();
}

// Calls visit(piece) for every line of the view, in order; stops early when it returns false.
template <typename Visit>
void ForEachPiece(QStringView text, Visit visit)
{
    qsizetype pos = 0;
    // Every piece but the last is followed by a CR LF; an empty last piece is no line.
    while (pos < text.size()) {
        const qsizetype end = PieceEnd(text, pos);
        if (!visit(text.sliced(pos, end - pos)))
            return;
        pos = end + 2;
    }
}

QStringView Cut(QStringView piece)
{
    return piece.first(std::min(piece.size(), MaxEditorLineLength));
}

} // namespace

qsizetype EditorLineCount(QStringView text)
{
    qsizetype count = 0;
    ForEachPiece(text, [&count](QStringView) {
        ++count;
        return true;
    });
    return count;
}

QString EditorLine(QStringView text, qsizetype index)
{
    QStringView line;
    qsizetype current = 0;
    ForEachPiece(text, [&](QStringView piece) {
        if (current++ != index)
            return true;
        line = Cut(piece);
        return false;
    });
    return line.toString();
}

QList<QStringView> EditorLines(QStringView text)
{
    QList<QStringView> lines;
    ForEachPiece(text, [&lines](QStringView piece) {
        lines.append(Cut(piece));
        return true;
    });
    return lines;
}

} // namespace Tarvolin
