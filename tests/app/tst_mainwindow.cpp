#include "app/ownstyle.h"
#include "app/tform1.h"
#include "common/formfixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Tarvolin;

namespace {

// A control's bounds in window coordinates.
QRect windowBounds(const TForm1 &form, const QWidget *control)
{
    return QRect(control->mapTo(&form, QPoint(0, 0)), control->size());
}

} // namespace

class TestMainWindow final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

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
    void pageOpensTheHomePage();
    void startupTimerRunsOnceFromCreation();

private:
    std::unique_ptr<FormFixture> fixture_;
    // The fixture's window.
    TForm1 *form_ = nullptr;
};

void TestMainWindow::init()
{
    fixture_ = std::make_unique<FormFixture>(FormFixture::Later{});
    QVERIFY(fixture_->dir.isValid());
    form_ = &fixture_->createForm();
}

void TestMainWindow::cleanup()
{
    form_ = nullptr;
    fixture_.reset();
}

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
    QTest::newRow("query box") << "Edit1" << QRect(213, 40, 987, 40);
    QTest::newRow("left content area") << "Panel22" << QRect(0, 80, 860, 600);
    QTest::newRow("grid area") << "Panel23" << QRect(0, 80, 860, 600);
    QTest::newRow("right content area") << "Panel27" << QRect(860, 80, 340, 600);
    QTest::newRow("history") << "ListBox1" << QRect(860, 80, 340, 600);
    QTest::newRow("suggestions") << "ListBox2" << QRect(860, 80, 340, 600);
}

void TestMainWindow::designBoundsPlaceEveryControl()
{
    QFETCH(QString, name);
    QFETCH(QRect, bounds);
    QCOMPARE(form_->size(), QSize(1200, 680));
    const auto *control = form_->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(windowBounds(*form_, control), bounds);
}

void TestMainWindow::editorCoversTheGridWhenShown()
{
    form_->Panel12->show();
    form_->Panel12->raise();
    QCOMPARE(windowBounds(*form_, form_->Panel12), QRect(0, 80, 860, 600));
    QCOMPARE(windowBounds(*form_, form_->Memo1), QRect(0, 80, 860, 559));
    QCOMPARE(windowBounds(*form_, form_->Panel19), QRect(0, 639, 860, 41));
    QCOMPARE(form_->Panel15->geometry(), QRect(0, 0, 130, 41));
    QCOMPARE(form_->Panel2->geometry(), QRect(130, 0, 130, 41));
    QCOMPARE(form_->Panel22->childAt(10, 10), form_->Memo1->viewport());
}

void TestMainWindow::hiddenControlsTakeNoSpace()
{
    // The hidden template and command buttons sit among the left-docked buttons.
    QVERIFY(form_->Panel1->isHidden());
    QVERIFY(form_->Panel18->isHidden());
    QVERIFY(form_->Panel20->isHidden());
    form_->Panel13->hide();
    QCOMPARE(form_->Panel10->geometry().x(), 0);
    form_->Panel10->hide();
    QCOMPARE(form_->Panel5->geometry().x(), 0);
    QCOMPARE(form_->Panel28->geometry().x(), 142);
    form_->Panel10->show();
    QCOMPARE(form_->Panel5->geometry().x(), 142);
    // A shown template button takes its place by its current position.
    form_->Panel1->show();
    QCOMPARE(form_->Panel1->geometry(), QRect(568, 0, 60, 40));
}

