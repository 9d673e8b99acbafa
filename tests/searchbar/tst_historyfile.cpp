// SPDX-License-Identifier: GPL-3.0-or-later
// What hist.txt keeps of the history: the newest 401 entries, none longer than an
// entry may be, so that the file written is always one the next start reads.
#include "searchbar/historyfile.h"
#include "textfiles/textlistfile.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Tarvolin;

namespace {

// "query 0", "query 1" and so on, each filled up with x to length characters if given.
QStringList numbered(int count, qsizetype length = 0)
{
    QStringList entries;
    for (int i = 0; i < count; ++i) {
        QString entry = QStringLiteral("query %1").arg(i);
        entries.append(entry.leftJustified(length, u'x'));
    }
    return entries;
}

} // namespace

class TestHistoryFile final : public QObject
{
    Q_OBJECT

private slots:
    void anEntryKeepsItsFirst32767CodeUnits_data();
    void anEntryKeepsItsFirst32767CodeUnits();
    void theFileKeepsTheNewest401EntriesEachCut_data();
    void theFileKeepsTheNewest401EntriesEachCut();
    void theFullestHistoryFileReadsBack();
};

void TestHistoryFile::anEntryKeepsItsFirst32767CodeUnits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("entry");

    const QString pair = QString::fromUtf16(u"\U0001F600");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("short") << QStringLiteral("caf\u00E9 au lait")
                           << QStringLiteral("caf\u00E9 au lait");
    QTest::newRow("as long as the limit") << QString(32767, u'a') << QString(32767, u'a');
    QTest::newRow("one over the limit") << QString(32767, u'a') + u'b' << QString(32767, u'a');
    QTest::newRow("a paste of 3,000,000 characters")
        << QString(3'000'000, u'\u0436') << QString(32767, u'\u0436');
    QTest::newRow("surrogate pair across the cut")
        << QString(32766, u'a') + pair + u'b' << QString(32766, u'a');
    QTest::newRow("surrogate pair just inside")
        << QString(32765, u'a') + pair + u'b' << QString(32765, u'a') + pair;
    // Half a pair typed on its own is kept as it is.
    QTest::newRow("lone high surrogate at the cut")
        << QString(32766, u'a') + QChar(0xD83D) + u'b' << QString(32766, u'a') + QChar(0xD83D);
}

void TestHistoryFile::anEntryKeepsItsFirst32767CodeUnits()
{
    QFETCH(QString, text);
    QFETCH(QString, entry);

    QCOMPARE(historyEntry(text), entry);
    QCOMPARE(historyFileLines({text}), QStringList{entry});
}

void TestHistoryFile::theFileKeepsTheNewest401EntriesEachCut_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("none") << QStringList() << QStringList();
    QTest::newRow("3 entries") << numbered(3) << numbered(3);
    QTest::newRow("401 entries") << numbered(401) << numbered(401);
    QTest::newRow("1000 entries") << numbered(1000) << numbered(401);
    QTest::newRow("402 entries of 40000 characters")
        << numbered(402, 40000) << numbered(401, 32767);
}

void TestHistoryFile::theFileKeepsTheNewest401EntriesEachCut()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, lines);

    const QStringList before = entries;
    const QStringList written = historyFileLines(entries);
    QCOMPARE(entries, before);
    QCOMPARE(written, lines);
}

// 401 entries of the longest length, of characters that take three bytes each in the
// file: written and read back as they were.
void TestHistoryFile::theFullestHistoryFileReadsBack()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("hist.txt"));
    const QStringList entries(401, QString(100'000, u'\u6771'));

    SaveTextList(path, historyFileLines(entries));

    const QStringList read = LoadTextList(path);
    QCOMPARE(read.size(), 401);
    QCOMPARE(read.first(), QString(32767, u'\u6771'));
    QCOMPARE(read.last(), QString(32767, u'\u6771'));
    // Three bytes of UTF-8 for each character, and an LF for each line.
    QCOMPARE(QFileInfo(path).size(), 401 * (32767 * 3 + 1));
}

QTEST_MAIN(TestHistoryFile)
#include "tst_historyfile.moc"
