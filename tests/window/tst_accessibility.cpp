// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology sees: every button a push button with a name a listener
// understands and a press action that does what a left press does, names that follow
// the captions, and the query box, the lists and the editor read as what they are.
#include "common/formfixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QTest>

using namespace Tarvolin;

namespace {

// Starts a window through FormFixture in each test, asks QAccessible about its controls and
// compares the answers with fixed expectations. Where a test has a _data slot, the rows there
// mostly hold a role text, which controlByRole turns into a widget and accessible turns into that
// widget's interface. Announcements listens to the form's announced signal, so it must be built
// after the setup whose news a test doesn't want to count. Presses made through an interface
// arrive only once the event loop runs, so those tests call processEvents before they look at the
// result.
const QStringList TwoEngines = {QStringLiteral("Example|https://example.com/search?q="),
                                QStringLiteral("no engine here")};

// A control by the role a row names.
QWidget *controlByRole(const FormFixture &window, const QString &role)
{
    // The table is built on each call because its functions capture the window by reference. Only
    // the chosen function is called, so asking for "edit" never touches an engine button or the
    // editor.
    const QHash<QString, std::function<QWidget *()>> roles = {
        {"edit", [&] { return window.editButton(); }},
        {"color", [&] { return window.colorButton(); }},
        {"folder", [&] { return window.folderButton(); }},
        {"page", [&] { return window.pageButton(); }},
        {"help", [&] { return window.helpButton(); }},
        {"zoom out", [&] { return window.zoomOutButton(); }},
        {"zoom in", [&] { return window.zoomInButton(); }},
        {"minimise", [&] { return window.minimiseButton(); }},
        {"close", [&] { return window.closeButton(); }},
        {"indicator", [&] { return window.layoutIndicator(); }},
        {"clear", [&] { return window.clearButton(); }},
        {"go", [&] { return window.goButton(); }},
        {"save", [&] { return window.saveButton(); }},
        {"editor close", [&] { return window.editorCloseButton(); }},
        {"engine", [&] { return window.engineButton(0); }},
        {"blank engine", [&] { return window.engineButton(1); }},
        {"query", [&] { return window.queryBox(); }},
        {"history", [&] { return window.historyList(); }},
        {"suggestions", [&] { return window.suggestionList(); }},
        {"engine list", [&] { return window.engineListEdit(); }},
        {"title bar", [&] { return window.titleBar(); }},
        {"grid", [&] { return window.gridArea(); }},
    };
    // A role missing from the table yields an empty std::function, and calling that throws
    // std::bad_function_call. A new role in a data row therefore needs an entry above.
    return roles.value(role)();
}

// Qt keeps the interface in a cache tied to the control, so callers must not delete it and must
// not use it once the control is destroyed.
QAccessibleInterface *accessible(QWidget *control)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(control);
    // qFatal ends the whole test program, so callers can use the result without a null check of
    // their own. A QVERIFY could not stand here, since it returns without a value.
    if (!interface)
        qFatal("No accessible interface for %s", qPrintable(control->objectName()));
    return interface;
}

// Asks the interface afresh on each call, so a test can change a caption and call again to see the
// new name.
QString accessibleName(QWidget *control)
{
    return accessible(control)->text(QAccessible::Name);
}

// What the window announces to assistive technology, each as "control: news", in order.
class Announcements final
{
public:
    // Records only what is announced from here on. News from typing or starting before
    // construction is lost, which the tests use to keep their setup out of the lists.
    explicit Announcements(TForm1 *form)
    {
        // m_context is the receiver, so the connection ends with this object. Without it, a form
        // that outlives the recorder would call a function holding a dangling pointer.
        QObject::connect(form, &TForm1::announced, &m_context,
                         [this](QWidget *target, const QString &news) {
                             // Both lists grow by one entry for each announcement, so the same
                             // index in m_seen and m_read belongs to the same news. The second
                             // entry is read inside the signal, so the description must already be
                             // set when the form emits it.
                             m_seen.append(target->objectName() + QStringLiteral(": ") + news);
                             // What a screen reader reads of the control at that moment.
                             m_read.append(accessible(target)->text(QAccessible::Description));
                         });
    }
    QStringList seen() const { return m_seen; }
    QStringList read() const { return m_read; }

private:
    // Exists only as the lifetime of the connection. Being a QObject, it also makes the recorder
    // impossible to copy.
    QObject m_context;
    QStringList m_seen;
    QStringList m_read;
};