void TestMainWindow::everyControlCarriesItsNameAndAReadableName()
{
    const QStringList names = {"Panel14", "Panel10", "Panel5",  "Panel11",  "Panel28",  "Panel13",
                               "Panel4",  "Panel9",  "Panel7",  "Panel6",   "Panel1",   "Panel18",
                               "Panel20", "Panel3",  "Panel27", "Panel22",  "Panel16",  "Edit1",
                               "Panel17", "Panel21", "Panel24", "ListBox2", "ListBox1", "Panel12",
                               "Panel23", "Panel19", "Memo1",   "Panel15",  "Panel2"};
    for (const QString &name : names) {
        const auto *control = form_->findChild<QWidget *>(name);
        QVERIFY2(control, qPrintable(name));
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(name));
    }
    QCOMPARE(form_->Panel28->accessibleName(), QStringLiteral("Folder"));
    QCOMPARE(form_->Panel4->accessibleName(), QStringLiteral("Close"));
    QCOMPARE(form_->objectName(), QStringLiteral("Form1"));
    QCOMPARE(form_->windowTitle(), QStringLiteral("Tarvolin"));
    QVERIFY(form_->windowFlags() & Qt::FramelessWindowHint);
}

void TestMainWindow::laterControlsLieInFront()
{
    QVERIFY(fixture_->showExposed());
    QCOMPARE(form_->Panel27->childAt(5, 5), form_->ListBox1->viewport());
    form_->ListBox1->hide();
    QCOMPARE(form_->Panel27->childAt(5, 5), form_->ListBox2->viewport());
    QCOMPARE(form_->Panel22->childAt(5, 5), form_->Panel23);
}

void TestMainWindow::onlyTextControlsTakeTheFocusInTabOrder()
{
    for (Panel *panel : form_->findChildren<Panel *>())
        QCOMPARE(panel->focusPolicy(), Qt::NoFocus);
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    form_->Edit1->setFocus();
    // Tab from the query box goes round to the history list, skipping the closed editor.
    QTest::keyClick(form_->Edit1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->ListBox1);
    QTest::keyClick(form_->ListBox1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->ListBox2);
    QTest::keyClick(form_->ListBox2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->Edit1);
}

void TestMainWindow::controlsFollowTheirParentsColourAtOnce()
{
    const QColor defaultColor(82, 24, 24);
    QCOMPARE(form_->Panel10->palette().color(QPalette::Window), defaultColor);
    QCOMPARE(form_->ListBox1->palette().color(QPalette::Base), defaultColor);
    QCOMPARE(form_->Panel10->palette().color(QPalette::WindowText), QColor(201, 201, 201));
    form_->setWindowColor(0x00FFFFFF);
    QCOMPARE(form_->Panel10->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(form_->Memo1->palette().color(QPalette::Base), QColor(Qt::white));
    // The search bar has its own colour; its buttons and the query box follow it.
    QCOMPARE(form_->Panel21->palette().color(QPalette::Window), defaultColor);
    QCOMPARE(form_->Edit1->palette().color(QPalette::Base), defaultColor);
    setOwnColor(form_->Panel16, 0x00000000);
    QCOMPARE(form_->Panel21->palette().color(QPalette::Window), QColor(Qt::black));
    // Own and following fonts.
    QCOMPARE(form_->Panel10->font().pixelSize(), 17);
    QCOMPARE(form_->Panel4->font().pixelSize(), 24);
    QCOMPARE(form_->Panel21->font().pixelSize(), 24);
    QCOMPARE(form_->Edit1->font().pixelSize(), 25);
    QCOMPARE(form_->Panel23->font().pixelSize(), 19);
    QCOMPARE(form_->ListBox1->font().pixelSize(), 17);
    // Following the parent again is unsetting the own colour, not copying it.
    setOwnColor(form_->Panel10, 0x002C4DBE);
    setOwnColor(form_->Panel10, std::nullopt);
    form_->setWindowColor(0x00000080);
    QCOMPARE(form_->Panel10->palette().color(QPalette::Window), QColor(128, 0, 0));
}

void TestMainWindow::windowAppearsCentredOnThePrimaryScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    QCOMPARE(form_->pos(),
             initialWindowPosition(QSize(1200, 680), screen->geometry(),
                                   screen->availableGeometry(), screen->virtualGeometry()));
}

void TestMainWindow::dragSurfacesMoveTheWindowWithThePointer_data()
{
    QTest::addColumn<QString>("surface");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("bare title bar, left") << "Panel14" << Qt::LeftButton;
    QTest::newRow("bare grid area, right") << "Panel23" << Qt::RightButton;
    QTest::newRow("window itself, middle") << "Form1" << Qt::MiddleButton;
}

