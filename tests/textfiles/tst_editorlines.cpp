// SPDX-License-Identifier: GPL-3.0-or-later
#include "textfiles/editorlines.h"
#include "textfiles/textlistfile.h"

#include <QTest>

using namespace Tarvolin;

namespace {

// Checks how an editor's text is divided into lines, where CR LF alone counts as a break. The same
// text goes through three functions that must agree: editorLineViews for all lines,
// EditorLineCount for their number and EditorLine for one line by index. The views are turned into
// strings here so that they can be compared with a string list. The last test ties these lines to
// those that SplitLines finds in the text of a file, once NormalizeLineBreaks has made its breaks
// CR LF.
QStringList ToStrings(const QList<QStringView> &views)
{
    QStringList strings;
    for (QStringView view : views)
        strings.append(view.toString());
    return strings;
}

} // namespace

class TestEditorLines final : public QObject
{
    Q_OBJECT

private slots:
    void givesLinesBetweenCrLfPairs_data();
    void givesLinesBetweenCrLfPairs();
    void cutsLongLines_data();
    void cutsLongLines();
    void givesEmptyLineOutsideTheCount_data();
    void givesEmptyLineOutsideTheCount();
    void matchesSplitLinesForLoadedText_data();
    void matchesSplitLinesForLoadedText();
};

void TestEditorLines::givesLinesBetweenCrLfPairs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    // An empty text has no line at all, while a text of one CR LF, further down, has one empty
    // line.
    QTest::newRow("empty text") << QString() << QStringList();
    QTest::newRow("one line") << QStringLiteral("a") << QStringList{"a"};
    QTest::newRow("two lines") << QStringLiteral("a\r\nb") << QStringList{"a", "b"};
    // A break ends a line and does not start another, so "a\r\nb\r\n" has two lines and not three.
    QTest::newRow("break at the end adds no line")
        << QStringLiteral("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("two breaks at the end add one line")
        << QStringLiteral("a\r\n\r\n") << QStringList{"a", ""};
    QTest::newRow("CR LF alone") << QStringLiteral("\r\n") << QStringList{""};
    QTest::newRow("CR LF twice") << QStringLiteral("\r\n\r\n") << QStringList{"", ""};
    QTest::newRow("empty first line") << QStringLiteral("\r\na") << QStringList{"", "a"};
    QTest::newRow("lone CR and LF are characters")
        << QStringLiteral("a\rb\nc") << QStringList{QStringLiteral("a\rb\nc")};
    // The break is the last CR with its LF. The CR before them stays in the line as a character,
    // which gives "a\r" and "b".
    QTest::newRow("CR before CR LF")
        << QStringLiteral("a\r\r\nb") << QStringList{QStringLiteral("a\r"), "b"};
    QTest::newRow("LF before CR LF")
        << QStringLiteral("a\n\r\nb") << QStringList{QStringLiteral("a\n"), "b"};
    QTest::newRow("LF CR is no break")
        << QStringLiteral("a\n\rb") << QStringList{QStringLiteral("a\n\rb")};
    QTest::newRow("lone CR at the end")
        << QStringLiteral("a\r") << QStringList{QStringLiteral("a\r")};
    QTest::newRow("lone LF alone") << QStringLiteral("\n") << QStringList{QStringLiteral("\n")};
}

void TestEditorLines::givesLinesBetweenCrLfPairs()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(ToStrings(editorLineViews(text)), lines);
    QCOMPARE(EditorLineCount(text), lines.size());
    // Asks for each line on its own as well, so that finding a line by index cannot drift from the
    // full split.
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(EditorLine(text, i), lines[i]);
}

void TestEditorLines::cutsLongLines_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<qsizetype>("kept");

    QTest::newRow("4095 characters") << qsizetype(4095) << qsizetype(4095);
    // The longest line that is kept whole has 4096 characters; from 4097 on, the rest is dropped.
    QTest::newRow("4096 characters") << qsizetype(4096) << qsizetype(4096);
    QTest::newRow("4097 characters") << qsizetype(4097) << qsizetype(4096);
    QTest::newRow("5000 characters") << qsizetype(5000) << qsizetype(4096);
}

void TestEditorLines::cutsLongLines()
{
    QFETCH(qsizetype, length);
    QFETCH(qsizetype, kept);
    // Long lines stand first and last with a short one between them. This shows that each line is
    // cut by itself and that the dropped part neither becomes a line nor shifts the indexes of the
    // lines after it.
    const QString text =
        QString(length, u'x') + QStringLiteral("\r\nb\r\n") + QString(length, u'y');
    QCOMPARE(EditorLineCount(text), 3);
    const QStringList expected{QString(kept, u'x'), QStringLiteral("b"), QString(kept, u'y')};
    QCOMPARE(ToStrings(editorLineViews(text)), expected);
    QCOMPARE(EditorLine(text, 0), expected[0]);
    QCOMPARE(EditorLine(text, 2), expected[2]);
}

void TestEditorLines::givesEmptyLineOutsideTheCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("index");

    QTest::newRow("empty text") << QString() << qsizetype(0);
    QTest::newRow("negative index") << QStringLiteral("a\r\nb") << qsizetype(-1);
    QTest::newRow("index at the count") << QStringLiteral("a\r\nb") << qsizetype(2);
    // The trailing break adds no line, so the count is 1 and index 1 is already outside.
    QTest::newRow("empty last piece") << QStringLiteral("a\r\n") << qsizetype(1);
}

void TestEditorLines::givesEmptyLineOutsideTheCount()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, index);
    // QString compares null and empty as equal, so this asks for a line without characters and not
    // for a null string.
    QCOMPARE(EditorLine(text, index), QString());
}

// An editor text loaded from a file has gone through NormalizeLineBreaks.
void TestEditorLines::matchesSplitLinesForLoadedText_data()
{
    QTest::addColumn<QString>("fileText");

    QTest::newRow("CR LF") << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("lone LF, no break at the end") << QStringLiteral("a\nb");
    QTest::newRow("LF CR") << QStringLiteral("a\n\rb");
    // Normalized, this is "a\r\n\r\nb\r\n", which gives "a", an empty line and "b".
    QTest::newRow("CR CR LF") << QStringLiteral("a\r\r\nb\r");
    QTest::newRow("empty lines") << QStringLiteral("\n\n\na\n\n");
}

void TestEditorLines::matchesSplitLinesForLoadedText()
{
    QFETCH(QString, fileText);
    const QString editorText = NormalizeLineBreaks(fileText);
    // The raw file text goes to SplitLines, which takes lone CR and LF as breaks too. The editor's
    // split does not, so the two agree only through the normalized text. That text must outlive
    // the views into it.
    QCOMPARE(ToStrings(editorLineViews(editorText)), SplitLines(fileText));
}

QTEST_APPLESS_MAIN(TestEditorLines)
#include "tst_editorlines.moc"
