// The query box: address detection and the go button, its keys and buttons, the
// history and the suggestions, and what the box lets in.
#include "common/formfixture.h"
#include "window/textlistdelegate.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QScopeGuard>
#include <QSet>
#include <QStyleHints>
#include <QTest>
#include <QToolTip>
#include <QUrl>

using namespace Tarvolin;

namespace {

const QString ExamplePrefix = QStringLiteral("https://example.com/search?q=");

// A widget's picture as it paints itself now, in PNG form, so that a failure can
// show it.
QByteArray picture(QWidget *widget)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    widget->grab().save(&buffer, "PNG");
    return png;
}

// The centre of a list's row.
QPoint rowCentre(const TextListView *list, int row)
{
    return list->visualRect(list->model()->index(row, 0)).center();
}

} // namespace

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
    void escapeClearsTheQueryAndShowsTheHistory();
    void clearButtonRunsTheChangeHandlingOnAnEmptyBox();
    void clickAtTheEndOfTheQuerySelectsAll();

    void suggestionsNarrowTheHistory();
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
    void historyRowsAreLaidOutOnceTheWindowIsIdle_data();
    void historyRowsAreLaidOutOnceTheWindowIsIdle();

    void pasteKeepsTheFirstLine_data();
    void pasteKeepsTheFirstLine();
    void noLineBreakOrNulEntersTheBox_data();
    void noLineBreakOrNulEntersTheBox();
    void queryBoxHasNoLengthLimit();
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

    QTest::newRow("short query") << "ab"
                                 << "+" << ExamplePrefix + "ab" << true;
    QTest::newRow("search words") << "cats dogs"
                                  << "+" << ExamplePrefix + "cats%20dogs" << true;
    QTest::newRow("plus, ampersand and equals sign are data")
        << "c++ & a=b"
        << "+" << ExamplePrefix + "c%2B%2B%20%26%20a%3Db" << true;
    QTest::newRow("question mark and hash in the parameters")
        << "why? #1"
        << "+" << ExamplePrefix + "why?%20%231" << true;
    QTest::newRow("non-ASCII") << QStringLiteral("кот ü") << "+"
                               << ExamplePrefix + "%D0%BA%D0%BE%D1%82%20%C3%BC" << true;
    QTest::newRow("ending") << "example.org"
                            << "URL"
                            << "http://www.example.org" << true;
    QTest::newRow("https with a space") << "https://example.org/a b"
                                        << "URL"
                                        << "https://example.org/a b" << true;
    QTest::newRow("matching the history hides it") << "grape"
                                                   << "+" << ExamplePrefix + "grape" << false;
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
    QCOMPARE(window.goButton()->address(), QString());
    QCOMPARE(window.goButton()->caption(), QStringLiteral("+"));

    window.type(query);
    QCOMPARE(window.query(), query);
    QCOMPARE(window.goButton()->caption(), caption);
    QCOMPARE(window.goButton()->address(), target);
    QCOMPARE(window.historyShown(), historyShown);
}

void TestQueryBox::withoutEngineListOnlyTypedAddressesGetATarget()
{
    FormFixture window;
    window.writeHistory({QStringLiteral("example.org")});
    QVERIFY(window.start(Shown::Active));

    window.type(QStringLiteral("example.org"));
    QCOMPARE(window.goButton()->caption(), QStringLiteral("+"));
    QCOMPARE(window.goButton()->address(), QString());
    QVERIFY(window.historyShown());
    QVERIFY(window.suggestions().isEmpty());
    window.pressKey(Qt::Key_Return);
    QVERIFY(window.services.opened.isEmpty());
    QCOMPARE(window.history(), QStringList{QStringLiteral("example.org")});

    window.pressKey(Qt::Key_Escape);
    window.type(QStringLiteral("https://example.org/a b"));
    QCOMPARE(window.goButton()->caption(), QStringLiteral("URL"));
    QCOMPARE(window.goButton()->address(), QStringLiteral("https://example.org/a b"));
    window.pressKey(Qt::Key_Return);
    QCOMPARE(window.services.opened, QStringList{QStringLiteral("https://example.org/a b")});
    QCOMPARE(window.history(), (QStringList{"https://example.org/a b", "example.org"}));
}

