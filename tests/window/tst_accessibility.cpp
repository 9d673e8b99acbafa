// What assistive technology sees: every button a push button with a name a listener
// understands and a press action that does what a left press does, names that follow
// the captions, and the query box, the lists and the editor read as what they are.
#include "common/formfixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>

using namespace Tarvolin;

namespace {

const QStringList TwoEngines = {QStringLiteral("Example|https://example.com/search?q="),
                                QStringLiteral("no engine here")};

// A control by the role a row names.
QWidget *controlByRole(const FormFixture &window, const QString &role)
{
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
    return roles.value(role)();
}

QAccessibleInterface *accessible(QWidget *control)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(control);
    if (!interface)
        qFatal("No accessible interface for %s", qPrintable(control->objectName()));
    return interface;
}

QString accessibleName(QWidget *control)
{
    return accessible(control)->text(QAccessible::Name);
}

// The window started over two engines, the history and a query, with the engine list
// editor open when the editor's buttons are wanted.
void startWindow(FormFixture &window, bool editorOpen)
{
    window.services.layouts = {{QStringLiteral("us"), QString()},
                               {QStringLiteral("de"), QString()}};
    window.writeEngineList(TwoEngines);
    window.writeHistory({QStringLiteral("older")});
    QVERIFY(window.writeFileBytes(QStringLiteral("manual.html"), "<!DOCTYPE html>\n"));
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("cats"));
    if (editorOpen)
        QTest::mousePress(window.editButton(), Qt::LeftButton);
}

// Everything a press may change, in one text, so that a failure shows all of it. The
// program folder, a fresh one for each window, reads as "(program folder)".
QString whatHappened(const FormFixture &window)
{
    QStringList seen;
    seen << "opened: " +
                window.services.opened.join(u' ').replace(window.dir.path(), "(program folder)");
    seen << "messages: " + QString::number(window.services.messages.size());
    seen << "colour dialogs: " + QString::number(window.services.colorDialogInitials.size());
    seen << "layout switches: " + QString::number(window.services.layoutLocks);
    seen << "errors: " + window.services.errors.join(u' ');
    seen << "query: " + window.query();
    seen << "history: " + window.history().join(u' ');
    seen << QStringLiteral("size: %1x%2").arg(window.form->width()).arg(window.form->height());
    const auto yesNo = [](bool value) {
        return value ? QStringLiteral("yes") : QStringLiteral("no");
    };
    seen << "editor shown: " + yesNo(!window.editor()->isHidden());
    seen << "window shown: " + yesNo(window.form->isVisible());
    seen << "minimised: " + yesNo(window.form->isMinimized());
    seen << "engines: " + window.engineCaptions().join(u' ');
    return seen.join(u'\n');
}

} // namespace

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
};

void TestAccessibility::everyButtonIsAPushButtonWithAName_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("keys");

    QTest::newRow("Edit") << "edit"
                          << "Edit"
                          << "";
    QTest::newRow("Color") << "color"
                           << "Color"
                           << "";
    QTest::newRow("Folder") << "folder"
                            << "Folder"
                            << "";
    QTest::newRow("Page") << "page"
                          << "Page"
                          << "";
    QTest::newRow("?") << "help"
                       << "Help"
                       << "";
    QTest::newRow("<") << "zoom out"
                       << "Zoom out"
                       << "Ctrl+-";
    QTest::newRow(">") << "zoom in"
                       << "Zoom in"
                       << "Ctrl+=";
    QTest::newRow("-") << "minimise"
                       << "Minimise"
                       << "";
    QTest::newRow("x in the title bar") << "close"
                                        << "Close window"
                                        << "";
    QTest::newRow("indicator") << "indicator"
                               << "Keyboard layout: EN"
                               << "";
    QTest::newRow("x beside the query") << "clear"
                                        << "Clear query"
                                        << "Esc";
    QTest::newRow("go button, +") << "go"
                                  << "Search with the default engine"
                                  << "Return";
    QTest::newRow("engine button") << "engine"
                                   << "Example"
                                   << "Alt+1";
    QTest::newRow("blank engine button") << "blank engine"
                                         << "Empty engine slot"
                                         << "Alt+2";
    QTest::newRow("Save") << "save"
                          << "Save"
                          << "";
    QTest::newRow("Close in the editor") << "editor close"
                                         << "Close"
                                         << "";
}

void TestAccessibility::everyButtonIsAPushButtonWithAName()
{
    QFETCH(QString, role);
    QFETCH(QString, name);
    QFETCH(QString, keys);

    FormFixture window;
    startWindow(window, true);
    QAccessibleInterface *button = accessible(controlByRole(window, role));
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->text(QAccessible::Name), name);
    QAccessibleActionInterface *actions = button->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
             keys.isEmpty() ? QStringList() : QStringList{keys});
}

