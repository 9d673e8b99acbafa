// SPDX-License-Identifier: GPL-3.0-or-later
// The query box: address detection and the go button, its keys and buttons, the
// history and the suggestions, and what the box lets in.
#include "common/formfixture.h"
#include "common/stylerowpainter.h"
#include "window/textlistdelegate.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScopeGuard>
#include <QSet>
#include <QStyleHints>
#include <QTest>
#include <QToolTip>
#include <QUrl>

using namespace Tarvolin;

namespace {

// This has to be the address part of ExampleEngine: the rows below write that engine to the list
// and expect the prefix with the encoded query behind it.
const QString ExamplePrefix = QStringLiteral("https://example.com/search?q=");

// A widget's picture as it paints itself now, in PNG form, so that a failure can
// show it.
QByteArray picture(QWidget *widget)
{
    // The buffer writes into this array, which therefore has to outlive it.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // grab() makes the widget render itself, and PNG loses nothing, so two results that are equal
    // as bytes stand for the same pixels.
    widget->grab().save(&buffer, "PNG");
    return png;
}

// The centre of a list's row.
QPoint rowCentre(const TextListView *list, int row)
{
    // The rectangle is in the viewport's coordinates, so events for this point have to be sent to
    // list->viewport().
    return list->visualRect(list->model()->index(row, 0)).center();
}

} // namespace

// A test writes the engine list and the history it needs, starts the window, works it by typing,
// keys and clicks, and then reads the query, the lists and what the fixture's services recorded as
// opened, shown or reported. The files have to be written before start(), which loads them. Each
// test has its own fixture and so begins with fresh files.
class TestQueryBox final : public QObject
{
    Q_OBJECT

private slots:
    void goButtonFollowsTheQuery_data();
    void goButtonFollowsTheQuery();
    void enterActsOnTheTextShownWhateverTheEngine_data();
    void enterActsOnTheTextShownWhateverTheEngine();
    void everyAddressExampleShowsItsCaptionAndOpensItsTarget_data();
    void everyAddressExampleShowsItsCaptionAndOpensItsTarget();
    void openThatCannotStartIsNotAnnouncedAsDone_data();
    void openThatCannotStartIsNotAnnouncedAsDone();
    void queryIsSelectedAfterASearch_data();
    void queryIsSelectedAfterASearch();
    void gridRebuildKeepsTheGoButtonTarget();
    void enterOpensTheTargetAndPromotesTheQuery_data();
    void enterOpensTheTargetAndPromotesTheQuery();
    void enterOnAnEmptiedQueryOpensTheBarePrefix();
    void addressStartingWithWwwIsOpenedWithAScheme_data();
    void addressStartingWithWwwIsOpenedWithAScheme();
    void escapeClearsTheQueryAndShowsTheHistory();
    void escapeOnAnEmptyQueryMinimisesTheWindow_data();
    void escapeOnAnEmptyQueryMinimisesTheWindow();
    void summonsAfterEscapeBringsTheKeyboardBackToTheQuery();
    void clearButtonRunsTheChangeHandlingOnAnEmptyBox();
    void clickAtTheEndOfTheQuerySelectsAll();

    void suggestionsNarrowTheHistory();
    void arrowsWalkTheSuggestionsWithWrapAround_data();
    void arrowsWalkTheSuggestionsWithWrapAround();
    void arrowsWalkTheHistoryAsAShellDoes_data();
    void arrowsWalkTheHistoryAsAShellDoes();
    void arrowsDoNothingWithoutSuggestions();
    void shiftDeleteForgetsTheHistoryEntryWalkedTo();
    void typingAfterAWalkRebuildsTheSuggestions();
    void clickOnAListEntryPutsItIntoTheQuery_data();
    void clickOnAListEntryPutsItIntoTheQuery();
    void listEntriesShowNoTooltip_data();
    void listEntriesShowNoTooltip();
    void listsShowOnlyTheStartOfALongEntry_data();
    void listsShowOnlyTheStartOfALongEntry();
    void promotionKeepsTheFirstStoredLetterCase();
    void blankQueryIsSearchedEmptyAndNotRemembered_data();
    void blankQueryIsSearchedEmptyAndNotRemembered();
    void deleteInAListForgetsTheSelectedEntry_data();
    void deleteInAListForgetsTheSelectedEntry();
    void shiftDeleteForgetsTheSuggestionWalkedTo_data();
    void shiftDeleteForgetsTheSuggestionWalkedTo();
    void shiftDeleteWithoutAWalkCutsAsBefore_data();
    void shiftDeleteWithoutAWalkCutsAsBefore();
    void forgottenEntryComesBackOnlyWhenSearchedAgain();
    void forgettingTheEntryTheQueryBoxShowsEmptiesTheBox();
    void historyRowsAreLaidOutOnceTheWindowIsIdle_data();
    void historyRowsAreLaidOutOnceTheWindowIsIdle();

    void pasteKeepsTheFirstLine_data();
    void pasteKeepsTheFirstLine();
    void noLineBreakOrNulEntersTheBox_data();
    void noLineBreakOrNulEntersTheBox();
    void longPasteIsTakenWholeOrNotAtAll_data();
    void longPasteIsTakenWholeOrNotAtAll();
    void longDropIsTakenWholeOrNotAtAll_data();
    void longDropIsTakenWholeOrNotAtAll();
    void longQueryLooksAsItPaintsItselfWhileItBlinks();
};

// The go button's caption and target follow the query; which queries are typed
// addresses is tested with the address detection itself.
void TestQueryBox::goButtonFollowsTheQuery_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("historyShown");

    // Two letters are too few for suggestions, so the history stays in view.
    QTest::newRow("short query") << "ab"
                                 << "+" << ExamplePrefix + "ab" << true;
    QTest::newRow("search words") << "cats dogs"
                                  << "+" << ExamplePrefix + "cats%20dogs" << true;
    // Left as they are, "&" and "=" would split the query into further parameters and "+" could be
    // read as a space, so all three are percent-encoded.
    QTest::newRow("plus, ampersand and equals sign are data")
        << "c++ & a=b"
        << "+" << ExamplePrefix + "c%2B%2B%20%26%20a%3Db" << true;
    // A question mark may stand inside the parameters and stays; "#" would start the fragment and
    // becomes %23.
    QTest::newRow("question mark and hash in the parameters")
        << "why? #1"
        << "+" << ExamplePrefix + "why?%20%231" << true;
    // Each character is encoded by its UTF-8 bytes: the first letter gives %D0%BA, the last one
    // %C3%BC.
    QTest::newRow("non-ASCII") << QStringLiteral("кот ü") << "+"
                               << ExamplePrefix + "%D0%BA%D0%BE%D1%82%20%C3%BC" << true;
    QTest::newRow("ending") << "example.org"
                            << "URL"
                            << "http://www.example.org" << true;
    // An address typed with its scheme is the target as it stands, its space included.
    QTest::newRow("https with a space") << "https://example.org/a b"
                                        << "URL"
                                        << "https://example.org/a b" << true;
    // The stored entry "grapes" contains this text, so suggestions exist and take the history's
    // place. The longer queries without a match leave the history in view.
    QTest::newRow("matching the history hides it") << "grape"
                                                   << "+" << ExamplePrefix + "grape" << false;
    QTest::newRow("host of three labels") << "en.wikipedia.org/wiki/Cat"
                                          << "URL"
                                          << "http://en.wikipedia.org/wiki/Cat" << true;
    QTest::newRow("localhost with a port") << "localhost:8080"
                                           << "URL"
                                           << "http://localhost:8080" << true;
    // An address among other words makes the whole text a search.
    QTest::newRow("words around an address") << "ping 192.168.1.1"
                                             << "+" << ExamplePrefix + "ping%20192.168.1.1" << true;
}

void TestQueryBox::goButtonFollowsTheQuery()
{
    QFETCH(QString, query);
    QFETCH(QString, caption);
    QFETCH(QString, target);
    QFETCH(bool, historyShown);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("grapes")});
    QVERIFY(window.start(Shown::Active));
    // Until the query changes for the first time the go button has no target, though it already
    // shows its search caption.
    QCOMPARE(window.goButton()->address(), QString());
    QCOMPARE(window.goButton()->caption(), QStringLiteral("+"));

    window.type(query);
    QCOMPARE(window.query(), query);
    QCOMPARE(window.goButton()->caption(), caption);
    QCOMPARE(window.goButton()->address(), target);
    QCOMPARE(window.historyShown(), historyShown);
}

