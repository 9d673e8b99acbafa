// The query box: address detection and the go button, its keys and buttons, the
// history and the suggestions, and what the box lets in.
#include "app/queryedit.h"
#include "app/tform1.h"
#include "common/formfixture.h"
#include "searchbar/addressdetection.h"
#include "searchbar/textlistmodel.h"
#include "textfiles/textlistfile.h"
#include "textfiles/textmatch.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QStyleHints>
#include <QTest>
#include <QToolTip>
#include <QUrl>

using namespace Tarvolin;

namespace {

// An engine line is a caption, a bar and the address prefix to which the encoded query is
// appended. The part after the bar has to stay equal to ExamplePrefix, or the expected targets no
// longer fit.
const QString ExampleEngine = QStringLiteral("Example|https://example.com/search?q=");
const QString ExamplePrefix = QStringLiteral("https://example.com/search?q=");

// A shown window over a fresh program directory. Files written before start()
// are loaded by the start-up handler, as in a real run.
struct Window final : FormFixture
{
    // Tests write their engine list and history before this call and wrap it in QVERIFY, so a
    // window that does not become active ends the test early. Without an active window the key and
    // focus checks would mean little.
    bool start()
    {
        if (!showActive())
            return false;
        // The start-up handler is called directly, after the window is shown, and reads what the
        // test has written.
        startUp();
        return true;
    }

    // Typed key by key. QTest::keyClicks passes only Latin-1, so every other letter
    // goes as the key event X11 gives it: the upper-case letter as key code, the letter
    // as text.
    void type(const QString &text)
    {
        for (const QChar c : text) {
            // The border is ASCII rather than Latin-1, so letters such as "ü" also take the second
            // way and arrive as text.
            if (c.unicode() < 0x80)
                QTest::keyClick(form->Edit1, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, form->Edit1, Qt::Key(c.toUpper().unicode()),
                                    QString(c), Qt::NoModifier);
        }
    }
    // Every key goes to the query box, including the arrows, so the tests walk the suggestions
    // without moving the focus to a list.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(form->Edit1, key, modifiers);
    }

    QStringList suggestions() const { return form->suggestionModel().texts(); }
    // Reads the list's own hidden flag, which does not depend on whether its parents are on
    // screen.
    bool historyShown() const { return !form->ListBox1->isHidden(); }
    QString query() const { return form->Edit1->text(); }
};

// The entries of history that contain part, by ContainsText, one entry at a time.
QStringList Containing(const QStringList &history, const QString &part)
{
    // The slow but obvious answer against which the model's own search is compared. It keeps the
    // order of the history and its duplicates.
    QStringList found;
    for (const QString &entry : history) {
        if (ContainsText(entry, part))
            found.append(entry);
    }
    return found;
}

QStringList Matches(const QStringList &history, const QString &part)
{
    // Runs the search under test: one model holds the history and a second one takes the matching
    // entries from it. Both are new on each call, so no earlier state can influence the result.
    TextListModel source;
    source.setTexts(history);
    TextListModel matches;
    matches.setMatches(source, part);
    return matches.texts();
}

// Texts from a small alphabet, so that parts occur often and across entry borders.
QString RandomText(QRandomGenerator &random, int maxLength)
{
    // Eleven code units: letters in both cases, a space, accented and Cyrillic pairs, and the two
    // halves of one surrogate pair. Drawing single units means that a half can also turn up alone
    // or in the wrong order.
    static const QString alphabet =
        QStringLiteral("abAB é\u00c9\u0436\u0416") + QString::fromUtf16(u"\U0001F600");
    // The upper bound of bounded() is exclusive, so adding one makes lengths from 0 to maxLength
    // possible, the empty text among them.
    const int length = static_cast<int>(random.bounded(maxLength + 1));
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet.at(random.bounded(static_cast<int>(alphabet.size())));
    return text;
}

// A widget's picture as it paints itself now, in PNG form, so that a failure can
// show it.
QByteArray Picture(QWidget *widget)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // grab() makes the widget paint into a pixmap. PNG loses nothing, so two equal byte arrays
    // mean two equal pictures.
    widget->grab().save(&buffer, "PNG");
    return png;
}

// The centre of a list's row.
QPoint rowCentre(const TextListView *list, int row)
{
    // The point is in viewport coordinates, so clicks and events that use it have to be sent to
    // the list's viewport and not to the list.
    return list->visualRect(list->model()->index(row, 0)).center();
}

} // namespace

// Drives the real main window with key and mouse events and checks what the user would see: the go
// button's caption and target, the two lists, the history and the addresses handed to the recorded
// desktop service. Tests that need a window build their own over a fresh directory. The clipboard
// and the cursor flash time belong to the whole process, so tests that use them set them first.
class TestQueryBox final : public QObject
{
    Q_OBJECT

private slots:
    void goButtonFollowsTheQuery_data();
    void goButtonFollowsTheQuery();
    void withoutEngineListOnlyTypedAddressesGetATarget();
    void gridRebuildKeepsTheGoButtonTarget();
    void enterOpensTheTargetAndPromotesTheQuery_data();
    void enterOpensTheTargetAndPromotesTheQuery();
    void enterOnAnEmptiedQueryOpensTheBarePrefix();
    void addressStartingWithWwwIsOpenedWithAScheme_data();
    void addressStartingWithWwwIsOpenedWithAScheme();
    void openerAddsASchemeOnlyBeforeWww_data();
    void openerAddsASchemeOnlyBeforeWww();
    void escapeClearsTheQueryAndShowsTheHistory();
    void clearButtonRunsTheChangeHandlingOnAnEmptyBox();
    void clickAtTheEndOfTheQuerySelectsAll();

