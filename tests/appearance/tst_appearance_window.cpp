/*
 * Drives a real program window with Qt events and direct handler calls, and checks its theme
 * colours, colour dialog, hover effect, saved settings and keyboard layout indicator. Each test
 * builds a StartedForm, which first lays out the files and creates the window only in start();
 * layouts must be set before that call, while a dialog answer is set just before the dialog opens.
 * Colours are checked in two ways: what a control holds as its own, compared as text, and what it
 * shows through its palette or in grabbed pixels. Engine buttons are held in QPointers, because
 * applying the theme replaces them. The tests share only the application palette that initTestCase
 * installs.
 */
#include "app/ownstyle.h"
#include "app/tform1.h"
#include "appearance/theme.h"
#include "common/formfixture.h"
#include "textfiles/textlistfile.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QPointer>
#include <QTest>

#include <algorithm>

using namespace Tarvolin;

namespace {

// The value lies above the largest positive signed 32-bit number, so it needs a cast; brace
// initialisation, as used for the smaller constants, would be rejected as narrowing.
constexpr TColor btnFace = static_cast<TColor>(0xFF00000Fu);
// The button colour of the palette the tests install: red 0x30, green 0x60, blue 0x90.
const QColor buttonColor(0x30, 0x60, 0x90);
// HoverColor as Qt should show it. QColor takes red, green, blue, while a TColor keeps red in its
// lowest byte, so this same colour reads 0x002C4DBE as a TColor.
const QColor hoverShown(0xBE, 0x4D, 0x2C);

// One engine per line, the button name before the bar and the search address after it. Tests
// compare the size of the grid with the size of this list, so lines can be added without touching
// them.
const QStringList engineLines = {QStringLiteral("Web|https://web.example/search?q="),
                                 QStringLiteral("Wiki|https://wiki.example/?s=")};
// Same order as captions() returns, so the two lists can be compared directly.
const QStringList defaultCaptions = {QStringLiteral("Color"), QStringLiteral("Edit"),
                                     QStringLiteral("Page"),  QStringLiteral("Save"),
                                     QStringLiteral("Close"), QStringLiteral("Folder")};

using ButtonList = QList<QPointer<EngineButton>>;

// Collects the six captions in the order in which the settings file stores them: Color, Edit,
// Page, Save, Close, Folder. The panel numbers do not follow that order, so keep this list and the
// expected lists in step.
QStringList captions(const TForm1 &form)
{
    return {form.Panel5->caption(),  form.Panel10->caption(), form.Panel11->caption(),
            form.Panel15->caption(), form.Panel2->caption(),  form.Panel28->caption()};
}

// A control's own colour as text, so that a failure shows both values.
QString own(std::optional<TColor> color)
{
    // A control without a colour of its own gives a text that no colour can produce, so it never
    // compares equal to an expected colour by accident.
    return color ? ColorToText(*color) : QStringLiteral("(follows its parent)");
}

// Overload for the expected side of a comparison: both sides go through ColorToText and a mismatch
// prints, for instance, $00131313 rather than a decimal number.
QString own(TColor color)
{
    return ColorToText(color);
}

// Qt widgets take over palette entries from their parents, so this gives the effective colour even
// where ownColor() finds none. That is how the tests tell following a parent apart from holding a
// copy of its colour.
QColor shown(const QWidget *control, QPalette::ColorRole role)
{
    return control->palette().color(role);
}

// A pixel near the top left corner, clear of the centred caption.
QColor backgroundPixel(QWidget *control)
{
    // grab() renders the control into a pixmap, so this sees what the paint code really draws,
    // where shown() sees only the palette.
    return control->grab().toImage().pixelColor(1, 1);
}

// The right and bottom grid strips of an engine button, as painted; invalid when
// they differ.
QColor stripColor(EngineButton *button)
{
    // Samples the middle of the last column and the middle of the last row, away from the corner
    // where the strips meet. An invalid QColor equals no real colour, so strips that differ fail
    // any comparison with an expected one.
    const QImage image = button->grab().toImage();
    const QColor right = image.pixelColor(image.width() - 1, image.height() / 2);
    const QColor bottom = image.pixelColor(image.width() / 2, image.height() - 1);
    return right == bottom ? right : QColor();
}

// A QPointer turns null when its object is deleted, which lets a test ask about the old buttons
// after a rebuild without touching freed memory.
ButtonList guarded(const QList<EngineButton *> &buttons)
{
    ButtonList list;
    for (EngineButton *button : buttons)
        list.append(button);
    return list;
}

bool allDestroyed(const ButtonList &buttons)
{
    // True for an empty list as well, so the check means something only if the grid had buttons
    // when the list was taken.
    return std::all_of(buttons.begin(), buttons.end(), [](const auto &b) { return b.isNull(); });
}

bool allAlive(const ButtonList &buttons)
{
    return std::none_of(buttons.begin(), buttons.end(), [](const auto &b) { return b.isNull(); });
}

// Delivers the event straight to the control and returns after it has been handled. The real
// pointer does not move, so the result does not depend on where the mouse happens to be.
void enter(QWidget *control)
{
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(control, &event);
}

void leave(QWidget *control)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(control, &event);
}

