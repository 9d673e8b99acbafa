// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the history and suggestion lists: a suggestion search gives the entries
// that contain the query, in the history's order, however the history was changed.
#include "common/plainscan.h"
#include "searchbar/textlistmodel.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Tarvolin;

namespace {

// What the model's own search keeps of the entries.
QStringList matches(const QStringList &entries, const QString &part)
{
    // Both models are new on each call, so no earlier search can lend its result: what comes back
    // is always the answer of a first search.
    TextListModel source;
    source.setTexts(entries);
    TextListModel found;
    found.setMatches(source, part);
    return found.texts();
}

// Texts from a small alphabet, so that parts occur often and across entry borders.
QString randomText(QRandomGenerator &random, int maxLength)
{
    // The emoji takes two UTF-16 units, which makes 11 units in all. The loop below draws single
    // units, so a text can hold half of a surrogate pair, and the search has to cope with that
    // too.
    static const QString alphabet =
        QStringLiteral("abAB é\u00c9\u0436\u0416") + QString::fromUtf16(u"\U0001F600");
    // bounded() leaves out its upper limit, so the + 1 makes maxLength itself possible. Zero is
    // possible as well, which gives empty entries and empty parts.
    const int length = static_cast<int>(random.bounded(maxLength + 1));
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet.at(random.bounded(static_cast<int>(alphabet.size())));
    return text;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot ending in
// _data first, to fill the table for the slot of the same name. Rename the two together, or QFETCH
// finds no data.
class TestTextListModel final : public QObject
{
    Q_OBJECT

private slots:
    void suggestionsAreTheEntriesContainingTheQuery_data();
    void suggestionsAreTheEntriesContainingTheQuery();
    void suggestionsMatchContainmentOnGeneratedHistories();
    void suggestionsStayAsFoundWhenTheHistoryChanges();
    void suggestionsOfSuggestions();
    void historyStaysSearchableThroughEveryChange_data();
    void historyStaysSearchableThroughEveryChange();
    void typingOnAndBackFindsWhatAPlainScanFinds_data();
    void typingOnAndBackFindsWhatAPlainScanFinds();
    void removingATextTakesEveryCopyRowByRow_data();
    void removingATextTakesEveryCopyRowByRow();
};

void TestTextListModel::suggestionsAreTheEntriesContainingTheQuery_data()
{
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QStringList>("suggestions");

    const QStringList fruit{"apple pie", "pineapple", "grape"};
    QTest::newRow("history order") << fruit << "app" << QStringList{"apple pie", "pineapple"};
    QTest::newRow("letter case ignored") << fruit << "APP" << QStringList{"apple pie", "pineapple"};
    QTest::newRow("none") << fruit << "appx" << QStringList{};
    // Set end to end the two entries read "abcd", which holds "bc", though neither entry does.
    QTest::newRow("not across two entries") << QStringList{"ab", "cd"} << "bc" << QStringList{};
    // The first "abc" in the joined texts starts inside "xab" and ends in "cx". It must be dropped
    // without ending the search, as the third entry is a true match.
    QTest::newRow("across, then in a later entry")
        << QStringList{"xab", "cx", "abc"} << "abc" << QStringList{"abc"};
    // Equal entries are each listed, and the empty ones between them neither match nor shift the
    // result.
    QTest::newRow("whole entries and empty ones")
        << QStringList{"", "abc", "", "abc", ""} << "abc" << QStringList{"abc", "abc"};
    QTest::newRow("entry shorter than the part")
        << QStringList{"ab", "abcd"} << "abc" << QStringList{"abcd"};
    QTest::newRow("last entry at its very end")
        << QStringList{"x", "long entry ending in the part"} << "the part"
        << QStringList{"long entry ending in the part"};
    QTest::newRow("long part") << QStringList{"how to install linux on a laptop",
                                              "how to install linux"}
                               << "install linux on"
                               << QStringList{"how to install linux on a laptop"};
    QTest::newRow("one letter") << QStringList{"a", "b", "ba"} << "A" << QStringList{"a", "ba"};
    QTest::newRow("Cyrillic") << QStringList{QStringLiteral("Погода"), QStringLiteral("погоня")}
                              << QStringLiteral("ПОГОД") << QStringList{QStringLiteral("Погода")};
    // QString::toUpper() turns ß into SS, which would make both entries equal to the query. Here ß
    // has to stay one letter, so "STRASSE" is not found.
    QTest::newRow("sharp s has no simple upper case")
        << QStringList{QStringLiteral("Straße"), QStringLiteral("STRASSE")}
        << QStringLiteral("STRAßE") << QStringList{QStringLiteral("Straße")};
    // The emoji must match as it is while the letter after it still ignores case: "B" finds "b".
    QTest::newRow("surrogate pair")
        << QStringList{QString::fromUtf16(u"a\U0001F600b"), QStringLiteral("ab")}
        << QString::fromUtf16(u"\U0001F600B") << QStringList{QString::fromUtf16(u"a\U0001F600b")};
    // An empty part gives no suggestions, although by QString::contains() every text contains the
    // empty string.
    QTest::newRow("empty part") << fruit << "" << QStringList{};
    QTest::newRow("empty history") << QStringList{} << "app" << QStringList{};
}

void TestTextListModel::suggestionsAreTheEntriesContainingTheQuery()
{
    QFETCH(QStringList, history);
    QFETCH(QString, part);
    QFETCH(QStringList, suggestions);
    // The plain scan is held against the handwritten answers first, because the generated tests
    // below take it as their measure for the model.
    QCOMPARE(entriesContaining(history, part), suggestions);
    QCOMPARE(matches(history, part), suggestions);
}

void TestTextListModel::suggestionsMatchContainmentOnGeneratedHistories()
{
    // A fixed seed gives the same histories on every run, so a failure can be repeated.
    QRandomGenerator random(4711);
    for (int round = 0; round < 200; ++round) {
        QStringList history;
        const int entries = static_cast<int>(random.bounded(60));
        for (int i = 0; i < entries; ++i)
            history.append(randomText(random, 24));
        for (int query = 0; query < 10; ++query) {
            const QString part = randomText(random, 12);
            QCOMPARE(matches(history, part), entriesContaining(history, part));
        }
    }
}

// The suggestions share the history's list: a change to the history afterwards, as a
// search makes, must not change what they show.
void TestTextListModel::suggestionsStayAsFoundWhenTheHistoryChanges()
{
    TextListModel history;
    history.setTexts({"cats", "dogs", "cat food", "birds"});
    TextListModel suggestions;
    suggestions.setMatches(history, u"cat");
    const QStringList found = {"cats", "cat food"};

    // The list goes from "catalogue, cats, dogs, cat food, birds" to "cat food, catalogue, cats,
    // dogs, birds" and is then cut to two. "cats" is gone from it and "cat food" has changed its
    // row, so suggestions that merely pointed at rows of the changed list would show other texts.
    // The new "catalogue" also contains "cat" and must not slip in.
    history.insertAtTop(QStringLiteral("catalogue"));
    history.moveToTop(3);
    history.truncate(2);
    QCOMPARE(history.texts(), QStringList({"cat food", "catalogue"}));
    QCOMPARE(suggestions.texts(), found);
    QCOMPARE(suggestions.size(), 2);
    QCOMPARE(suggestions.at(1), QStringLiteral("cat food"));
    QCOMPARE(suggestions.rowCount(), 2);
    QCOMPARE(suggestions.data(suggestions.index(0), Qt::DisplayRole).toString(),
             QStringLiteral("cats"));
}

// Searching the suggestions themselves, and changing them, works on what they show.
void TestTextListModel::suggestionsOfSuggestions()
{
    TextListModel history;
    history.setTexts({"red cat", "blue dog", "red dog", "blue cat"});
    TextListModel reds;
    reds.setMatches(history, u"red");
    TextListModel redDogs;
    // "blue dog" contains the part too, but it is not among the reds and so must stay out.
    redDogs.setMatches(reds, u"dog");
    QCOMPARE(redDogs.texts(), QStringList({"red dog"}));
    // Source and target are the same model here, so its entries must still be readable while the
    // result is made.
    reds.setMatches(reds, u"cat");
    QCOMPARE(reds.texts(), QStringList({"red cat"}));
    reds.insertAtTop(QStringLiteral("red fox"));
    QCOMPARE(reds.texts(), QStringList({"red fox", "red cat"}));
    QCOMPARE(history.texts(), QStringList({"red cat", "blue dog", "red dog", "blue cat"}));
}

// A list filled by a search makes its upper-case forms only when it is searched in
// turn: changed before that, it must still be searched as it stands.
void TestTextListModel::historyStaysSearchableThroughEveryChange_data()
{
    QTest::addColumn<bool>("filledBySearch");
    QTest::newRow("filled whole") << false;
    QTest::newRow("filled by a search") << true;
}

void TestTextListModel::historyStaysSearchableThroughEveryChange()
{
    QFETCH(bool, filledBySearch);
    // Filling the list draws no numbers, so both rows of the table go through the same texts and
    // the same changes.
    QRandomGenerator random(815);
    TextListModel history;
    QStringList expected;
    // The leading # is in every entry, so the search for it below keeps all 40 in order, and both
    // ways of filling start from the same list.
    for (int i = 0; i < 40; ++i)
        expected.append(QLatin1Char('#') + randomText(random, 16));
    if (filledBySearch) {
        // This model is gone at the end of the block, so the history must live on without the list
        // it was filled from.
        TextListModel source;
        source.setTexts(expected);
        history.setMatches(source, u"#");
    } else {
        history.setTexts(expected);
    }
    TextListModel suggestions;
    for (int step = 0; step < 300; ++step) {
        // One draw in four inserts an entry and one in four cuts none, one or two, so the length
        // tends to stay about level over the 300 steps.
        switch (random.bounded(4)) {
        case 0: {
            const QString text = randomText(random, 16);
            history.insertAtTop(text);
            expected.prepend(text);
            break;
        }
        case 1:
        case 2: {
            // With no entries left the limit would be 0, an empty range. qMax makes it 1, so the
            // row is 0, which lies outside the empty list: the model is still called and must
            // change nothing, while the expected list skips the move.
            const auto row = static_cast<qsizetype>(random.bounded(qMax(1, int(expected.size()))));
            history.moveToTop(row);
            if (row < expected.size())
                expected.move(row, 0);
            break;
        }
        default: {
            // The count can fall below zero: one entry less two gives -1. mid() takes that length
            // as "all the rest", so the model is expected to keep its list whole.
            const auto rows = expected.size() - static_cast<qsizetype>(random.bounded(3));
            history.truncate(rows);
            expected = expected.mid(0, rows);
            break;
        }
        }
        // Comparing the texts before searching tells a wrong change apart from a wrong search.
        QCOMPARE(history.texts(), expected);
        const QString part = randomText(random, 4);
        // Each step searches the changed list, so whatever the model keeps for searching has to
        // follow every insertion, move and cut.
        suggestions.setMatches(history, part);
        QCOMPARE(suggestions.texts(), entriesContaining(expected, part));
    }
}

// A search reuses the model's earlier searches of the same history: typing on looks
// only among the entries of the shorter part, deleting takes a part searched before.
// Steps: a part to search; "+text" puts text at the top of the history; "^n" moves
// entry n to the top; "-n" keeps n entries; "!text" removes text. After every step a search must
// still give what a plain scan of the history gives.
void TestTextListModel::typingOnAndBackFindsWhatAPlainScanFinds_data()
{
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("typing on") << QStringList{"b", "be", "ber", "berl", "berlin", "berlinx"};
    QTest::newRow("deleting") << QStringList{"berlin", "berli", "berl", "ber", "be", "b"};
    QTest::newRow("on and back") << QStringList{"ht", "htt", "http", "htt", "ht", "htt", "http"};
    // "htt" holds "tt" at its end, so the entries found for "tt" still cover it. "ttp" then
    // follows the longer "http" and must not be limited to what that found by mistake of order.
    QTest::newRow("a part inside, not in front") << QStringList{"tt", "htt", "http", "ttp"};
    // "straß" finds "Berliner Straße" alone, yet the next part, "STRASSE", must find the entry
    // "STRASSE", which was not among those.
    QTest::newRow("letter case") << QStringList{"str", "STRA", "straß", "STRASSE", "straße"};
    // "^3" brings "Berliner Straße" to the top and "-2" leaves it with "http berlin", so the last
    // two searches each find just "http berlin".
    QTest::newRow("history changed between keys")
        << QStringList{"htt", "+http berlin", "http", "^3", "htt", "-2", "http", "htt"};
    // "^4" moves "http or https", which has no "ber": the answer stays the same while the rows of
    // the matches shift. "-1" then leaves that entry alone, and "ber" finds nothing.
    QTest::newRow("the same part after a change")
        << QStringList{"ber", "+Berlin again", "ber", "^4", "ber", "-1", "ber"};
    QTest::newRow("nothing found, then more")
        << QStringList{"zz", "zzz", "zzzq", "zzz", "+zzz top", "zzz", "zzzq"};
    QTest::newRow("entries removed between keys")
        << QStringList{"ber", "!Berliner Straße", "ber", "berl", "!weather berlin", "ber", "b"};
    // The length goes from 9 to 8 and back to 9 with different entries. "^2" then lifts "Berliner
    // Straße" above "weather", so the order of the answer changes as well.
    QTest::newRow("the top entry removed, then one put on top")
        << QStringList{"er", "!weather berlin", "er", "+weather", "er", "^2", "er"};
}

void TestTextListModel::typingOnAndBackFindsWhatAPlainScanFinds()
{
    QFETCH(QStringList, steps);
    QStringList expected = {"weather berlin",
                            "https://example.net",
                            "Berliner Straße",
                            "http or https",
                            "STRASSE",
                            "zzz",
                            "ber ber berlin htt",
                            "pie",
                            "Berlitz"};
    TextListModel history;
    history.setTexts(expected);
    TextListModel suggestions;
    for (const QString &step : steps) {
        // The first character decides the kind of step, so a part to search cannot begin with +,
        // ^, - or !.
        if (step.startsWith(u'+')) {
            history.insertAtTop(step.mid(1));
            expected.prepend(step.mid(1));
        } else if (step.startsWith(u'^')) {
            // Rows count from 0. A step must name a row that exists, since QList::move() requires
            // it.
            history.moveToTop(step.mid(1).toInt());
            expected.move(step.mid(1).toInt(), 0);
        } else if (step.startsWith(u'-')) {
            history.truncate(step.mid(1).toInt());
            // resize() would add empty entries for a count above the present size, so "-n" steps
            // must not ask for more than there is.
            expected.resize(step.mid(1).toInt());
        } else if (step.startsWith(u'!')) {
            history.removeAll(step.mid(1));
            expected.removeAll(step.mid(1));
        } else {
            // The same two models serve all steps of a row, which is what gives a search earlier
            // ones to build on.
            suggestions.setMatches(history, step);
            QCOMPARE(suggestions.texts(), entriesContaining(expected, step));
        }
    }
}

// Forgetting an entry: every entry equal to the text goes, letter case counting, each as
// the removal of its row (a list view keeps its place, and a screen reader is told of
// the row), from a list filled whole or by a search alike; what is left is searched
// as it stands.
void TestTextListModel::removingATextTakesEveryCopyRowByRow_data()
{
    QTest::addColumn<bool>("filledBySearch");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QList<int>>("removedRows");

    // The test function below builds the same list again. Change both together, or the rows and
    // texts expected here no longer fit.
    const QStringList all{"secret cat", "cat food", "Secret Cat", "secret cat", "cats"};
    for (const bool bySearch : {false, true}) {
        const char *how = bySearch ? "filled by a search" : "filled whole";
        // The copies are at rows 0 and 3 and go from the bottom up, so each reported row is also
        // the row in the full list. From the top down it would be 0 and then 2.
        QTest::addRow("first and a copy, %s", how)
            << bySearch << "secret cat" << QStringList{"cat food", "Secret Cat", "cats"}
            << QList<int>{3, 0};
        QTest::addRow("one in the middle, %s", how)
            << bySearch << "Secret Cat"
            << QStringList{"secret cat", "cat food", "secret cat", "cats"} << QList<int>{2};
        QTest::addRow("the last, %s", how)
            << bySearch << "cats"
            << QStringList{"secret cat", "cat food", "Secret Cat", "secret cat"} << QList<int>{4};
        QTest::addRow("only another letter case, %s", how)
            << bySearch << "CAT FOOD" << all << QList<int>{};
        QTest::addRow("a part of entries, %s", how) << bySearch << "cat" << all << QList<int>{};
    }
}

void TestTextListModel::removingATextTakesEveryCopyRowByRow()
{
    QFETCH(bool, filledBySearch);
    QFETCH(QString, text);
    QFETCH(QStringList, left);
    QFETCH(QList<int>, removedRows);

    const QStringList all{"secret cat", "cat food", "Secret Cat", "secret cat", "cats"};
    TextListModel source;
    // "dog" is the one entry without "cat", so the search really leaves something out and still
    // gives the same five entries as filling the list whole.
    source.setTexts(all + QStringList{"dog"});
    TextListModel list;
    if (filledBySearch)
        list.setMatches(source, u"cat");
    else
        list.setTexts(all);
    // A search before the removal, kept by the list, must not serve after it.
    TextListModel suggestions;
    suggestions.setMatches(list, u"at");

    QList<int> removed;
    int resets = 0;
    // The signals are connected after the list is filled, so just what the removal sends is
    // recorded.
    connect(&list, &QAbstractItemModel::rowsRemoved, this,
            [&removed](const QModelIndex &, int first, int last) {
                // Inside the lambda a failed QCOMPARE leaves the lambda alone. The test is marked
                // as failed, and the row is then missing from the record.
                QCOMPARE(first, last);
                removed.append(first);
            });
    connect(&list, &QAbstractItemModel::modelReset, this, [&resets] { ++resets; });

    QCOMPARE(list.removeAll(text), removedRows.size());
    QCOMPARE(list.texts(), left);
    QCOMPARE(removed, removedRows);
    QCOMPARE(resets, 0);
    QCOMPARE(list.rowCount(), left.size());
    // This is the part searched before the removal. For "secret cat" it found five entries then
    // and must find three now.
    suggestions.setMatches(list, u"at");
    QCOMPARE(suggestions.texts(), entriesContaining(left, QStringLiteral("at")));
    // A part not searched before, and one that does not contain "at", looks at the remaining
    // entries afresh: with both "secret cat" gone, "Secret Cat" is still found.
    suggestions.setMatches(list, u"SECRET");
    QCOMPARE(suggestions.texts(), entriesContaining(left, QStringLiteral("SECRET")));
    if (filledBySearch)
        QCOMPARE(source.texts(), all + QStringList{"dog"});
}

// The models are tested without any widget or window, so an application object without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestTextListModel)
#include "tst_textlistmodel.moc"