// Every kind of text the box can hold, with no default engine (a blank first line in
// search.txt), an engine whose address is blank, and a usual one. The box first holds an
// address, so that a target left from it shows. "" as the target: Enter opens nothing.
void TestQueryBox::enterActsOnTheTextShownWhateverTheEngine_data()
{
    // The first column is the engine list's first line, which serves as the default engine; the
    // caption depends on the text alone and is the same for all three engines.
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("target");

    // At most one of the last two members is filled: a text is either searched or opened as an
    // address, and an empty address marks the search.
    struct Text
    {
        const char *tag;
        QString query;
        QString caption;
        // With the usual engine; the others search nothing.
        QString search;
        // Opened by every engine alike.
        QString address;
    };
    // Half a surrogate pair has no UTF-8 form. In a search it is sent as the replacement
    // character, %EF%BF%BD, between the "a" and the "b"; in a typed address it stays as it is.
    const QString loneSurrogate = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    const QList<Text> texts = {
        {"empty", QString(), "+", ExamplePrefix, {}},
        {"spaces only", QStringLiteral("   "), "+", ExamplePrefix, {}},
        {"two letters", QStringLiteral("ab"), "+", ExamplePrefix + "ab", {}},
        {"search words",
         QStringLiteral("my search words"),
         "+",
         ExamplePrefix + "my%20search%20words",
         {}},
        {"lone surrogate", loneSurrogate, "+", ExamplePrefix + "a%EF%BF%BDb", {}},
        {"ending inside words",
         QStringLiteral("the.common cold"),
         "+",
         ExamplePrefix + "the.common%20cold",
         {}},
        {"other scheme",
         QStringLiteral("ftp://ftp.debian.org"),
         "+",
         ExamplePrefix + "ftp://ftp.debian.org",
         {}},
        {"host with an ending",
         QStringLiteral("example.org"),
         "URL",
         {},
         QStringLiteral("http://www.example.org")},
        {"web address",
         QStringLiteral("https://example.org/a b"),
         "URL",
         {},
         QStringLiteral("https://example.org/a b")},
        {"web address with a lone surrogate",
         QStringLiteral("https://example.org/") + QChar(0xDC00),
         "URL",
         {},
         QStringLiteral("https://example.org/") + QChar(0xDC00)},
    };
    // The blank engine's address consists of white space, and its name holds "http", so an engine
    // found by searching the whole line for a marker would show up here.
    const QList<std::pair<const char *, QString>> engines = {
        {"no engine", QString()},
        {"blank engine", QStringLiteral("Blank http|  \t")},
        {"usual engine", ExampleEngine},
    };
    // Each of the ten texts meets each of the three engines, which makes thirty rows.
    for (const auto &[engineTag, firstLine] : engines) {
        for (const Text &text : texts) {
            const bool searches = text.address.isEmpty();
            // For "ab" the usual engine gives the prefix with "ab" behind it and the other two
            // give nothing, whereas "example.org" has the same target with all three.
            const QString target =
                searches ? (firstLine == ExampleEngine ? text.search : QString()) : text.address;
            QTest::addRow("%s, %s", text.tag, engineTag)
                << firstLine << text.query << text.caption << target;
        }
    }
}

void TestQueryBox::enterActsOnTheTextShownWhateverTheEngine()
{
    QFETCH(QString, firstLine);
    QFETCH(QString, query);
    QFETCH(QString, caption);
    QFETCH(QString, target);

    FormFixture window;
    // A usable engine stands on the second line in every row, so falling back to it when the first
    // line is blank would be seen as something opened.
    window.writeEngineList({firstLine, ExampleEngine});
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("https://bank.example/login"));
    QCOMPARE(window.goButton()->caption(), QStringLiteral("URL"));

    // Pasted over it, as one edit.
    QApplication::clipboard()->setText(query);
    window.pressKey(Qt::Key_A, Qt::ControlModifier);
    window.pressKey(Qt::Key_V, Qt::ControlModifier);
    // Pasting an empty clipboard changes nothing and leaves the old address selected, so Delete
    // has to remove it for the empty row.
    if (query.isEmpty())
        window.pressKey(Qt::Key_Delete);
    QCOMPARE(window.query(), query);
    QCOMPARE(window.goButton()->caption(), caption);
    QCOMPARE(window.goButton()->address(), target);

    window.pressKey(Qt::Key_Return);
    QCOMPARE(window.services.opened, target.isEmpty() ? QStringList() : QStringList{target});
    // A query is remembered if it opened something and is not blank. Three spaces with the usual
    // engine open the bare prefix but are not kept; "ab" without an engine opens nothing and is
    // not kept either.
    const bool kept = !target.isEmpty() && !query.trimmed().isEmpty();
    QCOMPARE(window.history(), kept ? QStringList{query} : QStringList());
    QVERIFY(window.services.errors.isEmpty());
}

// The rows of the fault report and the usual examples, each with the caption the go
// button shows and what Enter opens; the last rows use an engine of their own.
void TestQueryBox::everyAddressExampleShowsItsCaptionAndOpensItsTarget_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("opened");

    const QString e = ExampleEngine;
    const QString search = QStringLiteral("+");
    const QString url = QStringLiteral("URL");
    // Typed words searched as typed.
    QTest::newRow("attribute and a word")
        << e << "plt.plot legend" << search << ExamplePrefix + "plt.plot%20legend";
    QTest::newRow(".ru inside .run")
        << e << "subprocess.run timeout" << search << ExamplePrefix + "subprocess.run%20timeout";
    QTest::newRow(".info after a word")
        << e << "pandas df.info" << search << ExamplePrefix + "pandas%20df.info";
    QTest::newRow(".ro inside .round")
        << e << "np.round half" << search << ExamplePrefix + "np.round%20half";
    QTest::newRow("address and words")
        << e << "asp.net core tutorial" << search << ExamplePrefix + "asp.net%20core%20tutorial";
    QTest::newRow("ending as a word")
        << e << "what is .net" << search << ExamplePrefix + "what%20is%20.net";
    // "@", ":" and "/" may stand in the parameters, so they reach the engine unencoded in this row
    // and the next ones.
    QTest::newRow("mail address") << e << "user@example.com" << search
                                  << ExamplePrefix + "user@example.com";
    QTest::newRow("ftp address") << e << "ftp://ftp.debian.org" << search
                                 << ExamplePrefix + "ftp://ftp.debian.org";
    QTest::newRow("file with a marker after it") << e << "file:///etc/passwd#http://" << search
                                                 << ExamplePrefix + "file:///etc/passwd%23http://";
    QTest::newRow("local path holding www")
        << e << "Downloads/www.report.sh" << search << ExamplePrefix + "Downloads/www.report.sh";
    QTest::newRow("smb holding www") << e << "smb://www.example.com/share" << search
                                     << ExamplePrefix + "smb://www.example.com/share";
    QTest::newRow("ssh holding www")
        << e << "ssh://www.example.com" << search << ExamplePrefix + "ssh://www.example.com";
    QTest::newRow("script with a marker")
        << e << "javascript:x//http://" << search << ExamplePrefix + "javascript:x//http://";
    // Angle brackets are encoded as %3C and %3E, while the comma, colon and slashes stay.
    QTest::newRow("data holding www")
        << e << "data:text/html,<b>www." << search << ExamplePrefix + "data:text/html,%3Cb%3Ewww.";
    // What stands before "@" in an address is a user part, so the host would be the one behind it
    // and not the one that is read first. The text is searched instead of opened.
    QTest::newRow("host hidden behind a user part")
        << e << "example.com@evil.ru" << search << ExamplePrefix + "example.com@evil.ru";
    QTest::newRow("ending inside words")
        << e << "the.common cold" << search << ExamplePrefix + "the.common%20cold";
    // The last label decides: "in.x" is searched, while "x.in" further down is opened.
    QTest::newRow("ending reversed") << e << "in.x" << search << ExamplePrefix + "in.x";
    QTest::newRow("last label not listed") << e << "main.rs" << search << ExamplePrefix + "main.rs";
    QTest::newRow("two letters") << e << "ab" << search << ExamplePrefix + "ab";

    // Addresses.
    QTest::newRow("leading space, as pasted")
        << e << " github.com" << url << QStringLiteral("http://www.github.com");
    QTest::newRow("ending") << e << "example.org" << url
                            << QStringLiteral("http://www.example.org");
    // The scheme is recognised in any letter case, and the address is opened as written.
    QTest::newRow("scheme in upper case")
        << e << "HTTP://Example.com" << url << QStringLiteral("HTTP://Example.com");
    QTest::newRow("www with a space")
        << e << "www.example.com/a b" << url << QStringLiteral("http://www.example.com/a b");
    QTest::newRow("short ending") << e << "x.in" << url << QStringLiteral("http://www.x.in");
    QTest::newRow("country domain")
        << e << "example.co.uk" << url << QStringLiteral("http://example.co.uk");
    QTest::newRow("country domain under com")
        << e << "example.com.au" << url << QStringLiteral("http://example.com.au");
    QTest::newRow("ideographic full stop") << e << QStringLiteral("en\u3002wikipedia.org") << url
                                           << QStringLiteral("http://en\u3002wikipedia.org");
    QTest::newRow("web address") << e << "https://bank.example/login" << url
                                 << QStringLiteral("https://bank.example/login");
    QTest::newRow("localhost") << e << "localhost:8080" << url
                               << QStringLiteral("http://localhost:8080");

    // Engines whose own address matters.
    QTest::newRow("backslashes reach a path engine")
        << QStringLiteral("Wiki|https://example.com/wiki/") << "C:\\x\\y" << search
        << QStringLiteral("https://example.com/wiki/C:%5Cx%5Cy");
    // The engine's own "#" belongs to its address and is kept; only the query is encoded, and it
    // goes behind it.
    QTest::newRow("engine with its own bookmark")
        << QStringLiteral("DeepL|https://www.deepl.com/translator#en/de/") << "a b" << search
        << QStringLiteral("https://www.deepl.com/translator#en/de/a%20b");
    // White space around the engine's address in the list is dropped, or it would end up in front
    // of the scheme and between "q=" and the query.
    QTest::newRow("engine written after a space")
        << QStringLiteral("Spaced| https://example.com/search?q= ") << "cats" << search
        << QStringLiteral("https://example.com/search?q=cats");
    // A user part is accepted in an engine's address, which comes from the user's own list, unlike
    // one in the typed query above.
    QTest::newRow("engine with a user part")
        << QStringLiteral("Own|https://me@example.com/?q=") << "cats" << search
        << QStringLiteral("https://me@example.com/?q=cats");
}

