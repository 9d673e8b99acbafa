// SPDX-License-Identifier: GPL-3.0-or-later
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
    // The local position is worked out from the global one at each call, because the window may
    // have moved under the pointer since the last move. No button is named as the cause, as a move
    // has none; the held buttons go in the state, which is what tells a drag from a plain move.
    QMouseEvent event(QEvent::MouseMove, surface->mapFromGlobal(globalPos), globalPos, Qt::NoButton,
                      held, Qt::NoModifier);
    // sendEvent() delivers the event before it returns, so a caller can check the window's
    // position on the next line without waiting.
    QCoreApplication::sendEvent(surface, &event);
}

// A control's bounds in window coordinates.
QRect windowBounds(const TForm1 &form, const QWidget *control)
{
    // mapTo() needs the form to be an ancestor of the control. The result can be compared across
    // nesting levels, where geometry() would be relative to each control's own parent.
    return QRect(control->mapTo(&form, QPoint(0, 0)), control->size());
}

} // namespace

// QTest runs each private slot as a test, once for each row of the slot of the same name ending in
// _data. A row names its control by a Role, a callable that takes the fixture, since no window
// exists yet when the rows are made. Every test builds a FormFixture of its own, so no window
// state passes from one row to the next.
class TestMainWindow final : public QObject
{
    Q_OBJECT

private slots:
    void designBoundsPlaceEveryControl_data();
    void designBoundsPlaceEveryControl();
    void editorCoversTheGridWhenShown();
    void hiddenControlsTakeNoSpace();
    void everyControlHasAReadableName_data();
    void everyControlHasAReadableName();
    void windowIsBorderlessAndCarriesItsNameAndTitle();
    void laterControlsLieInFront();
    void onlyTextControlsTakeTheFocusInTabOrder();
    void tabReachesTheSuggestionsWhileTheyShow();
    void controlsFollowTheirParentsColourAtOnce();
    void windowAppearsCentredOnThePrimaryScreen();
    void dragSurfacesMoveTheWindowWithThePointer_data();
    void dragSurfacesMoveTheWindowWithThePointer();
    void pressesOnControlsNeverArmADrag_data();
    void pressesOnControlsNeverArmADrag();
    void helpBoxShowsElevenLinesJoinedByCarriageReturns();
    void rightButtonOnCloseClosesTheWindow();
    void folderOpensTheFileFolder();
    void pageOpensTheManualInTheFileFolder_data();
    void pageOpensTheManualInTheFileFolder();
    void startupTimerRunsOnceFromCreation();
    void laterStartBringsTheWindowForwardWithTheQuerySelected_data();
    void laterStartBringsTheWindowForwardWithTheQuerySelected();
    void laterStartBringsAnOpenModalBoxForward();
};