// Every interface below root, depth first, as assistive technology walks the tree.
void collectTree(QAccessibleInterface *root, QList<QAccessibleInterface *> &found)
{
    // The root itself is not added, only what lies below it.
    for (int i = 0; i < root->childCount(); ++i) {
        // A child may be reported as null, and such a child is skipped together with anything
        // below it.
        if (QAccessibleInterface *child = root->child(i)) {
            // Added before its own children, so a parent stands ahead of them in the result.
            found.append(child);
            collectTree(child, found);
        }
    }
}

} // namespace

// Qt Test finds the private slots by name: a slot ending in _data runs first and fills the rows,
// then the slot without that ending runs once for each row. The two names must therefore be
// changed together.
class TestAccessibility final : public QObject
{
    Q_OBJECT

private slots:
    void everyButtonIsAPushButtonWithAName_data();
    void everyButtonIsAPushButtonWithAName();
    void pressActionDoesWhatALeftPressDoes_data();
    void pressActionDoesWhatALeftPressDoes();
    void pressActionOnARebuiltButtonDoesNothing();
    void namesFollowTheCaptions();
    void otherControlsAreReadAsWhatTheyAre_data();
    void otherControlsAreReadAsWhatTheyAre();
    void forgettingAnEntryIsHeardInBothLists_data();
    void forgettingAnEntryIsHeardInBothLists();
    void helpersAreLeftOutOfTheTree();
    void whatHappenedIsAnnounced_data();
    void whatHappenedIsAnnounced();
    void theEngineMarkedFromTheKeyboardIsTheFocusedOne();
};

// The row titles mostly show what is drawn on the button, while the name column holds what is to
// be heard. A button drawn as "<" must be read as "Zoom out", because its caption alone says
// nothing to a listener.
void TestAccessibility::everyButtonIsAPushButtonWithAName_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("keys");

    QTest::newRow("Edit") << "edit"
                          << "Edit"
                          << "Alt+E";
    QTest::newRow("Color") << "color"
                           << "Color"
                           << "Alt+C";
    QTest::newRow("Folder") << "folder"
                            << "Folder"
                            << "Alt+F";
    QTest::newRow("Page") << "page"
                          << "Page"
                          << "Alt+P";
    QTest::newRow("?") << "help"
                       << "Help"
                       << "F1";
    QTest::newRow("<") << "zoom out"
                       << "Zoom out"
                       << "Ctrl+-";
    QTest::newRow(">") << "zoom in"
                       << "Zoom in"
                       << "Ctrl+=";
    QTest::newRow("-") << "minimise"
                       << "Minimise"
                       << "Ctrl+M";
    QTest::newRow("x in the title bar") << "close"
                                        << "Close window"
                                        << "Ctrl+Q";
    // The name carries the current layout, so this row holds for a freshly started window only.
    // One press on the indicator turns EN into DE, as namesFollowTheCaptions expects.
    QTest::newRow("indicator") << "indicator"
                               << "Keyboard layout: EN"
                               << "Alt+L";
    QTest::newRow("x beside the query") << "clear"
                                        << "Clear query"
                                        << "Esc";
    // This name depends on the query. It is right for "cats", while a typed address makes the same
    // button "Open address".
    QTest::newRow("go button, +") << "go"
                                  << "Search with the default engine"
                                  << "Return";
    // The name is the part of the engine's line before the "|". The second line of TwoEngines has
    // no "|", so its button is expected to be read as an empty slot.
    QTest::newRow("engine button") << "engine"
                                   << "Example"
                                   << "Alt+1";
    QTest::newRow("blank engine button") << "blank engine"
                                         << "Empty engine slot"
                                         << "Alt+2";
    QTest::newRow("Save") << "save"
                          << "Save"
                          << "Ctrl+S";
    QTest::newRow("Close in the editor") << "editor close"
                                         << "Close"
                                         << "Esc";
}