void TestQueryBox::everyAddressExampleShowsItsCaptionAndOpensItsTarget()
{
    QFETCH(QString, engine);
    QFETCH(QString, query);
    QFETCH(QString, caption);
    QFETCH(QString, opened);

    FormFixture window;
    window.writeEngineList({engine});
    QVERIFY(window.start(Shown::Active));
    // The query is pasted rather than typed, so it reaches the box as one edit, with any leading
    // space.
    QApplication::clipboard()->setText(query);
    window.pressKey(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.query(), query);
    QCOMPARE(window.goButton()->caption(), caption);

    window.pressKey(Qt::Key_Return);
    QCOMPARE(window.services.opened, QStringList{opened});
    // The history holds the text of the query and not the target, for addresses and searches
    // alike.
    QCOMPARE(window.history(), QStringList{query});
}

// An opener that cannot be started opened nothing, and the window says so; the query is
// still kept, as it is for an address the browser then cannot open.
void TestQueryBox::openThatCannotStartIsNotAnnouncedAsDone_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("viaEngineButton");
    QTest::addColumn<QString>("announcedWhenOpened");

    QTest::newRow("address, Enter") << "example.org" << false << "Opened address";
    QTest::newRow("search, Enter") << "cats" << false << "Searched with Example";
    QTest::newRow("search, engine button") << "cats" << true << "Searched with Example";
}

void TestQueryBox::openThatCannotStartIsNotAnnouncedAsDone()
{
    QFETCH(QString, query);
    QFETCH(bool, viaEngineButton);
    QFETCH(QString, announcedWhenOpened);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start(Shown::Active));
    // Collects what the window announces, in order, so that a message too many fails as well as a
    // wrong one.
    QStringList news;
    connect(window.mainWindow(), &TForm1::announced, this,
            [&news](QWidget *, const QString &text) { news.append(text); });
    // Both ways act on the text in the box. The engine button reacts to the press alone, so no
    // release is sent.
    const auto search = [&] {
        if (viaEngineButton)
            QTest::mousePress(window.engineButton(0), Qt::LeftButton);
        else
            window.pressKey(Qt::Key_Return);
    };
    window.type(query);

    // The fixture records an attempt even when it is told to fail, which is why the list of opened
    // addresses still grows by one.
    window.services.opensSucceed = false;
    news.clear();
    search();
    QCOMPARE(window.services.opened.size(), 1);
    QCOMPARE(news, QStringList{QStringLiteral("Not opened: the desktop cannot open addresses")});
    QCOMPARE(window.history(), QStringList{query});

    // The failed attempt left the query in the box, so the same search can be repeated without
    // typing it again, now with its usual announcement.
    window.services.opensSucceed = true;
    news.clear();
    search();
    QCOMPARE(window.services.opened.size(), 2);
    QCOMPARE(news, QStringList{announcedWhenOpened});
}

// The next query the user types replaces the one searched.
void TestQueryBox::queryIsSelectedAfterASearch_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Enter") << "Enter";
    QTest::newRow("go button") << "go";
    QTest::newRow("engine button") << "engine";
}

void TestQueryBox::queryIsSelectedAfterASearch()
{
    QFETCH(QString, how);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("first query"));
    // All three ways must end in the same state, though the two buttons are pressed with the mouse
    // and Enter comes from the box.
    if (how == u"Enter")
        window.pressKey(Qt::Key_Return);
    else
        QTest::mousePress(how == u"go" ? window.goButton() : window.engineButton(0),
                          Qt::LeftButton);
    QCOMPARE(window.services.opened.size(), 1);
    QCOMPARE(window.queryBox()->selectedText(), QStringLiteral("first query"));

    // Given with no Tab behind it, the focus does not select anything by itself, so the
    // replacement below rests on the selection that the search left.
    window.queryBox()->setFocus();
    window.type(QStringLiteral("next"));
    QCOMPARE(window.query(), QStringLiteral("next"));
}

// The target is worked out when the query changes, not when the button is pressed. A new engine
// list therefore leaves the old target in place until the next edit.
void TestQueryBox::gridRebuildKeepsTheGoButtonTarget()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("cat"));

    window.setEngineList({QStringLiteral("Other|https://other.example/?s=")});
    QCOMPARE(window.goButton()->address(), ExamplePrefix + "cat");

    // One more letter makes "cats" and runs the change handling, which now takes the new default
    // engine.
    window.type(QStringLiteral("s"));
    QCOMPARE(window.goButton()->address(), QStringLiteral("https://other.example/?s=cats"));
}

void TestQueryBox::enterOpensTheTargetAndPromotesTheQuery_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("opened");

    QTest::newRow("Enter on an ending")
        << "example.org" << Qt::Key_Return << Qt::KeyboardModifiers() << "http://www.example.org";
    // The Enter key of the keypad is a key of its own and arrives with the keypad modifier set, so
    // a test for "no modifiers" would miss it.
    QTest::newRow("keypad Enter on an ending")
        << "example.org" << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier)
        << "http://www.example.org";
    // The plus sign is sent as %2B and the spaces as %20, so the engine can tell them apart.
    QTest::newRow("Enter on a search") << "cats + dogs" << Qt::Key_Return << Qt::KeyboardModifiers()
                                       << ExamplePrefix + "cats%20%2B%20dogs";
    QTest::newRow("Enter on a typed address")
        << "https://example.org/a b?c=d" << Qt::Key_Return << Qt::KeyboardModifiers()
        << "https://example.org/a b?c=d";
}

void TestQueryBox::enterOpensTheTargetAndPromotesTheQuery()
{
    QFETCH(QString, query);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, opened);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("older")});
    QVERIFY(window.start(Shown::Active));
    window.type(query);
    window.pressKey(key, modifiers);

    QCOMPARE(window.services.opened, QStringList{opened});
    // The query goes on top of the entry that was there before, in the spelling that was typed.
    QCOMPARE(window.history(), (QStringList{query, "older"}));
    // The key reaches the box too, and Enter there changes nothing.
    QCOMPARE(window.query(), query);
}

// An emptied box differs from a fresh one: deleting the letters ran the change handling, so the go
// button has a target, the engine's address with nothing behind it. An empty query adds nothing to
// the history.
void TestQueryBox::enterOnAnEmptiedQueryOpensTheBarePrefix()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("older")});
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("ab"));
    window.pressKey(Qt::Key_Backspace);
    window.pressKey(Qt::Key_Backspace);
    QCOMPARE(window.query(), QString());

    window.pressKey(Qt::Key_Return);
    QCOMPARE(window.services.opened, QStringList{ExamplePrefix});
    QCOMPARE(window.history(), QStringList{QStringLiteral("older")});
}

void TestQueryBox::addressStartingWithWwwIsOpenedWithAScheme_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("opened");

    QTest::newRow("www") << "www.example.com/a b"
                         << "http://www.example.com/a b";
    // "WWW" is recognised in capitals and keeps its spelling; just the scheme is put before it.
    QTest::newRow("upper-case WWW") << "WWW.Example.net"
                                    << "http://WWW.Example.net";
    QTest::newRow("scheme already there") << "http://www.example.com"
                                          << "http://www.example.com";
    // Words before the address make the text a search, so the scheme rule does not apply.
    QTest::newRow("www in the middle, searched")
        << "see www.example.com" << ExamplePrefix + "see%20www.example.com";
    QTest::newRow("ending only") << "example.com"
                                 << "http://www.example.com";
}

void TestQueryBox::addressStartingWithWwwIsOpenedWithAScheme()
{
    QFETCH(QString, query);
    QFETCH(QString, opened);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start(Shown::Active));
    window.type(query);
    // Read before the press, so that the comparison afterwards would show a target rewritten by
    // the opening.
    const QString typedTarget = window.goButton()->address();
    QTest::mousePress(window.goButton(), Qt::LeftButton);
    QCOMPARE(window.services.opened, QStringList{opened});
    // The go button keeps the target as it was typed.
    QCOMPARE(window.goButton()->address(), typedTarget);
    QCOMPARE(window.history(), QStringList{query});
}

void TestQueryBox::escapeClearsTheQueryAndShowsTheHistory()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("apple pie"), QStringLiteral("grape")});
    QVERIFY(window.start(Shown::Active));
    // The query matches a stored entry, so the history is hidden and its return after Esc can be
    // seen.
    window.type(QStringLiteral("apple"));
    QVERIFY(!window.historyShown());

    window.pressKey(Qt::Key_Escape);
    QCOMPARE(window.query(), QString());
    QVERIFY(window.historyShown());
    // Clearing counts as a change of the query: the target becomes the bare prefix and not the one
    // left from "apple".
    QCOMPARE(window.goButton()->address(), ExamplePrefix);
    QCOMPARE(window.goButton()->caption(), QStringLiteral("+"));
    QVERIFY(window.services.opened.isEmpty());
}

// Esc empties the query first; once the query is empty, the next Esc minimises the
// window as "-" does. Keys: "Esc" a press, "held Esc" the repeat of a held-down Esc,
// "x" a letter typed.
void TestQueryBox::escapeOnAnEmptyQueryMinimisesTheWindow_data()
{
    // Whether Esc minimises depends on the box at the moment of the press and on the press being a
    // new one. Each row ends with an empty box.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("minimised");

    QTest::newRow("one Esc on a query clears it") << "cats" << QStringList{"Esc"} << false;
    QTest::newRow("a second Esc minimises") << "cats" << QStringList{"Esc", "Esc"} << true;
    QTest::newRow("Esc on a fresh empty box minimises") << "" << QStringList{"Esc"} << true;
    // The repeats find the box empty too, but they belong to the press that emptied it; otherwise
    // holding Esc a little too long would put the window away.
    QTest::newRow("Esc held down after clearing does not")
        << "cats" << QStringList{"Esc", "held Esc", "held Esc"} << false;
    // The letter fills the box again, so the second Esc has something to clear and does no more
    // than that.
    QTest::newRow("a letter between the two") << "cats" << QStringList{"Esc", "x", "Esc"} << false;
    // Spaces count as text here, although a search treats them as an empty query.
    QTest::newRow("Esc on a box of spaces clears it") << "   " << QStringList{"Esc"} << false;
}