    void suggestionsNarrowTheHistory();
    void suggestionsAreTheEntriesContainingTheQuery_data();
    void suggestionsAreTheEntriesContainingTheQuery();
    void suggestionsMatchContainmentOnGeneratedHistories();
    void historyStaysSearchableThroughEveryChange();
    void arrowsWalkTheSuggestionsWithWrapAround_data();
    void arrowsWalkTheSuggestionsWithWrapAround();
    void arrowsWorkWhileTheHistoryIsShown();
    void arrowsDoNothingWithoutSuggestions();
    void typingAfterAWalkRebuildsTheSuggestions();
    void clickOnAListEntryPutsItIntoTheQuery_data();
    void clickOnAListEntryPutsItIntoTheQuery();
    void listEntriesShowNoTooltip_data();
    void listEntriesShowNoTooltip();
    void listsShowOnlyTheStartOfALongEntry_data();
    void listsShowOnlyTheStartOfALongEntry();
    void promotionKeepsTheFirstStoredLetterCase();
    void emptyQueryIsNotRemembered();
    void historyIsCutTo401EntriesAtShutdown_data();
    void historyIsCutTo401EntriesAtShutdown();

    void pasteKeepsTheFirstLine_data();
    void pasteKeepsTheFirstLine();
    void noLineBreakOrNulEntersTheBox_data();
    void noLineBreakOrNulEntersTheBox();
    void queryBoxHasNoLengthLimit();
    void longQueryLooksAsItPaintsItselfWhileItBlinks();
};

void TestQueryBox::goButtonFollowsTheQuery_data()
{
    // The columns describe the window after the whole query has been typed, with one engine and a
    // history holding just "grapes".
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("historyShown");

    QTest::newRow("short query") << "ab"
                                 << "+" << ExamplePrefix + "ab" << true;
    // Spaces are encoded as %20 and not as a plus sign, so a typed plus remains distinguishable.
    QTest::newRow("search words") << "cats dogs"
                                  << "+" << ExamplePrefix + "cats%20dogs" << true;
    // Left as they are, the plus would be read as a space and the ampersand would start a new
    // parameter, so the engine would receive a different query.
    QTest::newRow("plus, ampersand and equals sign are data")
        << "c++ & a=b"
        << "+" << ExamplePrefix + "c%2B%2B%20%26%20a%3Db" << true;
    // A question mark may stand inside the parameters and is left alone. A bare hash would begin
    // the fragment and cut off the rest, so it becomes %23.
    QTest::newRow("question mark and hash in the parameters")
        << "why? #1"
        << "+" << ExamplePrefix + "why?%20%231" << true;
    // The encoding works on UTF-8 bytes: the first letter, U+043A, becomes the two bytes D0 BA.
    QTest::newRow("non-ASCII") << QStringLiteral("кот ü") << "+"
                               << ExamplePrefix + "%D0%BA%D0%BE%D1%82%20%C3%BC" << true;
    QTest::newRow("ending") << "example.org"
                            << "URL"
                            << "http://www.example.org" << true;
    QTest::newRow("scheme in upper case") << "HTTP://Example.com"
                                          << "URL"
                                          << "HTTP://Example.com" << true;
    // The hint shows the address as typed. The scheme is added when it is opened, which
    // addressStartingWithWwwIsOpenedWithAScheme checks.
    QTest::newRow("www with a space") << "www.example.com/a b"
                                      << "URL"
                                      << "www.example.com/a b" << true;
    QTest::newRow("upper-case WWW") << "WWW.EXAMPLE"
                                    << "URL"
                                    << "WWW.EXAMPLE" << true;
    QTest::newRow("https with a space") << "https://example.org/a b"
                                        << "URL"
                                        << "https://example.org/a b" << true;
    QTest::newRow("short ending") << "x.in"
                                  << "URL"
                                  << "http://www.x.in" << true;
    QTest::newRow("ending reversed") << "in.x"
                                     << "+" << ExamplePrefix + "in.x" << true;
    QTest::newRow("ending inside the text") << "the.common cold"
                                            << "URL"
                                            << "http://www.the.common cold" << true;
    QTest::newRow("upper-case ending") << "SHOP.DE"
                                       << "URL"
                                       << "http://www.SHOP.DE" << true;
    QTest::newRow("other scheme with an ending") << "ftp://x.com"
                                                 << "URL"
                                                 << "http://www.ftp://x.com" << true;
    QTest::newRow("short text with an ending") << ".ua"
                                               << "URL"
                                               << "http://www..ua" << true;
    QTest::newRow("two letters with an ending missed") << ".u"
                                                       << "+" << ExamplePrefix + ".u" << true;
    // The query has at least three letters and is contained in "grapes", so the suggestions take
    // the place of the history. The other rows match nothing and leave the history in view.
    QTest::newRow("matching the history hides it") << "grape"
                                                   << "+" << ExamplePrefix + "grape" << false;
}

void TestQueryBox::goButtonFollowsTheQuery()
{
    QFETCH(QString, query);
    QFETCH(QString, caption);
    QFETCH(QString, target);
    QFETCH(bool, historyShown);

    Window window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("grapes")});
    QVERIFY(window.start());
    // Until the query changes for the first time there is no target at all, not even the bare
    // prefix.
    QCOMPARE(window.form->Panel21->hint(), QString());
    QCOMPARE(window.form->Panel21->caption(), QStringLiteral("+"));

    // The change handling runs after each key, so the result must not depend on what the shorter
    // texts left behind. For "grape" the list changes at "gra", two keys before the end.
    window.type(query);
    // Checked first, so that a key lost on its way to the box is not mistaken for wrong address
    // detection.
    QCOMPARE(window.query(), query);
    QCOMPARE(window.form->Panel21->caption(), caption);
    QCOMPARE(window.form->Panel21->hint(), target);
    QCOMPARE(window.historyShown(), historyShown);
}

// With no engine list written, there is no prefix from which a search target could be built.
void TestQueryBox::withoutEngineListOnlyTypedAddressesGetATarget()
{
    Window window;
    window.writeHistory({QStringLiteral("example.org")});
    QVERIFY(window.start());

    window.type(QStringLiteral("example.org"));
    QCOMPARE(window.form->Panel21->caption(), QStringLiteral("+"));
    QCOMPARE(window.form->Panel21->hint(), QString());
    QVERIFY(window.historyShown());
    QVERIFY(window.suggestions().isEmpty());
    window.press(Qt::Key_Return);
    QVERIFY(window.services.opened.isEmpty());
    QCOMPARE(window.history(), QStringList{QStringLiteral("example.org")});

    // Clears the box, as the next text would otherwise be added to the first one.
    window.press(Qt::Key_Escape);
    window.type(QStringLiteral("https://example.org/a b"));
    QCOMPARE(window.form->Panel21->caption(), QStringLiteral("URL"));
    // A text with a scheme is its own target and needs no engine prefix.
    QCOMPARE(window.form->Panel21->hint(), QStringLiteral("https://example.org/a b"));
    window.press(Qt::Key_Return);
    QCOMPARE(window.services.opened, QStringList{QStringLiteral("https://example.org/a b")});
    // The parentheses keep the preprocessor from taking the comma between the braces as the end of
    // a macro argument.
    QCOMPARE(window.history(), (QStringList{"https://example.org/a b", "example.org"}));
}