// The rectangles follow from docking in a window of 1200 x 680. From the left, four buttons of 142
// end at 568, where "?" starts; from the right, four of 71 start at 1129, 1058, 987 and 916. The
// two bars of 40 leave 680 - 80 = 600 for the content, and the lists' 340 leave 860 for its left
// part.
void TestMainWindow::designBoundsPlaceEveryControl_data()
{
    QTest::addColumn<Role>("control");
    QTest::addColumn<QRect>("bounds");
    QTest::newRow("title bar") << role<&FormFixture::titleBar> << QRect(0, 0, 1200, 40);
    QTest::newRow("Edit") << role<&FormFixture::editButton> << QRect(0, 0, 142, 40);
    QTest::newRow("Color") << role<&FormFixture::colorButton> << QRect(142, 0, 142, 40);
    QTest::newRow("Folder") << role<&FormFixture::folderButton> << QRect(284, 0, 142, 40);
    QTest::newRow("Page") << role<&FormFixture::pageButton> << QRect(426, 0, 142, 40);
    QTest::newRow("?") << role<&FormFixture::helpButton> << QRect(568, 0, 71, 40);
    QTest::newRow("x") << role<&FormFixture::closeButton> << QRect(1129, 0, 71, 40);
    QTest::newRow("-") << role<&FormFixture::minimiseButton> << QRect(1058, 0, 71, 40);
    QTest::newRow(">") << role<&FormFixture::zoomInButton> << QRect(987, 0, 71, 40);
    QTest::newRow("<") << role<&FormFixture::zoomOutButton> << QRect(916, 0, 71, 40);
    QTest::newRow("client area") << role<&FormFixture::clientArea> << QRect(0, 40, 1200, 640);
    QTest::newRow("search bar") << role<&FormFixture::searchBar> << QRect(0, 40, 1200, 40);
    QTest::newRow("indicator") << role<&FormFixture::layoutIndicator> << QRect(0, 40, 71, 40);
    QTest::newRow("clear") << role<&FormFixture::clearButton> << QRect(71, 40, 71, 40);
    QTest::newRow("go") << role<&FormFixture::goButton> << QRect(142, 40, 71, 40);
    QTest::newRow("query box") << role<&FormFixture::queryBox> << QRect(213, 40, 987, 40);
    QTest::newRow("left content area") << role<&FormFixture::contentArea> << QRect(0, 80, 860, 600);
    QTest::newRow("grid area") << role<&FormFixture::gridArea> << QRect(0, 80, 860, 600);
    QTest::newRow("right content area") << role<&FormFixture::listArea> << QRect(860, 80, 340, 600);
    // The history and the suggestions fill the same rectangle, so which of them is seen depends on
    // stacking and visibility; laterControlsLieInFront() checks that.
    QTest::newRow("history") << role<&FormFixture::historyList> << QRect(860, 80, 340, 600);
    QTest::newRow("suggestions") << role<&FormFixture::suggestionList> << QRect(860, 80, 340, 600);
}

void TestMainWindow::designBoundsPlaceEveryControl()
{
    QFETCH(Role, control);
    QFETCH(QRect, bounds);
    FormFixture window;
    TForm1 &form = window.createForm();
    // The size is checked first, since every right-docked or filling control derives its bounds
    // from it: a wrong window size then fails here and not as a puzzling offset of one control.
    // The test does not show the window itself, so the layout has to be in place after creation.
    QCOMPARE(form.size(), QSize(1200, 680));
    QCOMPARE(windowBounds(form, control(window)), bounds);
}

// The editor takes the grid's whole rectangle. Its bar of 41 lies at the bottom, so the text gets
// 600 - 41 = 559 and the bar starts at 80 + 559 = 639. The two buttons are compared by geometry(),
// which is relative to the bar that holds them.
void TestMainWindow::editorCoversTheGridWhenShown()
{
    FormFixture window;
    TForm1 &form = window.createForm();
    window.editor()->show();
    window.editor()->raise();
    QCOMPARE(windowBounds(form, window.editor()), QRect(0, 80, 860, 600));
    QCOMPARE(windowBounds(form, window.engineListEdit()), QRect(0, 80, 860, 559));
    QCOMPARE(windowBounds(form, window.editorBar()), QRect(0, 639, 860, 41));
    QCOMPARE(window.saveButton()->geometry(), QRect(0, 0, 130, 41));
    QCOMPARE(window.editorCloseButton()->geometry(), QRect(130, 0, 130, 41));
    // childAt() gives the innermost child at a point, which for a scrolling text control is its
    // viewport and not the control itself.
    QCOMPARE(window.contentArea()->childAt(10, 10), window.engineListEdit()->viewport());
}

void TestMainWindow::hiddenControlsTakeNoSpace()
{
    FormFixture window;
    window.createForm();
    // The hidden template and command buttons sit among the left-docked buttons.
    QVERIFY(window.defaultEngine()->isHidden());
    // isHidden() is asked rather than isVisible(), as a control in a window not yet shown is not
    // visible either way; isHidden() tells whether the control itself was hidden.
    QVERIFY(window.rebuildGridCommand()->isHidden());
    QVERIFY(window.applyThemeCommand()->isHidden());
    // With "?" out of the row, the buttons of 142 are the last ones before the template button,
    // which the position at the end of this test relies on.
    window.helpButton()->hide();
    QCOMPARE(window.editButton()->geometry().x(), 0);
    window.editButton()->hide();
    QCOMPARE(window.colorButton()->geometry().x(), 0);
    // With Edit gone, Color moves to 0 and Folder to 142: one button's width closes up, and it
    // opens again when Edit is shown.
    QCOMPARE(window.folderButton()->geometry().x(), 142);
    window.editButton()->show();
    QCOMPARE(window.colorButton()->geometry().x(), 142);
    // A shown template button takes its place by its current position.
    window.defaultEngine()->show();
    // Edit, Color, Folder and Page end at 4 x 142 = 568, and the template button, 60 wide, starts
    // there.
    QCOMPARE(window.defaultEngine()->geometry(), QRect(568, 0, 60, 40));
}