void TestQueryBox::escapeOnAnEmptyQueryMinimisesTheWindow()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, keys);
    QFETCH(bool, minimised);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("apple pie")});
    QVERIFY(window.start(Shown::Active));
    window.type(typed);
    for (const QString &key : keys) {
        if (key == u"x") {
            window.type(key);
        } else {
            // The last argument marks the event as an automatic repeat, which is what sets "held
            // Esc" apart from "Esc".
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(),
                            key == u"held Esc");
            QApplication::sendEvent(window.queryBox(), &press);
        }
    }
    QCOMPARE(window.query(), QString());
    QVERIFY(window.historyShown());
    QCOMPARE(window.form->isMinimized(), minimised);
    // Nothing else of the window or the files changes.
    QVERIFY(window.services.opened.isEmpty());
    QCOMPARE(window.history(), QStringList{QStringLiteral("apple pie")});
    // A minimised window still counts as visible in Qt, so this tells minimising from hiding or
    // closing.
    QVERIFY(window.form->isVisible());
}

void TestQueryBox::summonsAfterEscapeBringsTheKeyboardBackToTheQuery()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("cats"));
    window.pressKey(Qt::Key_Escape);
    window.pressKey(Qt::Key_Escape);
    // The minimising is waited for, so that the summons below meets a window that is really away.
    QTRY_VERIFY(window.form->isMinimized());

    window.form->comeForward(QByteArray());
    QVERIFY(!window.form->isMinimized());
    QTRY_VERIFY(window.form->isActiveWindow());
    QTRY_VERIFY(window.queryBox()->hasFocus());
    // The typed text arrives in an empty box that has the focus, so the search is for "dogs"
    // alone.
    window.type(QStringLiteral("dogs"));
    window.pressKey(Qt::Key_Return);
    QCOMPARE(window.services.opened, QStringList{ExamplePrefix + "dogs"});
}

void TestQueryBox::clearButtonRunsTheChangeHandlingOnAnEmptyBox()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("apple pie")});
    QVERIFY(window.start(Shown::Active));
    // No change of the query yet: the go button has no target.
    QCOMPARE(window.goButton()->address(), QString());
    // The history is hidden by hand. The box is empty before and after the click, so its text does
    // not change; the return of the history shows that the handling was run all the same.
    window.historyList()->hide();

    QTest::mouseClick(window.clearButton(), Qt::LeftButton);
    QCOMPARE(window.goButton()->address(), ExamplePrefix);
    QVERIFY(window.historyShown());

    window.type(QStringLiteral("apple"));
    QVERIFY(!window.historyShown());
    // The right button clears as the left one does, here with a query in the box.
    QTest::mouseClick(window.clearButton(), Qt::RightButton);
    QCOMPARE(window.query(), QString());
    QVERIFY(window.historyShown());
    QVERIFY(window.services.errors.isEmpty());
}

void TestQueryBox::clickAtTheEndOfTheQuerySelectsAll()
{
    FormFixture window;
    QVERIFY(window.start(Shown::Active));
    QueryEdit *edit = window.queryBox();
    window.type(QStringLiteral("cats"));

    // Five pixels from the right edge lies far behind a word of four letters.
    const QPoint pastTheEnd(edit->width() - 5, edit->height() / 2);
    QTest::mouseClick(edit, Qt::LeftButton, {}, pastTheEnd);
    QCOMPARE(edit->selectedText(), QStringLiteral("cats"));

    // At the left edge the click just places the cursor and drops the selection.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(1, edit->height() / 2));
    QCOMPARE(edit->cursorPosition(), 0);
    QCOMPARE(edit->selectedText(), QString());

    // One Esc empties the box; a second would minimise the window. With no text there is nothing
    // to select, wherever the click lands.
    window.pressKey(Qt::Key_Escape);
    QTest::mouseClick(edit, Qt::LeftButton, {}, pastTheEnd);
    QCOMPARE(edit->selectedText(), QString());
    QCOMPARE(window.query(), QString());
}

void TestQueryBox::suggestionsNarrowTheHistory()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory(
        {QStringLiteral("apple pie"), QStringLiteral("pineapple"), QStringLiteral("grape")});
    QVERIFY(window.start(Shown::Active));
    QVERIFY(window.historyShown());
    // The suggestions behind the history are hidden too, so that nothing repaints them.
    QVERIFY(!window.suggestionList()->isVisible());

    // Two letters give no suggestions, though all three entries contain them.
    window.type(QStringLiteral("ap"));
    QVERIFY(window.suggestions().isEmpty());
    QVERIFY(window.historyShown());

    window.type(QStringLiteral("p"));
    // The third letter starts the search. The text may stand anywhere in an entry: "app" is in
    // "apple pie" and "pineapple", not in "grape".
    QCOMPARE(window.suggestions(), (QStringList{"apple pie", "pineapple"}));
    QVERIFY(!window.historyShown());
    QVERIFY(window.suggestionList()->isVisible());

    // A text that matches nothing empties the suggestions but does not bring the history back;
    // that takes fewer than three letters.
    window.type(QStringLiteral("x"));
    QVERIFY(window.suggestions().isEmpty());
    QVERIFY(!window.historyShown());

    // Back under three letters: the history returns, the suggestions stay as they were.
    window.pressKey(Qt::Key_Backspace);
    QCOMPARE(window.suggestions(), (QStringList{"apple pie", "pineapple"}));
    window.pressKey(Qt::Key_Backspace);
    QVERIFY(window.historyShown());
    QVERIFY(!window.suggestionList()->isVisible());
    QCOMPARE(window.suggestions(), (QStringList{"apple pie", "pineapple"}));

    // Letter case is ignored, history order kept.
    window.pressKey(Qt::Key_Escape);
    // Only "grape" contains these three letters in a row, in whatever case; the other entries have
    // "app" instead.
    window.type(QStringLiteral("APE"));
    QCOMPARE(window.suggestions(), (QStringList{"grape"}));
}

void TestQueryBox::arrowsWalkTheSuggestionsWithWrapAround_data()
{
    QTest::addColumn<QList<Qt::Key>>("keys");
    QTest::addColumn<QStringList>("queries");

    // The expected query after each key stands at the same place in the second list, so each row
    // gives as many queries as keys.
    const auto down = Qt::Key_Down;
    const auto up = Qt::Key_Up;
    QTest::newRow("down wraps to the first")
        << QList<Qt::Key>{down, down, down, down}
        << QStringList{"apple pie", "pineapple", "snapper", "apple pie"};
    QTest::newRow("up from nothing selects the last")
        << QList<Qt::Key>{up, up, up, up}
        << QStringList{"snapper", "pineapple", "apple pie", "snapper"};
    QTest::newRow("up from the first wraps to the last")
        << QList<Qt::Key>{down, up, down, down}
        << QStringList{"apple pie", "snapper", "apple pie", "pineapple"};
}

void TestQueryBox::arrowsWalkTheSuggestionsWithWrapAround()
{
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(QStringList, queries);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    // "grape" is in the history but does not match "app", so a walk over the wrong list would put
    // it into the box.
    window.writeHistory({QStringLiteral("apple pie"), QStringLiteral("grape"),
                         QStringLiteral("pineapple"), QStringLiteral("snapper")});
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("app"));
    const QStringList suggestions{"apple pie", "pineapple", "snapper"};
    QCOMPARE(window.suggestions(), suggestions);
    // Nothing is selected before the first arrow key; from there Down leads to the first entry and
    // Up to the last.
    QCOMPARE(window.suggestionList()->selectedIndex(), -1);

    for (qsizetype i = 0; i < keys.size(); ++i) {
        window.pressKey(keys.at(i));
        QCOMPARE(window.query(), queries.at(i));
        QCOMPARE(window.queryBox()->cursorPosition(), queries.at(i).size());
        QCOMPARE(window.suggestionList()->selectedIndex(), suggestions.indexOf(queries.at(i)));
        // The walk changes the text of the box, and "apple pie" as a typed query would leave one
        // suggestion. The list must stay as it was for the typed text, or the next arrow key would
        // have nowhere to go.
        QCOMPARE(window.suggestions(), suggestions);
        QVERIFY(!window.historyShown());
    }
    QVERIFY(window.services.opened.isEmpty());
}

// While the history shows (fewer than three characters typed), Up takes the newest
// query and then older ones, Down newer ones and, below the newest, the text typed
// before; the history keeps showing, with the entry walked to selected.
void TestQueryBox::arrowsWalkTheHistoryAsAShellDoes_data()
{
    // The history runs from the newest entry at 0 to the oldest at 2, and -1 means that no entry
    // is selected.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<Qt::Key>>("keys");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("selected");

    const auto down = Qt::Key_Down;
    const auto up = Qt::Key_Up;
    QTest::newRow("up takes the newest") << "" << QList<Qt::Key>{up} << "apple pie" << 0;
    QTest::newRow("up again takes older ones") << "" << QList<Qt::Key>{up, up} << "pineapple" << 1;
    // Unlike the walk through the suggestions, this one does not wrap: the fourth Up stays on
    // entry 2.
    QTest::newRow("up stops at the oldest") << "" << QList<Qt::Key>{up, up, up, up} << "grape" << 2;
    QTest::newRow("down takes a newer one")
        << "" << QList<Qt::Key>{up, up, down} << "apple pie" << 0;
    // From "ap" the selection goes 0, 1, 0 and then -1, where the typed text comes back.
    QTest::newRow("down below the newest gives back the text typed")
        << "ap" << QList<Qt::Key>{up, up, down, down} << "ap" << -1;
    QTest::newRow("down alone does nothing") << "ap" << QList<Qt::Key>{down} << "ap" << -1;
}