void TestQueryBox::gridRebuildKeepsTheGoButtonTarget()
{
    Window window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start());
    window.type(QStringLiteral("cat"));

    // Stands for the user editing the engine list in the memo. It takes effect through the click
    // handler called next.
    window.form->Memo1->setText(QStringLiteral("Other|https://other.example/?s=\r\n"));
    window.form->Panel18Click(window.form->Panel18);
    // The target is worked out when the query changes, so replacing the engines leaves the old
    // address in place.
    QCOMPARE(window.form->Panel21->hint(), ExamplePrefix + "cat");

    // The next key builds the target anew from the whole text, "cats", and the prefix of the new
    // first engine.
    window.type(QStringLiteral("s"));
    QCOMPARE(window.form->Panel21->hint(), QStringLiteral("https://other.example/?s=cats"));
}

void TestQueryBox::enterOpensTheTargetAndPromotesTheQuery_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("opened");

    QTest::newRow("Enter on an ending")
        << "example.org" << Qt::Key_Return << Qt::KeyboardModifiers() << "http://www.example.org";
    // The keypad key has its own key code and carries a modifier, so a handler that looks for
    // Key_Return without modifiers would miss it.
    QTest::newRow("keypad Enter on an ending")
        << "example.org" << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier)
        << "http://www.example.org";
    // The target carries the encoded query, while the history must receive the text as typed.
    QTest::newRow("Enter on a search") << "cats + dogs" << Qt::Key_Return << Qt::KeyboardModifiers()
                                       << ExamplePrefix + "cats%20%2B%20dogs";
    // A typed address is opened unencoded: its space, question mark and equals sign stay as they
    // are.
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

    Window window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("older")});
    QVERIFY(window.start());
    window.type(query);
    window.press(key, modifiers);

    // Comparing the whole list also proves that one key press opens the target exactly once.
    QCOMPARE(window.services.opened, QStringList{opened});
    QCOMPARE(window.history(), (QStringList{query, "older"}));
    // The key reaches the box too, and Enter there changes nothing.
    QCOMPARE(window.query(), query);
}

void TestQueryBox::enterOnAnEmptiedQueryOpensTheBarePrefix()
{
    Window window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("older")});
    QVERIFY(window.start());
    window.type(QStringLiteral("ab"));
    // Typing and deleting leaves the same empty text as at the start, but the change handling has
    // run. The target is therefore the bare prefix and no longer missing.
    window.press(Qt::Key_Backspace);
    window.press(Qt::Key_Backspace);
    QCOMPARE(window.query(), QString());

    window.press(Qt::Key_Return);
    QCOMPARE(window.services.opened, QStringList{ExamplePrefix});
    // The prefix is opened, yet the empty query leaves no entry in the history.
    QCOMPARE(window.history(), QStringList{QStringLiteral("older")});
}

void TestQueryBox::addressStartingWithWwwIsOpenedWithAScheme_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("opened");

    QTest::newRow("www") << "www.example.com/a b"
                         << "http://www.example.com/a b";
    QTest::newRow("upper-case WWW") << "WWW.Example.net"
                                    << "http://WWW.Example.net";
    QTest::newRow("scheme already there") << "http://www.example.com"
                                          << "http://www.example.com";
    QTest::newRow("www in the middle") << "see www.example.com"
                                       << "see www.example.com";
    QTest::newRow("ending only") << "example.com"
                                 << "http://www.example.com";
}

void TestQueryBox::addressStartingWithWwwIsOpenedWithAScheme()
{
    QFETCH(QString, query);
    QFETCH(QString, opened);

    Window window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start());
    window.type(query);
    // Taken before the click, so that the comparison below can show that opening works on a copy
    // of the target.
    const QString typedTarget = window.form->Panel21->hint();
    // A press without a release is enough, as the button acts when the mouse goes down.
    QTest::mousePress(window.form->Panel21, Qt::LeftButton);
    QCOMPARE(window.services.opened, QStringList{opened});
    // The go button keeps the target as it was typed.
    QCOMPARE(window.form->Panel21->hint(), typedTarget);
    QCOMPARE(window.history(), QStringList{query});
}

void TestQueryBox::openerAddsASchemeOnlyBeforeWww_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("handed");

    QTest::newRow("www") << "www.example.com"
                         << "http://www.example.com";
    // Letter case matters neither for finding the prefix nor for what is handed on.
    QTest::newRow("mixed case") << "wWw.x"
                                << "http://wWw.x";
    QTest::newRow("with a scheme") << "https://www.example.com"
                                   << "https://www.example.com";
    // The text begins with a space, so the prefix is not at its start and no scheme is added.
    QTest::newRow("leading space") << " www.example.com"
                                   << " www.example.com";
    QTest::newRow("no dot") << "wwwexample.com"
                            << "wwwexample.com";
    // Folders are opened through the same call, and a scheme would turn a path into a web address.
    QTest::newRow("folder") << "/home/user/tarvolin"
                            << "/home/user/tarvolin";
    QTest::newRow("empty") << ""
                           << "";
}

void TestQueryBox::openerAddsASchemeOnlyBeforeWww()
{
    QFETCH(QString, target);
    QFETCH(QString, handed);
    // The function is called directly, as its result depends on the text alone and not on a
    // window.
    QCOMPARE(desktopOpenTarget(target), handed);
}