// What a screen reader says for each control: the two given here word for word, every
// other one at least something.
void TestMainWindow::everyControlHasAReadableName_data()
{
    QTest::addColumn<Role>("control");
    QTest::addColumn<QString>("readableName");
    QTest::newRow("title bar") << role<&FormFixture::titleBar> << QString();
    QTest::newRow("Edit") << role<&FormFixture::editButton> << QString();
    QTest::newRow("Color") << role<&FormFixture::colorButton> << QString();
    QTest::newRow("Page") << role<&FormFixture::pageButton> << QString();
    QTest::newRow("Folder") << role<&FormFixture::folderButton> << QStringLiteral("Folder");
    QTest::newRow("?") << role<&FormFixture::helpButton> << QString();
    QTest::newRow("x") << role<&FormFixture::closeButton> << QStringLiteral("Close window");
    QTest::newRow("-") << role<&FormFixture::minimiseButton> << QString();
    QTest::newRow("<") << role<&FormFixture::zoomOutButton> << QString();
    QTest::newRow(">") << role<&FormFixture::zoomInButton> << QString();
    // These three are hidden after creation, yet they are held to the same rule as the visible
    // controls: the name is a property of the control and does not depend on its being shown.
    QTest::newRow("default engine") << role<&FormFixture::defaultEngine> << QString();
    QTest::newRow("rebuild grid command") << role<&FormFixture::rebuildGridCommand> << QString();
    QTest::newRow("apply theme command") << role<&FormFixture::applyThemeCommand> << QString();
    QTest::newRow("client area") << role<&FormFixture::clientArea> << QString();
    QTest::newRow("right content area") << role<&FormFixture::listArea> << QString();
    QTest::newRow("left content area") << role<&FormFixture::contentArea> << QString();
    QTest::newRow("search bar") << role<&FormFixture::searchBar> << QString();
    QTest::newRow("query box") << role<&FormFixture::queryBox> << QString();
    QTest::newRow("clear") << role<&FormFixture::clearButton> << QString();
    QTest::newRow("go") << role<&FormFixture::goButton> << QString();
    QTest::newRow("indicator") << role<&FormFixture::layoutIndicator> << QString();
    QTest::newRow("suggestions") << role<&FormFixture::suggestionList> << QString();
    QTest::newRow("history") << role<&FormFixture::historyList> << QString();
    QTest::newRow("editor") << role<&FormFixture::editor> << QString();
    QTest::newRow("grid area") << role<&FormFixture::gridArea> << QString();
    QTest::newRow("editor bar") << role<&FormFixture::editorBar> << QString();
    QTest::newRow("engine list") << role<&FormFixture::engineListEdit> << QString();
    QTest::newRow("Save") << role<&FormFixture::saveButton> << QString();
    QTest::newRow("editor Close") << role<&FormFixture::editorCloseButton> << QString();
}

void TestMainWindow::everyControlHasAReadableName()
{
    QFETCH(Role, control);
    QFETCH(QString, readableName);
    FormFixture window;
    window.createForm();
    // accessibleName() returns just the property set on the widget, not a text that an
    // accessibility interface might derive from a caption, so a control without a name of its own
    // fails here.
    const QString name = control(window)->accessibleName();
    QVERIFY(!name.isEmpty());
    if (!readableName.isEmpty())
        QCOMPARE(name, readableName);
}