void TestQueryBox::arrowsWalkTheHistoryAsAShellDoes()
{
    QFETCH(QString, typed);
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(QString, query);
    QFETCH(int, selected);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory(
        {QStringLiteral("apple pie"), QStringLiteral("pineapple"), QStringLiteral("grape")});
    QVERIFY(window.start(Shown::Active));
    window.type(typed);
    // At most two letters are typed in each row, so the history shows and the arrow keys walk it.
    QVERIFY(window.historyShown());

    for (const Qt::Key key : std::as_const(keys))
        window.pressKey(key);
    QCOMPARE(window.query(), query);
    QCOMPARE(window.queryBox()->cursorPosition(), query.size());
    QCOMPARE(window.historyList()->selectedIndex(), selected);
    // The entries walked to are longer than two letters and would find suggestions if they were
    // typed, yet the history stays, so that the next arrow key goes on in the same list.
    QVERIFY(window.historyShown());
    // The go button follows the text the walk put there.
    QCOMPARE(window.goButton()->address(), ExamplePrefix + QString(query).replace(u' ', "%20"));

    // Typing goes on from the entry, which is no longer walked to.
    window.type(QStringLiteral("p"));
    QCOMPARE(window.query(), query + u'p');
    QCOMPARE(window.historyList()->selectedIndex(), -1);
}

// The user sees an empty suggestion list: there is nothing to walk.
void TestQueryBox::arrowsDoNothingWithoutSuggestions()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("apple pie")});
    QVERIFY(window.start(Shown::Active));
    // The first three letters matched and hid the history; the "x" then left no match. The arrow
    // keys must not walk the hidden history instead.
    window.type(QStringLiteral("appx"));
    QVERIFY(!window.historyShown());
    QVERIFY(window.suggestions().isEmpty());
    window.pressKey(Qt::Key_Down);
    window.pressKey(Qt::Key_Up);
    QCOMPARE(window.query(), QStringLiteral("appx"));
    QCOMPARE(window.historyList()->selectedIndex(), -1);
}

void TestQueryBox::shiftDeleteForgetsTheHistoryEntryWalkedTo()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("apple pie"), QStringLiteral("grape")});
    QVERIFY(window.start(Shown::Active));
    // One letter keeps the history in view, so Up takes its newest entry and remembers the "g" for
    // the way back.
    window.type(QStringLiteral("g"));
    window.pressKey(Qt::Key_Up);
    QCOMPARE(window.query(), QStringLiteral("apple pie"));

    window.pressKey(Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(window.history(), QStringList{QStringLiteral("grape")});
    // The typed text returns, not the next entry of the history.
    QCOMPARE(window.query(), QStringLiteral("g"));
}

void TestQueryBox::typingAfterAWalkRebuildsTheSuggestions()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("apple pie"), QStringLiteral("pineapple"),
                         QStringLiteral("apple pie crust")});
    QVERIFY(window.start(Shown::Active));
    // All three entries match, and Down then puts the first into the box without rebuilding the
    // list.
    window.type(QStringLiteral("app"));
    window.pressKey(Qt::Key_Down);
    QCOMPARE(window.query(), QStringLiteral("apple pie"));

    // The added space makes the text "apple pie ", which only the longer entry contains. The text
    // now differs from the selected entry, so the list is built anew and nothing is selected in
    // it.
    window.type(QStringLiteral(" "));
    QCOMPARE(window.suggestions(), QStringList{QStringLiteral("apple pie crust")});
    QCOMPARE(window.suggestionList()->selectedIndex(), -1);

    // The comparison with the selection is exact: another letter case rebuilds.
    window.pressKey(Qt::Key_Down);
    QCOMPARE(window.suggestionList()->selectedIndex(), 0);
    // Were letter case ignored in this comparison, the text would pass for the selected entry and
    // the selection would stay at 0. The rebuilt list still finds the entry, as the search for
    // suggestions does ignore case.
    window.queryBox()->setText(QStringLiteral("APPLE PIE CRUST"));
    QCOMPARE(window.suggestions(), QStringList{QStringLiteral("apple pie crust")});
    QCOMPARE(window.suggestionList()->selectedIndex(), -1);
}

void TestQueryBox::clickOnAListEntryPutsItIntoTheQuery_data()
{
    QTest::addColumn<bool>("suggestionList");
    QTest::newRow("history") << false;
    QTest::newRow("suggestions") << true;
}

void TestQueryBox::clickOnAListEntryPutsItIntoTheQuery()
{
    QFETCH(bool, suggestionList);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory(
        {QStringLiteral("apple pie"), QStringLiteral("pineapple"), QStringLiteral("grape")});
    QVERIFY(window.start(Shown::Active));
    TextListView *list = suggestionList ? window.suggestionList() : window.historyList();
    if (suggestionList)
        window.type(QStringLiteral("app"));
    // The focus is moved to the list first, so that its return to the box can be put down to the
    // click.
    list->setFocus();
    QVERIFY(!window.queryBox()->hasFocus());

    // Row 1 is "pineapple" in both lists, so one expectation serves both rows.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
    QCOMPARE(window.query(), QStringLiteral("pineapple"));
    QVERIFY(window.queryBox()->hasFocus());
    QVERIFY(window.services.opened.isEmpty());
    // With no edit triggers a double click or a key on an entry cannot open an editor in the list.
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
}

void TestQueryBox::listEntriesShowNoTooltip_data()
{
    QTest::addColumn<bool>("suggestionList");
    QTest::newRow("history") << false;
    QTest::newRow("suggestions") << true;
}

// The request for a tooltip that resting the pointer on an entry sends. Entries are
// plain text; a tooltip would also show this one as a heading.
void TestQueryBox::listEntriesShowNoTooltip()
{
    QFETCH(bool, suggestionList);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("<h1>BIG</h1>"), QStringLiteral("small")});
    QVERIFY(window.start(Shown::Active));
    TextListView *list = suggestionList ? window.suggestionList() : window.historyList();
    // Three letters that match the entry whatever their case, so the suggestions show it.
    if (suggestionList)
        window.type(QStringLiteral("big"));
    QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("<h1>BIG</h1>"));
    QVERIFY(list->isVisible());

    const QPoint point = rowCentre(list, 0);
    // The event carries the point twice: in the viewport's coordinates, by which the entry is
    // found, and on the screen, where a tooltip would appear.
    QHelpEvent request(QEvent::ToolTip, point, list->viewport()->mapToGlobal(point));
    QApplication::sendEvent(list->viewport(), &request);
    QVERIFY(!QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString());
}

void TestQueryBox::listsShowOnlyTheStartOfALongEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("kept");

    // The limit is read from the model, so the rows stay right if it changes: they test one
    // character below, at and above it.
    const qsizetype limit = TextListModel::DisplayedLength;
    const QString atLimit(limit, u'a');
    // One character for the reader but two UTF-16 units in the string, which is why it can lie
    // across the cut.
    const QString pair = QString::fromUtf16(u"\U0001F600");
    QTest::newRow("short") << QStringLiteral("pineapple") << QStringLiteral("pineapple")
                           << QStringLiteral("pineapple");
    QTest::newRow("as long as the limit") << atLimit << atLimit << atLimit;
    QTest::newRow("one over the limit") << atLimit + u'b' << atLimit << atLimit + u'b';
    // Longer than a history entry may be: the history keeps its first 32767 characters.
    QTest::newRow("a million characters")
        << QString(1'000'000, u'x') << QString(limit, u'x') << QString(32767, u'x');
    // The first half of the pair would be the last unit within the limit. It is left out as well,
    // so the shown text is one unit short and does not end in half a character.
    QTest::newRow("surrogate pair across the cut")
        << QString(limit - 1, u'a') + pair + u'b' << QString(limit - 1, u'a')
        << QString(limit - 1, u'a') + pair + u'b';
    // Here limit - 2 letters and the two halves fill the limit exactly, so the pair is shown whole
    // and just the "b" is cut.
    QTest::newRow("surrogate pair just inside")
        << QString(limit - 2, u'a') + pair + u'b' << QString(limit - 2, u'a') + pair
        << QString(limit - 2, u'a') + pair + u'b';
}

// The entry itself stays as the history keeps it: in the history, in the query box
// when it is chosen, and in the suggestions.
void TestQueryBox::listsShowOnlyTheStartOfALongEntry()
{
    QFETCH(QString, entry);
    QFETCH(QString, shown);
    QFETCH(QString, kept);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    // The long entry comes second, so it is row 1 in the history.
    window.writeHistory({QStringLiteral("grape"), entry});
    QVERIFY(window.start(Shown::Active));
    TextListView *list = window.historyList();
    QCOMPARE(list->model()->index(1, 0).data(Qt::DisplayRole).toString(), shown);
    // A screen reader gets the same shortened text as the display.
    QCOMPARE(list->model()->index(1, 0).data(Qt::AccessibleTextRole).toString(), shown);

    // The click has to hand over the stored text, not the shortened one the row displays. The
    // suggestions are then those for the full text, which the entry alone contains.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
    QCOMPARE(window.query(), kept);
    QCOMPARE(window.history(), (QStringList{QStringLiteral("grape"), kept}));
    QCOMPARE(window.suggestions(), QStringList{kept});
    QCOMPARE(window.suggestionList()->model()->index(0, 0).data().toString(), shown);
}