void TestAccessibility::everyButtonIsAPushButtonWithAName()
{
    QFETCH(QString, role);
    QFETCH(QString, name);
    QFETCH(QString, keys);

    FormFixture window;
    // The second argument starts the window with the editor open, so that the rows for Save and
    // Close meet their buttons in use.
    QVERIFY(window.startWithQueryTyped(TwoEngines, true));
    QAccessibleInterface *button = accessible(controlByRole(window, role));
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->text(QAccessible::Name), name);
    QAccessibleActionInterface *actions = button->actionInterface();
    QVERIFY(actions);
    // Compares the whole list, so a button that offers a further action besides the press fails
    // here.
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    // An empty keys column stands for no bindings at all, not for a list holding one empty text.
    QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
             keys.isEmpty() ? QStringList() : QStringList{keys});
}

// Each button pressed twice over, in two windows set up alike: once by the mouse's left
// button, once through its press action. Both must leave the same trace, and the action
// must wait for the event loop, so that assistive technology is answered first.
void TestAccessibility::pressActionDoesWhatALeftPressDoes_data()
{
    QTest::addColumn<QString>("role");
    // A piece of the text that windowTrace returns after the press. It need not be the whole
    // trace, because the test compares the full traces of the two windows with each other.
    QTest::addColumn<QString>("effect");

    QTest::newRow("engine button") << "engine"
                                   << "opened: https://example.com/search?q=cats";
    // A blank engine does nothing with "cats", so the history still holds just "older". This is
    // the one row whose trace may stay the same.
    QTest::newRow("blank engine button") << "blank engine"
                                         << "history: older";
    // The searched query goes in front of the older entry.
    QTest::newRow("go button") << "go"
                               << "history: cats older";
    // The line break right after "query: " is what shows that the query is empty. Without it the
    // text would be found in the trace of any query.
    QTest::newRow("clear") << "clear"
                           << "query: \n";
    QTest::newRow("indicator") << "indicator"
                               << "layout switches: 1";
    QTest::newRow("zoom in") << "zoom in"
                             << "size: 1500x850";
    QTest::newRow("zoom out") << "zoom out"
                              << "size: 960x544";
    QTest::newRow("help") << "help"
                          << "messages: 1";
    QTest::newRow("color") << "color"
                           << "colour dialogs: 1";
    QTest::newRow("folder") << "folder"
                            << "opened: (file folder)";
    QTest::newRow("page") << "page"
                          << "opened: file://(file folder)/manual.html";
    QTest::newRow("minimise") << "minimise"
                              << "minimised: yes";
    QTest::newRow("close") << "close"
                           << "window shown: no";
    QTest::newRow("edit") << "edit"
                          << "editor shown: yes";
    QTest::newRow("editor close") << "editor close"
                                  << "editor shown: no";
    QTest::newRow("save") << "save"
                          << "editor shown: no";
}

void TestAccessibility::pressActionDoesWhatALeftPressDoes()
{
    QFETCH(QString, role);
    QFETCH(QString, effect);
    // These two buttons close the editor, so for them the window must start with it open. In the
    // other rows it starts closed, or pressing Edit would change nothing.
    const bool editorButton =
        role == QStringLiteral("save") || role == QStringLiteral("editor close");

    FormFixture pressed;
    QVERIFY(pressed.startWithQueryTyped(TwoEngines, editorButton));
    // A press without a release is enough, since the buttons act on the press.
    QTest::mousePress(controlByRole(pressed, role), Qt::LeftButton);
    // Taken before the form is destroyed, as the trace describes that live window.
    const QString byMouse = windowTrace(pressed);
    // The first window goes before the second starts, so the two never exist side by side.
    pressed.form.reset();

    FormFixture acted;
    QVERIFY(acted.startWithQueryTyped(TwoEngines, editorButton));
    // Serves two checks: the action must not have changed it by the time doAction returns, and the
    // press must have changed it in the end.
    const QString before = windowTrace(acted);
    QAccessibleInterface *button = accessible(controlByRole(acted, role));
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Fails if the action does its work inside the call instead of leaving it to the event loop.
    QCOMPARE(windowTrace(acted), before);
    // Delivers the queued press. Without this call the trace below would still be the one from
    // before.
    QCoreApplication::processEvents();

    QCOMPARE(windowTrace(acted), byMouse);
    // Equal traces alone could come from two presses that both went wrong in the same way, so the
    // row's own effect is looked for as well.
    QVERIFY2(byMouse.contains(effect), qPrintable(byMouse));
    // Keeps a row from passing when neither press did anything.
    QVERIFY(byMouse != before || role == QStringLiteral("blank engine"));
}

