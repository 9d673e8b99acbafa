// SPDX-License-Identifier: GPL-3.0-or-later
#include "appearance/theme.h"
#include "common/formfixture.h"
#include "common/themetable.h"
#include "window/ownstyle.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QTest>

#include <algorithm>

using namespace Tarvolin;

namespace {

// Starts a hidden window for each test and checks how colours and settings reach its controls.
// Colours are read at three depths: the control's own colour, which is empty while it follows its
// parent, the palette that results from it, and the painted pixels. New colours come either from
// setWindowColor with applyTheme or from a click on the colour button, which takes the answer
// waiting in services.nextColor. Applying a theme rebuilds the engine buttons, so the tests hold
// them in QPointers, which turn null when a button is destroyed. The settings must be in their
// files before the start, which startWith takes care of.
const QColor hoverShown(0xBE, 0x4D, 0x2C);

// In the order of the caption lines in settings.txt, which is also the order in which
// window.captions() is compared.
const QStringList defaultCaptions = {QStringLiteral("Color"), QStringLiteral("Edit"),
                                     QStringLiteral("Page"),  QStringLiteral("Save"),
                                     QStringLiteral("Close"), QStringLiteral("Folder")};

using ButtonList = QList<QPointer<EngineButton>>;

// The colour after inheritance, so it gives an answer even for a control that has no colour of its
// own. That makes it the counterpart of ownColor, which shows whether one was set.
QColor shown(const QWidget *control, QPalette::ColorRole role)
{
    return control->palette().color(role);
}

// A pixel near the top left corner, clear of the centred caption.
QColor backgroundPixel(QWidget *control)
{
    // grab paints the control into an image by itself, so this works although the window is
    // hidden.
    return control->grab().toImage().pixelColor(1, 1);
}

// Must be called while the buttons are alive. The copies then show later whether a button was kept
// or rebuilt, where plain pointers would dangle.
ButtonList guarded(const QList<EngineButton *> &buttons)
{
    ButtonList list;
    for (EngineButton *button : buttons)
        list.append(button);
    return list;
}

// An empty list passes here and in allAlive alike, so a test that relies on either needs buttons
// to begin with.
bool allDestroyed(const ButtonList &buttons)
{
    return std::all_of(buttons.begin(), buttons.end(), [](const auto &b) { return b.isNull(); });
}

bool allAlive(const ButtonList &buttons)
{
    return std::none_of(buttons.begin(), buttons.end(), [](const auto &b) { return b.isNull(); });
}

// The pointer entering a control, and moving on it as a pointer that enters does, and
// leaving it.
void enter(QWidget *control)
{
    // The event is sent straight to the control, with no real pointer involved. No other control
    // gets a matching leave event, so several can be hovered at once.
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(control, &event);
    // No button is held, so this is a plain move and not a drag.
    QMouseEvent moved(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(control, &moved);
}

// The counterpart of enter, which a test must call itself, since nothing else ends the hover.
void leave(QWidget *control)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(control, &event);
}

// The window started, hidden, over two engines and the settings given, if any.
void startWith(FormFixture &window, const QStringList &settings = {})
{
    // With no lines given, no settings are written, and the window starts with its default colour
    // and captions.
    if (!settings.isEmpty())
        window.writeSettings(settings);
    // Both lists are written before the start, because the window reads them then.
    window.writeEngineList(WebAndWikiEngines);
    window.startHidden();
}

} // namespace

// A failed QCOMPARE or QVERIFY ends the function it stands in. Each test has its own window, so a
// failure in one does not leave a changed window to the next.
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
    void theSelectedRowStandsOutInLightAndDarkColours_data();
    void theSelectedRowStandsOutInLightAndDarkColours();
    void settingsSurviveARestart_data();
    void settingsSurviveARestart();
};

// Runs once before the first test, so that all the windows are built under the same application
// palette.
void TestAppearanceWindow::initTestCase()
{
    QApplication::setPalette(withPaletteButtonColor(QApplication::palette()));
}