void TestQueryBox::promotionKeepsTheFirstStoredLetterCase()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    // The entry stands sixth of seven, so its move to the top can be told from a mere change of
    // its place by one.
    const QStringList stored{"one", "two", "three", "four", "five", "cats", "six"};
    window.writeHistory(stored);
    QVERIFY(window.start(Shown::Active));

    window.type(QStringLiteral("Cats"));
    window.pressKey(Qt::Key_Return);
    // The search uses the letter case typed this time, while the history moves its old spelling to
    // the top and adds no second entry.
    QCOMPARE(window.services.opened, QStringList{ExamplePrefix + "Cats"});
    QCOMPARE(window.history(), (QStringList{"cats", "one", "two", "three", "four", "five", "six"}));

    // A new query goes on top; searching the top entry again changes nothing.
    window.pressKey(Qt::Key_Escape);
    window.type(QStringLiteral("Dogs"));
    window.pressKey(Qt::Key_Return);
    window.pressKey(Qt::Key_Return);
    QCOMPARE(window.history().mid(0, 3), (QStringList{"Dogs", "cats", "one"}));
    // Seven entries and "Dogs" make eight; the repeated Enter added none.
    QCOMPARE(window.history().size(), 8);
}

// A query of white space only is an empty one: the engine's bare page, nothing kept.
void TestQueryBox::blankQueryIsSearchedEmptyAndNotRemembered_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces") << QStringLiteral("   ");
    QTest::newRow("tab") << QStringLiteral("\t");
    QTest::newRow("ideographic and no-break spaces") << QStringLiteral("\u3000\u00A0 ");
}

void TestQueryBox::blankQueryIsSearchedEmptyAndNotRemembered()
{
    QFETCH(QString, query);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("older")});
    QVERIFY(window.start(Shown::Active));
    // The click runs the change handling and so gives the go button its target. In the row with
    // the empty query setText() changes nothing, and the button would otherwise have none.
    QTest::mouseClick(window.clearButton(), Qt::LeftButton);
    window.queryBox()->setText(query);
    QTest::mouseClick(window.goButton(), Qt::LeftButton);
    QCOMPARE(window.services.opened, QStringList{ExamplePrefix});
    // The go button took the bare prefix when the query changed; the engine button is tried as
    // well, and it too has to treat white space as no query.
    QTest::mousePress(window.engineButton(0), Qt::LeftButton);
    QCOMPARE(window.services.opened, (QStringList{ExamplePrefix, ExamplePrefix}));
    QCOMPARE(window.history(), QStringList{QStringLiteral("older")});
}

// Delete (or Shift+Delete) in a list forgets its selected entry, every copy of it, from
// both lists at once; the entry that took its place is selected, so that Delete again
// forgets it too. The entry is picked with the keyboard, as a user of Delete does.
void TestQueryBox::deleteInAListForgetsTheSelectedEntry_data()
{
    QTest::addColumn<bool>("suggestionList");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("history, Delete") << false << Qt::KeyboardModifiers();
    QTest::newRow("history, keypad Delete") << false << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("history, Shift+Delete") << false << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("suggestions, Delete") << true << Qt::KeyboardModifiers();
    QTest::newRow("suggestions, Shift+Delete") << true << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

void TestQueryBox::deleteInAListForgetsTheSelectedEntry()
{
    QFETCH(bool, suggestionList);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    // "my secret app" is stored twice, at 1 and at 4, with other matches around it, so a copy left
    // behind would be seen.
    window.writeHistory({QStringLiteral("apple pie"), QStringLiteral("my secret app"),
                         QStringLiteral("grape"), QStringLiteral("pineapple"),
                         QStringLiteral("my secret app")});
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("app"));
    QCOMPARE(window.suggestions(),
             (QStringList{"apple pie", "my secret app", "pineapple", "my secret app"}));
    // Back to two letters, where the history is the list in view; for the other rows the
    // suggestions stay.
    if (!suggestionList)
        window.pressKey(Qt::Key_Backspace);
    TextListView *list = suggestionList ? window.suggestionList() : window.historyList();
    QVERIFY(list->isVisible());
    list->setFocus();
    // Home and one Down reach row 1, the first copy, in either list.
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->selectedIndex(), 1);

    QTest::keyClick(list, Qt::Key_Delete, modifiers);
    QCOMPARE(window.history(), (QStringList{"apple pie", "grape", "pineapple"}));
    // Both lists are checked whichever had the key: the copies leave the hidden one too. The query
    // stays as typed.
    QCOMPARE(window.suggestions(), (QStringList{"apple pie", "pineapple"}));
    QCOMPARE(window.query(), suggestionList ? QStringLiteral("app") : QStringLiteral("ap"));
    // Row 1 is now "grape" in the history and "pineapple" in the suggestions, as the later entries
    // moved up.
    QCOMPARE(list->model()->index(list->selectedIndex(), 0).data().toString(),
             suggestionList ? QStringLiteral("pineapple") : QStringLiteral("grape"));
    QVERIFY(list->hasFocus());

    // Again, on the entry that took its place; nothing is opened by either.
    QTest::keyClick(list, Qt::Key_Delete, modifiers);
    QCOMPARE(window.history(), (suggestionList ? QStringList{"apple pie", "grape"}
                                               : QStringList{"apple pie", "pineapple"}));
    QVERIFY(window.services.opened.isEmpty());

    // Closing writes the history, so the file shows that the forgotten entry is gone from the disk
    // as well.
    QVERIFY(window.form->close());
    QCOMPARE(window.readList(QStringLiteral("hist.txt")), window.history());
}

// Up or Down put a suggestion into the query box; Shift+Delete there forgets it, and the
// box goes back to what was typed before the walk, with the suggestions of that text.
void TestQueryBox::shiftDeleteForgetsTheSuggestionWalkedTo_data()
{
    QTest::addColumn<QList<Qt::Key>>("walk");
    QTest::addColumn<QString>("forgotten");
    QTest::addColumn<QStringList>("suggestions");

    QTest::newRow("the first, by Down")
        << QList<Qt::Key>{Qt::Key_Down} << "apple pie" << QStringList{"pineapple", "snapper"};
    QTest::newRow("the second, by Down twice")
        << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Down} << "pineapple"
        << QStringList{"apple pie", "snapper"};
    QTest::newRow("the last, by Up")
        << QList<Qt::Key>{Qt::Key_Up} << "snapper" << QStringList{"apple pie", "pineapple"};
    // The search moves the entry to the top of the history but does not end the walk: the box
    // still holds the suggestion and Shift+Delete still forgets it.
    QTest::newRow("after a search of it") << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Return}
                                          << "apple pie" << QStringList{"pineapple", "snapper"};
}

void TestQueryBox::shiftDeleteForgetsTheSuggestionWalkedTo()
{
    QFETCH(QList<Qt::Key>, walk);
    QFETCH(QString, forgotten);
    QFETCH(QStringList, suggestions);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("apple pie"), QStringLiteral("grape"),
                         QStringLiteral("pineapple"), QStringLiteral("snapper")});
    QVERIFY(window.start(Shown::Active));
    // A known text on the clipboard, so that a cut would be noticed.
    QApplication::clipboard()->setText(QStringLiteral("clipboard"));
    window.type(QStringLiteral("app"));
    for (const Qt::Key key : walk)
        window.pressKey(key);
    QCOMPARE(window.query(), forgotten);

    window.pressKey(Qt::Key_Delete, Qt::ShiftModifier);
    QVERIFY(!window.history().contains(forgotten));
    QCOMPARE(window.history().size(), 3);
    // The text typed before the walk is put back and not just an emptied box, so the remaining
    // suggestions for it can be walked at once.
    QCOMPARE(window.query(), QStringLiteral("app"));
    QCOMPARE(window.suggestions(), suggestions);
    QCOMPARE(window.suggestionList()->selectedIndex(), -1);
    QVERIFY(!window.historyShown());
    // The box's own Shift+Delete, a cut, did not run.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("clipboard"));

    // Down walks the suggestions left from the first.
    window.pressKey(Qt::Key_Down);
    QCOMPARE(window.query(), suggestions.first());
    QVERIFY(window.form->close());
    QVERIFY(!window.readList(QStringLiteral("hist.txt")).contains(forgotten));
}

// Where the query box holds no suggestion walked to, Shift+Delete is the box's own cut,
// and Delete in the box is never a forget.
void TestQueryBox::shiftDeleteWithoutAWalkCutsAsBefore_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("clipboard");

    // With Shift the row expects an empty box and the text on the clipboard. The last row, without
    // it, expects both to be unchanged.
    const auto shift = Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("typed in full and selected") << "typed" << shift << ""
                                                << "apple pie";
    QTest::newRow("clicked in the suggestions and selected") << "clicked" << shift << ""
                                                             << "apple pie";
    QTest::newRow("walked to, then a letter typed and taken back")
        << "walked and edited" << shift << ""
        << "apple pie";
    // After a walk the cursor stands behind the last letter, so a plain Delete finds nothing to
    // remove.
    QTest::newRow("walked to, Delete without Shift")
        << "walked" << Qt::KeyboardModifiers() << "apple pie"
        << "clipboard";
}