void TestQueryBox::gridRebuildKeepsTheGoButtonTarget()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("cat"));

    window.setEngineList({QStringLiteral("Other|https://other.example/?s=")});
    QCOMPARE(window.goButton()->address(), ExamplePrefix + "cat");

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
    QTest::newRow("keypad Enter on an ending")
        << "example.org" << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier)
        << "http://www.example.org";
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
    QCOMPARE(window.history(), (QStringList{query, "older"}));
    // The key reaches the box too, and Enter there changes nothing.
    QCOMPARE(window.query(), query);
}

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

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start(Shown::Active));
    window.type(query);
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
    window.type(QStringLiteral("apple"));
    QVERIFY(!window.historyShown());

    window.pressKey(Qt::Key_Escape);
    QCOMPARE(window.query(), QString());
    QVERIFY(window.historyShown());
    QCOMPARE(window.goButton()->address(), ExamplePrefix);
    QCOMPARE(window.goButton()->caption(), QStringLiteral("+"));
    QVERIFY(window.services.opened.isEmpty());
}

void TestQueryBox::clearButtonRunsTheChangeHandlingOnAnEmptyBox()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("apple pie")});
    QVERIFY(window.start(Shown::Active));
    // No change of the query yet: the go button has no target.
    QCOMPARE(window.goButton()->address(), QString());
    window.historyList()->hide();

    QTest::mouseClick(window.clearButton(), Qt::LeftButton);
    QCOMPARE(window.goButton()->address(), ExamplePrefix);
    QVERIFY(window.historyShown());

    window.type(QStringLiteral("apple"));
    QVERIFY(!window.historyShown());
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

    const QPoint pastTheEnd(edit->width() - 5, edit->height() / 2);
    QTest::mouseClick(edit, Qt::LeftButton, {}, pastTheEnd);
    QCOMPARE(edit->selectedText(), QStringLiteral("cats"));

    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(1, edit->height() / 2));
    QCOMPARE(edit->cursorPosition(), 0);
    QCOMPARE(edit->selectedText(), QString());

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

    window.type(QStringLiteral("ap"));
    QVERIFY(window.suggestions().isEmpty());
    QVERIFY(window.historyShown());

    window.type(QStringLiteral("p"));
    QCOMPARE(window.suggestions(), (QStringList{"apple pie", "pineapple"}));
    QVERIFY(!window.historyShown());
    QVERIFY(window.suggestionList()->isVisible());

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
    window.type(QStringLiteral("APE"));
    QCOMPARE(window.suggestions(), (QStringList{"grape"}));
}

void TestQueryBox::arrowsWalkTheSuggestionsWithWrapAround_data()
{
    QTest::addColumn<QList<Qt::Key>>("keys");
    QTest::addColumn<QStringList>("queries");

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
    window.writeHistory({QStringLiteral("apple pie"), QStringLiteral("grape"),
                         QStringLiteral("pineapple"), QStringLiteral("snapper")});
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("app"));
    const QStringList suggestions{"apple pie", "pineapple", "snapper"};
    QCOMPARE(window.suggestions(), suggestions);
    QCOMPARE(window.suggestionList()->selectedIndex(), -1);

    for (qsizetype i = 0; i < keys.size(); ++i) {
        window.pressKey(keys.at(i));
        QCOMPARE(window.query(), queries.at(i));
        QCOMPARE(window.queryBox()->cursorPosition(), queries.at(i).size());
        QCOMPARE(window.suggestionList()->selectedIndex(), suggestions.indexOf(queries.at(i)));
        QCOMPARE(window.suggestions(), suggestions);
        QVERIFY(!window.historyShown());
    }
    QVERIFY(window.services.opened.isEmpty());
}