// A program directory and a window that has run its start-up over it.
class StartedForm final : public FormFixture
{
public:
    // Later{} goes with leaving the window to start(): files written here, and services a test
    // fills in afterwards, are in place when start-up reads them. An empty list writes no file at
    // all, which is how a test gets a first run without settings.
    explicit StartedForm(const QStringList &settings = {}, const QStringList &engines = engineLines)
        : FormFixture(Later{})
    {
        if (!settings.isEmpty())
            writeSettings(settings);
        if (!engines.isEmpty())
            writeEngineList(engines);
    }

    // Creates the window before running its start-up, and can be called again by restart(). Tests
    // should go on with the reference returned by the latest call.
    TForm1 &start()
    {
        createForm();
        startUp();
        return *form;
    }

    // Closes the window and starts a new one over the same files.
    TForm1 &restart()
    {
        // The old window has to close before the new one starts, so that the second run reads what
        // the first one left in the files.
        form->close();
        return start();
    }
};

} // namespace

// Qt Test runs the private slots in order of declaration, with initTestCase once before the
// others. A slot whose name ends in _data fills the table for the test of the same name, which
// then runs once per row.
class TestAppearanceWindow final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void themeColoursEveryPartOfTheWindow_data();
    void themeColoursEveryPartOfTheWindow();
    void applyingTheThemeRebuildsTheGridInTheNewSearchBarColour();
    void colourDialogOpensOnAnyButtonStartingFromBlack_data();
    void colourDialogOpensOnAnyButtonStartingFromBlack();
    void cancellingTheColourDialogChangesNothing();
    void confirmingAColourAlwaysAppliesTheTheme_data();
    void confirmingAColourAlwaysAppliesTheTheme();
    void hoverShowsTheHoverColourUntilThePointerLeaves_data();
    void hoverShowsTheHoverColourUntilThePointerLeaves();
    void panelsHoveredBeforeAColourPickFollowTheNewColours();
    void hoverLeavesOtherControlsAlone_data();
    void hoverLeavesOtherControlsAlone();
    void settingsSurviveARestart_data();
    void settingsSurviveARestart();
    void layoutButtonLocksTheNextLayout();
    void doubleClickOnTheLayoutButtonAdvancesTwoLayouts();
    void modifierReleaseRefreshesTheIndicator_data();
    void modifierReleaseRefreshesTheIndicator();
};

void TestAppearanceWindow::initTestCase()
{
    // Starts from the current palette and replaces only the button colour, in the Active group.
    // The system colour clBtnFace is looked up there, so the rows that use it get a known result
    // on every desktop style.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Active, QPalette::Button, buttonColor);
    QApplication::setPalette(palette);
}