void TestQueryBox::shiftDeleteWithoutAWalkCutsAsBefore()
{
    QFETCH(QString, how);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, query);
    QFETCH(QString, clipboard);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    const QStringList history{"apple pie", "pineapple"};
    window.writeHistory(history);
    QVERIFY(window.start(Shown::Active));
    QApplication::clipboard()->setText(QStringLiteral("clipboard"));
    if (how == u"typed") {
        window.type(QStringLiteral("apple pie"));
    } else if (how == u"clicked") {
        window.type(QStringLiteral("app"));
        TextListView *list = window.suggestionList();
        // A click fills the box from the same list, yet it is no walk: there is no typed text to
        // go back to by Shift+Delete.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 0));
    } else {
        window.type(QStringLiteral("app"));
        window.pressKey(Qt::Key_Down);
        if (how == u"walked and edited") {
            // The letter ends the walk. Taking it back restores the same text but not the walk, so
            // comparing the box with the entry would not be enough to tell the two cases apart.
            window.type(QStringLiteral("x"));
            window.pressKey(Qt::Key_Backspace);
        }
    }
    QCOMPARE(window.query(), QStringLiteral("apple pie"));
    // A cut needs a selection. In the row without Shift nothing is selected, or Delete would
    // remove the whole text.
    if (modifiers != Qt::NoModifier)
        window.queryBox()->selectAll();

    window.pressKey(Qt::Key_Delete, modifiers);
    QCOMPARE(window.query(), query);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
    // In no row is an entry forgotten, even though the text in the box equals one.
    QCOMPARE(window.history(), history);
}

void TestQueryBox::forgottenEntryComesBackOnlyWhenSearchedAgain()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("hunter2 password"), QStringLiteral("weather")});
    QVERIFY(window.start(Shown::Active));
    // Six letters of the first entry bring it up as the one suggestion; Down puts it into the box
    // and Shift+Delete forgets it.
    window.type(QStringLiteral("hunter"));
    window.pressKey(Qt::Key_Down);
    window.pressKey(Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(window.query(), QStringLiteral("hunter"));
    QVERIFY(window.suggestions().isEmpty());

    // Typed again, nothing offers it; a restart does not bring it back.
    window.pressKey(Qt::Key_Escape);
    window.type(QStringLiteral("hunter2"));
    QVERIFY(window.suggestions().isEmpty());
    // The list after the restart shows that the forget also reached what is kept between runs.
    window.restart();
    QCOMPARE(window.history(), QStringList{QStringLiteral("weather")});

    // Searched again, it is remembered again.
    QVERIFY(window.show(Shown::Active));
    window.type(QStringLiteral("hunter2 password"));
    window.pressKey(Qt::Key_Return);
    QCOMPARE(window.history(), (QStringList{"hunter2 password", "weather"}));
}

// A click on an entry puts it into the query box, and the suggestions show it alone;
// forgotten there with Delete, it leaves the box too, and the history shows again.
void TestQueryBox::forgettingTheEntryTheQueryBoxShowsEmptiesTheBox()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("apple pie"), QStringLiteral("grape")});
    QVERIFY(window.start(Shown::Active));
    TextListView *history = window.historyList();
    // The click puts the full entry into the box, and as a query of more than two letters it
    // brings up the suggestions.
    QTest::mouseClick(history->viewport(), Qt::LeftButton, {}, rowCentre(history, 0));
    QCOMPARE(window.query(), QStringLiteral("apple pie"));
    QCOMPARE(window.suggestions(), QStringList{QStringLiteral("apple pie")});

    // The keyboard comes to the list on its one entry, not yet selected: Delete takes
    // the entry the keyboard is on, as Enter does.
    TextListView *suggestions = window.suggestionList();
    suggestions->setFocus();
    // The current entry and the selected one are separate in a Qt view: the focus sets the first
    // and leaves the second empty, so a Delete that looked just at the selection would do nothing
    // here.
    QTRY_VERIFY(suggestions->currentIndex().isValid());
    QCOMPARE(suggestions->selectedIndex(), -1);
    QTest::keyClick(suggestions, Qt::Key_Delete);
    // The text in the box is the forgotten entry and was not reached by a walk, so there is no
    // typed text to restore and the box is emptied.
    QCOMPARE(window.query(), QString());
    QCOMPARE(window.history(), QStringList{QStringLiteral("grape")});
    QVERIFY(window.suggestions().isEmpty());
    QVERIFY(window.historyShown());
    // The list that had the keyboard is hidden: the keyboard is back in the query box.
    QVERIFY(window.queryBox()->hasFocus());
    QCOMPARE(window.goButton()->address(), ExamplePrefix);
}

void TestQueryBox::pasteKeepsTheFirstLine_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("query");

    // The text goes between the two spaces of "before  after". What follows the first break is
    // dropped, and the break itself does not enter the box.
    QTest::newRow("CR LF") << "first line\r\nsecond"
                           << "before first line after";
    QTest::newRow("lone LF") << "first\nsecond\n"
                             << "before first after";
    QTest::newRow("lone CR") << "first\rsecond"
                             << "before first after";
    // The first line is empty, so the paste adds nothing; the second line is not taken in its
    // place.
    QTest::newRow("break first") << "\r\nsecond"
                                 << "before  after";
    // The length is given because a NUL would otherwise end the string after "fi". Unlike a line
    // break, the NUL is simply left out and the text after it kept.
    QTest::newRow("NUL inside") << QString::fromUtf16(u"fi\0rst", 6) << "before first after";
    QTest::newRow("single line") << QStringLiteral("кот") << QStringLiteral("before кот after");
}

void TestQueryBox::pasteKeepsTheFirstLine()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, query);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("before  after"));
    // Seven characters in, which is between the two spaces.
    window.queryBox()->setCursorPosition(7);
    QApplication::clipboard()->setText(clipboard);

    window.pressKey(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.query(), query);
    QCOMPARE(window.goButton()->address(), ExamplePrefix + QUrl::toPercentEncoding(query));
}

void TestQueryBox::noLineBreakOrNulEntersTheBox_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");

    const QString nul = QString::fromUtf16(u"a\0b", 3);
    QTest::newRow("typed key with a NUL") << "key" << nul << "ab";
    // In a typed key the break is removed and the text on both sides stays, whereas a paste would
    // stop at it.
    QTest::newRow("typed key with a line break") << "key"
                                                 << "a\r\nb"
                                                 << "ab";
    QTest::newRow("pasted NUL") << "paste" << nul << "ab";
    // The fourteen units are eleven letters, a line feed, a carriage return and a NUL; the letters
    // stay and the other three go.
    QTest::newRow("set from a history entry")
        << "history" << QString::fromUtf16(u"one\ntwo\r\0three", 14) << "onetwothree";
    QTest::newRow("set from a history entry with a NUL")
        << "history" << QString::fromUtf16(u"x\0y\0", 4) << "xy";
}

void TestQueryBox::noLineBreakOrNulEntersTheBox()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    QFETCH(QString, query);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start(Shown::Active));
    if (path == u"key") {
        // The event carries its text with an unknown key code, so what enters the box depends on
        // the text alone.
        QTest::sendKeyEvent(QTest::Press, window.queryBox(), Qt::Key_unknown, text, Qt::NoModifier);
    } else if (path == u"paste") {
        QApplication::clipboard()->setText(text);
        window.pressKey(Qt::Key_V, Qt::ControlModifier);
    } else {
        // The entry is set in the model directly, since a line of the history file could not hold
        // a line break. The click then takes the same way into the box as for any other entry.
        window.form->historyModel().setTexts({text});
        TextListView *list = window.historyList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 0));
    }
    QCOMPARE(window.query(), query);

    // Nothing that reaches the history through the box can split the history file.
    window.pressKey(Qt::Key_Return);
    QCOMPARE(window.history().first(), query);
}

// The box holds 32767 characters. A paste that fits is searched exactly as pasted; one
// that does not is refused whole, with a word to the user, and the box keeps what it had.
void TestQueryBox::longPasteIsTakenWholeOrNotAtAll_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("message");

    // The number in the message is the length the query would have had, not that of the clipboard.
    const QString refused =
        QStringLiteral("The text was not pasted: it has %1 characters, and a query holds at most "
                       "32767.");
    QTest::newRow("as long as the box holds")
        << QString() << false << QString(32767, u'z') << QString(32767, u'z') << QString();
    // One letter is there already, so 1 + 32767 = 32768 is one too many, though the clipboard
    // alone would fit.
    QTest::newRow("one character more") << QStringLiteral("q") << false << QString(32767, u'z')
                                        << QStringLiteral("q") << refused.arg(32768);
    // Four letters and a million make 1000004. Each Cyrillic letter counts as one, not by its two
    // UTF-8 bytes.
    QTest::newRow("a million characters")
        << QStringLiteral("kept") << false << QString(1'000'000, u'\u0436')
        << QStringLiteral("kept") << refused.arg(1'000'004);
    // Each half fits by itself; 20000 + 20000 = 40000 does not.
    QTest::newRow("beside a long query") << QString(20000, u'a') << false << QString(20000, u'b')
                                         << QString(20000, u'a') << refused.arg(40000);
    // The selected text is replaced and so does not count: the result is 20000 long and is taken.
    QTest::newRow("over a selected long query")
        << QString(20000, u'a') << true << QString(20000, u'b') << QString(20000, u'b')
        << QString();
}