void TestQueryBox::escapeClearsTheQueryAndShowsTheHistory()
{
    Window window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("apple pie"), QStringLiteral("grape")});
    QVERIFY(window.start());
    // Five matching letters hide the history first, so that its return after Escape can be seen.
    window.type(QStringLiteral("apple"));
    QVERIFY(!window.historyShown());

    window.press(Qt::Key_Escape);
    QCOMPARE(window.query(), QString());
    QVERIFY(window.historyShown());
    // Clearing runs the ordinary change handling on the empty text, which leaves the bare prefix
    // rather than no target.
    QCOMPARE(window.form->Panel21->hint(), ExamplePrefix);
    QCOMPARE(window.form->Panel21->caption(), QStringLiteral("+"));
    // Escape changes the target but must not open it.
    QVERIFY(window.services.opened.isEmpty());
}

void TestQueryBox::clearButtonRunsTheChangeHandlingOnAnEmptyBox()
{
    Window window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("apple pie")});
    QVERIFY(window.start());
    // No change of the query yet: the go button has no target.
    QCOMPARE(window.form->Panel21->hint(), QString());
    // Hidden by hand, so that its return proves that the handling ran. The text is empty before
    // and after the click, and a line edit reports no change in that case.
    window.form->ListBox1->hide();

    QTest::mouseClick(window.form->Panel17, Qt::LeftButton);
    QCOMPARE(window.form->Panel21->hint(), ExamplePrefix);
    QVERIFY(window.historyShown());

    window.type(QStringLiteral("apple"));
    QVERIFY(!window.historyShown());
    // The right button clears as well, this time with a text in the box and the suggestions in
    // view.
    QTest::mouseClick(window.form->Panel17, Qt::RightButton);
    QCOMPARE(window.query(), QString());
    QVERIFY(window.historyShown());
    QVERIFY(window.services.errors.isEmpty());
}

void TestQueryBox::clickAtTheEndOfTheQuerySelectsAll()
{
    Window window;
    QVERIFY(window.start());
    QueryEdit *edit = window.form->Edit1;
    window.type(QStringLiteral("cats"));

    // Five pixels inside the right edge, well beyond the four typed letters.
    const QPoint pastTheEnd(edit->width() - 5, edit->height() / 2);
    QTest::mouseClick(edit, Qt::LeftButton, {}, pastTheEnd);
    QCOMPARE(edit->selectedText(), QStringLiteral("cats"));

    // A click at the start of the text places the cursor there and drops the selection, so
    // selecting all is tied to the end of the query.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(1, edit->height() / 2));
    QCOMPARE(edit->cursorPosition(), 0);
    QCOMPARE(edit->selectedText(), QString());

    window.press(Qt::Key_Escape);
    // In an empty box the same point is also the end of the text, and the click must neither
    // select nor insert anything.
    QTest::mouseClick(edit, Qt::LeftButton, {}, pastTheEnd);
    QCOMPARE(edit->selectedText(), QString());
    QCOMPARE(window.query(), QString());
}

void TestQueryBox::suggestionsNarrowTheHistory()
{
    Window window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory(
        {QStringLiteral("apple pie"), QStringLiteral("pineapple"), QStringLiteral("grape")});
    QVERIFY(window.start());
    QVERIFY(window.historyShown());

    // Two letters are too few for suggestions, although all three entries contain "ap".
    window.type(QStringLiteral("ap"));
    QVERIFY(window.suggestions().isEmpty());
    QVERIFY(window.historyShown());

    // The third letter starts the search. "grape" contains "ap" but not "app", so it drops out,
    // and the other two keep their order.
    window.type(QStringLiteral("p"));
    QCOMPARE(window.suggestions(), (QStringList{"apple pie", "pineapple"}));
    QVERIFY(!window.historyShown());
    QVERIFY(window.form->ListBox2->isVisible());

    // "appx" matches nothing. The suggestions are emptied but stay in view, as a search without
    // matches does not bring the history back.
    window.type(QStringLiteral("x"));
    QVERIFY(window.suggestions().isEmpty());
    QVERIFY(!window.historyShown());

    // Back under three letters: the history returns, the suggestions stay as they were.
    window.press(Qt::Key_Backspace);
    QCOMPARE(window.suggestions(), (QStringList{"apple pie", "pineapple"}));
    window.press(Qt::Key_Backspace);
    QVERIFY(window.historyShown());
    QCOMPARE(window.suggestions(), (QStringList{"apple pie", "pineapple"}));

    // Letter case is ignored, history order kept.
    window.press(Qt::Key_Escape);
    window.type(QStringLiteral("APE"));
    QCOMPARE(window.suggestions(), (QStringList{"grape"}));
}

void TestQueryBox::suggestionsAreTheEntriesContainingTheQuery_data()
{
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QStringList>("suggestions");

    // The same three entries serve several rows, so that the part searched for is the one thing
    // that differs.
    const QStringList fruit{"apple pie", "pineapple", "grape"};
    QTest::newRow("history order") << fruit << "app" << QStringList{"apple pie", "pineapple"};
    QTest::newRow("letter case ignored") << fruit << "APP" << QStringList{"apple pie", "pineapple"};
    QTest::newRow("none") << fruit << "appx" << QStringList{};
    // Joined together, the entries would read "abcd" and contain the part. A match must lie inside
    // one entry.
    QTest::newRow("not across two entries") << QStringList{"ab", "cd"} << "bc" << QStringList{};
    // The first two entries form "abc" across their border. Discarding that false hit must not
    // make the search skip the real one in the third entry.
    QTest::newRow("across, then in a later entry")
        << QStringList{"xab", "cx", "abc"} << "abc" << QStringList{"abc"};
    // Equal entries are each reported, and the empty ones around them neither match nor shift the
    // result.
    QTest::newRow("whole entries and empty ones")
        << QStringList{"", "abc", "", "abc", ""} << "abc" << QStringList{"abc", "abc"};
    QTest::newRow("entry shorter than the part")
        << QStringList{"ab", "abcd"} << "abc" << QStringList{"abcd"};
    // The match ends on the very last character of the whole history, where a search that stops
    // one position early would miss it.
    QTest::newRow("last entry at its very end")
        << QStringList{"x", "long entry ending in the part"} << "the part"
        << QStringList{"long entry ending in the part"};
    QTest::newRow("long part") << QStringList{"how to install linux on a laptop",
                                              "how to install linux"}
                               << "install linux on"
                               << QStringList{"how to install linux on a laptop"};
    // The model accepts a single letter. The minimum of three letters belongs to the query box and
    // not to this search.
    QTest::newRow("one letter") << QStringList{"a", "b", "ba"} << "A" << QStringList{"a", "ba"};
    QTest::newRow("Cyrillic") << QStringList{QStringLiteral("Погода"), QStringLiteral("погоня")}
                              << QStringLiteral("ПОГОД") << QStringList{QStringLiteral("Погода")};
    // Letter case is compared character by character. Turning the sharp s into "SS" would change
    // the length, so "STRASSE" is no match.
    QTest::newRow("sharp s has no simple upper case")
        << QStringList{QStringLiteral("Straße"), QStringLiteral("STRASSE")}
        << QStringLiteral("STRAßE") << QStringList{QStringLiteral("Straße")};
    // The two code units of the pair have to match unchanged, while the letter after them still
    // matches in either case.
    QTest::newRow("surrogate pair")
        << QStringList{QString::fromUtf16(u"a\U0001F600b"), QStringLiteral("ab")}
        << QString::fromUtf16(u"\U0001F600B") << QStringList{QString::fromUtf16(u"a\U0001F600b")};
    // Every text contains the empty one, but here it means that nothing is searched for, so the
    // result is empty and not the whole history.
    QTest::newRow("empty part") << fruit << "" << QStringList{};
    QTest::newRow("empty history") << QStringList{} << "app" << QStringList{};
}