void TestQueryBox::arrowsWorkWhileTheHistoryIsShown()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("apple pie"), QStringLiteral("pineapple")});
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("app"));
    window.pressKey(Qt::Key_Backspace);
    QVERIFY(window.historyShown());

    window.pressKey(Qt::Key_Up);
    QCOMPARE(window.query(), QStringLiteral("pineapple"));
    QCOMPARE(window.suggestionList()->selectedIndex(), 1);
    QVERIFY(!window.historyShown());
}

void TestQueryBox::arrowsDoNothingWithoutSuggestions()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("apple pie")});
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("ap"));
    window.pressKey(Qt::Key_Down);
    window.pressKey(Qt::Key_Up);
    QCOMPARE(window.query(), QStringLiteral("ap"));
    QVERIFY(window.historyShown());
    QCOMPARE(window.historyList()->selectedIndex(), -1);
}

void TestQueryBox::typingAfterAWalkRebuildsTheSuggestions()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("apple pie"), QStringLiteral("pineapple"),
                         QStringLiteral("apple pie crust")});
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("app"));
    window.pressKey(Qt::Key_Down);
    QCOMPARE(window.query(), QStringLiteral("apple pie"));

    window.type(QStringLiteral(" "));
    QCOMPARE(window.suggestions(), QStringList{QStringLiteral("apple pie crust")});
    QCOMPARE(window.suggestionList()->selectedIndex(), -1);

    // The comparison with the selection is exact: another letter case rebuilds.
    window.pressKey(Qt::Key_Down);
    QCOMPARE(window.suggestionList()->selectedIndex(), 0);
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
    list->setFocus();
    QVERIFY(!window.queryBox()->hasFocus());

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
    QCOMPARE(window.query(), QStringLiteral("pineapple"));
    QVERIFY(window.queryBox()->hasFocus());
    QVERIFY(window.services.opened.isEmpty());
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
    if (suggestionList)
        window.type(QStringLiteral("big"));
    QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("<h1>BIG</h1>"));
    QVERIFY(list->isVisible());

    const QPoint point = rowCentre(list, 0);
    QHelpEvent request(QEvent::ToolTip, point, list->viewport()->mapToGlobal(point));
    QApplication::sendEvent(list->viewport(), &request);
    QVERIFY(!QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString());
}

void TestQueryBox::listsShowOnlyTheStartOfALongEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shown");

    const qsizetype limit = TextListModel::DisplayedLength;
    const QString atLimit(limit, u'a');
    const QString pair = QString::fromUtf16(u"\U0001F600");
    QTest::newRow("short") << QStringLiteral("pineapple") << QStringLiteral("pineapple");
    QTest::newRow("as long as the limit") << atLimit << atLimit;
    QTest::newRow("one over the limit") << atLimit + u'b' << atLimit;
    QTest::newRow("a million characters") << QString(1'000'000, u'x') << QString(limit, u'x');
    QTest::newRow("surrogate pair across the cut")
        << QString(limit - 1, u'a') + pair + u'b' << QString(limit - 1, u'a');
    QTest::newRow("surrogate pair just inside")
        << QString(limit - 2, u'a') + pair + u'b' << QString(limit - 2, u'a') + pair;
}

// The entry itself stays whole: in the history, in the query box when it is
// chosen, and in the suggestions.
void TestQueryBox::listsShowOnlyTheStartOfALongEntry()
{
    QFETCH(QString, entry);
    QFETCH(QString, shown);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("grape"), entry});
    QVERIFY(window.start(Shown::Active));
    TextListView *list = window.historyList();
    QCOMPARE(list->model()->index(1, 0).data(Qt::DisplayRole).toString(), shown);
    QCOMPARE(list->model()->index(1, 0).data(Qt::AccessibleTextRole).toString(), shown);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
    QCOMPARE(window.query(), entry);
    QCOMPARE(window.history(), (QStringList{QStringLiteral("grape"), entry}));
    QCOMPARE(window.suggestions(), QStringList{entry});
    QCOMPARE(window.suggestionList()->model()->index(0, 0).data().toString(), shown);
}