// The window colour from settings.txt; the theme sets seven colours, and every
// control that follows its parent shows them.
void TestAppearanceWindow::themeColoursEveryPartOfTheWindow_data()
{
    addThemeTable();
}

void TestAppearanceWindow::themeColoursEveryPartOfTheWindow()
{
    // One row of the shared table: the colour text for the settings, the window colour it stands
    // for, how the window shows it, and the theme that must follow.
    const ThemeRow row = fetchThemeRow();
    const ThemeColors &theme = row.theme;
    // What a control paints for one of the seven: the window colour as the window
    // shows it, any other by its red, green and blue bytes.
    const auto paints = [&](TColor value) {
        // A TColor keeps red in its lowest byte: 0x00181852 is red 0x52, green 0x18 and blue 0x18.
        // The window colour is set apart because it may be a named one such as clBtnFace, for
        // which the row says what is shown.
        return value == row.window
                   ? row.windowShown
                   : QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    };

    FormFixture window;
    startWith(window, {QStringLiteral("Color1=") + row.colourText});
    TForm1 &form = *window.form;
    // Checked first: if the text from the settings were read wrongly, all the comparisons below
    // would fail for that reason.
    QCOMPARE(form.windowColor(), row.window);

    // The seven targets.
    QCOMPARE(ownColorText(ownColor(window.searchBar())), ownColorText(theme.searchBar));
    // Own colours are compared as texts, so that a failure can show both sides, a missing colour
    // included.
    QCOMPARE(ownColorText(ownFontColor(&form)), ownColorText(theme.formFontColor));
    QCOMPARE(ownColorText(ownFontColor(window.searchBar())),
             ownColorText(theme.searchBarFontColor));
    QCOMPARE(ownColorText(ownFontColor(window.queryBox())), ownColorText(theme.queryBoxFontColor));
    QCOMPARE(ownColorText(ownFontColor(window.gridArea())), ownColorText(theme.gridFontColor));
    QCOMPARE(ownColorText(ownFontColor(window.closeButton())),
             ownColorText(theme.closeButtonFontColor));
    QCOMPARE(ownColorText(ownFontColor(window.minimiseButton())),
             ownColorText(theme.minimiseButtonFontColor));

    // What the controls that follow their parents show.
    QCOMPARE(shown(&form, QPalette::Window), row.windowShown);
    // The edit button has no colour of its own, so this shows that the window's colours reach a
    // child.
    QCOMPARE(shown(window.editButton(), QPalette::Window), row.windowShown);
    QCOMPARE(shown(window.editButton(), QPalette::WindowText), paints(theme.formFontColor));
    QCOMPARE(shown(window.closeButton(), QPalette::WindowText), paints(theme.closeButtonFontColor));
    QCOMPARE(shown(window.searchBar(), QPalette::Window), paints(theme.searchBar));
    // Text fields and lists paint their background with Base and their text with Text, while
    // panels use Window and WindowText. The theme has to arrive in both pairs.
    QCOMPARE(shown(window.queryBox(), QPalette::Base), paints(theme.searchBar));
    QCOMPARE(shown(window.queryBox(), QPalette::Text), paints(theme.queryBoxFontColor));
    for (const Panel *button :
         {window.goButton(), window.clearButton(), window.layoutIndicator()}) {
        QCOMPARE(shown(button, QPalette::Window), paints(theme.searchBar));
        QCOMPARE(shown(button, QPalette::WindowText), paints(theme.searchBarFontColor));
    }
    // A right palette doesn't prove that the button paints with it, so one pixel is checked too.
    QCOMPARE(backgroundPixel(window.goButton()), paints(theme.searchBar));
    const auto *history = window.historyList();
    // The history lies on the window and not in the search bar, so it takes the window colour and
    // the form's font colour.
    QCOMPARE(shown(history, QPalette::Base), row.windowShown);
    QCOMPARE(shown(history, QPalette::Text), paints(theme.formFontColor));
    QCOMPARE(shown(window.engineListEdit(), QPalette::Base), row.windowShown);
    QCOMPARE(shown(window.engineListEdit(), QPalette::Text), paints(theme.formFontColor));

    // The engine buttons in the window colour with the grid font colour, their grid
    // lines in the search bar colour.
    QCOMPARE(form.engineButtons().size(), WebAndWikiEngines.size());
    EngineButton *engine = window.engineButton(0);
    QCOMPARE(shown(engine, QPalette::Window), row.windowShown);
    QCOMPARE(shown(engine, QPalette::WindowText), paints(theme.gridFontColor));
    QCOMPARE(backgroundPixel(engine), row.windowShown);
    // The grid lines take the search bar's colour, and not the font or window colour the rest of
    // the button uses.
    QCOMPARE(gridLineColor(engine), paints(theme.searchBar));
}