// Each button pressed twice over, in two windows set up alike: once by the mouse's left
// button, once through its press action. Both must leave the same trace, and the action
// must wait for the event loop, so that assistive technology is answered first.
void TestAccessibility::pressActionDoesWhatALeftPressDoes_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("effect");

    QTest::newRow("engine button") << "engine"
                                   << "opened: https://example.com/search?q=cats";
    QTest::newRow("blank engine button") << "blank engine"
                                         << "history: older";
    QTest::newRow("go button") << "go"
                               << "history: cats older";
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
                            << "opened: (program folder)";
    QTest::newRow("page") << "page"
                          << "opened: file://(program folder)/manual.html";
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
    const bool editorButton =
        role == QStringLiteral("save") || role == QStringLiteral("editor close");

    FormFixture pressed;
    startWindow(pressed, editorButton);
    QTest::mousePress(controlByRole(pressed, role), Qt::LeftButton);
    const QString byMouse = whatHappened(pressed);
    pressed.form.reset();

    FormFixture acted;
    startWindow(acted, editorButton);
    const QString before = whatHappened(acted);
    QAccessibleInterface *button = accessible(controlByRole(acted, role));
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(whatHappened(acted), before);
    QCoreApplication::processEvents();

    QCOMPARE(whatHappened(acted), byMouse);
    QVERIFY2(byMouse.contains(effect), qPrintable(byMouse));
    QVERIFY(byMouse != before || role == QStringLiteral("blank engine"));
}

// A screen reader may ask for a press just as a zoom step rebuilds the grid.
void TestAccessibility::pressActionOnARebuiltButtonDoesNothing()
{
    FormFixture window;
    startWindow(window, false);
    QAccessibleInterface *button = accessible(window.engineButton(0));
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    window.rebuildGrid();
    QCoreApplication::processEvents();
    QCOMPARE(window.services.opened, QStringList());
}

void TestAccessibility::namesFollowTheCaptions()
{
    FormFixture window;
    window.writeSettings(
        {QStringLiteral("ButtonEdit=Bearbeiten"), QStringLiteral("ButtonFolder=Ordner")});
    startWindow(window, false);
    QCOMPARE(accessibleName(window.editButton()), QStringLiteral("Bearbeiten"));
    QCOMPARE(accessibleName(window.folderButton()), QStringLiteral("Ordner"));

    window.type(QStringLiteral(".org"));
    QCOMPARE(accessibleName(window.goButton()), QStringLiteral("Open address"));
    window.pressKey(Qt::Key_Escape);
    QCOMPARE(accessibleName(window.goButton()), QStringLiteral("Search with the default engine"));

    QTest::mousePress(window.layoutIndicator(), Qt::LeftButton);
    QCOMPARE(accessibleName(window.layoutIndicator()), QStringLiteral("Keyboard layout: DE"));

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
    startWindow(window, true);
    QAccessibleInterface *control = accessible(controlByRole(window, role));
    QCOMPARE(control->role(), accessibleRole);
    QCOMPARE(control->text(QAccessible::Name), name);
}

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
    window.writeHistory(
        {QStringLiteral("older"), QStringLiteral("cat food"), QStringLiteral("cats")});
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("cat"));
    if (role == u"history")
        window.pressKey(Qt::Key_Backspace);
    if (role == u"query") {
        window.pressKey(Qt::Key_Down);
    } else {
        QWidget *list = controlByRole(window, role);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Home);
        if (role == u"history")
            QTest::keyClick(list, Qt::Key_Down);
    }

    QStringList heard;
    for (TextListView *list : {window.historyList(), window.suggestionList()}) {
        const QString name = list->accessibleName();
        connect(list->model(), &QAbstractItemModel::rowsRemoved, this,
                [&heard, name](const QModelIndex &, int first, int last) {
                    heard.append(
                        QStringLiteral("%1: rows removed %2-%3").arg(name).arg(first).arg(last));
                });
        connect(list->model(), &QAbstractItemModel::modelReset, this,
                [&heard, name] { heard.append(name + QStringLiteral(": model reset")); });
    }
    QWidget *target = role == u"query" ? window.queryBox() : controlByRole(window, role);
    QTest::keyClick(target, Qt::Key_Delete, role == u"query" ? Qt::ShiftModifier : Qt::NoModifier);

    QStringList expected{QStringLiteral("History: rows removed 1-1"),
                         QStringLiteral("Suggestions: rows removed 0-0")};
    // The query goes back to "cat": the suggestions are searched anew from it.
    if (role == u"query")
        expected.append(QStringLiteral("Suggestions: model reset"));
    QCOMPARE(heard, expected);
    QVERIFY(!window.history().contains(QStringLiteral("cat food")));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