void TestQueryBox::promotionKeepsTheFirstStoredLetterCase()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    const QStringList stored{"one", "two", "three", "four", "five", "cats", "six"};
    window.writeHistory(stored);
    QVERIFY(window.start(Shown::Active));

    window.type(QStringLiteral("Cats"));
    window.pressKey(Qt::Key_Return);
    QCOMPARE(window.services.opened, QStringList{ExamplePrefix + "Cats"});
    QCOMPARE(window.history(), (QStringList{"cats", "one", "two", "three", "four", "five", "six"}));

    // A new query goes on top; searching the top entry again changes nothing.
    window.pressKey(Qt::Key_Escape);
    window.type(QStringLiteral("Dogs"));
    window.pressKey(Qt::Key_Return);
    window.pressKey(Qt::Key_Return);
    QCOMPARE(window.history().mid(0, 3), (QStringList{"Dogs", "cats", "one"}));
    QCOMPARE(window.history().size(), 8);
}

void TestQueryBox::emptyQueryIsNotRemembered()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("older")});
    QVERIFY(window.start(Shown::Active));
    QTest::mouseClick(window.clearButton(), Qt::LeftButton);
    QTest::mouseClick(window.goButton(), Qt::LeftButton);
    QCOMPARE(window.services.opened, QStringList{ExamplePrefix});
    QTest::mousePress(window.engineButton(0), Qt::LeftButton);
    QCOMPARE(window.services.opened, (QStringList{ExamplePrefix, ExamplePrefix}));
    QCOMPARE(window.history(), QStringList{QStringLiteral("older")});
}

void TestQueryBox::pasteKeepsTheFirstLine_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("query");

    QTest::newRow("CR LF") << "first line\r\nsecond"
                           << "before first line after";
    QTest::newRow("lone LF") << "first\nsecond\n"
                             << "before first after";
    QTest::newRow("lone CR") << "first\rsecond"
                             << "before first after";
    QTest::newRow("break first") << "\r\nsecond"
                                 << "before  after";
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
    QTest::newRow("typed key with a line break") << "key"
                                                 << "a\r\nb"
                                                 << "ab";
    QTest::newRow("pasted NUL") << "paste" << nul << "ab";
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
        QTest::sendKeyEvent(QTest::Press, window.queryBox(), Qt::Key_unknown, text, Qt::NoModifier);
    } else if (path == u"paste") {
        QApplication::clipboard()->setText(text);
        window.pressKey(Qt::Key_V, Qt::ControlModifier);
    } else {
        window.form->historyModel().setTexts({text});
        TextListView *list = window.historyList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 0));
    }
    QCOMPARE(window.query(), query);

    // Nothing that reaches the history through the box can split the history file.
    window.pressKey(Qt::Key_Return);
    QCOMPARE(window.history().first(), query);
}

void TestQueryBox::queryBoxHasNoLengthLimit()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start(Shown::Active));

    const QString longQuery(40000, u'a');
    window.queryBox()->setText(longQuery);
    QCOMPARE(window.query().size(), 40000);
    window.queryBox()->end(false);
    window.type(QStringLiteral("bc"));
    QCOMPARE(window.query().size(), 40002);

    QApplication::clipboard()->setText(QString(33000, u'z'));
    window.pressKey(Qt::Key_Escape);
    window.pressKey(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.query(), QString(33000, u'z'));
    window.pressKey(Qt::Key_Return);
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
    const auto restore = qScopeGuard([hints, flashTime] { hints->setCursorFlashTime(flashTime); });
    hints->setCursorFlashTime(400);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start(Shown::Active));
    QueryEdit *box = window.queryBox();
    QString query;
    while (query.size() < 20000)
        query += QStringLiteral("weather berlin caf\u00e9 ");
    box->setText(query);
    QVERIFY(box->hasFocus());

    QSet<QByteArray> phases;
    QByteArray shown = picture(box);
    for (int check = 0; check < 5; ++check) {
        // The next blink, which pictures the box in its new phase and serves that.
        QTRY_VERIFY_WITH_TIMEOUT(picture(box) != shown, 2000);
        const QByteArray served = picture(box);
        box->setProperty("probe", check);
        const QByteArray painted = picture(box);
        QCOMPARE(served, painted);
        phases.insert(painted);
        shown = painted;
    }
    QCOMPARE(phases.size(), 2);

    window.type(QStringLiteral("x"));
    QVERIFY(!phases.contains(picture(box)));
}