void TestQueryBox::suggestionsAreTheEntriesContainingTheQuery()
{
    QFETCH(QStringList, history);
    QFETCH(QString, part);
    QFETCH(QStringList, suggestions);
    // The simple search is held to the table first. The generated tests below rely on it as their
    // measure.
    QCOMPARE(Containing(history, part), suggestions);
    QCOMPARE(Matches(history, part), suggestions);
}

void TestQueryBox::suggestionsMatchContainmentOnGeneratedHistories()
{
    // A fixed seed gives the same histories on each run, so a failure can be repeated.
    QRandomGenerator random(4711);
    for (int round = 0; round < 200; ++round) {
        QStringList history;
        // From 0 to 59 entries, so an empty history can occur too.
        const int entries = static_cast<int>(random.bounded(60));
        for (int i = 0; i < entries; ++i)
            history.append(RandomText(random, 24));
        for (int query = 0; query < 10; ++query) {
            // Parts of up to 12 code units meet entries of up to 24, so a part can also be longer
            // than an entry or have no characters at all.
            const QString part = RandomText(random, 12);
            QCOMPARE(Matches(history, part), Containing(history, part));
        }
    }
}

// Applies random changes to one model and the same changes to a plain list, then compares the two
// after each step. The generated test before it fills a new model for each search and so cannot
// notice search data left stale by an insertion, a move or a cut.
void TestQueryBox::historyStaysSearchableThroughEveryChange()
{
    QRandomGenerator random(815);
    TextListModel history;
    QStringList expected;
    for (int i = 0; i < 40; ++i)
        expected.append(RandomText(random, 16));
    history.setTexts(expected);
    TextListModel suggestions;
    for (int step = 0; step < 300; ++step) {
        // Four equally likely numbers, two of them for moves, so half of the steps reorder the
        // history and a quarter each lengthen or shorten it.
        switch (random.bounded(4)) {
        case 0: {
            const QString text = RandomText(random, 16);
            history.insertAtTop(text);
            expected.prepend(text);
            break;
        }
        case 1:
        case 2: {
            // bounded() needs a positive limit, so an empty history still yields row 0. That row
            // does not exist then.
            const auto row = static_cast<qsizetype>(random.bounded(qMax(1, int(expected.size()))));
            // Called even when the row is out of range. The plain list is left alone in that case,
            // so the model has to ignore the call.
            history.moveToTop(row);
            if (row < expected.size())
                expected.move(row, 0);
            break;
        }
        default: {
            // Removes up to two entries from the end. A draw of 0 checks that cutting to the
            // present length changes nothing.
            const auto rows = expected.size() - static_cast<qsizetype>(random.bounded(3));
            history.truncate(rows);
            expected = expected.mid(0, rows);
            break;
        }
        }
        QCOMPARE(history.texts(), expected);
        const QString part = RandomText(random, 4);
        // The same model takes the matches of each step, so results of the step before must be
        // replaced and not added to.
        suggestions.setMatches(history, part);
        QCOMPARE(suggestions.texts(), Containing(expected, part));
    }
}

void TestQueryBox::arrowsWalkTheSuggestionsWithWrapAround_data()
{
    // The two lists run in parallel: each query is the text expected in the box after the key at
    // the same position.
    QTest::addColumn<QList<Qt::Key>>("keys");
    QTest::addColumn<QStringList>("queries");

    const auto down = Qt::Key_Down;
    const auto up = Qt::Key_Up;
    QTest::newRow("down wraps to the first")
        << QList<Qt::Key>{down, down, down, down}
        << QStringList{"apple pie", "pineapple", "snapper", "apple pie"};
    // With nothing selected, Up goes to the last entry, as if it had wrapped past the first.
    QTest::newRow("up from nothing selects the last")
        << QList<Qt::Key>{up, up, up, up}
        << QStringList{"snapper", "pineapple", "apple pie", "snapper"};
    // The selected rows are 0, 2, 0 and 1, so the walk wraps in both directions within one run.
    QTest::newRow("up from the first wraps to the last")
        << QList<Qt::Key>{down, up, down, down}
        << QStringList{"apple pie", "snapper", "apple pie", "pineapple"};
}

