// SPDX-License-Identifier: GPL-3.0-or-later
// Line splitting and the editor line view on any text. Lines hold no break and are those
// of a plain split once every break is made an LF; they come back equal after a save and
// a reload; the editor's view of a loaded text is the same lines, each cut to its longest
// length, and its view of any text is the pieces between CR LF pairs.
#include "fuzz/fuzzsupport.h"
#include "textfiles/editorlines.h"
#include "textfiles/textlistfile.h"

#include <algorithm>

using namespace Tarvolin;

namespace {

// Every break made an LF, then a plain split. (A regular expression cannot serve here:
// it fails on text with unpaired surrogates.)
QStringList referenceSplit(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A break at the very end starts no further line; the empty text has none.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList cutToEditorLength(QStringList lines)
{
    for (QString &line : lines)
        line.truncate(MaxEditorLineLength);
    return lines;
}

QStringList referenceEditorLines(const QString &text)
{
    QStringList pieces = text.split(QStringLiteral("\r\n"));
    if (!pieces.isEmpty() && pieces.last().isEmpty())
        pieces.removeLast();
    return cutToEditorLength(pieces);
}

QStringList toStrings(const QList<QStringView> &views)
{
    QStringList lines;
    for (const QStringView view : views)
        lines.append(view.toString());
    return lines;
}

QString withoutNul(QString text)
{
    text.remove(QChar(u'\0'));
    return text;
}

QStringList withoutNul(QStringList lines)
{
    for (QString &line : lines)
        line.remove(QChar(u'\0'));
    return lines;
}

bool breaksAreCrLf(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'))
            return false;
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'))
            return false;
    }
    return true;
}

void checkEditorView(const QString &text)
{
    const QStringList lines = toStrings(editorLineViews(text));
    FUZZ_EXPECT_EQ(lines, referenceEditorLines(text));
    const qsizetype count = EditorLineCount(text);
    FUZZ_EXPECT_EQ(count, lines.size());
    for (const qsizetype index : {qsizetype{0}, count / 2, count - 1}) {
        if (index >= 0 && index < count)
            FUZZ_EXPECT_EQ(EditorLine(text, index), lines.at(index));
    }
    FUZZ_EXPECT_EQ(EditorLine(text, -1), QString());
    FUZZ_EXPECT_EQ(EditorLine(text, count), QString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = Fuzz::textFromBytes(data, size);

    const QStringList lines = SplitLines(text);
    FUZZ_EXPECT_EQ(lines, referenceSplit(text));
    FUZZ_EXPECT(std::none_of(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.contains(u'\r') || line.contains(u'\n');
    }));

    // A list saved and read again, as the history and the settings are; the reader
    // drops NUL, which no list holds.
    const QByteArray saved = textFileBytes(JoinLines(lines));
    const QStringList expected = SplitLines(Fuzz::asWritten(JoinLines(lines)));
    FUZZ_EXPECT_EQ(splitTextFile(saved), expected);
    FUZZ_EXPECT_EQ(SplitLines(decodeTextFile(saved)), expected);

    // The editor text of a loaded engine list: every break CR LF, the same lines.
    const QString normal = NormalizeLineBreaks(text);
    FUZZ_EXPECT(breaksAreCrLf(normal));
    FUZZ_EXPECT_EQ(NormalizeLineBreaks(normal), normal);
    FUZZ_EXPECT_EQ(SplitLines(normal), lines);
    FUZZ_EXPECT_EQ(toStrings(editorLineViews(normal)), cutToEditorLength(lines));

    // Any editor text, lone CR and LF included, and its save and reload.
    checkEditorView(text);
    FUZZ_EXPECT_EQ(decodeTextFile(encodeTextFile(text)), Fuzz::asWritten(text));
    return 0;
}