void TestAppearanceWindow::applyingTheThemeRebuildsTheGridInTheNewSearchBarColour()
{
    FormFixture window;
    startWith(window);
    TForm1 &form = *window.form;
    // Taken before the theme is applied, since these buttons are expected to be gone afterwards.
    const ButtonList before = guarded(form.engineButtons());
    // The default window colour gives a black search bar, hence black lines. The change to grey
    // below can therefore only come from the new theme.
    QCOMPARE(gridLineColor(form.engineButtons().first()), QColor(0, 0, 0));

    // Sets the colour alone. The theme, and with it the rebuilt grid, follows with applyTheme.
    form.setWindowColor(0x00FFFFFF);
    window.applyTheme();

    // Recolouring the old buttons would not be enough: the test demands that they are replaced.
    QVERIFY(allDestroyed(before));
    QCOMPARE(form.engineButtons().size(), WebAndWikiEngines.size());
    for (EngineButton *button : form.engineButtons()) {
        // White has 0xFF in each channel and gives a search bar of 0x69, so the lines must be that
        // grey on white buttons.
        QCOMPARE(gridLineColor(button), QColor(0x69, 0x69, 0x69));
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

    FormFixture window;
    startWith(window, {QStringLiteral("Color1=clWhite")});
    TForm1 &form = *window.form;
    // The answer the next colour dialog gives. Left unset, it counts as a cancelled dialog.
    window.services.nextColor = QColor(0x8B, 0x8B, 0x8B);

    QTest::mouseClick(window.colorButton(), button);

    // The window is white, yet the dialog starts from black: it begins with the colour last
    // confirmed in it, and at first there is none.
    QCOMPARE(window.services.colorDialogInitials, QList<QColor>{QColor(0, 0, 0)});
    QCOMPARE(form.windowColor(), TColor{0x008B8B8B});
    // 0x8B leads to a search bar of 0x13. One step brighter, 0x8C leads to black, as the
    // cancelling test expects, so this grey lies at the edge between two cases.
    QCOMPARE(ownColorText(ownColor(window.searchBar())), ownColorText(TColor{0x00131313}));
    QVERIFY(window.services.errors.isEmpty());
}

void TestAppearanceWindow::cancellingTheColourDialogChangesNothing()
{
    FormFixture window;
    startWith(window, {QStringLiteral("Color1=clWhite")});
    TForm1 &form = *window.form;
    FakeDesktopServices &services = window.services;
    // A failed check inside this function leaves only the function and not the test. The test is
    // still marked as failed, but the steps after the call go on.
    const auto checkUnchanged = [&form, &window](TColor windowColour, TColor searchBar,
                                                 const ButtonList &buttons) {
        QCOMPARE(form.windowColor(), windowColour);
        QCOMPARE(ownColorText(ownColor(window.searchBar())), ownColorText(searchBar));
        // The same objects in the same order: a cancelled dialog must not rebuild the grid, not
        // even into one that looks alike.
        QCOMPARE(guarded(form.engineButtons()), buttons);
        QVERIFY(allAlive(buttons));
    };

    // Cancelled at its first use.
    ButtonList buttons = guarded(form.engineButtons());
    // No colour is waiting in the services, so this dialog is cancelled.
    QTest::mouseClick(window.colorButton(), Qt::LeftButton);
    checkUnchanged(0x00FFFFFF, 0x00696969, buttons);

    // Answers one dialog only, so the click after the next comparison is a cancelled one again.
    services.nextColor = QColor(0x8C, 0x8C, 0x8C);
    QTest::mouseClick(window.colorButton(), Qt::LeftButton);
    QCOMPARE(form.windowColor(), TColor{0x008C8C8C});

    // Cancelled after a confirmation: the remembered colour stays the confirmed one.
    buttons = guarded(form.engineButtons());
    QTest::mouseClick(window.colorButton(), Qt::LeftButton);
    checkUnchanged(0x008C8C8C, 0x00000000, buttons);
    QTest::mouseClick(window.colorButton(), Qt::LeftButton);

    // One entry for each of the four clicks. The second still starts from black because the first
    // was cancelled, and the fourth starts from 0x8C because the third left the confirmed colour
    // alone.
    const QList<QColor> initials = {QColor(0, 0, 0), QColor(0, 0, 0), QColor(0x8C, 0x8C, 0x8C),
                                    QColor(0x8C, 0x8C, 0x8C)};
    QCOMPARE(services.colorDialogInitials, initials);
}

void TestAppearanceWindow::confirmingAColourAlwaysAppliesTheTheme_data()
{
    QTest::addColumn<QColor>("picked");
    QTest::addColumn<TColor>("searchBar");
    QTest::addColumn<QColor>("gridLines");

    QTest::newRow("a new colour") << QColor(0xFF, 0xFF, 0xFF) << TColor{0x00696969}
                                  << QColor(0x69, 0x69, 0x69);
    // This is the default 0x00181852 written as red, green and blue. The window already has it, so
    // only the rebuilt grid can show that the theme was applied.
    QTest::newRow("the colour the window has")
        << QColor(0x52, 0x18, 0x18) << TColor{0x00000000} << QColor(0, 0, 0);
}

void TestAppearanceWindow::confirmingAColourAlwaysAppliesTheTheme()
{
    QFETCH(QColor, picked);
    QFETCH(TColor, searchBar);
    QFETCH(QColor, gridLines);

    FormFixture window;
    startWith(window);
    TForm1 &form = *window.form;
    // Holds the buttons from before the pick. Where the picked colour equals the old one, they are
    // the only thing that tells an applied theme from a skipped one.
    const ButtonList before = guarded(form.engineButtons());

    window.services.nextColor = picked;
    QTest::mouseClick(window.colorButton(), Qt::LeftButton);

    QCOMPARE(form.windowColor(), fromQColor(picked));
    QCOMPARE(shown(window.editButton(), QPalette::Window), picked);
    QCOMPARE(ownColorText(ownColor(window.searchBar())), ownColorText(searchBar));
    // Holds in both rows, so the code must not skip the theme when the colour stays the same.
    QVERIFY(allDestroyed(before));
    QCOMPARE(form.engineButtons().size(), WebAndWikiEngines.size());
    QCOMPARE(gridLineColor(form.engineButtons().first()), gridLines);

    // The next dialog starts from the confirmed colour.
    QTest::mouseClick(window.colorButton(), Qt::LeftButton);
    // No colour was waiting for the second click, so it was cancelled, but the colour it started
    // from was recorded all the same.
    QCOMPARE(window.services.colorDialogInitials, (QList<QColor>{QColor(0, 0, 0), picked}));
}

void TestAppearanceWindow::hoverShowsTheHoverColourUntilThePointerLeaves_data()
{
    // The column holds a function and not a widget, because the rows are made before any window
    // exists. The test calls it once its own window has started.
    QTest::addColumn<Role>("button");

    QTest::newRow("Edit") << role<&FormFixture::editButton>;
    QTest::newRow("Color") << role<&FormFixture::colorButton>;
    QTest::newRow("Page") << role<&FormFixture::pageButton>;
    QTest::newRow("Folder") << role<&FormFixture::folderButton>;
    QTest::newRow("?") << role<&FormFixture::helpButton>;
    QTest::newRow("x") << role<&FormFixture::closeButton>;
    QTest::newRow("-") << role<&FormFixture::minimiseButton>;
    QTest::newRow("<") << role<&FormFixture::zoomOutButton>;
    QTest::newRow(">") << role<&FormFixture::zoomInButton>;
    QTest::newRow("default engine") << role<&FormFixture::defaultEngine>;
    QTest::newRow("clear") << role<&FormFixture::clearButton>;
    QTest::newRow("go") << role<&FormFixture::goButton>;
    QTest::newRow("indicator") << role<&FormFixture::layoutIndicator>;
    QTest::newRow("Save") << role<&FormFixture::saveButton>;
    QTest::newRow("editor Close") << role<&FormFixture::editorCloseButton>;
    // This one needs an index, so it can't be named by a member pointer like the others.
    QTest::newRow("engine button")
        << Role([](const FormFixture &window) -> QWidget * { return window.engineButton(0); });
}

void TestAppearanceWindow::hoverShowsTheHoverColourUntilThePointerLeaves()
{
    QFETCH(Role, button);

    FormFixture window;
    startWith(window);
    QWidget *panel = button(window);
    // Kept from before the hover, since hovering may change the background but must leave the text
    // colour as it was.
    const QColor text = shown(panel, QPalette::WindowText);

    enter(panel);
    // The hover colour is set as the panel's own colour, which is how it wins over the one
    // inherited from the parent.
    QCOMPARE(ownColorText(ownColor(panel)), ownColorText(HoverColor));
    QCOMPARE(shown(panel, QPalette::Window), hoverShown);
    QCOMPARE(backgroundPixel(panel), hoverShown);
    QCOMPARE(shown(panel, QPalette::WindowText), text);

    leave(panel);
    // The own colour must be empty again and not a copy of the parent's. A copy would look right
    // now but would no longer follow the next theme.
    QCOMPARE(ownColorText(ownColor(panel)), ownColorText(std::nullopt));
    // Compared with the parent, because some panels lie in the search bar and others on the
    // window, which differ in colour.
    QCOMPARE(shown(panel, QPalette::Window), shown(panel->parentWidget(), QPalette::Window));
    QCOMPARE(backgroundPixel(panel), shown(panel->parentWidget(), QPalette::Window));
    QCOMPARE(shown(panel, QPalette::WindowText), text);
}

// The pointer left the go button before the pick and leaves the edit button after it.
void TestAppearanceWindow::panelsHoveredBeforeAColourPickFollowTheNewColours()
{
    FormFixture window;
    startWith(window);
    TForm1 &form = *window.form;
    // Three states before the pick: the go button hovered and left, the edit button still hovered,
    // and an engine button hovered that the rebuild will destroy.
    enter(window.goButton());
    leave(window.goButton());
    enter(window.editButton());
    const QPointer<EngineButton> engine = form.engineButtons().first();
    enter(engine);

    window.services.nextColor = QColor(0xFF, 0xFF, 0xFF);
    QTest::mouseClick(window.colorButton(), Qt::LeftButton);

    // White makes the search bar 0x69, and the go button must follow it although it had been
    // hovered. A colour remembered at its hover would show here.
    QCOMPARE(shown(window.goButton(), QPalette::Window), QColor(0x69, 0x69, 0x69));
    // The pointer is still on it, so the new theme must not wipe out the hover colour.
    QCOMPARE(shown(window.editButton(), QPalette::Window), hoverShown);
    leave(window.editButton());
    // Leaving after the pick must lead to the new white and not to the colour the window had when
    // the pointer came in.
    QCOMPARE(shown(window.editButton(), QPalette::Window), QColor(0xFF, 0xFF, 0xFF));
    // Rebuilt: the hovered engine button is gone, the new ones start in the grid's colour.
    QVERIFY(engine.isNull());
    // The hover belonged to the destroyed button. Its successor gets no enter event here and so
    // starts without a colour of its own.
    QCOMPARE(ownColorText(ownColor(form.engineButtons().first())), ownColorText(std::nullopt));
    QCOMPARE(shown(form.engineButtons().first(), QPalette::Window), QColor(0xFF, 0xFF, 0xFF));
}

void TestAppearanceWindow::hoverLeavesOtherControlsAlone_data()
{
    QTest::addColumn<Role>("control");

    QTest::newRow("query box") << role<&FormFixture::queryBox>;
    QTest::newRow("history list") << role<&FormFixture::historyList>;
    QTest::newRow("engine list") << role<&FormFixture::engineListEdit>;
    QTest::newRow("window") << role<&FormFixture::mainWindow>;
}

void TestAppearanceWindow::hoverLeavesOtherControlsAlone()
{
    QFETCH(Role, control);

    FormFixture window;
    startWith(window);
    QWidget *hovered = control(window);
    // Compared with what was there before and not with an empty colour, because these controls may
    // have one of their own.
    const std::optional<TColor> ownBefore = ownColor(hovered);
    const QColor background = shown(hovered, QPalette::Window);

    // Checked twice, after entering and after leaving, since a leave alone could also clear a
    // colour the control had set.
    enter(hovered);
    QCOMPARE(ownColorText(ownColor(hovered)), ownColorText(ownBefore));
    QCOMPARE(shown(hovered, QPalette::Window), background);
    leave(hovered);
    QCOMPARE(ownColorText(ownColor(hovered)), ownColorText(ownBefore));
    QCOMPARE(shown(hovered, QPalette::Window), background);
}

// The selected row in the window's text colour, its text in the window colour: as far
// from the list around it as the text is, in either theme, with or without the keyboard.
void TestAppearanceWindow::theSelectedRowStandsOutInLightAndDarkColours_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QColor>("list");
    QTest::addColumn<QColor>("selectedRow");

    // The selected row is each channel of the list raised by 190 and capped at 255: 82 would be
    // 272 and becomes 255, 24 becomes 214.
    QTest::newRow("dark: the default colour")
        << QStringList() << QColor(82, 24, 24) << QColor(255, 214, 214);
    // On a light window the distance goes the other way: 255 less 240 is 15, so the row is nearly
    // black.
    QTest::newRow("light: white") << QStringList{"Color1=clWhite"} << QColor(255, 255, 255)
                                  << QColor(15, 15, 15);
    // The desktop's own selection colour would vanish into this one.
    QTest::newRow("dark: the desktop's selection blue")
        << QStringList{"Color1=$00C68C30"} << QColor(0x30, 0x8C, 0xC6) << QColor(238, 255, 255);
}