void TestQueryBox::arrowsWalkTheSuggestionsWithWrapAround()
{
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(QStringList, queries);

    Window window;
    window.writeEngineList({ExampleEngine});
    // "grape" does not match and stands second, so rows in the suggestions differ from rows in the
    // history. Mixing up the two would be noticed.
    window.writeHistory({QStringLiteral("apple pie"), QStringLiteral("grape"),
                         QStringLiteral("pineapple"), QStringLiteral("snapper")});
    QVERIFY(window.start());
    window.type(QStringLiteral("app"));
    const QStringList suggestions{"apple pie", "pineapple", "snapper"};
    QCOMPARE(window.suggestions(), suggestions);
    // New suggestions start without a selection, which is what the first arrow key relies on.
    QCOMPARE(window.form->ListBox2->selectedIndex(), -1);

    for (qsizetype i = 0; i < keys.size(); ++i) {
        window.press(keys.at(i));
        QCOMPARE(window.query(), queries.at(i));
        // The cursor goes to the end of the entry, so that typing continues it.
        QCOMPARE(window.form->Edit1->cursorPosition(), queries.at(i).size());
        QCOMPARE(window.form->ListBox2->selectedIndex(), suggestions.indexOf(queries.at(i)));
        // Putting an entry into the box changes the query but must not start a new search.
        // Searching for "pineapple" would leave that one entry and end the walk.
        QCOMPARE(window.suggestions(), suggestions);
        QVERIFY(!window.historyShown());
    }
    QVERIFY(window.services.opened.isEmpty());
}

void TestQueryBox::arrowsWorkWhileTheHistoryIsShown()
{
    Window window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("apple pie"), QStringLiteral("pineapple")});
    QVERIFY(window.start());
    window.type(QStringLiteral("app"));
    // Back at "ap" the history is in view, while the two suggestions for "app" are still held by
    // the hidden list.
    window.press(Qt::Key_Backspace);
    QVERIFY(window.historyShown());

    // Up works on those suggestions, selects the last one, row 1, and brings their list back into
    // view.
    window.press(Qt::Key_Up);
    QCOMPARE(window.query(), QStringLiteral("pineapple"));
    QCOMPARE(window.form->ListBox2->selectedIndex(), 1);
    QVERIFY(!window.historyShown());
}

void TestQueryBox::arrowsDoNothingWithoutSuggestions()
{
    Window window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("apple pie")});
    QVERIFY(window.start());
    // The query has not reached three letters in this window, so there are no suggestions left
    // over from an earlier search.
    window.type(QStringLiteral("ap"));
    window.press(Qt::Key_Down);
    window.press(Qt::Key_Up);
    QCOMPARE(window.query(), QStringLiteral("ap"));
    QVERIFY(window.historyShown());
    // The arrows must not fall back to walking the history, although that is the list in view.
    QCOMPARE(window.form->ListBox1->selectedIndex(), -1);
}

void TestQueryBox::typingAfterAWalkRebuildsTheSuggestions()
{
    Window window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("apple pie"), QStringLiteral("pineapple"),
                         QStringLiteral("apple pie crust")});
    QVERIFY(window.start());
    window.type(QStringLiteral("app"));
    // The walk puts the whole entry into the box, and typing goes on from there.
    window.press(Qt::Key_Down);
    QCOMPARE(window.query(), QStringLiteral("apple pie"));

    // The query is now "apple pie " with a space at its end. It differs from the selected entry,
    // so the search runs again, and just the longest entry contains it.
    window.type(QStringLiteral(" "));
    QCOMPARE(window.suggestions(), QStringList{QStringLiteral("apple pie crust")});
    QCOMPARE(window.form->ListBox2->selectedIndex(), -1);

    // The comparison with the selection is exact: another letter case rebuilds.
    window.press(Qt::Key_Down);
    QCOMPARE(window.form->ListBox2->selectedIndex(), 0);
    // Without regard to case the text equals the selected entry, and a search finds the same
    // single one. The lost selection, -1, is therefore what shows that the list was rebuilt.
    window.form->Edit1->setText(QStringLiteral("APPLE PIE CRUST"));
    QCOMPARE(window.suggestions(), QStringList{QStringLiteral("apple pie crust")});
    QCOMPARE(window.form->ListBox2->selectedIndex(), -1);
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

    Window window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory(
        {QStringLiteral("apple pie"), QStringLiteral("pineapple"), QStringLiteral("grape")});
    QVERIFY(window.start());
    // Row 1 is "pineapple" in both lists, as "apple pie" comes first in the history and in the
    // matches for "app". One expectation serves both data rows.
    TextListView *list = suggestionList ? window.form->ListBox2 : window.form->ListBox1;
    if (suggestionList)
        window.type(QStringLiteral("app"));
    // The focus is moved away first. Otherwise the later check could not tell whether the click
    // had brought it back to the query box.
    list->setFocus();
    QVERIFY(!window.form->Edit1->hasFocus());

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
    QCOMPARE(window.query(), QStringLiteral("pineapple"));
    QVERIFY(window.form->Edit1->hasFocus());
    // A click fills the box and opens nothing; that is left to Enter or the go button.
    QVERIFY(window.services.opened.isEmpty());
    // With edit triggers on, a click or key in the list could open an editor over the entry.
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

    Window window;
    window.writeEngineList({ExampleEngine});
    // The markup matches "big" without regard to letter case, so the same entry is in row 0 of
    // both lists.
    window.writeHistory({QStringLiteral("<h1>BIG</h1>"), QStringLiteral("small")});
    QVERIFY(window.start());
    TextListView *list = suggestionList ? window.form->ListBox2 : window.form->ListBox1;
    if (suggestionList)
        window.type(QStringLiteral("big"));
    // The entry must be present and its list in view, or the missing tooltip would prove nothing.
    QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("<h1>BIG</h1>"));
    QVERIFY(list->isVisible());

    const QPoint point = rowCentre(list, 0);
    // The event takes the position twice, relative to the viewport and on the screen, and is sent
    // to the viewport because that is the widget under the pointer.
    QHelpEvent request(QEvent::ToolTip, point, list->viewport()->mapToGlobal(point));
    QApplication::sendEvent(list->viewport(), &request);
    QVERIFY(!QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString());
}

void TestQueryBox::listsShowOnlyTheStartOfALongEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shown");

    // Taken from the model, so that the rows keep testing the border if the constant changes.
    const qsizetype limit = TextListModel::DisplayedLength;
    const QString atLimit(limit, u'a');
    const QString pair = QString::fromUtf16(u"\U0001F600");
    QTest::newRow("short") << QStringLiteral("pineapple") << QStringLiteral("pineapple");
    QTest::newRow("as long as the limit") << atLimit << atLimit;
    QTest::newRow("one over the limit") << atLimit + u'b' << atLimit;
    QTest::newRow("a million characters") << QString(1'000'000, u'x') << QString(limit, u'x');
    // The pair would occupy the last allowed code unit and the one after it. It is dropped as a
    // whole, so the text shown is one unit shorter than the limit.
    QTest::newRow("surrogate pair across the cut")
        << QString(limit - 1, u'a') + pair + u'b' << QString(limit - 1, u'a');
    // Starting one unit earlier, the pair just fits, and the letter after it is what gets cut.
    QTest::newRow("surrogate pair just inside")
        << QString(limit - 2, u'a') + pair + u'b' << QString(limit - 2, u'a') + pair;
}