void TestMainWindow::windowIsBorderlessAndCarriesItsNameAndTitle()
{
    FormFixture window;
    TForm1 &form = window.createForm();
    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Tarvolin"));
    // Just the one bit is tested, so the window may carry other flags beside it.
    QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
}

void TestMainWindow::laterControlsLieInFront()
{
    FormFixture window;
    window.createForm();
    // The window is shown here, so both lists are tested in the state a user meets them.
    QVERIFY(window.show(Shown::Exposed));
    QCOMPARE(window.listArea()->childAt(5, 5), window.historyList()->viewport());
    window.suggestionList()->show();
    // show() does not change the stacking order, so the suggestions appear behind the history and
    // the front child stays the same. Hiding the history is what uncovers them.
    QCOMPARE(window.listArea()->childAt(5, 5), window.historyList()->viewport());
    window.historyList()->hide();
    QCOMPARE(window.listArea()->childAt(5, 5), window.suggestionList()->viewport());
    QCOMPARE(window.contentArea()->childAt(5, 5), window.gridArea());
}

// No engine list is written here, and the grid area is no stop on the way round; with an engine it
// is one, as tabReachesTheSuggestionsWhileTheyShow() shows.
void TestMainWindow::onlyTextControlsTakeTheFocusInTabOrder()
{
    FormFixture window;
    TForm1 &form = window.createForm();
    for (Panel *panel : form.findChildren<Panel *>())
        QCOMPARE(panel->focusPolicy(), Qt::NoFocus);
    form.show();
    // QApplication::focusWidget() reports a widget of the active window, so the focus checks below
    // would see nothing before the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    window.queryBox()->setFocus();
    // Tab from the query box goes round to the history list, skipping the closed editor
    // and the suggestions hidden behind the history.
    QTest::keyClick(window.queryBox(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.historyList());
    // keyClick() delivers to the widget it is given, not to the one with the focus. Each Tab is
    // therefore sent to the widget just found to have the focus.
    QTest::keyClick(window.historyList(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.queryBox());
}

void TestMainWindow::tabReachesTheSuggestionsWhileTheyShow()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("apple pie")});
    QVERIFY(window.start(Shown::Active));
    // Three letters that match the stored entry are enough to swap the history for the
    // suggestions, so the next Tab has another list to reach.
    window.type(QStringLiteral("app"));
    QVERIFY(!window.historyShown());

    QTest::keyClick(window.queryBox(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.suggestionList());
    // On to the query box by way of the engine buttons, which stand just before it.
    QTest::keyClick(window.suggestionList(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.gridArea());
    QTest::keyClick(window.gridArea(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.queryBox());
}

// No event loop turn lies between setting a colour and reading the palettes, so a change that was
// merely posted for later would fail.
void TestMainWindow::controlsFollowTheirParentsColourAtOnce()
{
    FormFixture window;
    TForm1 &form = window.createForm();
    const QColor defaultColor(82, 24, 24);
    QCOMPARE(window.editButton()->palette().color(QPalette::Window), defaultColor);
    QCOMPARE(window.historyList()->palette().color(QPalette::Base), defaultColor);
    QCOMPARE(window.editButton()->palette().color(QPalette::WindowText), QColor(201, 201, 201));
    // White has the same value in either byte order, so this step shows that the change arrives,
    // not how the number is read; the last step of the test does that.
    form.setWindowColor(0x00FFFFFF);
    QCOMPARE(window.editButton()->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(window.engineListEdit()->palette().color(QPalette::Base), QColor(Qt::white));
    // The search bar has its own colour; its buttons and the query box follow it.
    QCOMPARE(window.goButton()->palette().color(QPalette::Window), defaultColor);
    QCOMPARE(window.queryBox()->palette().color(QPalette::Base), defaultColor);
    setOwnColor(window.searchBar(), 0x00000000);
    QCOMPARE(window.goButton()->palette().color(QPalette::Window), QColor(Qt::black));
    // Own and following fonts.
    QCOMPARE(window.editButton()->font().pixelSize(), 17);
    QCOMPARE(window.closeButton()->font().pixelSize(), 24);
    QCOMPARE(window.goButton()->font().pixelSize(), 24);
    QCOMPARE(window.queryBox()->font().pixelSize(), 25);
    QCOMPARE(window.gridArea()->font().pixelSize(), 19);
    QCOMPARE(window.historyList()->font().pixelSize(), 17);
    // Following the parent again is unsetting the own colour, not copying it.
    setOwnColor(window.editButton(), 0x002C4DBE);
    setOwnColor(window.editButton(), std::nullopt);
    // The lowest byte is red: 0x00000080 gives QColor(128, 0, 0). Had the unset above copied the
    // parent's colour, the button would have kept white from before and the comparison would fail.
    form.setWindowColor(0x00000080);
    QCOMPARE(window.editButton()->palette().color(QPalette::Window), QColor(128, 0, 0));
}

// The offscreen platform's one screen is 800 x 800 pixels, all of it work area: the
// window is centred in it, and its left edge, which would lie outside, is raised to
// the desktop's.
void TestMainWindow::windowAppearsCentredOnThePrimaryScreen()
{
    // A precondition of the numbers below: on another platform or screen size the test stops here,
    // before the position is judged.
    const QScreen *screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->availableGeometry(), QRect(0, 0, 800, 800));
    QCOMPARE(screen->virtualGeometry(), QRect(0, 0, 800, 800));
    FormFixture window;
    // Across, (800 - 1200) / 2 = -200 is raised to 0; down, (800 - 680) / 2 = 60 stands as it is.
    QCOMPARE(window.createForm().pos(), QPoint(0, 60));
}

// Each surface is paired with a different button, as the left, the right and the middle one all
// arm a drag.
void TestMainWindow::dragSurfacesMoveTheWindowWithThePointer_data()
{
    QTest::addColumn<Role>("surface");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("bare title bar, left") << role<&FormFixture::titleBar> << Qt::LeftButton;
    QTest::newRow("bare grid area, right") << role<&FormFixture::gridArea> << Qt::RightButton;
    QTest::newRow("window itself, middle") << role<&FormFixture::mainWindow> << Qt::MiddleButton;
}

void TestMainWindow::dragSurfacesMoveTheWindowWithThePointer()
{
    QFETCH(Role, surface);
    QFETCH(Qt::MouseButton, button);
    FormFixture window;
    TForm1 &form = window.createForm();
    QWidget *target = surface(window);
    form.move(100, 100);
    // In the title bar x = 700 lies between "?", which ends at 639, and "<", which starts at 916,
    // so the point is bare. The press goes straight to the target, so for the window itself it
    // does not matter which child covers the point.
    QTest::mousePress(target, button, {}, QPoint(700, 20));
    QVERIFY(form.isDragArmed());
    // Taken before the window moves; the same local point would map elsewhere afterwards.
    const QPoint pressed = target->mapToGlobal(QPoint(700, 20));
    movePointer(target, pressed + QPoint(-30, 45), button);
    QCOMPARE(form.pos(), QPoint(70, 145));
    // The offset counts from the press and not from the last move: 100 + 5 = 105 and 100 - 5 = 95.
    // Added to the position after the first move it would have given 75 and 140.
    movePointer(target, pressed + QPoint(5, -5), button);
    QCOMPARE(form.pos(), QPoint(105, 95));
    QTest::mouseRelease(target, button, {}, QPoint(700, 20));
    QVERIFY(!form.isDragArmed());
    // After the release a far move with no button held must leave the window where it is.
    movePointer(target, pressed + QPoint(300, 300), Qt::NoButton);
    QCOMPARE(form.pos(), QPoint(105, 95));
}

void TestMainWindow::pressesOnControlsNeverArmADrag_data()
{
    QTest::addColumn<Role>("control");
    QTest::newRow("Edit") << role<&FormFixture::editButton>;
    QTest::newRow("?") << role<&FormFixture::helpButton>;
    QTest::newRow(">") << role<&FormFixture::zoomInButton>;
    QTest::newRow("search bar") << role<&FormFixture::searchBar>;
    QTest::newRow("indicator") << role<&FormFixture::layoutIndicator>;
    QTest::newRow("go") << role<&FormFixture::goButton>;
    QTest::newRow("query box") << role<&FormFixture::queryBox>;
    QTest::newRow("history") << role<&FormFixture::historyList>;
    QTest::newRow("editor bar") << role<&FormFixture::editorBar>;
    QTest::newRow("Save") << role<&FormFixture::saveButton>;
}

// Qt passes a mouse press that a widget does not accept on to its parent, so a control has to keep
// its presses from reaching a drag surface below it. The editor is opened for the sake of the rows
// for its bar and Save.
void TestMainWindow::pressesOnControlsNeverArmADrag()
{
    QFETCH(Role, control);
    FormFixture window;
    TForm1 &form = window.createForm();
    form.show();
    window.editor()->show();
    window.editor()->raise();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget *widget = control(window);
    // In a scrolling control it is the viewport that receives the mouse, so the press goes there;
    // for the other controls the cast gives null and the widget itself is used.
    if (auto *view = qobject_cast<QAbstractScrollArea *>(widget))
        widget = view->viewport();
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!form.isDragArmed());
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(5, 5));
}