void TestAppearanceWindow::theSelectedRowStandsOutInLightAndDarkColours()
{
    QFETCH(QStringList, settings);
    QFETCH(QColor, list);
    QFETCH(QColor, selectedRow);

    FormFixture window;
    // Two entries are needed, one to stay plain and one to be selected, and they must be written
    // before the start.
    window.writeHistory({QStringLiteral("first"), QStringLiteral("second")});
    startWith(window, settings);
    TextListView *history = window.historyList();
    // Selects without giving the list the keyboard, so the colours seen are those of a list
    // without focus.
    history->setSelectedIndex(1);
    // The viewport is grabbed and not the list, because visualRect counts from the viewport's
    // corner. A frame round the list would shift the samples.
    const QImage shot = history->viewport()->grab().toImage();
    const QRect plain = history->visualRect(history->model()->index(0, 0));
    const QRect selected = history->visualRect(history->model()->index(1, 0));
    // Sampled near the right end at half height, where the short texts "first" and "second" do not
    // reach, so only the background is hit.
    QCOMPARE(shot.pixelColor(plain.right() - 2, plain.center().y()), list);
    QCOMPARE(shot.pixelColor(selected.right() - 2, selected.center().y()), selectedRow);
}

void TestAppearanceWindow::settingsSurviveARestart_data()
{
    QTest::addColumn<QStringList>("fileLines");
    // An invalid colour means that no colour is picked in that row, just as an empty
    // colourCaptionInRun means that the caption is left alone.
    QTest::addColumn<QColor>("picked");
    QTest::addColumn<QString>("colourCaptionInRun");
    // The whole content of settings.txt after the restart, so missing, extra or reordered lines
    // all fail.
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<TColor>("colourAfterRestart");
    QTest::addColumn<QStringList>("captionsAfterRestart");

    const QStringList reworded = {QStringLiteral("Farbe"), QStringLiteral("Bearbeiten"),
                                  QStringLiteral("Seite"), QStringLiteral("Sichern"),
                                  QStringLiteral("Zu"),    QStringLiteral("Ordner")};
    // The first line is apart from the rest: $00FFFFFF is read but comes back by name as clWhite.
    // That is why the expected list replaces it and takes the others with mid(1).
    const QStringList rewordedLines = {
        QStringLiteral("Color1=$00FFFFFF"),      QStringLiteral("ButtonColor=Farbe"),
        QStringLiteral("ButtonEdit=Bearbeiten"), QStringLiteral("ButtonPage=Seite"),
        QStringLiteral("ButtonSave=Sichern"),    QStringLiteral("ButtonClose=Zu"),
        QStringLiteral("ButtonFolder=Ordner")};
    QTest::newRow("reworded captions")
        << rewordedLines << QColor() << QString()
        << (QStringList{QStringLiteral("Color1=clWhite")} + rewordedLines.mid(1))
        << TColor{0x00FFFFFF} << reworded;

    // Covers the reading rules at once: an unknown key is dropped, case does not matter in a key,
    // and only the first "=" separates, so "Seite=2" stays whole. An empty caption stays empty,
    // while a missing key gets its default. The file is written back in fixed order.
    QTest::newRow("empty caption, equals sign, any order and case")
        << QStringList{QStringLiteral("Comment=not written back"), QStringLiteral("ButtonSave="),
                       QStringLiteral("ButtonPage=Seite=2"), QStringLiteral("buttoncolor=Farbe"),
                       QStringLiteral("Color1=clBtnFace")}
        << QColor() << QString()
        << QStringList{QStringLiteral("Color1=clBtnFace"),   QStringLiteral("ButtonColor=Farbe"),
                       QStringLiteral("ButtonEdit=Edit"),    QStringLiteral("ButtonPage=Seite=2"),
                       QStringLiteral("ButtonSave="),        QStringLiteral("ButtonClose=Close"),
                       QStringLiteral("ButtonFolder=Folder")}
        << BtnFace << QStringList{QStringLiteral("Farbe"),   QStringLiteral("Edit"),
                                  QStringLiteral("Seite=2"), QString(),
                                  QStringLiteral("Close"),   QStringLiteral("Folder")};

    // Red 1, green 2 and blue 3 are written with blue first, as $00030201. The captions were never
    // in a file, so their defaults are written out in full.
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

    FormFixture window;
    startWith(window, fileLines);
    if (picked.isValid()) {
        // The pick must come before the restart, so that it is the running window's colour that
        // gets saved.
        window.services.nextColor = picked;
        QTest::mouseClick(window.colorButton(), Qt::LeftButton);
    }
    // Changes the caption on the button itself and not in the file, so the new text can reach the
    // settings only by being written out.
    if (!colourCaptionInRun.isEmpty())
        window.colorButton()->setCaption(colourCaptionInRun);

    // Closes the window and starts a new one over the same files. After this call window.form is
    // the new form, so a reference taken before it would be stale.
    window.restart();

    // Shows what the first window wrote, while the two checks below show what the second made of
    // it. Together they tell a fault in writing from one in reading.
    QCOMPARE(window.readList(QStringLiteral("settings.txt")), written);
    QCOMPARE(window.form->windowColor(), colourAfterRestart);
    QCOMPARE(window.captions(), captionsAfterRestart);
}

// Supplies main with a QApplication, on which initTestCase sets the palette.
QTEST_MAIN(TestAppearanceWindow)
#include "tst_appearance_window.moc"