// The expected values fit one rule, worked per channel and clipped to 0 and 255. For a dark window
// the search bar is 120 lower and the fonts are 190 higher; for a light one the search bar is 150
// lower, the window and button fonts are 240 lower, and the search bar font is the window colour
// itself. With the default colour, 0x52 + 190 clips to 0xFF and 0x18 + 190 gives 0xD6, hence
// 0x00D6D6FF.
void TestAppearanceWindow::themeColoursEveryPartOfTheWindow_data()
{
    QTest::addColumn<QString>("colourText");
    QTest::addColumn<TColor>("windowColour");
    QTest::addColumn<QColor>("windowShown");
    QTest::addColumn<TColor>("searchBar");
    QTest::addColumn<TColor>("windowFont");
    QTest::addColumn<TColor>("searchBarFont");
    QTest::addColumn<TColor>("buttonFont");

    QTest::newRow("default window colour, dark")
        << "$00181852" << TColor{0x00181852} << QColor(0x52, 0x18, 0x18) << TColor{0x00000000}
        << TColor{0x00D6D6FF} << TColor{0x00D6D6FF} << TColor{0x00D6D6FF};
    // White counts as light: 255 - 150 = 105 = 0x69 for the search bar and 255 - 240 = 15 = 0x0F
    // for the window font.
    QTest::newRow("white, light") << "clWhite" << TColor{0x00FFFFFF} << QColor(0xFF, 0xFF, 0xFF)
                                  << TColor{0x00696969} << TColor{0x000F0F0F} << TColor{0x00FFFFFF}
                                  << TColor{0x000F0F0F};
    // This row and the next sit on either side of the limit between light and dark. At 140 both
    // 140 - 150 and 140 - 240 fall below zero and clip to black.
    QTest::newRow("grey 140, light")
        << "$008C8C8C" << TColor{0x008C8C8C} << QColor(0x8C, 0x8C, 0x8C) << TColor{0x00000000}
        << TColor{0x00000000} << TColor{0x008C8C8C} << TColor{0x00000000};
    // One step darker flips every shade: 139 - 120 = 19 = 0x13 for the search bar, and 139 + 190
    // clips to white for the fonts.
    QTest::newRow("grey 139, dark")
        << "$008B8B8B" << TColor{0x008B8B8B} << QColor(0x8B, 0x8B, 0x8B) << TColor{0x00131313}
        << TColor{0x00FFFFFF} << TColor{0x00FFFFFF} << TColor{0x00FFFFFF};
    // Brightness of the raw bytes says dark; the shades come from the button colour.
    QTest::newRow("clBtnFace, dark from the palette")
        << "clBtnFace" << btnFace << buttonColor << TColor{0x00180000} << TColor{0x00FFFFEE}
        << TColor{0x00FFFFEE} << TColor{0x00FFFFEE};
}

void TestAppearanceWindow::themeColoursEveryPartOfTheWindow()
{
    QFETCH(QString, colourText);
    QFETCH(TColor, windowColour);
    QFETCH(QColor, windowShown);
    QFETCH(TColor, searchBar);
    QFETCH(TColor, windowFont);
    QFETCH(TColor, searchBarFont);
    QFETCH(TColor, buttonFont);

    // The colour comes in through the settings file, so start-up alone must read it and apply the
    // theme; nothing is clicked in this test.
    StartedForm started({QStringLiteral("Color1=") + colourText});
    TForm1 &form = started.start();
    // The window keeps the value as it was given: clBtnFace stays a system colour here and becomes
    // a screen colour only where it is shown.
    QCOMPARE(form.windowColor(), windowColour);

    // The seven targets.
    QCOMPARE(own(ownColor(form.Panel16)), own(searchBar));
    QCOMPARE(own(ownFontColor(&form)), own(windowFont));
    QCOMPARE(own(ownFontColor(form.Panel16)), own(searchBarFont));
    QCOMPARE(own(ownFontColor(form.Edit1)), own(searchBarFont));
    QCOMPARE(own(ownFontColor(form.Panel23)), own(buttonFont));
    QCOMPARE(own(ownFontColor(form.Panel4)), own(buttonFont));
    QCOMPARE(own(ownFontColor(form.Panel9)), own(buttonFont));

    // What the controls that follow their parents show.
    QCOMPARE(shown(&form, QPalette::Window), windowShown);
    // Panel10 stands for the panels without a colour of their own, which must take both background
    // and text from the window.
    QCOMPARE(shown(form.Panel10, QPalette::Window), windowShown);
    QCOMPARE(shown(form.Panel10, QPalette::WindowText),
             toQColor(windowFont, QGuiApplication::palette()));
    QCOMPARE(shown(form.Panel4, QPalette::WindowText),
             toQColor(buttonFont, QGuiApplication::palette()));
    QCOMPARE(shown(form.Panel16, QPalette::Window),
             toQColor(searchBar, QGuiApplication::palette()));
    // An edit field paints its background and text with the Base and Text roles, not Window and
    // WindowText, so the theme has to reach those roles too. The list and the editor below are
    // checked the same way.
    QCOMPARE(shown(form.Edit1, QPalette::Base), toQColor(searchBar, QGuiApplication::palette()));
    QCOMPARE(shown(form.Edit1, QPalette::Text),
             toQColor(searchBarFont, QGuiApplication::palette()));
    // These three buttons sit in the search bar and so show its colours, not those of the window.
    for (Panel *button : {form.Panel21, form.Panel17, form.Panel24}) {
        QCOMPARE(shown(button, QPalette::Window), toQColor(searchBar, QGuiApplication::palette()));
        QCOMPARE(shown(button, QPalette::WindowText),
                 toQColor(searchBarFont, QGuiApplication::palette()));
    }
    QCOMPARE(backgroundPixel(form.Panel21), toQColor(searchBar, QGuiApplication::palette()));
    QCOMPARE(shown(form.ListBox1, QPalette::Base), windowShown);
    QCOMPARE(shown(form.ListBox1, QPalette::Text),
             toQColor(windowFont, QGuiApplication::palette()));
    QCOMPARE(shown(form.Memo1, QPalette::Base), windowShown);
    QCOMPARE(shown(form.Memo1, QPalette::Text), toQColor(windowFont, QGuiApplication::palette()));

    // The engine buttons in W with the grid font colour, their strips in the search bar colour.
    QCOMPARE(form.engineButtons().size(), engineLines.size());
    EngineButton *engine = form.engineButtons().first();
    QCOMPARE(shown(engine, QPalette::Window), windowShown);
    QCOMPARE(shown(engine, QPalette::WindowText), toQColor(buttonFont, QGuiApplication::palette()));
    QCOMPARE(backgroundPixel(engine), windowShown);
    QCOMPARE(stripColor(engine), toQColor(searchBar, QGuiApplication::palette()));
}