// A screen reader may ask for a press just as a zoom step rebuilds the grid.
void TestAccessibility::pressActionOnARebuiltButtonDoesNothing()
{
    FormFixture window;
    QVERIFY(window.startWithQueryTyped(TwoEngines, false));
    // Fetched while the first engine button is still alive. After the rebuild this interface must
    // not be touched.
    QAccessibleInterface *button = accessible(window.engineButton(0));
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Runs between the request and its delivery, so the press is still waiting when its button
    // goes away.
    window.rebuildGrid();
    QCoreApplication::processEvents();
    // The first engine would have opened an address for "cats". An empty list shows that the press
    // reached neither the old button nor the one that took its place.
    QCOMPARE(window.services.opened, QStringList());
}

void TestAccessibility::namesFollowTheCaptions()
{
    FormFixture window;
    // Written before the start, because the captions are read from the settings when the window
    // starts.
    window.writeSettings(
        {QStringLiteral("ButtonEdit=Bearbeiten"), QStringLiteral("ButtonFolder=Ordner")});
    QVERIFY(window.startWithQueryTyped(TwoEngines, false));
    QCOMPARE(accessibleName(window.editButton()), QStringLiteral("Bearbeiten"));
    QCOMPARE(accessibleName(window.folderButton()), QStringLiteral("Ordner"));

    // The ending turns the query into an address, as "cats.org" is in the announcement rows, and
    // the go button's name changes with it.
    window.type(QStringLiteral(".org"));
    QCOMPARE(accessibleName(window.goButton()), QStringLiteral("Open address"));
    // Escape clears the query, and an empty query counts as a search again.
    window.pressKey(Qt::Key_Escape);
    QCOMPARE(accessibleName(window.goButton()), QStringLiteral("Search with the default engine"));

    QTest::mousePress(window.layoutIndicator(), Qt::LeftButton);
    QCOMPARE(accessibleName(window.layoutIndicator()), QStringLiteral("Keyboard layout: DE"));

    // Turns the order round: the blank line now comes first and the named engine second. Each
    // position thus changes its kind, and a name left over from the old list would show.
    window.setEngineList(
        {QStringLiteral("blank"), QStringLiteral("Maps|https://maps.example/?q=")});
    QCOMPARE(accessibleName(window.engineButton(0)), QStringLiteral("Empty engine slot"));
    QCOMPARE(accessibleName(window.engineButton(1)), QStringLiteral("Maps"));
}

void TestAccessibility::otherControlsAreReadAsWhatTheyAre_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QAccessible::Role>("accessibleRole");
    QTest::addColumn<QString>("name");

    // The query box and the engine list editor share one role, as do the history and the
    // suggestions, so the name is what tells them apart.
    QTest::newRow("query box") << "query" << QAccessible::EditableText << "Query";
    QTest::newRow("history") << "history" << QAccessible::List << "History";
    QTest::newRow("suggestions") << "suggestions" << QAccessible::List << "Suggestions";
    QTest::newRow("engine list editor")
        << "engine list" << QAccessible::EditableText << "Engine list";
    QTest::newRow("title bar") << "title bar" << QAccessible::Pane << "Title bar";
    QTest::newRow("grid area") << "grid" << QAccessible::Pane << "Engine buttons";
}

