/*
 * Checks the main window through real widgets: where its controls lie, how they take focus,
 * colours and mouse presses, what its buttons open, and how a later start brings it forward. Each
 * test builds its own FormFixture, creates the window from it and finds controls by object name.
 * Requests to the desktop are read back from the fixture's services, which keep lists of messages,
 * opened addresses and activations. Tests of focus, activation or stacking show the window first;
 * the layout tests read geometry from a window that was never shown.
 */
#include "common/formfixture.h"
#include "window/ownstyle.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace Tarvolin;

namespace {

// A move of the pointer to a point on the screen, over a drag surface, with the
// buttons held that the window system reports.
void movePointer(QWidget *surface, const QPoint &globalPos, Qt::MouseButtons held)
{
    // A move has no changing button, so that argument is NoButton and the held ones go into the
    // next. The local position is worked out anew for each call, since an earlier move may have
    // shifted the window under the pointer.
    QMouseEvent event(QEvent::MouseMove, surface->mapFromGlobal(globalPos), globalPos, Qt::NoButton,
                      held, Qt::NoModifier);
    // sendEvent() delivers before it returns, so the caller can compare the window's position on
    // its next line.
    QCoreApplication::sendEvent(surface, &event);
}

// A control's bounds in window coordinates.
QRect windowBounds(const TForm1 &form, const QWidget *control)
{
    // geometry() would be relative to the direct parent. Mapping the control's origin up to the
    // form makes nested controls comparable with those at the top level.
    return QRect(control->mapTo(&form, QPoint(0, 0)), control->size());
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name without that ending, which then runs once per row, so the two must be renamed
// together.
class TestMainWindow final : public QObject
{
    Q_OBJECT

private slots:
    void designBoundsPlaceEveryControl_data();
    void designBoundsPlaceEveryControl();
    void editorCoversTheGridWhenShown();
    void hiddenControlsTakeNoSpace();
    void everyControlCarriesItsNameAndAReadableName();
    void laterControlsLieInFront();
    void onlyTextControlsTakeTheFocusInTabOrder();
    void controlsFollowTheirParentsColourAtOnce();
    void windowAppearsCentredOnThePrimaryScreen();
    void dragSurfacesMoveTheWindowWithThePointer_data();
    void dragSurfacesMoveTheWindowWithThePointer();
    void pressesOnControlsNeverArmADrag_data();
    void pressesOnControlsNeverArmADrag();
    void helpBoxShowsElevenLinesJoinedByCarriageReturns();
    void rightButtonOnCloseClosesTheWindow();
    void folderOpensTheProgramDirectory();
    void pageOpensTheManualBesideTheProgram_data();
    void pageOpensTheManualBesideTheProgram();
    void startupTimerRunsOnceFromCreation();
    void laterStartBringsTheWindowForwardUnchanged_data();
    void laterStartBringsTheWindowForwardUnchanged();
    void laterStartBringsAnOpenModalBoxForward();
};

// The rows add up across the 1200 x 680 window. From the left, four buttons of 142 end at 4 x 142
// = 568, where the "?" button starts; from the right, 1200 - 71 = 1129, then 1058, 987 and 916. A
// changed width therefore moves the rows of its neighbours too.
void TestMainWindow::designBoundsPlaceEveryControl_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("bounds");
    QTest::newRow("title bar") << "Panel14" << QRect(0, 0, 1200, 40);
    QTest::newRow("Edit") << "Panel10" << QRect(0, 0, 142, 40);
    QTest::newRow("Color") << "Panel5" << QRect(142, 0, 142, 40);
    QTest::newRow("Folder") << "Panel28" << QRect(284, 0, 142, 40);
    QTest::newRow("Page") << "Panel11" << QRect(426, 0, 142, 40);
    QTest::newRow("?") << "Panel13" << QRect(568, 0, 71, 40);
    QTest::newRow("x") << "Panel4" << QRect(1129, 0, 71, 40);
    QTest::newRow("-") << "Panel9" << QRect(1058, 0, 71, 40);
    QTest::newRow(">") << "Panel6" << QRect(987, 0, 71, 40);
    QTest::newRow("<") << "Panel7" << QRect(916, 0, 71, 40);
    QTest::newRow("client area") << "Panel3" << QRect(0, 40, 1200, 640);
    QTest::newRow("search bar") << "Panel16" << QRect(0, 40, 1200, 40);
    QTest::newRow("indicator") << "Panel24" << QRect(0, 40, 71, 40);
    QTest::newRow("clear") << "Panel17" << QRect(71, 40, 71, 40);
    QTest::newRow("go") << "Panel21" << QRect(142, 40, 71, 40);
    // The query box takes what three buttons of 71 leave of the bar: it starts at 213 and is 1200
    // - 213 = 987 wide.
    QTest::newRow("query box") << "Edit1" << QRect(213, 40, 987, 40);
    QTest::newRow("left content area") << "Panel22" << QRect(0, 80, 860, 600);
    QTest::newRow("grid area") << "Panel23" << QRect(0, 80, 860, 600);
    QTest::newRow("right content area") << "Panel27" << QRect(860, 80, 340, 600);
    // Both lists fill the same rectangle, so stacking and visibility decide which is seen;
    // laterControlsLieInFront() checks that.
    QTest::newRow("history") << "ListBox1" << QRect(860, 80, 340, 600);
    QTest::newRow("suggestions") << "ListBox2" << QRect(860, 80, 340, 600);
}

void TestMainWindow::designBoundsPlaceEveryControl()
{
    QFETCH(QString, name);
    QFETCH(QRect, bounds);
    FormFixture window;
    TForm1 &form = window.createForm();
    // The bounds in the table hold only for this size, so it is checked first.
    QCOMPARE(form.size(), QSize(1200, 680));
    const auto *control = window.control<QWidget>(name);
    QCOMPARE(windowBounds(form, control), bounds);
}

void TestMainWindow::editorCoversTheGridWhenShown()
{
    FormFixture window;
    TForm1 &form = window.createForm();
    // The editor panel shares its area with the grid panel. show() alone leaves the stacking order
    // as it was, so raise() has to follow.
    window.control("Panel12")->show();
    window.control("Panel12")->raise();
    QCOMPARE(windowBounds(form, window.control("Panel12")), QRect(0, 80, 860, 600));
    // The text and the button strip share the 600 pixels as 559 + 41, so the strip starts at 80 +
    // 559 = 639.
    QCOMPARE(windowBounds(form, window.engineListEdit()), QRect(0, 80, 860, 559));
    QCOMPARE(windowBounds(form, window.control("Panel19")), QRect(0, 639, 860, 41));
    // Read relative to the parent, so y is 0 here and not 639.
    QCOMPARE(window.control("Panel15")->geometry(), QRect(0, 0, 130, 41));
    QCOMPARE(window.control("Panel2")->geometry(), QRect(130, 0, 130, 41));
    // childAt() skips hidden children and returns the deepest one at the point, which for a
    // scrolling text editor is its viewport and not the editor itself.
    QCOMPARE(window.control("Panel22")->childAt(10, 10), window.engineListEdit()->viewport());
}

void TestMainWindow::hiddenControlsTakeNoSpace()
{
    FormFixture window;
    window.createForm();
    // The hidden template and command buttons sit among the left-docked buttons.
    QVERIFY(window.control("Panel1")->isHidden());
    // isHidden() tells a control's own state. isVisible() would be false for all controls here, as
    // the window is not shown.
    QVERIFY(window.control("Panel18")->isHidden());
    QVERIFY(window.control("Panel20")->isHidden());
    window.control("Panel13")->hide();
    QCOMPARE(window.control("Panel10")->geometry().x(), 0);
    // The buttons behind close up by one width: Panel5 goes from 142 to 0 and Panel28 from 284 to
    // 142. Shown again, Panel10 must return to its old place and not to the end of the row.
    window.control("Panel10")->hide();
    QCOMPARE(window.control("Panel5")->geometry().x(), 0);
    QCOMPARE(window.control("Panel28")->geometry().x(), 142);
    window.control("Panel10")->show();
    QCOMPARE(window.control("Panel5")->geometry().x(), 142);
    // A shown template button takes its place by its current position.
    window.control("Panel1")->show();
    // Panel10, Panel5, Panel28 and Panel11 take 4 x 142 = 568 pixels and Panel13 is still hidden,
    // so the template starts at 568.
    QCOMPARE(window.control("Panel1")->geometry(), QRect(568, 0, 60, 40));
}

void TestMainWindow::everyControlCarriesItsNameAndAReadableName()
{
    FormFixture window;
    TForm1 &form = window.createForm();
    const QStringList names = {"Panel14", "Panel10", "Panel5",  "Panel11",  "Panel28",  "Panel13",
                               "Panel4",  "Panel9",  "Panel7",  "Panel6",   "Panel1",   "Panel18",
                               "Panel20", "Panel3",  "Panel27", "Panel22",  "Panel16",  "Edit1",
                               "Panel17", "Panel21", "Panel24", "ListBox2", "ListBox1", "Panel12",
                               "Panel23", "Panel19", "Memo1",   "Panel15",  "Panel2"};
    for (const QString &name : names) {
        const auto *control = form.findChild<QWidget *>(name);
        // The name is passed as the message, since a failure inside the loop would not tell which
        // control it was.
        QVERIFY2(control, qPrintable(name));
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(name));
    }
    QCOMPARE(window.control("Panel28")->accessibleName(), QStringLiteral("Folder"));
    QCOMPARE(window.control("Panel4")->accessibleName(), QStringLiteral("Close window"));
    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Tarvolin"));
    QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
}