void TestMainWindow::helpBoxShowsElevenLinesJoinedByCarriageReturns()
{
    FormFixture window;
    TForm1 &form = window.createForm();
    // The press alone brings up the box; no release is sent.
    QTest::mousePress(window.helpButton(), Qt::LeftButton);
    QCOMPARE(window.services.messages.size(), 1);
    // The rule is twenty dashes. Ten carriage returns join the eleven lines, two of them in a row
    // around the empty third line.
    const QString rule(20, QChar(0x2014));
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
    // The text is built from the window's size at the time of the call, so a resize changes the
    // line with the size.
    form.resize(1000, 500);
    QVERIFY(form.helpText().contains(QStringLiteral("\r1000 x 500\r")));
}

void TestMainWindow::rightButtonOnCloseClosesTheWindow()
{
    FormFixture window;
    TForm1 &form = window.createForm();
    QVERIFY(window.show(Shown::Exposed));
    QTest::mousePress(window.closeButton(), Qt::RightButton);
    QVERIFY(!form.isVisible());
    // The shutdown ran: it writes the settings and the history.
    QVERIFY(QFileInfo::exists(window.settingsPath()));
    QVERIFY(QFileInfo::exists(window.historyPath()));
}

// The fixture records what is opened, and the whole list is compared, so a second opening would
// fail as well. The middle button is used here, where the manual's test uses the left.
void TestMainWindow::folderOpensTheFileFolder()
{
    FormFixture window;
    window.createForm();
    QTest::mousePress(window.folderButton(), Qt::MiddleButton);
    QCOMPARE(window.services.opened, QStringList{window.dir.path()});
}