void TestAccessibility::otherControlsAreReadAsWhatTheyAre()
{
    QFETCH(QString, role);
    QFETCH(QAccessible::Role, accessibleRole);
    QFETCH(QString, name);

    FormFixture window;
    QVERIFY(window.startWithQueryTyped(TwoEngines, true));
    QAccessibleInterface *control = accessible(controlByRole(window, role));
    QCOMPARE(control->role(), accessibleRole);
    QCOMPARE(control->text(QAccessible::Name), name);
}

// The rows differ only in where the key is pressed. All of them forget "cat food", and both lists
// must report it whichever control had the keyboard.
void TestAccessibility::forgettingAnEntryIsHeardInBothLists_data()
{
    QTest::addColumn<QString>("role");
    QTest::newRow("Delete in the history") << "history";
    QTest::newRow("Delete in the suggestions") << "suggestions";
    QTest::newRow("Shift+Delete in the query box") << "query";
}

// A forgotten entry leaves each list as a removed row, not as a new list, so that a
// screen reader keeps its place and hears which row went: a list view tells assistive
// technology of each change of its rows (QAccessibleTableModelChangeEvent). The test
// platform has no accessibility bridge, so the changes are heard where the views hear
// them, from the lists' models.
void TestAccessibility::forgettingAnEntryIsHeardInBothLists()
{
    QFETCH(QString, role);

    FormFixture window;
    window.writeEngineList(TwoEngines);
    // The order gives the expected row numbers: "cat food" is row 1 of the history. Of the entries
    // that match "cat" it is the first, so it is row 0 of the suggestions.
    window.writeHistory(
        {QStringLiteral("older"), QStringLiteral("cat food"), QStringLiteral("cats")});
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("cat"));
    // Shortening "cat" to "ca" makes the suggestions give way to the history, so that the history
    // list can be used. The suggestions still hold their rows behind it, which is why their
    // removal is expected here too.
    if (role == u"history")
        window.pressKey(Qt::Key_Backspace);
    // Down in the query box moves to the first suggestion, "cat food", and that is the entry
    // Shift+Delete then forgets.
    if (role == u"query") {
        window.pressKey(Qt::Key_Down);
    } else {
        QWidget *list = controlByRole(window, role);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        // Home makes the selection independent of where the first Down landed. The suggestions
        // stay on row 0, and the history goes one further to row 1, so both end on "cat food".
        QTest::keyClick(list, Qt::Key_Home);
        if (role == u"history")
            QTest::keyClick(list, Qt::Key_Down);
    }

    // The listening starts only now, so that model changes caused by the typing and moving above
    // are not counted.
    QStringList heard;
    for (TextListView *list : {window.historyList(), window.suggestionList()}) {
        // Copied into both functions below, because this variable ends with each round of the
        // loop.
        const QString name = list->accessibleName();
        connect(list->model(), &QAbstractItemModel::rowsRemoved, this,
                [&heard, name](const QModelIndex &, int first, int last) {
                    heard.append(
                        QStringLiteral("%1: rows removed %2-%3").arg(name).arg(first).arg(last));
                });
        // A reset would make a screen reader lose its place, so it is recorded next to the
        // removals and fails the comparison if it comes unexpectedly.
        connect(list->model(), &QAbstractItemModel::modelReset, this,
                [&heard, name] { heard.append(name + QStringLiteral(": model reset")); });
    }
    QWidget *target = role == u"query" ? window.queryBox() : controlByRole(window, role);
    // The query box needs Shift, since Delete alone edits its text. The lists take the plain key.
    QTest::keyClick(target, Qt::Key_Delete, role == u"query" ? Qt::ShiftModifier : Qt::NoModifier);

    // The order counts too: the history must report before the suggestions.
    QStringList expected{QStringLiteral("History: rows removed 1-1"),
                         QStringLiteral("Suggestions: rows removed 0-0")};
    // The query goes back to "cat": the suggestions are searched anew from it.
    if (role == u"query")
        expected.append(QStringLiteral("Suggestions: model reset"));
    QCOMPARE(heard, expected);
    // The models could drop the row while the entry itself stayed in the history, so that is
    // checked separately.
    QVERIFY(!window.history().contains(QStringLiteral("cat food")));
}

