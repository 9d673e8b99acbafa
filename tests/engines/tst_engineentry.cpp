// SPDX-License-Identifier: GPL-3.0-or-later
// An engine list line: its caption and address prefix, or nothing for a line that is no
// engine, which leaves a button as it was.
#include "common/recordedbutton.h"
#include "engines/engineentry.h"

#include <QTest>

using namespace Tarvolin;

class TestEngineEntry final : public QObject
{
    Q_OBJECT

private slots:
    void engineEntryGivesCaptionAndPrefix_data();
    void engineEntryGivesCaptionAndPrefix();
};

void TestEngineEntry::engineEntryGivesCaptionAndPrefix_data()
{
    QTest::addColumn<QString>("line");
    // For a row that is not valid, caption and prefix are left empty and are not compared.
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("prefix");

    QTest::newRow("plain") << QStringLiteral("Example|https://example.com/search?q=") << true
                           << "Example"
                           << "https://example.com/search?q=";
    // The prefix has no http, so the line passes only because the check covers the caption too and
    // ignores case.
    QTest::newRow("HTTP in the caption")
        << "HTTP docs|ftp://example.org/find?" << true << "HTTP docs"
        << "ftp://example.org/find?";
    QTest::newRow("no bar") << "Example https://example.com/?q=" << false << ""
                            << "";
    // A bar alone is not enough: without http on either side of it, the line is no engine.
    QTest::newRow("no http") << "Example|ftp://example.org/?q=" << false << ""
                             << "";
    QTest::newRow("empty line") << "" << false << ""
                                << "";
    QTest::newRow("empty caption") << "|https://example.com/?q=" << true << ""
                                   << "https://example.com/?q=";
    // The line is split at the first bar only: A is the caption, and the rest, second bar
    // included, is the prefix.
    QTest::newRow("further bars belong to the prefix") << "A|B|http://x/?q=" << true << "A"
                                                       << "B|http://x/?q=";
    QTest::newRow("nothing trimmed") << " Wiki | https://w.example/?s= " << true << " Wiki "
                                     << " https://w.example/?s= ";
    // The four letters are enough; no colon and slashes have to follow them.
    QTest::newRow("prefix without scheme") << "Notes|http-less text" << true << "Notes"
                                           << "http-less text";
    QTest::newRow("non-ASCII caption") << QStringLiteral("Поиск|https://example.ru/?q=") << true
                                       << QStringLiteral("Поиск") << "https://example.ru/?q=";
    // Here http stands before the bar, and the prefix may be empty.
    QTest::newRow("bar at the end") << "Example https://x|" << true << "Example https://x"
                                    << "";
}

void TestEngineEntry::engineEntryGivesCaptionAndPrefix()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    QFETCH(QString, caption);
    QFETCH(QString, prefix);

    const std::optional<EngineEntry> entry = parseEngineEntry(line);
    QCOMPARE(entry.has_value(), valid);

    RecordedButton button;
    // The button is given the raw line, so a refused line must leave both fields at the texts a
    // new RecordedButton holds.
    ApplyEngineEntry(line, &button);
    QCOMPARE(button.caption, valid ? caption : QStringLiteral("untouched caption"));
    QCOMPARE(button.address, valid ? prefix : QStringLiteral("untouched address"));
    if (entry) {
        QCOMPARE(entry->caption, caption);
        QCOMPARE(entry->prefix, prefix);
    }
}

// No application object is made here, so the code under test has to work without one, unlike in
// the tests of widgets.
QTEST_APPLESS_MAIN(TestEngineEntry)
#include "tst_engineentry.moc"