void TestQueryBox::longPasteIsTakenWholeOrNotAtAll()
{
    QFETCH(QString, before);
    QFETCH(bool, selectAll);
    QFETCH(QString, clipboard);
    QFETCH(QString, query);
    QFETCH(QString, message);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start(Shown::Active));
    window.queryBox()->setText(before);
    if (selectAll)
        window.queryBox()->selectAll();
    QApplication::clipboard()->setText(clipboard);

    window.pressKey(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.query(), query);
    if (message.isEmpty()) {
        // A paste that fits must not bring up a message.
        QVERIFY(window.services.messages.isEmpty());
    } else {
        QCOMPARE(window.services.messages.size(), 1);
        QCOMPARE(window.services.messages.first().text, message);
    }

    // What is searched is what the box shows.
    window.pressKey(Qt::Key_Return);
    // The queries consist of plain letters, which need no encoding, so the expected address is the
    // prefix and the query as it stands.
    QCOMPARE(window.services.opened, QStringList{ExamplePrefix + query});
    QVERIFY(window.services.errors.isEmpty());
}

// A drop the box refuses is not accepted either, so that a program that moves the text
// out of itself keeps it.
void TestQueryBox::longDropIsTakenWholeOrNotAtAll_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<bool>("taken");

    QTest::newRow("as long as the box holds") << qsizetype(32767) << true;
    QTest::newRow("one character more") << qsizetype(32768) << false;
}

void TestQueryBox::longDropIsTakenWholeOrNotAtAll()
{
    QFETCH(qsizetype, length);
    QFETCH(bool, taken);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start(Shown::Active));
    QMimeData data;
    data.setText(QString(length, u'd'));
    // The drag is accepted on entering whatever the length of its text; the length is judged at
    // the drop.
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.queryBox(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Starts as not accepted, so that acceptance afterwards can come from the box alone.
    drop.setAccepted(false);

    QApplication::sendEvent(window.queryBox(), &drop);
    QCOMPARE(drop.isAccepted(), taken);
    QCOMPARE(window.query(), taken ? QString(length, u'd') : QString());
    // A refused drop tells the user as a refused paste does; a taken one is silent.
    QCOMPARE(window.services.messages.size(), taken ? 0 : 1);
}

// A long query is painted from pictures while its cursor blinks. Whatever the
// phase of the blink, the box must show exactly what it paints itself: a property
// change (an event) makes it paint itself, with no event loop turn in between that
// could blink. A change of the text shows at once.
void TestQueryBox::longQueryLooksAsItPaintsItselfWhileItBlinks()
{
    QStyleHints *hints = QGuiApplication::styleHints();
    const int flashTime = hints->cursorFlashTime();
    // The flash time belongs to the whole application. The guard restores it even when a failing
    // QCOMPARE leaves the function early, so the other tests keep their usual blink.
    const auto restore = qScopeGuard([hints, flashTime] { hints->setCursorFlashTime(flashTime); });
    // This is the time for a full cycle of on and off, so the picture changes about every 200
    // milliseconds.
    hints->setCursorFlashTime(400);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start(Shown::Active));
    QueryEdit *box = window.queryBox();
    QString query;
    // Each piece has 20 characters, so a thousand of them give 20000, which is below the box's
    // limit of 32767.
    while (query.size() < 20000)
        query += QStringLiteral("weather berlin caf\u00e9 ");
    box->setText(query);
    // The cursor blinks only in a box with the focus; without it the wait for a new picture would
    // run out.
    QVERIFY(box->hasFocus());

    QSet<QByteArray> phases;
    QByteArray shown = picture(box);
    for (int check = 0; check < 5; ++check) {
        // The next blink, which pictures the box in its new phase and serves that.
        QTRY_VERIFY_WITH_TIMEOUT(picture(box) != shown, 2000);
        const QByteArray served = picture(box);
        // The value differs in each round, since setting a dynamic property to the value it
        // already has sends no event.
        box->setProperty("probe", check);
        const QByteArray painted = picture(box);
        QCOMPARE(served, painted);
        phases.insert(painted);
        shown = painted;
    }
    // Five rounds must give two pictures in all, one with the cursor and one without. A third
    // would mean that the served picture drifts away from what the box shows.
    QCOMPARE(phases.size(), 2);

    window.type(QStringLiteral("x"));
    // The new picture must match neither phase, so it cannot be one kept from before the letter
    // was typed.
    QVERIFY(!phases.contains(picture(box)));
}

// Once the first frame is shown, the window lays out the history's rows in idle
// moments, for both lists: the keys that then switch to the suggestions and back shape
// no text, and the lists still paint what the style paints.
void TestQueryBox::historyRowsAreLaidOutOnceTheWindowIsIdle_data()
{
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QString>("query");
    // Zoomed in once started: the rows are laid out again in the new font.
    QTest::addColumn<bool>("zoomed");

    const QStringList scripts = {
        QStringLiteral("weather berlin"),      QStringLiteral("погода москва"),
        QStringLiteral("καιρός Αθήνα"),        QStringLiteral("東京 天気 ラーメン"),
        QStringLiteral("서울 날씨 berlin"),    QStringLiteral("https://example.net/a?b=c"),
        QStringLiteral("Straße Größe berlin"),
    };
    QStringList many;
    // The running number makes the texts differ, so no row can be served by the layout of another
    // with the same text.
    for (int i = 0; i < 401; ++i)
        many.append(scripts.at(i % scripts.size()) + u' ' + QString::number(i));
    // Few rows: the suggestions fill their list as the history does.
    QTest::newRow("six scripts") << scripts << QStringLiteral("ber") << false;
    // More rows than the list shows: the history has a scroll bar, the few suggestions
    // none, and so more room.
    QTest::newRow("401 entries, suggestions wider") << many << QStringLiteral("http") << false;
    QTest::newRow("401 entries, suggestions scroll too") << many << QStringLiteral("ber") << false;
    // The first suggestion is wider than the list: the rows stay as wide as the list,
    // and the texts cut short for the history serve the suggestions.
    QStringList wide;
    // Odd rows hold an address with a number of three digits, even rows one of the short texts;
    // row 1 alone gets the longer ending.
    for (int i = 0; i < 401; ++i) {
        const QString address =
            QStringLiteral("https://example.net/search?q=weather+berlin+погода+москва+%1")
                .arg(i, 3, 10, QLatin1Char('0'));
        wide.append(i == 1  ? address + QStringLiteral("+東京+天気")
                    : i % 2 ? address
                            : scripts.at(i % 7));
    }
    QTest::newRow("401 entries, suggestions wider than the list")
        << wide << QStringLiteral("http") << false;
    // A few long suggestions: no scroll bar, so they are cut short for more room than
    // the history's.
    QTest::newRow("401 entries, few long suggestions")
        << wide << QStringLiteral("москва+00") << false;
    QTest::newRow("401 entries, zoomed in") << many << QStringLiteral("ber") << true;
}

void TestQueryBox::historyRowsAreLaidOutOnceTheWindowIsIdle()
{
    QFETCH(QStringList, history);
    QFETCH(QString, query);
    QFETCH(bool, zoomed);
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory(history);
    QVERIFY(window.start(Shown::Active));
    auto *painter = qobject_cast<TextListDelegate *>(window.historyList()->itemDelegate());
    QVERIFY(painter);
    // Both lists share one delegate, so one count covers them, and a text laid out for the history
    // is at hand for the suggestions.
    QCOMPARE(window.suggestionList()->itemDelegate(), painter);
    // The laying out happens in idle moments, so the test has to let the event loop run until it
    // is done before it counts.
    QTRY_VERIFY(!window.historyList()->layingOutRowsAhead());
    QVERIFY(painter->textsLaidOut() >= history.size());
    if (zoomed) {
        // The count goes on growing and is not reset by a zoom, so the rows laid out in the new
        // font are the difference.
        const qsizetype beforeZoom = painter->textsLaidOut();
        QTest::mouseClick(window.zoomInButton(), Qt::LeftButton);
        QTRY_VERIFY(!window.historyList()->layingOutRowsAhead());
        QVERIFY(painter->textsLaidOut() - beforeZoom >= history.size());
    }

    // From here on the count must not change: typing, painting both lists and deleting the query
    // have to do with what was prepared.
    const qsizetype laidOut = painter->textsLaidOut();
    window.type(query);
    QVERIFY(!window.suggestions().isEmpty());
    QVERIFY(window.suggestionList()->isVisible());
    // Taken while the shared delegate still paints; the same view is painted again at the end by
    // the style for comparison.
    const QImage suggestions = window.suggestionList()->grab().toImage();
    // One Backspace for each character, as a user would do it, so every shorter query on the way
    // runs its change handling too.
    for (qsizetype i = 0; i < query.size(); ++i)
        window.pressKey(Qt::Key_Backspace);
    QVERIFY(window.historyShown());
    const QImage shownHistory = window.historyList()->grab().toImage();
    QCOMPARE(painter->textsLaidOut() - laidOut, 0);

    // The views do not own a delegate they are given, so each new one gets its list as parent. The
    // swap comes after the count was checked, as the shared delegate no longer paints from here
    // on.
    for (TextListView *list : {window.historyList(), window.suggestionList()})
        list->setItemDelegate(new StyleRowPainter(list));
    QCOMPARE(shownHistory, window.historyList()->grab().toImage());
    // The history is compared first, while it is in view; the query then has to be typed again to
    // bring back the same suggestions.
    window.type(query);
    QCOMPARE(suggestions, window.suggestionList()->grab().toImage());
}

// As in other tests with their class in the source file, the moc output is included after the
// macro that supplies main().
QTEST_MAIN(TestQueryBox)
#include "tst_querybox.moc"