// The template engine button and the two command buttons exist only for the program.
void TestAccessibility::helpersAreLeftOutOfTheTree()
{
    FormFixture window;
    QVERIFY(window.startWithQueryTyped(TwoEngines, false));
    QList<QAccessibleInterface *> tree;
    collectTree(accessible(window.form.get()), tree);
    QStringList names;
    for (QAccessibleInterface *control : tree)
        names.append(control->text(QAccessible::Name));
    // Guards the counts below: in an empty tree no helper would be found either, and the test
    // would pass for nothing.
    QVERIFY2(names.contains(QStringLiteral("Edit")), qPrintable(names.join(u'|')));
    for (const QString &helper : {QStringLiteral("Load"), QStringLiteral("col"),
                                  QStringLiteral("Example"), QStringLiteral("focusMark")}) {
        // "Example" is the default engine's caption: it shows once, on its grid button.
        const auto count = names.count(helper);
        // A count of two for "Example" would mean that the hidden template is read out beside its
        // grid button.
        QVERIFY2(count == (helper == QStringLiteral("Example") ? 1 : 0),
                 qPrintable(helper + QStringLiteral(": ") + names.join(u'|')));
    }
    // The casts give the braced list a single element type, which the loop needs because the three
    // helpers need not share one.
    for (QWidget *helper : {static_cast<QWidget *>(window.defaultEngine()),
                            static_cast<QWidget *>(window.rebuildGridCommand()),
                            static_cast<QWidget *>(window.applyThemeCommand())}) {
        // Asks from the parent's side as well: the helpers do have interfaces, but the title bar
        // must not know them as children.
        QCOMPARE(accessible(window.titleBar())->indexOfChild(accessible(helper)), -1);
    }
}

// Each news goes to the control that has the keyboard, as a new description: the only
// kind of news Qt 6.4 passes on that screen readers speak for the focused control.
void TestAccessibility::whatHappenedIsAnnounced_data()
{
    // Typed before the recorder listens, so its own news is not part of the expected list. Only
    // the action column causes what is compared.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("announced");

    QTest::newRow("Enter searches with the default engine")
        << "cats"
        << "Enter" << QStringList{"Edit1: Searched with Example"};
    QTest::newRow("Alt+1 searches with the first engine")
        << "cats"
        << "Alt+1" << QStringList{"Edit1: Searched with Example"};
    QTest::newRow("a click on an engine") << "cats"
                                          << "click" << QStringList{"Edit1: Searched with Example"};
    // The second announcement has the same text as the first and must still arrive, or a repeated
    // search would go unheard.
    QTest::newRow("the same search twice is told twice")
        << "cats"
        << "Enter Enter"
        << QStringList{"Edit1: Searched with Example", "Edit1: Searched with Example"};
    QTest::newRow("Enter opens a typed address") << "cats.org"
                                                 << "Enter" << QStringList{"Edit1: Opened address"};
    // An empty slot does nothing with a plain query, but a typed address is opened through it.
    QTest::newRow("an address opened through the empty engine slot")
        << "https://example.org/"
        << "Alt+2" << QStringList{"Edit1: Opened address"};
    QTest::newRow("a typed address: Enter now opens it")
        << ""
        << "type dogs.org" << QStringList{"Edit1: Enter opens the address"};
    // Two keys but one announcement: news comes when the meaning of Enter changes, not with each
    // key.
    QTest::newRow("back to a search")
        << "dogs.org"
        << "Backspace Backspace" << QStringList{"Edit1: Enter searches"};
    // At "cat" both history entries match. From "cat f" on only "cat food" is left, and the
    // letters after that change no count, so nothing more is said.
    QTest::newRow("suggestions appear, change and go")
        << ""
        << "type cat food" << QStringList{"Edit1: 2 suggestions", "Edit1: 1 suggestion"};
    // The list of none stays until the query is short or matches again.
    QTest::newRow("no suggestion matches")
        << ""
        << "type catsup" << QStringList{"Edit1: 2 suggestions", "Edit1: No suggestions"};
    // "ca" is too short for suggestions, so they go, and that is told.
    QTest::newRow("suggestions give way to the history")
        << "cat"
        << "Backspace" << QStringList{"Edit1: No suggestions"};
    QTest::newRow("in the history list") << "cats"
                                         << "Tab Ctrl+=" << QStringList();
    // The size is the one the zoom step leads to, the same 1500 by 850 as in the trace of the zoom
    // in button.
    QTest::newRow("a zoom step says the new size")
        << "cats"
        << "Ctrl+=" << QStringList{"Edit1: Zoomed in: 1500 by 850"};
}