void TestMainWindow::laterControlsLieInFront()
{
    FormFixture window;
    window.createForm();
    QVERIFY(window.show(Shown::Exposed));
    // Both lists cover (5, 5), so childAt() gives the one in front. Hiding it must uncover the
    // other at the same point.
    QCOMPARE(window.control("Panel27")->childAt(5, 5),
             window.control<TextListView>("ListBox1")->viewport());
    window.control<TextListView>("ListBox1")->hide();
    QCOMPARE(window.control("Panel27")->childAt(5, 5),
             window.control<TextListView>("ListBox2")->viewport());
    // Panel12 covers this area when shown; while it stays closed the point belongs to Panel23.
    QCOMPARE(window.control("Panel22")->childAt(5, 5), window.control("Panel23"));
}

void TestMainWindow::onlyTextControlsTakeTheFocusInTabOrder()
{
    FormFixture window;
    TForm1 &form = window.createForm();
    for (Panel *panel : form.findChildren<Panel *>())
        QCOMPARE(panel->focusPolicy(), Qt::NoFocus);
    form.show();
    // No widget has the focus until the window is active, so the test waits before it sets and
    // reads the focus.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    window.queryBox()->setFocus();
    // Tab from the query box goes round to the history list, skipping the closed editor.
    QTest::keyClick(window.queryBox(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.control<TextListView>("ListBox1"));
    QTest::keyClick(window.control<TextListView>("ListBox1"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.control<TextListView>("ListBox2"));
    // The third Tab closes the circle of query box, ListBox1 and ListBox2.
    QTest::keyClick(window.control<TextListView>("ListBox2"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.queryBox());
}

void TestMainWindow::controlsFollowTheirParentsColourAtOnce()
{
    FormFixture window;
    TForm1 &form = window.createForm();
    const QColor defaultColor(82, 24, 24);
    QCOMPARE(window.control("Panel10")->palette().color(QPalette::Window), defaultColor);
    QCOMPARE(window.control<TextListView>("ListBox1")->palette().color(QPalette::Base),
             defaultColor);
    QCOMPARE(window.control("Panel10")->palette().color(QPalette::WindowText),
             QColor(201, 201, 201));
    // No event loop runs between this call and the checks, so the new colour must have reached the
    // children when setWindowColor() returns.
    form.setWindowColor(0x00FFFFFF);
    QCOMPARE(window.control("Panel10")->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(window.engineListEdit()->palette().color(QPalette::Base), QColor(Qt::white));
    // The search bar has its own colour; its buttons and the query box follow it.
    QCOMPARE(window.control("Panel21")->palette().color(QPalette::Window), defaultColor);
    QCOMPARE(window.queryBox()->palette().color(QPalette::Base), defaultColor);
    setOwnColor(window.control("Panel16"), 0x00000000);
    QCOMPARE(window.control("Panel21")->palette().color(QPalette::Window), QColor(Qt::black));
    // Own and following fonts.
    QCOMPARE(window.control("Panel10")->font().pixelSize(), 17);
    QCOMPARE(window.control("Panel4")->font().pixelSize(), 24);
    QCOMPARE(window.control("Panel21")->font().pixelSize(), 24);
    QCOMPARE(window.queryBox()->font().pixelSize(), 25);
    QCOMPARE(window.control("Panel23")->font().pixelSize(), 19);
    QCOMPARE(window.control<TextListView>("ListBox1")->font().pixelSize(), 17);
    // Following the parent again is unsetting the own colour, not copying it.
    setOwnColor(window.control("Panel10"), 0x002C4DBE);
    // The window is white at this moment. A copied colour would stay white after the next change,
    // while an unset one turns into the new colour. In a TColor the lowest byte is red, so
    // 0x00000080 reads as QColor(128, 0, 0).
    setOwnColor(window.control("Panel10"), std::nullopt);
    form.setWindowColor(0x00000080);
    QCOMPARE(window.control("Panel10")->palette().color(QPalette::Window), QColor(128, 0, 0));
}

// The offscreen platform's one screen is 800 x 800 pixels, all of it work area: the
// window is centred in it, and its left edge, which would lie outside, is raised to
// the desktop's.
void TestMainWindow::windowAppearsCentredOnThePrimaryScreen()
{
    // The expected position depends on these sizes, so they are checked first. Across, (800 -
    // 1200) / 2 = -200 is raised to 0; down, (800 - 680) / 2 = 60 stays.
    const QScreen *screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->availableGeometry(), QRect(0, 0, 800, 800));
    QCOMPARE(screen->virtualGeometry(), QRect(0, 0, 800, 800));
    FormFixture window;
    QCOMPARE(window.createForm().pos(), QPoint(0, 60));
}

void TestMainWindow::dragSurfacesMoveTheWindowWithThePointer_data()
{
    QTest::addColumn<QString>("surface");
    QTest::addColumn<Qt::MouseButton>("button");
    // The rows vary surface and button together: left, right and middle must each arm a drag.
    QTest::newRow("bare title bar, left") << "Panel14" << Qt::LeftButton;
    QTest::newRow("bare grid area, right") << "Panel23" << Qt::RightButton;
    QTest::newRow("window itself, middle") << "Form1" << Qt::MiddleButton;
}

void TestMainWindow::dragSurfacesMoveTheWindowWithThePointer()
{
    QFETCH(QString, surface);
    QFETCH(Qt::MouseButton, button);
    FormFixture window;
    TForm1 &form = window.createForm();
    QWidget *target = window.control<QWidget>(surface);
    form.move(100, 100);
    // On the title bar, x = 700 lies on the bare stretch between the "?" button, which ends at
    // 639, and the "<" button, which starts at 916.
    QTest::mousePress(target, button, {}, QPoint(700, 20));
    QVERIFY(form.isDragArmed());
    // Taken while the window is still at (100, 100). After a move the same local point would map
    // to another place on the screen.
    const QPoint pressed = target->mapToGlobal(QPoint(700, 20));
    movePointer(target, pressed + QPoint(-30, 45), button);
    QCOMPARE(form.pos(), QPoint(70, 145));
    // Both offsets count from the press and not from the last position: first 100 - 30 and 100 +
    // 45, then 100 + 5 and 100 - 5. Adding the moves up would give (75, 140) instead.
    movePointer(target, pressed + QPoint(5, -5), button);
    QCOMPARE(form.pos(), QPoint(105, 95));
    QTest::mouseRelease(target, button, {}, QPoint(700, 20));
    QVERIFY(!form.isDragArmed());
    // After the release even a move of 300 pixels each way must leave the window where it was.
    movePointer(target, pressed + QPoint(300, 300), Qt::NoButton);
    QCOMPARE(form.pos(), QPoint(105, 95));
}

void TestMainWindow::pressesOnControlsNeverArmADrag_data()
{
    QTest::addColumn<QString>("control");
    for (const char *name : {"Panel10", "Panel13", "Panel6", "Panel16", "Panel24", "Panel21",
                             "Edit1", "ListBox1", "Panel19", "Panel15"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestMainWindow::pressesOnControlsNeverArmADrag()
{
    QFETCH(QString, control);
    FormFixture window;
    TForm1 &form = window.createForm();
    form.show();
    // Panel19 and Panel15 belong to the editor, so it is opened for the presses on them.
    window.control("Panel12")->show();
    window.control("Panel12")->raise();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *widget = window.control<QWidget>(control);
    // In a scroll area the mouse events arrive at the viewport, so the press is sent there to take
    // the path of a real one.
    if (auto *view = qobject_cast<QAbstractScrollArea *>(widget))
        widget = view->viewport();
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(5, 5));
    // Checked before the release, because a release disarms a drag anyway.
    QVERIFY(!form.isDragArmed());
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(5, 5));
}

void TestMainWindow::helpBoxShowsElevenLinesJoinedByCarriageReturns()
{
    FormFixture window;
    TForm1 &form = window.createForm();
    QTest::mousePress(window.control("Panel13"), Qt::LeftButton);
    QCOMPARE(window.services.messages.size(), 1);
    const QString rule(20, QChar(0x2014));
    // Ten "\r" join eleven lines: three rules, the program name, the empty line after it, the size
    // and five lines of help.
    const QString expected = rule + QStringLiteral("\rTarvolin 5.2\r\r1200 x 680\r") + rule +
                             QStringLiteral("\rYou can use search field as an address bar."
                                            "\rLeft click = search."
                                            "\rRight click = paste from clipboard + seach."
                                            "\rArrows UP/DOWN while typing = autocomplete "
                                            "from history."
                                            "\rESC = clear search field.\r") +
                             rule;
    QCOMPARE(window.services.messages.first().text, expected);
    QCOMPARE(window.services.messages.first().title, QGuiApplication::applicationDisplayName());
    form.resize(1000, 500);
    // The size line follows the window's present size, so the resized window must give a new text.
    QVERIFY(form.helpText().contains(QStringLiteral("\r1000 x 500\r")));
}

void TestMainWindow::rightButtonOnCloseClosesTheWindow()
{
    FormFixture window;
    TForm1 &form = window.createForm();
    QVERIFY(window.show(Shown::Exposed));
    // The press alone closes the window. Visibility is read right after it, so the closing must be
    // finished within the press event.
    QTest::mousePress(window.control("Panel4"), Qt::RightButton);
    QVERIFY(!form.isVisible());
    // The shutdown ran: it writes the settings and the history.
    QVERIFY(QFileInfo::exists(window.settingsPath()));
    QVERIFY(QFileInfo::exists(window.historyPath()));
}

void TestMainWindow::folderOpensTheProgramDirectory()
{
    FormFixture window;
    window.createForm();
    QTest::mousePress(window.control("Panel28"), Qt::MiddleButton);
    QCOMPARE(window.services.opened, QStringList{window.dir.path()});
}

void TestMainWindow::pageOpensTheManualBesideTheProgram_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("manual");
    QTest::addColumn<bool>("opens");

    QTest::newRow("manual present") << "program"
                                    << "file" << true;
    QTest::newRow("folder name to be encoded") << "my programs #1"
                                               << "file" << true;
    QTest::newRow("manual missing") << "program"
                                    << "none" << false;
    // The name exists in this row, so a mere check for existence would wrongly count the folder as
    // a manual.
    QTest::newRow("a folder in its place") << "program"
                                           << "folder" << false;
}

void TestMainWindow::pageOpensTheManualBesideTheProgram()
{
    QFETCH(QString, folder);
    QFETCH(QString, manual);
    QFETCH(bool, opens);

    FormFixture window;
    QVERIFY(window.useProgramFolder(folder));
    if (manual == u"file")
        QVERIFY(window.writeFileBytes(QStringLiteral("manual.html"), "<!DOCTYPE html>\n"));
    else if (manual == u"folder")
        QVERIFY(window.replaceByDirectory(QStringLiteral("manual.html")));
    window.createForm();

    QTest::mousePress(window.pageButton(), Qt::LeftButton);

    // Spaces and "#" are percent-encoded, so the address names the file and nothing else.
    QString expected =
        QStringLiteral("file://") + window.programDir() + QStringLiteral("/manual.html");
    expected.replace(QStringLiteral(" "), QStringLiteral("%20"));
    expected.replace(QStringLiteral("#"), QStringLiteral("%23"));
    // Where there is no manual file, nothing is opened, and no error is recorded either.
    QCOMPARE(window.services.opened, opens ? QStringList{expected} : QStringList());
    QVERIFY(window.services.errors.isEmpty());
}

void TestMainWindow::startupTimerRunsOnceFromCreation()
{
    FormFixture window;
    window.createForm(FormFixture::StartupTimer::Running);
    QTimer *timer = window.startupTimer();
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 20);
    // Runs the event loop until the timer has fired and been stopped. The caption then shows that
    // the start-up itself ran.
    QTRY_VERIFY(!timer->isActive());
    QCOMPARE(window.control("Panel24")->caption(), QStringLiteral("EN"));
}

void TestMainWindow::laterStartBringsTheWindowForwardUnchanged_data()
{
    QTest::addColumn<QString>("away");

    QTest::newRow("minimised") << QStringLiteral("minimised");
    QTest::newRow("behind another window") << QStringLiteral("behind");
    QTest::newRow("engine list editor in use") << QStringLiteral("editor");
}

void TestMainWindow::laterStartBringsTheWindowForwardUnchanged()
{
    QFETCH(QString, away);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("older"), QStringLiteral("oldest")});
    QVERIFY(window.start(Shown::Active));
    TForm1 &form = *window.form;
    // The text, a cursor in the middle of it and a press on Panel6 give the window a state of its
    // own, which a reset would lose.
    window.type(QStringLiteral("weather"));
    window.queryBox()->setCursorPosition(3);
    QTest::mousePress(window.control(QStringLiteral("Panel6")), Qt::LeftButton);
    // Declared outside the branches so that the second window stays open until the end of the
    // test; its destructor would close it.
    QWidget other;
    if (away == "minimised") {
        form.showMinimized();
        QTRY_VERIFY(form.isMinimized());
    } else if (away == "behind") {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    } else {
        QTest::mousePress(window.control(QStringLiteral("Panel10")), Qt::LeftButton);
        window.engineListEdit()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window.engineListEdit()));
    }
    // The snapshot is taken after the window was put away, so it holds the state that
    // comeForward() finds, including the open editor in that row.
    const QRect geometry = form.geometry();
    const TColor color = form.windowColor();
    const QStringList history = window.history();
    const bool editorShown = window.control(QStringLiteral("Panel12"))->isVisible();

    form.comeForward("launcher-1_TIME77");

    QVERIFY(!form.isMinimized());
    // One request only, for the form itself, with the launcher's identifier passed on unchanged.
    QCOMPARE(window.services.activations.size(), 1);
    QCOMPARE(window.services.activations.first().window, &form);
    QCOMPARE(window.services.activations.first().startupId, QByteArray("launcher-1_TIME77"));
    // Activation and focus may arrive through the event loop, so these two are polled; the rest is
    // compared at once.
    QTRY_VERIFY(form.isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window.queryBox()));
    QCOMPARE(window.query(), QStringLiteral("weather"));
    QCOMPARE(window.queryBox()->cursorPosition(), 3);
    // A line edit can select its whole text when it gets the focus, as it does on Tab. The next
    // typed letter would then replace the query.
    QVERIFY(!window.queryBox()->hasSelectedText());
    QCOMPARE(form.geometry(), geometry);
    QCOMPARE(form.windowColor(), color);
    QCOMPARE(window.history(), history);
    QCOMPARE(window.control(QStringLiteral("Panel12"))->isVisible(), editorShown);
}

void TestMainWindow::laterStartBringsAnOpenModalBoxForward()
{
    FormFixture window;
    QVERIFY(window.show(Shown::Active));
    // The box is on the stack but has the form as its parent. Declared after the fixture, it is
    // destroyed first and leaves its parent, so the form does not delete it a second time.
    QDialog box(window.form.get());
    box.setModal(true);
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));

    // A modal box blocks input to the window under it, so the request must go to the box;
    // activating the form would give the user a window that does not answer. The empty identifier
    // stands for a start without one.
    window.form->comeForward(QByteArray());

    QCOMPARE(window.services.activations.size(), 1);
    QCOMPARE(window.services.activations.first().window, &box);
    QVERIFY(box.isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&box));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