// Once the first frame is shown, the window lays out the history's rows in idle
// moments, for both lists: the keys that then switch to the suggestions and back shape
// no text, and the lists still paint what the style paints.
void TestQueryBox::historyRowsAreLaidOutOnceTheWindowIsIdle_data()
{
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QString>("query");
    // Texts laid out anew: the widest suggestion, by whose width the list sizes its
    // rows, may need a fraction of a pixel more than that and be cut short.
    QTest::addColumn<int>("newLayouts");

    const QStringList scripts = {
        QStringLiteral("weather berlin"),      QStringLiteral("погода москва"),
        QStringLiteral("καιρός Αθήνα"),        QStringLiteral("東京 天気 ラーメン"),
        QStringLiteral("서울 날씨 berlin"),    QStringLiteral("https://example.net/a?b=c"),
        QStringLiteral("Straße Größe berlin"),
    };
    QStringList many;
    for (int i = 0; i < 401; ++i)
        many.append(scripts.at(i % scripts.size()) + u' ' + QString::number(i));
    // Few rows: the suggestions fill their list as the history does.
    QTest::newRow("six scripts") << scripts << QStringLiteral("ber") << 0;
    // More rows than the list shows: the history has a scroll bar, the few suggestions
    // none, and so more room.
    QTest::newRow("401 entries, suggestions wider") << many << QStringLiteral("http") << 0;
    QTest::newRow("401 entries, suggestions scroll too") << many << QStringLiteral("ber") << 0;
    // The first suggestion is the widest, and the list makes every row as wide: wider
    // than the history's, whose long texts were cut short for its narrower rows.
    QStringList wide;
    for (int i = 0; i < 401; ++i) {
        const QString address =
            QStringLiteral("https://example.net/search?q=weather+berlin+погода+москва+%1")
                .arg(i, 3, 10, QLatin1Char('0'));
        wide.append(i == 1  ? address + QStringLiteral("+東京+天気")
                    : i % 2 ? address
                            : scripts.at(i % 7));
    }
    QTest::newRow("401 entries, suggestions wider than the list")
        << wide << QStringLiteral("http") << 1;
}

void TestQueryBox::historyRowsAreLaidOutOnceTheWindowIsIdle()
{
    QFETCH(QStringList, history);
    QFETCH(QString, query);
    QFETCH(int, newLayouts);
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory(history);
    QVERIFY(window.start(Shown::Active));
    auto *painter = qobject_cast<TextListDelegate *>(window.historyList()->itemDelegate());
    QVERIFY(painter);
    QCOMPARE(window.suggestionList()->itemDelegate(), painter);
    QTRY_VERIFY(!window.historyList()->layingOutRowsAhead());
    QVERIFY(painter->textsLaidOut() >= history.size());

    const qsizetype laidOut = painter->textsLaidOut();
    window.type(query);
    QVERIFY(!window.suggestions().isEmpty());
    QVERIFY(window.suggestionList()->isVisible());
    const QImage suggestions = window.suggestionList()->grab().toImage();
    for (qsizetype i = 0; i < query.size(); ++i)
        window.pressKey(Qt::Key_Backspace);
    QVERIFY(window.historyShown());
    const QImage shownHistory = window.historyList()->grab().toImage();
    QVERIFY2(painter->textsLaidOut() - laidOut <= newLayouts,
             qPrintable(QString::number(painter->textsLaidOut() - laidOut)));

    for (TextListView *list : {window.historyList(), window.suggestionList()})
        list->setItemDelegate(new QStyledItemDelegate(list));
    QCOMPARE(shownHistory, window.historyList()->grab().toImage());
    window.type(query);
    QCOMPARE(suggestions, window.suggestionList()->grab().toImage());
}

QTEST_MAIN(TestQueryBox)
#include "tst_querybox.moc"