// The entry itself stays whole: in the history, in the query box when it is
// chosen, and in the suggestions.
void TestQueryBox::listsShowOnlyTheStartOfALongEntry()
{
    QFETCH(QString, entry);
    QFETCH(QString, shown);

    Window window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("grape"), entry});
    QVERIFY(window.start());
    TextListView *list = window.form->ListBox1;
    QCOMPARE(list->model()->index(1, 0).data(Qt::DisplayRole).toString(), shown);
    // The accessible text is shortened too, so assistive tools do not receive a text of a million
    // characters either.
    QCOMPARE(list->model()->index(1, 0).data(Qt::AccessibleTextRole).toString(), shown);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
    QCOMPARE(window.query(), entry);
    QCOMPARE(window.history(), (QStringList{QStringLiteral("grape"), entry}));
    // The click puts the whole entry into the box, which starts a search that finds that entry
    // again. A shortened query or suggestion would show up in one of these comparisons.
    QCOMPARE(window.suggestions(), QStringList{entry});
    QCOMPARE(window.form->ListBox2->model()->index(0, 0).data().toString(), shown);
}

void TestQueryBox::promotionKeepsTheFirstStoredLetterCase()
{
    Window window;
    window.writeEngineList({ExampleEngine});
    // "cats" stands in the middle, so its move to the top shifts the five entries before it and
    // leaves "six" where it is.
    const QStringList stored{"one", "two", "three", "four", "five", "cats", "six"};
    window.writeHistory(stored);
    QVERIFY(window.start());

    window.type(QStringLiteral("Cats"));
    window.press(Qt::Key_Return);
    // The search uses the letter case just typed, while the history keeps the one it stored first.
    QCOMPARE(window.services.opened, QStringList{ExamplePrefix + "Cats"});
    // The entry is found without regard to letter case and moved, so there is no second entry
    // "Cats".
    QCOMPARE(window.history(), (QStringList{"cats", "one", "two", "three", "four", "five", "six"}));

    // A new query goes on top; searching the top entry again changes nothing.
    window.press(Qt::Key_Escape);
    window.type(QStringLiteral("Dogs"));
    window.press(Qt::Key_Return);
    window.press(Qt::Key_Return);
    QCOMPARE(window.history().mid(0, 3), (QStringList{"Dogs", "cats", "one"}));
    // The seven stored entries and "Dogs". Neither the search for "Cats" nor the second Enter
    // added one.
    QCOMPARE(window.history().size(), 8);
}

void TestQueryBox::emptyQueryIsNotRemembered()
{
    Window window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("older")});
    QVERIFY(window.start());
    // The clear button runs the change handling on the empty box, which gives the go button the
    // bare prefix to open. Without it there would be no target.
    QTest::mouseClick(window.form->Panel17, Qt::LeftButton);
    QTest::mouseClick(window.form->Panel21, Qt::LeftButton);
    QCOMPARE(window.services.opened, QStringList{ExamplePrefix});
    // The engine buttons are a second way to open a search and must leave the history alone in the
    // same case.
    window.form->Panel1MouseDown(window.form->engineButtons().first(), Qt::LeftButton);
    QCOMPARE(window.services.opened.size(), 2);
    QCOMPARE(window.history(), QStringList{QStringLiteral("older")});
}

void TestQueryBox::historyIsCutTo401EntriesAtShutdown_data()
{
    QTest::addColumn<int>("loaded");
    QTest::addColumn<int>("written");
    // One more query is searched before the window closes.
    QTest::newRow("402 entries") << 402 << 401;
    // The new query makes 402 entries, so the oldest one is dropped.
    QTest::newRow("401 entries") << 401 << 401;
    // With the new query the history reaches 401 exactly, and nothing is dropped.
    QTest::newRow("400 entries") << 400 << 401;
    // A short history is written whole, with the new query as its fourth entry.
    QTest::newRow("3 entries") << 3 << 4;
}

void TestQueryBox::historyIsCutTo401EntriesAtShutdown()
{
    QFETCH(int, loaded);
    QFETCH(int, written);

    Window window;
    window.writeEngineList({ExampleEngine});
    QStringList entries;
    for (int i = 0; i < loaded; ++i)
        entries.append(QStringLiteral("entry %1 ü").arg(i));
    window.writeHistory(entries);
    QVERIFY(window.start());
    window.type(QStringLiteral("new query"));
    window.press(Qt::Key_Return);
    // Closing the window is what writes the history, so the file is read after this.
    window.form->close();

    QFile file(window.form->historyPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QStringList expected = QStringList{"new query"} + entries;
    // The new query stands first, so cutting from the end removes the oldest entries.
    expected = expected.mid(0, written);
    QByteArray expectedBytes("\xFF\xFE", 2);
    // as_const keeps the loop from detaching the list, which a range-based for over a non-const Qt
    // container may do.
    for (const QString &entry : std::as_const(expected)) {
        const QString line = entry + QStringLiteral("\r\n");
        expectedBytes.append(reinterpret_cast<const char *>(line.utf16()), line.size() * 2);
    }
    // The sizes are compared first, as two numbers tell more about a missing line than two long
    // byte arrays.
    QCOMPARE(bytes.size(), expectedBytes.size());
    QCOMPARE(bytes, expectedBytes);
    QCOMPARE(LoadTextList(window.form->historyPath()).size(), written);
    QCOMPARE(window.history(), expected);
}

void TestQueryBox::pasteKeepsTheFirstLine_data()
{
    // The clipboard text is pasted between the two spaces of "before  after", so each expected
    // query shows what was let in and that the text on both sides survived.
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("query");

    QTest::newRow("CR LF") << "first line\r\nsecond"
                           << "before first line after";
    QTest::newRow("lone LF") << "first\nsecond\n"
                             << "before first after";
    QTest::newRow("lone CR") << "first\rsecond"
                             << "before first after";
    // The first line has no characters, so nothing is inserted and the two spaces stay next to
    // each other.
    QTest::newRow("break first") << "\r\nsecond"
                                 << "before  after";
    // The length is given because the text contains a NUL, at which a search for the end would
    // stop. Unlike a line break, the NUL is taken out and the text after it stays.
    QTest::newRow("NUL inside") << QString::fromUtf16(u"fi\0rst", 6) << "before first after";
    QTest::newRow("single line") << QStringLiteral("кот") << QStringLiteral("before кот after");
}

void TestQueryBox::pasteKeepsTheFirstLine()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, query);

    Window window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start());
    window.type(QStringLiteral("before  after"));
    // Position 7 lies after "before " and its first space, between the two.
    window.form->Edit1->setCursorPosition(7);
    QApplication::clipboard()->setText(clipboard);

    window.press(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.query(), query);
    // The target is built from the cleaned text, so the change handling must not see the raw
    // clipboard first.
    QCOMPARE(window.form->Panel21->hint(), ExamplePrefix + QUrl::toPercentEncoding(query));
}