void TestMainWindow::pageOpensTheManualInTheFileFolder_data()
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
    QTest::newRow("a folder in its place") << "program"
                                           << "folder" << false;
}

void TestMainWindow::pageOpensTheManualInTheFileFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, manual);
    QFETCH(bool, opens);

    FormFixture window;
    // The folder and the manual are put in place before the form is created. In the row "none"
    // neither branch below runs, so no manual is there.
    QVERIFY(window.useFileFolder(folder));
    if (manual == u"file")
        QVERIFY(window.writeFileBytes(QStringLiteral("manual.html"), "<!DOCTYPE html>\n"));
    else if (manual == u"folder")
        QVERIFY(window.replaceByDirectory(QStringLiteral("manual.html")));
    window.createForm();

    QTest::mousePress(window.pageButton(), Qt::LeftButton);

    // Spaces and "#" are percent-encoded, so the address names the file and nothing else.
    QString expected =
        QStringLiteral("file://") + window.fileFolder() + QStringLiteral("/manual.html");
    // The folder "my programs #1" becomes "my%20programs%20%231". A bare "#" would begin a
    // fragment and cut the path short.
    expected.replace(QStringLiteral(" "), QStringLiteral("%20"));
    expected.replace(QStringLiteral("#"), QStringLiteral("%23"));
    // A missing manual, or a folder of that name, opens nothing and reports no error.
    QCOMPARE(window.services.opened, opens ? QStringList{expected} : QStringList());
    QVERIFY(window.services.errors.isEmpty());
}