void TestMainWindow::dragSurfacesMoveTheWindowWithThePointer()
{
    QFETCH(QString, surface);
    QFETCH(Qt::MouseButton, button);
    QWidget *target = surface == u"Form1" ? form_ : form_->findChild<QWidget *>(surface);
    form_->move(100, 100);
    QTest::mousePress(target, button, {}, QPoint(700, 20));
    QVERIFY(form_->isDragArmed());
    const QPoint pressed = target->mapToGlobal(QPoint(700, 20));
    form_->FormMouseMove(target, pressed + QPoint(-30, 45));
    QCOMPARE(form_->pos(), QPoint(70, 145));
    form_->FormMouseMove(target, pressed + QPoint(5, -5));
    QCOMPARE(form_->pos(), QPoint(105, 95));
    QTest::mouseRelease(target, button, {}, QPoint(700, 20));
    QVERIFY(!form_->isDragArmed());
    form_->FormMouseMove(target, pressed + QPoint(300, 300));
    QCOMPARE(form_->pos(), QPoint(105, 95));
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
    form_->show();
    form_->Panel12->show();
    form_->Panel12->raise();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    auto *widget = form_->findChild<QWidget *>(control);
    QVERIFY(widget);
    if (auto *view = qobject_cast<QAbstractScrollArea *>(widget))
        widget = view->viewport();
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!form_->isDragArmed());
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(5, 5));
}

void TestMainWindow::helpBoxShowsElevenLinesJoinedByCarriageReturns()
{
    QTest::mousePress(form_->Panel13, Qt::LeftButton);
    QCOMPARE(fixture_->services.messages.size(), 1);
    const QString rule(20, QChar(0x2014));
    const QString expected = rule + QStringLiteral("\rTarvolin 5.2\r\r1200 x 680\r") + rule +
                             QStringLiteral("\rYou can use search field as an address bar."
                                            "\rLeft click = search."
                                            "\rRight click = paste from clipboard + seach."
                                            "\rArrows UP/DOWN while typing = autocomplete "
                                            "from history."
                                            "\rESC = clear search field.\r") +
                             rule;
    QCOMPARE(fixture_->services.messages.first().text, expected);
    QCOMPARE(fixture_->services.messages.first().title, QGuiApplication::applicationDisplayName());
    form_->resize(1000, 500);
    QVERIFY(form_->helpText().contains(QStringLiteral("\r1000 x 500\r")));
}

void TestMainWindow::rightButtonOnCloseClosesTheWindow()
{
    QVERIFY(fixture_->showExposed());
    QTest::mousePress(form_->Panel4, Qt::RightButton);
    QVERIFY(!form_->isVisible());
    // The shutdown ran: it writes the settings and the history.
    QVERIFY(QFileInfo::exists(fixture_->settingsPath()));
    QVERIFY(QFileInfo::exists(fixture_->historyPath()));
}

void TestMainWindow::folderOpensTheProgramDirectory()
{
    QTest::mousePress(form_->Panel28, Qt::MiddleButton);
    QCOMPARE(fixture_->services.opened, QStringList{fixture_->dir.path()});
}

void TestMainWindow::pageOpensTheHomePage()
{
    QTest::mousePress(form_->Panel11, Qt::LeftButton);
    QCOMPARE(fixture_->services.opened.size(), 1);
    QVERIFY(fixture_->services.opened.first().startsWith(u"https://"));
}

void TestMainWindow::startupTimerRunsOnceFromCreation()
{
    FakeDesktopServices services;
    TForm1 form(services, fixture_->dir.path());
    QVERIFY(form.Timer1->isActive());
    QCOMPARE(form.Timer1->interval(), 20);
    QTRY_VERIFY(!form.Timer1->isActive());
    QCOMPARE(form.Panel24->caption(), QStringLiteral("EN"));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