void TestQueryBox::noLineBreakOrNulEntersTheBox_data()
{
    // Names the way in: a key event, the clipboard, or a click on a history entry. The box has to
    // filter all three.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");

    const QString nul = QString::fromUtf16(u"a\0b", 3);
    QTest::newRow("typed key with a NUL") << "key" << nul << "ab";
    // Typed text loses the breaks and keeps what follows, whereas a paste ends at the first one.
    QTest::newRow("typed key with a line break") << "key"
                                                 << "a\r\nb"
                                                 << "ab";
    QTest::newRow("pasted NUL") << "paste" << nul << "ab";
    // Fourteen code units with an LF, a CR and a NUL among them. All three are removed and the
    // three words run together.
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

    Window window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start());
    if (path == u"key") {
        // One key event carries the whole text, as an input method may send it, so the filter
        // cannot rely on single characters.
        QTest::sendKeyEvent(QTest::Press, window.form->Edit1, Qt::Key_unknown, text,
                            Qt::NoModifier);
    } else if (path == u"paste") {
        QApplication::clipboard()->setText(text);
        window.press(Qt::Key_V, Qt::ControlModifier);
    } else {
        // The text goes straight into the model, because an entry like this could not be typed or
        // pasted. The click then sets it as the query.
        window.form->historyModel().setTexts({text});
        TextListView *list = window.form->ListBox1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 0));
    }
    QCOMPARE(window.query(), query);

    // Nothing that reaches the history through the box can split the history file.
    window.press(Qt::Key_Return);
    // Enter remembers the cleaned query. In the history case it differs from the clicked entry and
    // therefore goes on top as a new one.
    QCOMPARE(window.history().first(), query);
}

void TestQueryBox::queryBoxHasNoLengthLimit()
{
    Window window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start());

    // QLineEdit stops at 32767 characters by default, so both this length and the 33000 pasted
    // below would be cut if the box kept that limit.
    const QString longQuery(40000, u'a');
    window.form->Edit1->setText(longQuery);
    QCOMPARE(window.query().size(), 40000);
    // Moves the cursor to the end without selecting, so the typed letters are added and replace
    // nothing.
    window.form->Edit1->end(false);
    window.type(QStringLiteral("bc"));
    QCOMPARE(window.query().size(), 40002);

    QApplication::clipboard()->setText(QString(33000, u'z'));
    // Clears the first text, so the paste is measured on its own.
    window.press(Qt::Key_Escape);
    window.press(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.query(), QString(33000, u'z'));
    window.press(Qt::Key_Return);
    // The target is not shortened either: the prefix is followed by all 33000 letters.
    QCOMPARE(window.services.opened, QStringList{ExamplePrefix + QString(33000, u'z')});
}

// A long query is painted from pictures while its cursor blinks. Whatever the
// phase of the blink, the box must show exactly what it paints itself: a property
// change (an event) makes it paint itself, with no event loop turn in between that
// could blink. A change of the text shows at once.
void TestQueryBox::longQueryLooksAsItPaintsItselfWhileItBlinks()
{
    QStyleHints *hints = QGuiApplication::styleHints();
    const int flashTime = hints->cursorFlashTime();
    // The flash time belongs to the whole application. The guard puts it back even when a failed
    // comparison leaves the function early.
    const auto restore = qScopeGuard([hints, flashTime] { hints->setCursorFlashTime(flashTime); });
    // A full cycle of 400 ms changes the cursor every 200 ms, so the wait of 500 ms in the loop
    // spans two or three changes.
    hints->setCursorFlashTime(400);

    Window window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start());
    QueryEdit *box = window.form->Edit1;
    QString query;
    // The phrase has 20 characters, so 1000 repetitions give exactly 20000.
    while (query.size() < 20000)
        query += QStringLiteral("weather berlin caf\u00e9 ");
    box->setText(query);
    // The cursor blinks only in a box with the focus. Without it there would be one picture and
    // the count at the end would fail.
    QVERIFY(box->hasFocus());

    QSet<QByteArray> phases;
    for (int check = 0; check < 5; ++check) {
        // Two blinks or three, so that both pictures are taken.
        QTest::qWait(500);
        // What the box shows at this moment of the blink, possibly from a stored picture.
        const QByteArray served = Picture(box);
        // The value differs in each round, so the property really changes and the box receives an
        // event each time.
        box->setProperty("probe", check);
        const QByteArray painted = Picture(box);
        QCOMPARE(served, painted);
        phases.insert(painted);
    }
    // Exactly two different pictures, with and without the cursor. One would mean that the blink
    // was not seen, and more that something else changed between the rounds.
    QCOMPARE(phases.size(), 2);

    window.type(QStringLiteral("x"));
    // A stored picture shown after the new letter would match one of the two phases.
    QVERIFY(!phases.contains(Picture(box)));
}

// Windows, the clipboard and the style hints need an application object, so this main function
// creates one.
QTEST_MAIN(TestQueryBox)
#include "tst_querybox.moc"