// With the default colour the search bar is black, so the strips start black; after white is
// applied they must be 0x69 grey, from 255 - 150.
void TestAppearanceWindow::applyingTheThemeRebuildsTheGridInTheNewSearchBarColour()
{
    StartedForm started;
    TForm1 &form = started.start();
    const ButtonList before = guarded(form.engineButtons());
    QCOMPARE(stripColor(form.engineButtons().first()), QColor(0, 0, 0));

    form.setWindowColor(0x00FFFFFF);
    // Calls the handler that applies the theme directly. No event loop runs before the next check,
    // so the old buttons must be gone when the call returns; a pending deleteLater() would fail
    // the test.
    form.Panel20Click(form.Panel20);

    QVERIFY(allDestroyed(before));
    QCOMPARE(form.engineButtons().size(), engineLines.size());
    for (EngineButton *button : form.engineButtons()) {
        QCOMPARE(stripColor(button), QColor(0x69, 0x69, 0x69));
        QCOMPARE(backgroundPixel(button), QColor(0xFF, 0xFF, 0xFF));
    }
}

void TestAppearanceWindow::colourDialogOpensOnAnyButtonStartingFromBlack_data()
{
    QTest::addColumn<Qt::MouseButton>("button");

    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void TestAppearanceWindow::colourDialogOpensOnAnyButtonStartingFromBlack()
{
    QFETCH(Qt::MouseButton, button);

    StartedForm started({QStringLiteral("Color1=clWhite")});
    TForm1 &form = started.start();
    // The fake services return this colour from the next colour dialog.
    started.services.nextColor = QColor(0x8B, 0x8B, 0x8B);

    // Only a press is sent, without a release, so the dialog must open on the press itself.
    QTest::mousePress(form.Panel5, button);

    // The window is white, yet the dialog starts from black: its starting colour is remembered
    // separately and is not taken from the settings.
    QCOMPARE(started.services.colorDialogInitials, QList<QColor>{QColor(0, 0, 0)});
    QCOMPARE(form.windowColor(), TColor{0x008B8B8B});
    QCOMPARE(own(ownColor(form.Panel16)), own(TColor{0x00131313}));
    QVERIFY(started.services.errors.isEmpty());
}

void TestAppearanceWindow::cancellingTheColourDialogChangesNothing()
{
    StartedForm started({QStringLiteral("Color1=clWhite")});
    TForm1 &form = started.start();
    FakeDesktopServices &services = started.services;
    // A QCOMPARE that fails in here returns from the lambda only. The failure is still recorded,
    // but the rest of the test runs on.
    const auto checkUnchanged = [&form](TColor windowColour, TColor searchBar,
                                        const ButtonList &buttons) {
        QCOMPARE(form.windowColor(), windowColour);
        QCOMPARE(own(ownColor(form.Panel16)), own(searchBar));
        // Equal lists mean the very same buttons. A rebuild cannot pass by reusing an address,
        // since the guard on the deleted button would be null.
        QCOMPARE(guarded(form.engineButtons()), buttons);
        QVERIFY(allAlive(buttons));
    };

    // Cancelled at its first use.
    ButtonList buttons = guarded(form.engineButtons());
    // No answer has been set in the services, which the fake treats as a cancelled dialog.
    form.Panel5MouseDown(form.Panel5, Qt::LeftButton);
    checkUnchanged(0x00FFFFFF, 0x00696969, buttons);

    services.nextColor = QColor(0x8C, 0x8C, 0x8C);
    form.Panel5MouseDown(form.Panel5, Qt::LeftButton);
    QCOMPARE(form.windowColor(), TColor{0x008C8C8C});

    // Cancelled after a confirmation: the remembered colour stays the confirmed one.
    buttons = guarded(form.engineButtons());
    // The earlier answer was used up by the dialog before, so this one is cancelled again.
    form.Panel5MouseDown(form.Panel5, Qt::LeftButton);
    checkUnchanged(0x008C8C8C, 0x00000000, buttons);
    // A fourth dialog shows that the cancellation before it did not reset the starting colour: it
    // opens on 0x8C grey once more.
    form.Panel5MouseDown(form.Panel5, Qt::LeftButton);

    const QList<QColor> initials = {QColor(0, 0, 0), QColor(0, 0, 0), QColor(0x8C, 0x8C, 0x8C),
                                    QColor(0x8C, 0x8C, 0x8C)};
    QCOMPARE(services.colorDialogInitials, initials);
}

void TestAppearanceWindow::confirmingAColourAlwaysAppliesTheTheme_data()
{
    QTest::addColumn<QColor>("picked");
    QTest::addColumn<TColor>("searchBar");

    QTest::newRow("a new colour") << QColor(0xFF, 0xFF, 0xFF) << TColor{0x00696969};
    // This is the default window colour, 0x00181852, in Qt's order. Picking it changes nothing
    // visible, but the theme must still be applied and the grid rebuilt.
    QTest::newRow("the colour the window has") << QColor(0x52, 0x18, 0x18) << TColor{0x00000000};
}

void TestAppearanceWindow::confirmingAColourAlwaysAppliesTheTheme()
{
    QFETCH(QColor, picked);
    QFETCH(TColor, searchBar);

    StartedForm started;
    TForm1 &form = started.start();
    const ButtonList before = guarded(form.engineButtons());

    started.services.nextColor = picked;
    form.Panel5MouseDown(form.Panel5, Qt::LeftButton);

    QCOMPARE(form.windowColor(), fromQColor(picked));
    QCOMPARE(shown(form.Panel10, QPalette::Window), picked);
    QCOMPARE(own(ownColor(form.Panel16)), own(searchBar));
    QVERIFY(allDestroyed(before));
    QCOMPARE(form.engineButtons().size(), engineLines.size());
    QCOMPARE(stripColor(form.engineButtons().first()),
             toQColor(searchBar, QGuiApplication::palette()));

    // The next dialog starts from the confirmed colour.
    form.Panel5MouseDown(form.Panel5, Qt::LeftButton);
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    QCOMPARE(started.services.colorDialogInitials, (QList<QColor>{QColor(0, 0, 0), picked}));
}

void TestAppearanceWindow::hoverShowsTheHoverColourUntilThePointerLeaves_data()
{
    QTest::addColumn<QString>("panelName");

    for (const char *name :
         {"Panel10", "Panel5", "Panel11", "Panel28", "Panel13", "Panel4", "Panel9", "Panel7",
          "Panel6", "Panel1", "Panel17", "Panel21", "Panel24", "Panel15", "Panel2"})
        QTest::newRow(name) << QString::fromLatin1(name);
    // Engine buttons have no fixed name to search for, so this row leaves it out and the test
    // takes the first button of the grid.
    QTest::newRow("engine button") << QString();
}

void TestAppearanceWindow::hoverShowsTheHoverColourUntilThePointerLeaves()
{
    QFETCH(QString, panelName);

    StartedForm started;
    TForm1 &form = started.start();
    // findChild() goes by object name and returns null when nothing matches, so the check below
    // catches a misspelt row before the pointer is used.
    QWidget *panel =
        panelName.isEmpty() ? form.engineButtons().first() : form.findChild<Panel *>(panelName);
    QVERIFY(panel);
    // Remembered before the hover, because hovering may change the background only.
    const QColor text = shown(panel, QPalette::WindowText);

    enter(panel);
    QCOMPARE(own(ownColor(panel)), own(HoverColor));
    QCOMPARE(shown(panel, QPalette::Window), hoverShown);
    QCOMPARE(backgroundPixel(panel), hoverShown);
    QCOMPARE(shown(panel, QPalette::WindowText), text);

    leave(panel);
    // Leaving must remove the own colour, not write the old one back. Only then does the panel
    // keep following its parent when the theme changes later.
    QCOMPARE(own(ownColor(panel)), own(std::nullopt));
    QCOMPARE(shown(panel, QPalette::Window), shown(panel->parentWidget(), QPalette::Window));
    QCOMPARE(backgroundPixel(panel), shown(panel->parentWidget(), QPalette::Window));
    QCOMPARE(shown(panel, QPalette::WindowText), text);
}

// The pointer left the go button before the pick and leaves the edit button after it.
void TestAppearanceWindow::panelsHoveredBeforeAColourPickFollowTheNewColours()
{
    StartedForm started;
    TForm1 &form = started.start();
    // Three states at the moment of the pick: Panel21 was hovered and left, Panel10 is still
    // hovered, and so is an engine button that the rebuild will delete.
    enter(form.Panel21);
    leave(form.Panel21);
    enter(form.Panel10);
    const QPointer<EngineButton> engine = form.engineButtons().first();
    enter(engine);

    started.services.nextColor = QColor(0xFF, 0xFF, 0xFF);
    form.Panel5MouseDown(form.Panel5, Qt::LeftButton);

    QCOMPARE(shown(form.Panel21, QPalette::Window), QColor(0x69, 0x69, 0x69));
    // The theme does not touch the colour of a panel under the pointer; the new window colour
    // appears only after the leave.
    QCOMPARE(shown(form.Panel10, QPalette::Window), hoverShown);
    leave(form.Panel10);
    QCOMPARE(shown(form.Panel10, QPalette::Window), QColor(0xFF, 0xFF, 0xFF));
    // Rebuilt: the hovered engine button is gone, the new ones start in the grid's colour.
    QVERIFY(engine.isNull());
    QCOMPARE(own(ownColor(form.engineButtons().first())), own(std::nullopt));
    QCOMPARE(shown(form.engineButtons().first(), QPalette::Window), QColor(0xFF, 0xFF, 0xFF));
}

void TestAppearanceWindow::hoverLeavesOtherControlsAlone_data()
{
    QTest::addColumn<QString>("controlName");

    QTest::newRow("query box") << "Edit1";
    QTest::newRow("history list") << "ListBox1";
    QTest::newRow("editor") << "Memo1";
    QTest::newRow("window") << "Form1";
}

void TestAppearanceWindow::hoverLeavesOtherControlsAlone()
{
    QFETCH(QString, controlName);

    StartedForm started;
    TForm1 &form = started.start();
    // findChild() searches below the form and never returns the form itself, so the window needs
    // its own branch.
    QWidget *control = controlName == QLatin1String("Form1")
                           ? static_cast<QWidget *>(&form)
                           : form.findChild<QWidget *>(controlName);
    QVERIFY(control);
    const std::optional<TColor> ownBefore = ownColor(control);
    const QColor background = shown(control, QPalette::Window);

    // Panels share these handlers, which receive the control as an argument. They are called
    // directly here, because the point is that they must ignore a control that is neither a panel
    // nor an engine button.
    form.Panel1MouseEnter(control);
    QCOMPARE(own(ownColor(control)), own(ownBefore));
    QCOMPARE(shown(control, QPalette::Window), background);
    form.Panel1MouseLeave(control);
    QCOMPARE(own(ownColor(control)), own(ownBefore));
    QCOMPARE(shown(control, QPalette::Window), background);
}

// Each row gives the file before the first run, what is changed in that run, the exact file it
// should leave and what the second run should read from it. An invalid colour means no pick, and
// an empty caption means no change of caption.
void TestAppearanceWindow::settingsSurviveARestart_data()
{
    QTest::addColumn<QStringList>("fileLines");
    QTest::addColumn<QColor>("picked");
    QTest::addColumn<QString>("colourCaptionInRun");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<TColor>("colourAfterRestart");
    QTest::addColumn<QStringList>("captionsAfterRestart");

    const QStringList reworded = {QStringLiteral("Farbe"), QStringLiteral("Bearbeiten"),
                                  QStringLiteral("Seite"), QStringLiteral("Sichern"),
                                  QStringLiteral("Zu"),    QStringLiteral("Ordner")};
    const QStringList rewordedLines = {
        QStringLiteral("Color1=$00FFFFFF"),      QStringLiteral("ButtonColor=Farbe"),
        QStringLiteral("ButtonEdit=Bearbeiten"), QStringLiteral("ButtonPage=Seite"),
        QStringLiteral("ButtonSave=Sichern"),    QStringLiteral("ButtonClose=Zu"),
        QStringLiteral("ButtonFolder=Ordner")};
    // The colour comes in as $00FFFFFF and goes out as clWhite, since a value with a name is
    // written by that name. mid(1) drops the original colour line.
    QTest::newRow("reworded captions")
        << rewordedLines << QColor() << QString()
        << (QStringList{QStringLiteral("Color1=clWhite")} + rewordedLines.mid(1))
        << TColor{0x00FFFFFF} << reworded;

    // Keys match without regard to case, the value is everything after the first equals sign, and
    // an empty value is a real empty caption. Keys that are absent keep their defaults, an unknown
    // line is dropped, and the lines come back in a fixed order.
    QTest::newRow("empty caption, equals sign, any order and case")
        << QStringList{QStringLiteral("Comment=not written back"), QStringLiteral("ButtonSave="),
                       QStringLiteral("ButtonPage=Seite=2"), QStringLiteral("buttoncolor=Farbe"),
                       QStringLiteral("Color1=clBtnFace")}
        << QColor() << QString()
        << QStringList{QStringLiteral("Color1=clBtnFace"),   QStringLiteral("ButtonColor=Farbe"),
                       QStringLiteral("ButtonEdit=Edit"),    QStringLiteral("ButtonPage=Seite=2"),
                       QStringLiteral("ButtonSave="),        QStringLiteral("ButtonClose=Close"),
                       QStringLiteral("ButtonFolder=Folder")}
        << btnFace << QStringList{QStringLiteral("Farbe"),   QStringLiteral("Edit"),
                                  QStringLiteral("Seite=2"), QString(),
                                  QStringLiteral("Close"),   QStringLiteral("Folder")};

    // No file exists before this run, so the window must write a complete one. Red 1, green 2,
    // blue 3 becomes $00030201, because red is the lowest byte.
    QTest::newRow("colour picked in the run")
        << QStringList() << QColor(0x01, 0x02, 0x03) << QString()
        << QStringList{QStringLiteral("Color1=$00030201"),   QStringLiteral("ButtonColor=Color"),
                       QStringLiteral("ButtonEdit=Edit"),    QStringLiteral("ButtonPage=Page"),
                       QStringLiteral("ButtonSave=Save"),    QStringLiteral("ButtonClose=Close"),
                       QStringLiteral("ButtonFolder=Folder")}
        << TColor{0x00030201} << defaultCaptions;

    // The line "ButtonColor=ButtonEdit" contains the key "ButtonEdit" and comes first.
    QTest::newRow("caption containing a later key")
        << QStringList() << QColor() << QStringLiteral("ButtonEdit")
        << QStringList{QStringLiteral("Color1=$00181852"),
                       QStringLiteral("ButtonColor=ButtonEdit"),
                       QStringLiteral("ButtonEdit=Edit"),
                       QStringLiteral("ButtonPage=Page"),
                       QStringLiteral("ButtonSave=Save"),
                       QStringLiteral("ButtonClose=Close"),
                       QStringLiteral("ButtonFolder=Folder")}
        << DefaultWindowColor
        << QStringList{QStringLiteral("ButtonEdit"), QStringLiteral("ButtonEdit"),
                       QStringLiteral("Page"),       QStringLiteral("Save"),
                       QStringLiteral("Close"),      QStringLiteral("Folder")};
}

void TestAppearanceWindow::settingsSurviveARestart()
{
    QFETCH(QStringList, fileLines);
    QFETCH(QColor, picked);
    QFETCH(QString, colourCaptionInRun);
    QFETCH(QStringList, written);
    QFETCH(TColor, colourAfterRestart);
    QFETCH(QStringList, captionsAfterRestart);

    StartedForm started(fileLines);
    TForm1 &form = started.start();
    if (picked.isValid()) {
        started.services.nextColor = picked;
        form.Panel5MouseDown(form.Panel5, Qt::LeftButton);
    }
    if (!colourCaptionInRun.isEmpty())
        form.Panel5->setCaption(colourCaptionInRun);

    TForm1 &restarted = started.restart();

    // Read while the second window is still open, so these lines come from the first one.
    QCOMPARE(LoadTextList(started.settingsPath()), written);
    QCOMPARE(restarted.windowColor(), colourAfterRestart);
    QCOMPARE(captions(restarted), captionsAfterRestart);
}

void TestAppearanceWindow::layoutButtonLocksTheNextLayout()
{
    StartedForm started;
    // Set before start(), because the indicator must already show the first layout once start-up
    // is done.
    started.services.layouts = {{QStringLiteral("us"), QString()},
                                {QStringLiteral("de"), QString()},
                                {QStringLiteral("ru"), QString()}};
    TForm1 &form = started.start();
    QCOMPARE(form.Panel24->caption(), QStringLiteral("EN"));

    // Any button; the last press wraps to the first layout.
    QTest::mousePress(form.Panel24, Qt::LeftButton);
    QCOMPARE(form.Panel24->caption(), QStringLiteral("DE"));
    QTest::mousePress(form.Panel24, Qt::RightButton);
    QCOMPARE(form.Panel24->caption(), QStringLiteral("RU"));
    QTest::mousePress(form.Panel24, Qt::MiddleButton);
    QCOMPARE(form.Panel24->caption(), QStringLiteral("EN"));
    QCOMPARE(started.services.layoutLocks, 3);
}

void TestAppearanceWindow::doubleClickOnTheLayoutButtonAdvancesTwoLayouts()
{
    StartedForm started;
    started.services.layouts = {{QStringLiteral("us"), QString()},
                                {QStringLiteral("de"), QString()},
                                {QStringLiteral("ru"), QString()}};
    TForm1 &form = started.start();
    // The click below travels through the native window, which has to be on screen to receive it.
    QVERIFY(started.showExposed());

    // Through the window, so that Qt turns the second press into a double-click event.
    const QPoint centre = form.Panel24->mapTo(&form, form.Panel24->rect().center());
    // Qt reports the second press as a double-click event, not as a normal press. The button must
    // treat both alike: us to de, then de to ru.
    QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);

    QCOMPARE(started.services.layoutLocks, 2);
    QCOMPARE(form.Panel24->caption(), QStringLiteral("RU"));
}