void TestMainWindow::startupTimerRunsOnceFromCreation()
{
    FormFixture window;
    window.createForm(FormFixture::StartupTimer::Running);
    QTimer *timer = window.startupTimer();
    // No event loop turn has passed since creation, so the timer cannot have fired yet; its stop
    // and the indicator's caption come with the first run.
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 20);
    QTRY_VERIFY(!timer->isActive());
    QCOMPARE(window.layoutIndicator()->caption(), QStringLiteral("EN"));
}

void TestMainWindow::laterStartBringsTheWindowForwardWithTheQuerySelected_data()
{
    QTest::addColumn<QString>("away");

    QTest::newRow("minimised") << QStringLiteral("minimised");
    QTest::newRow("behind another window") << QStringLiteral("behind");
    QTest::newRow("engine list editor in use") << QStringLiteral("editor");
}

void TestMainWindow::laterStartBringsTheWindowForwardWithTheQuerySelected()
{
    QFETCH(QString, away);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("older"), QStringLiteral("oldest")});
    QVERIFY(window.start(Shown::Active));
    TForm1 &form = *window.form;
    window.type(QStringLiteral("weather"));
    // The cursor is put inside the word with nothing selected, so the selection found at the end
    // must come from comeForward().
    window.queryBox()->setCursorPosition(3);
    QTest::mousePress(window.zoomInButton(), Qt::LeftButton);
    // Declared outside the branches so that the other window stays open while the form is called
    // forward.
    QWidget other;
    if (away == "minimised") {
        form.showMinimized();
        QTRY_VERIFY(form.isMinimized());
    } else if (away == "behind") {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    } else {
        QTest::mousePress(window.editButton(), Qt::LeftButton);
        window.engineListEdit()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window.engineListEdit()));
    }
    // The state is taken after the window was sent away, so the comparisons at the end show what
    // comeForward() alone changes. In the editor row this includes that the editor stays open,
    // though the focus leaves it.
    const QRect geometry = form.geometry();
    const TColor color = form.windowColor();
    const QStringList history = window.history();
    const bool editorShown = window.editor()->isVisible();

    form.comeForward("launcher-1_TIME77");

    // The window is no longer minimised when the call returns, while activation and focus arrive
    // through events and are waited for.
    QVERIFY(!form.isMinimized());
    QCOMPARE(window.services.activations.size(), 1);
    QCOMPARE(window.services.activations.first().window, &form);
    QCOMPARE(window.services.activations.first().startupId, QByteArray("launcher-1_TIME77"));
    QTRY_VERIFY(form.isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window.queryBox()));
    // The query is as it was, selected whole for the next one.
    QCOMPARE(window.query(), QStringLiteral("weather"));
    QCOMPARE(window.queryBox()->selectedText(), QStringLiteral("weather"));
    // The selection ends behind the last of the seven letters.
    QCOMPARE(window.queryBox()->cursorPosition(), 7);
    QCOMPARE(form.geometry(), geometry);
    QCOMPARE(form.windowColor(), color);
    QCOMPARE(window.history(), history);
    QCOMPARE(window.editor()->isVisible(), editorShown);
}

void TestMainWindow::laterStartBringsAnOpenModalBoxForward()
{
    FormFixture window;
    QVERIFY(window.show(Shown::Active));
    // The box is a child of the form but lives on the stack. Declared after the fixture, it is
    // destroyed first and takes itself off the form's children; the other order would have the
    // form delete it.
    QDialog box(window.form.get());
    box.setModal(true);
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));

    window.form->comeForward(QByteArray());

    QCOMPARE(window.services.activations.size(), 1);
    // A modal box blocks input to the window behind it, so the activation has to go to the box and
    // not to the form.
    QCOMPARE(window.services.activations.first().window, &box);
    QVERIFY(box.isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&box));
}

// The macro supplies main() with a QApplication. As the test class is declared in this source
// file, its moc output is included below.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