void TestAccessibility::whatHappenedIsAnnounced()
{
    QFETCH(QString, typed);
    QFETCH(QString, action);
    QFETCH(QStringList, announced);

    FormFixture window;
    window.writeEngineList(TwoEngines);
    window.writeHistory({QStringLiteral("cat food"), QStringLiteral("cat toys")});
    QVERIFY(window.start(Shown::Active));
    window.type(typed);

    // Built after the typing, so that the suggestions for "cats" are not among the recorded news.
    Announcements recorder(window.form.get());
    const QStringList steps = action.split(u' ');
    if (steps.first() == QStringLiteral("type")) {
        // Cuts off "type " with its space and keeps the rest whole. The split steps would not do,
        // because "cat food" itself contains a space.
        window.type(action.mid(5));
    } else if (steps.first() == QStringLiteral("Tab")) {
        // Zoom keys belong to the query box: in the list, nothing happens to tell.
        window.pressKey(Qt::Key_Tab);
        // Sent straight to the list, so the test does not depend on which control has the
        // keyboard.
        QTest::keyClick(window.historyList(), Qt::Key_Equal, Qt::ControlModifier);
    } else {
        // A step without a name of its own here, such as "click", presses the first engine button.
        // A new kind of step must get its own branch.
        for (const QString &step : steps) {
            if (step == QStringLiteral("Enter"))
                window.pressKey(Qt::Key_Return);
            else if (step == QStringLiteral("Alt+1"))
                window.pressKey(Qt::Key_1, Qt::AltModifier);
            else if (step == QStringLiteral("Alt+2"))
                window.pressKey(Qt::Key_2, Qt::AltModifier);
            else if (step == QStringLiteral("Backspace"))
                window.pressKey(Qt::Key_Backspace);
            else if (step == QStringLiteral("Ctrl+="))
                window.pressKey(Qt::Key_Equal, Qt::ControlModifier);
            else
                QTest::mousePress(window.engineButton(0), Qt::LeftButton, {}, QPoint(20, 20));
        }
    }
    // Joined into one text, so that a failure shows all the news and not just the first
    // difference.
    QCOMPARE(recorder.seen().join(u'|'), announced.join(u'|'));
    QStringList read;
    // Takes everything after the first ": ", so "Edit1: Zoomed in: 1500 by 850" becomes "Zoomed
    // in: 1500 by 850" and keeps its own colon.
    for (const QString &news : announced)
        read.append(news.section(QStringLiteral(": "), 1));
    QCOMPARE(recorder.read(), read);
}

void TestAccessibility::theEngineMarkedFromTheKeyboardIsTheFocusedOne()
{
    FormFixture window;
    QVERIFY(window.startWithQueryTyped(TwoEngines, false));
    // The grid comes before the query box in the tab order, so Shift+Tab goes back to it.
    window.pressKey(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), window.gridArea());
    // The keyboard belongs to the grid area as a whole, yet the marked button must report itself
    // as focused, or a listener could not tell which engine is chosen.
    QVERIFY(accessible(window.engineButton(0))->state().focused);
    QVERIFY(!accessible(window.engineButton(1))->state().focused);
    // Moves the mark only. The grid area keeps the keyboard while the focused state goes from the
    // first button to the second.
    QTest::keyClick(window.gridArea(), Qt::Key_Right);
    QVERIFY(!accessible(window.engineButton(0))->state().focused);
    QVERIFY(accessible(window.engineButton(1))->state().focused);
    // Away from the grid no engine is focused.
    window.pressKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.queryBox());
    QVERIFY(!accessible(window.engineButton(1))->state().focused);
}

// Supplies main with a QApplication, which widgets need. The class is defined in a source file, so
// its generated moc code has to be included below it.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