void TestAppearanceWindow::modifierReleaseRefreshesTheIndicator_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<quint32>("keysym");
    QTest::addColumn<QString>("shownAfter");

    QTest::newRow("Shift") << int(Qt::Key_Shift) << quint32(0xFFE1) << "DE";
    QTest::newRow("Ctrl") << int(Qt::Key_Control) << quint32(0xFFE3) << "DE";
    QTest::newRow("Alt") << int(Qt::Key_Alt) << quint32(0xFFE9) << "DE";
    QTest::newRow("AltGr") << int(Qt::Key_AltGr) << quint32(0xFE03) << "DE";
    // Qt has no key code for this one and reports Key_unknown, so only the keysym can identify it.
    // The two rows after it are ordinary keys, which must leave the outdated caption alone.
    QTest::newRow("group switch key") << int(Qt::Key_unknown) << quint32(0xFE08) << "DE";
    QTest::newRow("letter") << int(Qt::Key_A) << quint32(0x61) << "EN";
    QTest::newRow("Enter") << int(Qt::Key_Return) << quint32(0xFF0D) << "EN";
}

void TestAppearanceWindow::modifierReleaseRefreshesTheIndicator()
{
    QFETCH(int, key);
    QFETCH(quint32, keysym);
    QFETCH(QString, shownAfter);

    StartedForm started;
    started.services.layouts = {{QStringLiteral("us"), QString()},
                                {QStringLiteral("de"), QString()}};
    TForm1 &form = started.start();
    QCOMPARE(form.Panel24->caption(), QStringLiteral("EN"));
    // Switched by a desktop shortcut, behind the window's back.
    started.services.activeLayout = 1;

    // The keysym goes in as the native virtual key. The event is sent to the query box, so the
    // window must notice key releases that arrive at a child control.
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, 0, keysym, 0);
    QCoreApplication::sendEvent(form.Edit1, &release);

    QCOMPARE(form.Panel24->caption(), shownAfter);
}

// Creates the QApplication that widgets need. The include below brings in the moc output, required
// because the class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestAppearanceWindow)
#include "tst_appearance_window.moc"
