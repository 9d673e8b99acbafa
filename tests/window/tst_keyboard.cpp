// SPDX-License-Identifier: GPL-3.0-or-later
// The window without a mouse: Alt and a digit search with an engine button, holding Alt
// marks the buttons with their digits, Ctrl with "=", "+" or "-" and Ctrl with the wheel
// zoom, and Enter on a list entry puts it into the query box.
#include "common/formfixture.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>

using namespace Tarvolin;

namespace {

// Eleven engine lines; the third is no engine and gives a blank button.
const QStringList ElevenEngines = {
    QStringLiteral("One|https://one.example/?q="),
    QStringLiteral("Two|https://two.example/?q="),
    QStringLiteral("no engine here"),
    QStringLiteral("Four|https://four.example/?q="),
    QStringLiteral("Five|https://five.example/?q="),
    QStringLiteral("Six|https://six.example/?q="),
    QStringLiteral("Seven|https://seven.example/?q="),
    QStringLiteral("Eight|https://eight.example/?q="),
    QStringLiteral("Nine|https://nine.example/?q="),
    QStringLiteral("Ten|https://ten.example/?q="),
    QStringLiteral("Eleven|https://eleven.example/?q="),
};

// A turn of the wheel over a control, delivered as the window system delivers it to the
// control under the pointer (Qt Test has no wheel of its own).
void turnWheel(QWidget *control, int angle, Qt::KeyboardModifiers modifiers)
{
    // The event needs the same point twice, in the control's own coordinates and in those of the
    // screen.
    const QPointF centre = QRectF(control->rect()).center();
    // The empty QPoint is the pixel delta, so a receiver has to go by the angle, here vertical
    // only. The modifiers travel inside the event, so no Ctrl key press has to come before it.
    QWheelEvent event(centre, control->mapToGlobal(centre), QPoint(), QPoint(0, angle),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    // sendEvent returns after the event has been handled. That allows an event on the stack, and a
    // caller can read the window's new size straight away.
    QApplication::sendEvent(control, &event);
}

// The rectangle around the pixels that differ between two pictures of the same size.
QRect differingRect(const QImage &before, const QImage &after)
{
    // Starts as a null rectangle, and uniting that with a pixel gives just the pixel. Equal
    // pictures leave it null, which a caller sees through isEmpty().
    QRect found;
    // The bounds come from the first picture alone, so a smaller second one would be read outside
    // its area.
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y))
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

// Looks for one pixel of exactly this colour. Smoothed text blends most of its edge pixels with
// the background, so asking for more than one match would depend on the font.
bool holdsColour(const QImage &image, const QRect &area, const QColor &colour)
{
    // QRect's bottom() and right() are the last row and column inside it, hence <=. For a null
    // rectangle they lie one before top() and left(), so the loops don't run and the result is
    // false.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                return true;
        }
    }
    return false;
}

// Draws the control alone into an image. The fixed format drops the alpha channel, so that
// comparing two pictures compares their visible colours only.
QImage picture(QWidget *control)
{
    return control->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Where the first engine button's key mark shows while Alt is held.
QRect keyMarkOf(const FormFixture &window)
{
    // This picture has to come before the key press, as the mark is found purely as the difference
    // between the two.
    const QImage unmarked = picture(window.engineButton(0));
    QTest::keyPress(window.queryBox(), Qt::Key_Alt);
    const QImage marked = picture(window.engineButton(0));
    // Leaves Alt released, so that the next call, perhaps at another zoom step, starts again from
    // a button without a mark.
    QTest::keyRelease(window.queryBox(), Qt::Key_Alt, Qt::AltModifier);
    return differingRect(unmarked, marked);
}

} // namespace

// Drives the whole window through key, wheel and mouse events and judges it from outside: by what
// it opened, what the history and the query hold, which widget has the keyboard and which pixels
// changed. Each test function builds its own FormFixture, and lists written by the test go in
// before start(), so nothing carries over from row to row. Windows are started active where a test
// calls start() itself, because QApplication::focusWidget() is null while no window of the
// application is active.
class TestKeyboard final : public QObject
{
    Q_OBJECT

private slots:
    void altAndADigitSearchWithThatEngineButton_data();
    void altAndADigitSearchWithThatEngineButton();
    void otherChordsWithADigitPressNoEngine_data();
    void otherChordsWithADigitPressNoEngine();
    void ctrlWithPlusOrMinusZooms_data();
    void ctrlWithPlusOrMinusZooms();
    void ctrlAndTheWheelZoomOverTheWholeWindow_data();
    void ctrlAndTheWheelZoomOverTheWholeWindow();
    void enterOnAListEntryPutsItIntoTheQuery_data();
    void enterOnAListEntryPutsItIntoTheQuery();

    void holdingAltMarksTheFirstTenEngineButtons();
    void keyMarksAreReadableAtEveryZoomStep_data();
    void keyMarksAreReadableAtEveryZoomStep();
    void keyMarksGoWhenTheKeyboardLeavesTheWindow();

    void everyButtonHasAKeyThatPressesItAsALeftPressDoes_data();
    void everyButtonHasAKeyThatPressesItAsALeftPressDoes();
    void buttonKeysActOnlyWhereTheyBelong_data();
    void buttonKeysActOnlyWhereTheyBelong();
    void theEditorTakesTheKeyboardAndGivesItBack_data();
    void theEditorTakesTheKeyboardAndGivesItBack();
    void tabReachesTheGridWhileItShowsEngines_data();
    void tabReachesTheGridWhileItShowsEngines();
    void arrowKeysMoveTheGridMarkAndEnterPressesTheMarkedEngine_data();
    void arrowKeysMoveTheGridMarkAndEnterPressesTheMarkedEngine();
    void theMarkedEngineShowsAFrameWhileTheGridHasTheKeyboard();
    void theControlWithTheKeyboardShowsAFrame_data();
    void theControlWithTheKeyboardShowsAFrame();
};

// The digit counts buttons, not working engines. The blank third button keeps its place, so Alt+9
// reaches "Nine", the ninth line, although it is only the eighth engine that can search.
void TestKeyboard::altAndADigitSearchWithThatEngineButton_data()
{
    QTest::addColumn<Qt::Key>("digit");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("history");

    // Built as Qt::KeyboardModifiers because a row's value must have exactly the column's type; a
    // bare Qt::AltModifier is of the enum type and would stop the test at run time.
    const Qt::KeyboardModifiers alt(Qt::AltModifier);
    const Qt::KeyboardModifiers altOnKeypad(Qt::AltModifier | Qt::KeypadModifier);
    // A search puts its query in front of the entries already there.
    const QStringList searched = {"cats", "older"};
    QTest::newRow("Alt+1: the first button")
        << Qt::Key_1 << alt << QStringList{"https://one.example/?q=cats"} << searched;
    // A keypad digit carries KeypadModifier beside Alt, so a comparison of the modifiers with Alt
    // alone would miss it.
    QTest::newRow("Alt+1 on the keypad")
        << Qt::Key_1 << altOnKeypad << QStringList{"https://one.example/?q=cats"} << searched;
    QTest::newRow("Alt+2") << Qt::Key_2 << alt << QStringList{"https://two.example/?q=cats"}
                           << searched;
    QTest::newRow("Alt+9") << Qt::Key_9 << alt << QStringList{"https://nine.example/?q=cats"}
                           << searched;
    // 0 stands after 9 on the number row and so means ten, not a button before the first.
    QTest::newRow("Alt+0: the tenth button")
        << Qt::Key_0 << alt << QStringList{"https://ten.example/?q=cats"} << searched;
    QTest::newRow("Alt+0 on the keypad")
        << Qt::Key_0 << altOnKeypad << QStringList{"https://ten.example/?q=cats"} << searched;
    // As a press there: the bare query is no address, so nothing opens or is remembered.
    QTest::newRow("Alt+3: a blank button")
        << Qt::Key_3 << alt << QStringList() << QStringList{"older"};
}

void TestKeyboard::altAndADigitSearchWithThatEngineButton()
{
    QFETCH(Qt::Key, digit);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QStringList, opened);
    QFETCH(QStringList, history);

    FormFixture window;
    window.writeEngineList(ElevenEngines);
    // An older entry makes both outcomes visible: a search has to add "cats" above it, and the
    // blank button has to leave it alone.
    window.writeHistory({QStringLiteral("older")});
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("cats"));

    window.pressKey(digit, modifiers);
    QCOMPARE(window.services.opened, opened);
    QCOMPARE(window.history(), history);
    // The digit is not typed after the search.
    QCOMPARE(window.query(), QStringLiteral("cats"));
    // The search must not move the keyboard to the engine button, or the user could not go on
    // typing.
    QCOMPARE(QApplication::focusWidget(), window.queryBox());
}

// Only Alt with a digit of the first ten buttons presses one; the query box keeps the
// rest as it always did.
void TestKeyboard::otherChordsWithADigitPressNoEngine_data()
{
    QTest::addColumn<int>("engines");
    QTest::addColumn<Qt::Key>("digit");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("query");

    // There is no third button to press, and the digit must not fall through into the query
    // either.
    QTest::newRow("Alt+3 with two engines")
        << 2 << Qt::Key_3 << Qt::KeyboardModifiers(Qt::AltModifier) << "cats";
    QTest::newRow("Alt+1 with no engine list")
        << 0 << Qt::Key_1 << Qt::KeyboardModifiers(Qt::AltModifier) << "cats";
    // Ctrl with a digit neither searches nor types, so the query stays as it was.
    QTest::newRow("Ctrl+1") << 11 << Qt::Key_1 << Qt::KeyboardModifiers(Qt::ControlModifier)
                            << "cats";
    // Ctrl+Alt stands for AltGr where a keyboard has none: the box types what it gives.
    QTest::newRow("Ctrl+Alt+1") << 11 << Qt::Key_1
                                << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)
                                << "cats1";
    QTest::newRow("a plain 1 is typed") << 11 << Qt::Key_1 << Qt::KeyboardModifiers() << "cats1";
    QTest::newRow("a 1 on the keypad is typed")
        << 11 << Qt::Key_1 << Qt::KeyboardModifiers(Qt::KeypadModifier) << "cats1";
}

void TestKeyboard::otherChordsWithADigitPressNoEngine()
{
    QFETCH(int, engines);
    QFETCH(Qt::Key, digit);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, query);

    FormFixture window;
    // With 0 no engine list is written at all, which is a different start from an empty list. With
    // 11, mid() returns the whole of it.
    if (engines > 0)
        window.writeEngineList(ElevenEngines.mid(0, engines));
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("cats"));

    window.pressKey(digit, modifiers);
    QCOMPARE(window.services.opened, QStringList());
    // No history was written here, so an empty one shows that no search ran, even one whose
    // address failed to open.
    QCOMPARE(window.history(), QStringList());
    QCOMPARE(window.query(), query);
}

void TestKeyboard::ctrlWithPlusOrMinusZooms_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("buttonWidth");
    QTest::addColumn<QString>("query");

    // One step is a factor of 5/4 or 4/5: 1200 x 680 becomes 1500 x 850 or 960 x 544. The first
    // button's 214 pixels become 267.5, so 268, or 171.2, so 171.
    const QSize zoomedIn(1500, 850);
    const QSize zoomedOut(960, 544);
    QTest::newRow("Ctrl+=") << Qt::Key_Equal << Qt::KeyboardModifiers(Qt::ControlModifier)
                            << zoomedIn << 268 << "cats";
    // On many keyboards "+" is Shift with "=", so Shift has to be let through here, unlike with
    // the wheel, where Ctrl+Shift does not zoom.
    QTest::newRow("Ctrl++ typed with Shift")
        << Qt::Key_Plus << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
        << zoomedIn << 268 << "cats";
    QTest::newRow("Ctrl and the keypad's +")
        << Qt::Key_Plus << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier)
        << zoomedIn << 268 << "cats";
    QTest::newRow("Ctrl+-") << Qt::Key_Minus << Qt::KeyboardModifiers(Qt::ControlModifier)
                            << zoomedOut << 171 << "cats";
    QTest::newRow("Ctrl and the keypad's -")
        << Qt::Key_Minus << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier)
        << zoomedOut << 171 << "cats";
    // Ctrl with Alt is taken as AltGr here too: the size stays at 1200 x 680 and the "=" goes into
    // the query.
    QTest::newRow("Ctrl+Alt+= is no zoom key")
        << Qt::Key_Equal << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)
        << QSize(1200, 680) << 214 << "cats=";
}

void TestKeyboard::ctrlWithPlusOrMinusZooms()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QSize, size);
    QFETCH(int, buttonWidth);
    QFETCH(QString, query);

    FormFixture window;
    window.writeEngineList(ElevenEngines);
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("cats"));

    window.pressKey(key, modifiers);
    // Read straight after the key press, without waiting, so the resize has to happen while the
    // key is handled.
    QCOMPARE(window.form->size(), size);
    // As after a press on ">" or "<": the grid rebuilt for the new size, the query kept.
    QCOMPARE(window.engineButton(0)->width(), buttonWidth);
    // For the zoom keys this also shows that "=", "+" and "-" were not typed.
    QCOMPARE(window.query(), query);
    QCOMPARE(QApplication::focusWidget(), window.queryBox());
}

// The turns in eighths of a degree, one notch being 120; a touchpad sends smaller ones.
void TestKeyboard::ctrlAndTheWheelZoomOverTheWholeWindow_data()
{
    QTest::addColumn<QString>("over");
    QTest::addColumn<QList<int>>("turns");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QSize>("size");

    const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
    QTest::newRow("a notch up over the grid zooms in")
        << "grid" << QList<int>{120} << ctrl << QSize(1500, 850);
    QTest::newRow("a notch down over the grid zooms out")
        << "grid" << QList<int>{-120} << ctrl << QSize(960, 544);
    // The second step starts from the rounded size of the first: 1500 becomes 1875, and 850
    // becomes 1062.5, so 1063.
    QTest::newRow("two notches up, two steps")
        << "grid" << QList<int>{120, 120} << ctrl << QSize(1875, 1063);
    // 60 + 30 + 30 reaches the 120 of one notch, so the window takes one step and not three.
    QTest::newRow("half notches add up")
        << "grid" << QList<int>{60, 30, 30} << ctrl << QSize(1500, 850);
    QTest::newRow("half a notch is no step")
        << "grid" << QList<int>{60} << ctrl << QSize(1200, 680);
    // The plain sum, 90 - 60 + 90, is 120 and would zoom. A change of direction drops what was
    // collected instead, so the parts are 90, then -60, then 90, and none reaches a notch.
    QTest::newRow("a turn back starts afresh")
        << "grid" << QList<int>{90, -60, 90} << ctrl << QSize(1200, 680);
    QTest::newRow("over the history") << "history" << QList<int>{120} << ctrl << QSize(1500, 850);
    QTest::newRow("over the query box") << "query" << QList<int>{-120} << ctrl << QSize(960, 544);
    QTest::newRow("over the title bar") << "title" << QList<int>{120} << ctrl << QSize(1500, 850);
    QTest::newRow("over the open editor")
        << "editor" << QList<int>{120} << ctrl << QSize(1500, 850);
    // The same turn without Ctrl has to leave the window's size alone.
    QTest::newRow("without Ctrl the list scrolls")
        << "history" << QList<int>{120} << Qt::KeyboardModifiers() << QSize(1200, 680);
    QTest::newRow("Ctrl+Shift is no zoom")
        << "grid" << QList<int>{120}
        << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << QSize(1200, 680);
}

void TestKeyboard::ctrlAndTheWheelZoomOverTheWholeWindow()
{
    QFETCH(QString, over);
    QFETCH(QList<int>, turns);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QSize, size);

    FormFixture window;
    window.writeEngineList(ElevenEngines);
    window.writeHistory({QStringLiteral("older")});
    QVERIFY(window.start(Shown::Active));
    // The editor has to be open before its viewport can stand for the control under the pointer. A
    // press is enough; no release follows.
    if (over == QStringLiteral("editor"))
        QTest::mousePress(window.editButton(), Qt::LeftButton);

    // The scrolling controls get their wheel events at the viewport, the widget that really lies
    // under the pointer, so that is where they are sent. Any name not listed falls to the editor,
    // so a misspelt one would test the wrong control.
    QWidget *control = over == QStringLiteral("grid")      ? window.gridArea()
                       : over == QStringLiteral("history") ? window.historyList()->viewport()
                       : over == QStringLiteral("query")   ? window.queryBox()
                       : over == QStringLiteral("title")   ? window.titleBar()
                                                           : window.engineListEdit()->viewport();
    // The control is looked up once for all turns, so it has to outlive a zoom step: the second of
    // two notches arrives after the window has changed its size.
    for (const int angle : turns)
        turnWheel(control, angle, modifiers);
    QCOMPARE(window.form->size(), size);
}

void TestKeyboard::enterOnAListEntryPutsItIntoTheQuery_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("inSuggestions");
    QTest::addColumn<int>("downs");
    QTest::addColumn<Qt::Key>("enter");
    QTest::addColumn<QString>("query");

    // With no Down at all Enter takes the first entry, so reaching the list by Tab has to mark one
    // already. The count is therefore the entry's index: 2 gives "grape".
    QTest::newRow("the history's first entry") << "" << false << 0 << Qt::Key_Return << "apple pie";
    QTest::newRow("the history's third entry") << "" << false << 2 << Qt::Key_Return << "grape";
    QTest::newRow("keypad Enter") << "" << false << 1 << Qt::Key_Enter << "pineapple";
    // "app" is found anywhere in an entry: "apple pie" and "pineapple" are suggested in the
    // history's order and "grape" is not, so one Down leads to "pineapple".
    QTest::newRow("a suggestion") << "app" << true << 1 << Qt::Key_Return << "pineapple";
}

void TestKeyboard::enterOnAListEntryPutsItIntoTheQuery()
{
    QFETCH(QString, typed);
    QFETCH(bool, inSuggestions);
    QFETCH(int, downs);
    QFETCH(Qt::Key, enter);
    QFETCH(QString, query);

    FormFixture window;
    window.writeEngineList(ElevenEngines);
    window.writeHistory({"apple pie", "pineapple", "grape"});
    QVERIFY(window.start(Shown::Active));
    window.type(typed);

    // Tab leads from the query box to the list in front: the history, or the
    // suggestions while they hide it.
    window.pressKey(Qt::Key_Tab);
    TextListView *list = inSuggestions ? window.suggestionList() : window.historyList();
    // Checked before the arrow keys, since a wrong list would otherwise only show as a wrong query
    // at the end.
    QCOMPARE(QApplication::focusWidget(), list);
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    // The keypad's Enter has its own key code and carries KeypadModifier, as it would from a real
    // keyboard.
    const Qt::KeyboardModifiers keypad(enter == Qt::Key_Enter ? Qt::KeypadModifier
                                                              : Qt::NoModifier);
    QTest::keyClick(list, enter, keypad);

    // The entry replaces what was typed: "app" becomes "pineapple" and is not added to.
    QCOMPARE(window.query(), query);
    QCOMPARE(QApplication::focusWidget(), window.queryBox());
    // Enter on an entry only fills the query box; searching stays a separate step.
    QCOMPARE(window.services.opened, QStringList());
}

void TestKeyboard::holdingAltMarksTheFirstTenEngineButtons()
{
    FormFixture window;
    window.writeEngineList(ElevenEngines);
    QVERIFY(window.start(Shown::Active));
    const QList<int> marked = {0, 2, 9}; // the first, a blank one, the tenth
    // Pictures of all eleven buttons before Alt goes down. They serve twice: to find the marks,
    // and at the end to show that nothing of them is left.
    QList<QImage> unmarked;
    for (int i = 0; i < 11; ++i)
        unmarked.append(picture(window.engineButton(i)));

    QTest::keyPress(window.queryBox(), Qt::Key_Alt);
    // Alt stays down from here until the digit is released below, so every picture in between
    // shows the window with the key held.
    for (const int i : marked) {
        const QImage withMark = picture(window.engineButton(i));
        const QRect mark = differingRect(unmarked.at(i), withMark);
        QVERIFY2(!mark.isEmpty(), qPrintable(QStringLiteral("button %1 shows no mark").arg(i)));
        // Small, in the top left corner, in the caption's colour.
        QVERIFY2(mark.right() < withMark.width() / 4 && mark.bottom() < withMark.height() / 3,
                 qPrintable(QStringLiteral("button %1: the mark lies at %2,%3 %4x%5")
                                .arg(i)
                                .arg(mark.x())
                                .arg(mark.y())
                                .arg(mark.width())
                                .arg(mark.height())));
        // A difference alone could be a changed background; a pixel in the caption's colour inside
        // it shows that something was written there.
        QVERIFY(holdsColour(withMark, mark,
                            window.engineButton(i)->palette().color(QPalette::WindowText)));
    }
    // Ten digits cover buttons 0 to 9, so the eleventh must look exactly as before.
    QCOMPARE(picture(window.engineButton(10)), unmarked.at(10));

    // A search while Alt is held keeps the marks; Alt's release takes them away. (Qt Test
    // presses Alt once more before the 2, and releases it after.)
    window.type(QStringLiteral("cats"));
    QTest::keyPress(window.queryBox(), Qt::Key_2, Qt::AltModifier);
    QCOMPARE(window.services.opened, QStringList{QStringLiteral("https://two.example/?q=cats")});
    // Taken while the 2 is still down, after the search has run: opening an address must not end
    // the marking.
    QVERIFY(picture(window.engineButton(1)) != unmarked.at(1));
    QTest::keyRelease(window.queryBox(), Qt::Key_2, Qt::AltModifier);
    // Whole pictures are compared, so this also catches a button left looking pressed.
    for (int i = 0; i < 11; ++i)
        QCOMPARE(picture(window.engineButton(i)), unmarked.at(i));
}

void TestKeyboard::keyMarksAreReadableAtEveryZoomStep_data()
{
    // One character for one zoom step: ">" is a step in, and anything else is taken as a step out.
    QTest::addColumn<QString>("presses");

    QTest::newRow("design size") << "";
    QTest::newRow("three steps out") << "<<<";
    QTest::newRow("five steps out") << "<<<<<";
    QTest::newRow("two steps in") << ">>";
}

void TestKeyboard::keyMarksAreReadableAtEveryZoomStep()
{
    QFETCH(QString, presses);

    FormFixture window;
    window.writeEngineList(ElevenEngines);
    QVERIFY(window.start(Shown::Active));
    // Measured in the same window before the zoom, so that the font in use on the machine cancels
    // out of the comparison.
    const QRect designMark = keyMarkOf(window);
    for (const QChar press : presses)
        window.pressKey(press == u'>' ? Qt::Key_Equal : Qt::Key_Minus, Qt::ControlModifier);

    // keyMarkOf() asks the window for its first button again, which matters because a zoom
    // rebuilds the grid.
    const QRect mark = keyMarkOf(window);
    const QString shown = QStringLiteral("the mark is %1 pixels high, %2 at the design size")
                              .arg(mark.height())
                              .arg(designMark.height());
    // Never smaller than a digit of a 12-pixel font, larger when zoomed in, and a mark, not
    // a caption: within the top third of its button.
    QVERIFY2(mark.height() >= 8, qPrintable(shown));
    // The design size has to be left out: its mark is compared with itself, and "larger than"
    // would fail.
    if (presses.startsWith(u'>'))
        QVERIFY2(mark.height() > designMark.height(), qPrintable(shown));
    // Measured against the button's present height, as both the mark and the button change with
    // the zoom.
    QVERIFY2(mark.bottom() < window.engineButton(0)->height() / 3, qPrintable(shown));
}

// Alt+Tab: the window loses the keyboard while Alt is down, and never sees its release.
void TestKeyboard::keyMarksGoWhenTheKeyboardLeavesTheWindow()
{
    FormFixture window;
    window.writeEngineList(ElevenEngines);
    QVERIFY(window.start(Shown::Active));
    const QImage unmarked = picture(window.engineButton(0));
    // Pressed and, on purpose, not released anywhere in this test.
    QTest::keyPress(window.queryBox(), Qt::Key_Alt);
    QVERIFY(picture(window.engineButton(0)) != unmarked);

    QWidget other;
    other.show();
    other.activateWindow();
    // Activation is carried out by the window system and may come later, so the picture below
    // would be too early without the wait.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(picture(window.engineButton(0)), unmarked);
}

// Each key against a left press on its button, in two windows set up alike: both must
// leave the same trace, and the key must type nothing.
void TestKeyboard::everyButtonHasAKeyThatPressesItAsALeftPressDoes_data()
{
    // Rows are made before any window exists, so a row can't hold a button. It holds a function
    // that fetches the button from a given fixture, and the test calls it on the window it has
    // built.
    QTest::addColumn<Role>("button");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("inEditor");
    // A piece of text that must appear in the window's trace. Without it, a key and a mouse press
    // that both do the wrong thing in the same way would pass.
    QTest::addColumn<QString>("effect");

    const Qt::KeyboardModifiers alt(Qt::AltModifier);
    const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
    const Qt::KeyboardModifiers none;
    QTest::newRow("Alt+E: Edit") << role<&FormFixture::editButton> << Qt::Key_E << alt << false
                                 << "editor shown: yes";
    QTest::newRow("Alt+C: Color") << role<&FormFixture::colorButton> << Qt::Key_C << alt << false
                                  << "colour dialogs: 1";
    QTest::newRow("Alt+F: Folder") << role<&FormFixture::folderButton> << Qt::Key_F << alt << false
                                   << "opened: (file folder)";
    QTest::newRow("Alt+P: Page") << role<&FormFixture::pageButton> << Qt::Key_P << alt << false
                                 << "opened: file://(file folder)/manual.html";
    QTest::newRow("F1: ?") << role<&FormFixture::helpButton> << Qt::Key_F1 << none << false
                           << "messages: 1";
    QTest::newRow("Ctrl+M: -") << role<&FormFixture::minimiseButton> << Qt::Key_M << ctrl << false
                               << "minimised: yes";
    // The trace is read after this key too, so closing has to hide the window and leave its
    // widgets in existence.
    QTest::newRow("Ctrl+Q: x") << role<&FormFixture::closeButton> << Qt::Key_Q << ctrl << false
                               << "window shown: no";
    QTest::newRow("Alt+L: the layout indicator")
        << role<&FormFixture::layoutIndicator> << Qt::Key_L << alt << false << "layout switches: 1";
    QTest::newRow("Ctrl+S in the editor: Save")
        << role<&FormFixture::saveButton> << Qt::Key_S << ctrl << true << "editor shown: no";
    QTest::newRow("Esc in the editor: Close")
        << role<&FormFixture::editorCloseButton> << Qt::Key_Escape << none << true
        << "editor shown: no";
    // The title bar's keys type no letter in the editor either.
    QTest::newRow("Alt+C in the editor")
        << role<&FormFixture::colorButton> << Qt::Key_C << alt << true << "colour dialogs: 1";
    QTest::newRow("F1 in the editor")
        << role<&FormFixture::helpButton> << Qt::Key_F1 << none << true << "messages: 1";
    QTest::newRow("Ctrl+Q in the editor")
        << role<&FormFixture::closeButton> << Qt::Key_Q << ctrl << true << "window shown: no";
}

void TestKeyboard::everyButtonHasAKeyThatPressesItAsALeftPressDoes()
{
    QFETCH(Role, button);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, inEditor);
    QFETCH(QString, effect);

    FormFixture pressed;
    QVERIFY(pressed.startWithQueryTyped(ElevenEngines, inEditor));
    // Only a press, with no release: the buttons act as soon as the mouse goes down, and that is
    // what the key is measured against.
    QTest::mousePress(button(pressed), Qt::LeftButton);
    const QString byMouse = windowTrace(pressed);
    // The first window goes before the second starts, so that the two never compete for the
    // keyboard. Its trace has already been copied into a string.
    pressed.form.reset();

    FormFixture typed;
    QVERIFY(typed.startWithQueryTyped(ElevenEngines, inEditor));
    // Taken after the set-up and before the key, for the last of the three trace checks.
    const QString before = windowTrace(typed);
    // The two getters return different classes, so one side is cast to give both the common type
    // QWidget *.
    QTest::keyClick(inEditor ? static_cast<QWidget *>(typed.engineListEdit()) : typed.queryBox(),
                    key, modifiers);
    // Three checks belong together: the key did what the press did, this was the effect named in
    // the row, and the trace differs from the one before the key, so the effect was not there from
    // the start.
    QCOMPARE(windowTrace(typed), byMouse);
    QVERIFY2(byMouse.contains(effect), qPrintable(byMouse));
    QVERIFY(byMouse != before);
    // The file's text unchanged, with a line break after the last line too: a shortcut's letter
    // must not end up in the editor.
    QCOMPARE(typed.engineListEdit()->text(),
             ElevenEngines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Keys of the query box do nothing in the editor and the other way round, nor in a list.
void TestKeyboard::buttonKeysActOnlyWhereTheyBelong_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("engineText");

    const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
    const Qt::KeyboardModifiers alt(Qt::AltModifier);
    // The editor's text for an untouched list: the lines joined by "\r\n" and one more at the end.
    const QString file = ElevenEngines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QTest::newRow("Ctrl+S in the query box") << "query" << Qt::Key_S << ctrl << "cats" << file;
    // Over the user's changes, Alt+E would load the file again.
    QTest::newRow("Alt+E in the editor") << "editor" << Qt::Key_E << alt << "cats"
                                         << "Zed|https://zed.example/?q=\r\n";
    // Reached by Tab from the query box, where the same key does minimise the window.
    QTest::newRow("Ctrl+M in the history") << "history" << Qt::Key_M << ctrl << "cats" << file;
}

void TestKeyboard::buttonKeysActOnlyWhereTheyBelong()
{
    QFETCH(QString, where);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, query);
    QFETCH(QString, engineText);

    FormFixture window;
    QVERIFY(window.startWithQueryTyped(ElevenEngines, where == QStringLiteral("editor")));
    if (where == QStringLiteral("history"))
        window.pressKey(Qt::Key_Tab);
    if (where == QStringLiteral("editor")) {
        // Changed, and not saved.
        window.engineListEdit()->selectAll();
        // With everything selected, the typed text replaces the list instead of adding to it, and
        // the Return below supplies the "\r\n" the row expects.
        FormFixture::typeInto(window.engineListEdit(),
                              QStringLiteral("Zed|https://zed.example/?q="));
        QTest::keyClick(window.engineListEdit(), Qt::Key_Return);
    }
    // The key goes to whichever widget really has the keyboard after the steps above, not to one
    // assumed to have it.
    QWidget *target = QApplication::focusWidget();
    QVERIFY(target);
    // Taken after the editing, so that only the key itself can make a difference between the two
    // traces.
    const QString before = windowTrace(window);

    QTest::keyClick(target, key, modifiers);
    QCOMPARE(windowTrace(window), before);
    QCOMPARE(window.query(), query);
    // This catches what a trace may not show: a reload of the file over unsaved changes would
    // bring the eleven engines back.
    QCOMPARE(window.engineListEdit()->text(), engineText);
}

void TestKeyboard::theEditorTakesTheKeyboardAndGivesItBack_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("startIn");

    QTest::newRow("Edit pressed, Save pressed") << "press"
                                                << "press Save"
                                                << "query";
    QTest::newRow("Edit pressed, Close pressed") << "press"
                                                 << "press Close"
                                                 << "query";
    QTest::newRow("Alt+E, Ctrl+S") << "Alt+E"
                                   << "Ctrl+S"
                                   << "query";
    QTest::newRow("Alt+E, Esc") << "Alt+E"
                                << "Esc"
                                << "query";
    // The keyboard goes to the query box on closing even when it was in the history before; the
    // editor does not restore the earlier place.
    QTest::newRow("Edit pressed from the history, Close pressed") << "press"
                                                                  << "press Close"
                                                                  << "history";
}

void TestKeyboard::theEditorTakesTheKeyboardAndGivesItBack()
{
    QFETCH(QString, open);
    QFETCH(QString, close);
    QFETCH(QString, startIn);

    FormFixture window;
    QVERIFY(window.startWithQueryTyped(ElevenEngines, false));
    if (startIn == QStringLiteral("history"))
        window.pressKey(Qt::Key_Tab);
    if (open == QStringLiteral("press"))
        QTest::mousePress(window.editButton(), Qt::LeftButton);
    else
        window.pressKey(Qt::Key_E, Qt::AltModifier);
    // Both ways of opening have to show the editor and hand it the keyboard before anything is
    // typed.
    QVERIFY(window.editor()->isVisible());
    QCOMPARE(QApplication::focusWidget(), window.engineListEdit());

    // Typing goes into the engine list.
    QTest::keyClick(window.engineListEdit(), Qt::Key_End, Qt::ControlModifier);
    FormFixture::typeInto(window.engineListEdit(), QStringLiteral("Zed|https://zed.example/?q="));
    QTest::keyClick(window.engineListEdit(), Qt::Key_Return);
    // The words in the table are matched exactly, and anything unknown falls through to Escape at
    // the end.
    if (close == QStringLiteral("press Save"))
        QTest::mousePress(window.saveButton(), Qt::LeftButton);
    else if (close == QStringLiteral("press Close"))
        QTest::mousePress(window.editorCloseButton(), Qt::LeftButton);
    else if (close == QStringLiteral("Ctrl+S"))
        QTest::keyClick(window.engineListEdit(), Qt::Key_S, Qt::ControlModifier);
    else
        QTest::keyClick(window.engineListEdit(), Qt::Key_Escape);
    QVERIFY(!window.editor()->isVisible());
    QCOMPARE(QApplication::focusWidget(), window.queryBox());
    QCOMPARE(window.query(), QStringLiteral("cats"));
    // contains() tells capitals apart: "press Save" and "Ctrl+S" have an "S", while "press Close"
    // and "Esc" have only the small letter.
    const bool saved = close.contains(u'S');
    // The blank button counts as well, hence 11 without a save. With one, both the grid and the
    // file on disk must have the new line; otherwise the typed text is gone from both.
    QCOMPARE(window.engineCaptions().size(), saved ? 12 : 11);
    QCOMPARE(window.readList(QStringLiteral("search.txt")).size(), saved ? 12 : 11);
}

// The grid stands in the Tab chain just before the query box, while it holds engines
// and the editor does not cover it.
void TestKeyboard::tabReachesTheGridWhileItShowsEngines_data()
{
    QTest::addColumn<int>("engines");
    QTest::addColumn<bool>("editorOpen");
    QTest::addColumn<QString>("shiftTabFromTheQuery");

    QTest::newRow("eleven engines") << 11 << false << "grid";
    QTest::newRow("one engine") << 1 << false << "grid";
    // With nothing to press, the grid drops out of the chain and Shift+Tab goes on to the history.
    QTest::newRow("no engine list") << 0 << false << "history";
    // Here the editor takes the grid's place before the query box.
    QTest::newRow("the editor open over the grid") << 11 << true << "editor";
}

void TestKeyboard::tabReachesTheGridWhileItShowsEngines()
{
    QFETCH(int, engines);
    QFETCH(bool, editorOpen);
    QFETCH(QString, shiftTabFromTheQuery);

    FormFixture window;
    if (engines > 0)
        window.writeEngineList(ElevenEngines.mid(0, engines));
    else
        window.writeEngineText(QString()); // an empty list: the editor still opens
    window.writeHistory({QStringLiteral("older")});
    QVERIFY(window.start(Shown::Active));
    if (editorOpen) {
        // Opening the editor moves the keyboard into it, so it is put back in the query box, where
        // the Shift+Tab has to start.
        QTest::mousePress(window.editButton(), Qt::LeftButton);
        window.queryBox()->setFocus();
    }

    window.pressKey(Qt::Key_Tab, Qt::ShiftModifier);
    // The editor is the default; the two other names in the table replace it.
    QWidget *expected = window.engineListEdit();
    if (shiftTabFromTheQuery == QStringLiteral("grid"))
        expected = window.gridArea();
    else if (shiftTabFromTheQuery == QStringLiteral("history"))
        expected = window.historyList();
    QCOMPARE(QApplication::focusWidget(), expected);
    // The step back has to lead to the query box again, so the order is the same in both
    // directions.
    QTest::keyClick(expected, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.queryBox());
    // Tab from the query still leads to the list in front.
    window.pressKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.historyList());
}

// Keys pressed in the grid after Shift+Tab from the query box: L, R, U, D for the
// arrows, H and N for Home and End, E for Enter and S for Space.
void TestKeyboard::arrowKeysMoveTheGridMarkAndEnterPressesTheMarkedEngine_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("opened");

    QTest::newRow("Enter on the first") << "E" << QStringList{"https://one.example/?q=cats"};
    QTest::newRow("Right, Enter") << "RE" << QStringList{"https://two.example/?q=cats"};
    // The grid has four cells to a row. Two Downs lead from index 0 to 8 and two Rights to 10, the
    // eleventh engine, which has no digit of its own.
    QTest::newRow("the eleventh, past Alt+0's reach")
        << "DDRRE" << QStringList{"https://eleven.example/?q=cats"};
    QTest::newRow("End, Space") << "NS" << QStringList{"https://eleven.example/?q=cats"};
    QTest::newRow("Left stops at the first") << "LE" << QStringList{"https://one.example/?q=cats"};
    // Index 8 begins the last row. The third Down has nowhere to go and leaves the mark there, on
    // "Nine".
    QTest::newRow("Down stops at the last row")
        << "DDDE" << QStringList{"https://nine.example/?q=cats"};
    // From index 0 to 4, to 5 and up to 1: the column is kept when the row changes.
    QTest::newRow("Down, Right, Up") << "DRUE" << QStringList{"https://two.example/?q=cats"};
    QTest::newRow("Home") << "DRHE" << QStringList{"https://one.example/?q=cats"};
    QTest::newRow("Right stops at the last")
        << "NRE" << QStringList{"https://eleven.example/?q=cats"};
    // The mark does stop on the blank cell at index 2 and is not carried past it; Enter there has
    // nothing to open.
    QTest::newRow("the blank cell opens nothing") << "RRE" << QStringList();
    // The mark and the keyboard stay in the grid after a search, so one more Right and Enter tries
    // the next engine.
    QTest::newRow("two searches") << "ERE"
                                  << QStringList{"https://one.example/?q=cats",
                                                 "https://two.example/?q=cats"};
}

void TestKeyboard::arrowKeysMoveTheGridMarkAndEnterPressesTheMarkedEngine()
{
    QFETCH(QString, keys);
    QFETCH(QStringList, opened);

    FormFixture window;
    QVERIFY(window.startWithQueryTyped(ElevenEngines, false));
    // One step back from the query box; the mark is on the first engine when the grid is entered.
    window.pressKey(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), window.gridArea());
    const QHash<QChar, Qt::Key> keyOf = {
        {u'L', Qt::Key_Left}, {u'R', Qt::Key_Right}, {u'U', Qt::Key_Up},     {u'D', Qt::Key_Down},
        {u'H', Qt::Key_Home}, {u'N', Qt::Key_End},   {u'E', Qt::Key_Return}, {u'S', Qt::Key_Space}};
    for (const QChar k : keys)
        QTest::keyClick(window.gridArea(), keyOf.value(k));
    QCOMPARE(window.services.opened, opened);
    // Searching twice for "cats" still leaves a single entry, and Enter on the blank cell adds
    // none.
    const QStringList history =
        opened.isEmpty() ? QStringList{"older"} : QStringList{"cats", "older"};
    QCOMPARE(window.history(), history);
    QCOMPARE(window.query(), QStringLiteral("cats"));
    QCOMPARE(QApplication::focusWidget(), window.gridArea());
}

void TestKeyboard::theMarkedEngineShowsAFrameWhileTheGridHasTheKeyboard()
{
    FormFixture window;
    QVERIFY(window.startWithQueryTyped(ElevenEngines, false));
    // The same button without the keyboard, for comparison point by point below.
    const QImage plain = picture(window.engineButton(0));
    window.pressKey(Qt::Key_Tab, Qt::ShiftModifier);
    const QImage marked = picture(window.engineButton(0));
    const QColor text = window.engineButton(0)->palette().color(QPalette::WindowText);
    // A frame inside the face: its top left corner and the middle of each side.
    const int w = marked.width() - EngineButton::GridLineWidth;
    const int h = marked.height() - EngineButton::GridLineWidth;
    for (const QPoint &at : {QPoint(2, 2), QPoint(w / 2, 3), QPoint(3, h / 2), QPoint(w - 3, h / 2),
                             QPoint(w / 2, h - 3)}) {
        // Both halves are needed: the point has the caption's colour now and did not have it
        // before, so it can't be part of the caption or of the grid line.
        QCOMPARE(marked.pixelColor(at), text);
        QVERIFY(plain.pixelColor(at) != text);
    }
    // Zoomed, the grid is new; the mark stays on the current engine.
    QTest::keyClick(window.gridArea(), Qt::Key_Right);
    QTest::mousePress(window.zoomInButton(), Qt::LeftButton);
    // A mouse press on the zoom button must not take the keyboard out of the grid.
    QCOMPARE(QApplication::focusWidget(), window.gridArea());
    // The buttons are fetched anew after the zoom, so this shows that the mark was handed on to
    // the new ones.
    QVERIFY(window.engineButton(1)->isKeyboardMarked());
    QVERIFY(!window.engineButton(0)->isKeyboardMarked());

    QTest::keyClick(window.gridArea(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.queryBox());
    // The grid may remember its current engine, but the button shows the mark only while the grid
    // has the keyboard.
    QVERIFY(!window.engineButton(1)->isKeyboardMarked());
}

void TestKeyboard::theControlWithTheKeyboardShowsAFrame_data()
{
    QTest::addColumn<Role>("control");
    // The steps that bring the keyboard to the control. Empty means none: the query box has it
    // from the start.
    QTest::addColumn<QString>("reach");

    QTest::newRow("query box") << role<&FormFixture::queryBox> << "";
    QTest::newRow("history") << role<&FormFixture::historyList> << "Tab";
    QTest::newRow("suggestions") << role<&FormFixture::suggestionList> << "type older, Tab";
    QTest::newRow("engine list editor") << role<&FormFixture::engineListEdit> << "Edit";
}

void TestKeyboard::theControlWithTheKeyboardShowsAFrame()
{
    QFETCH(Role, control);
    QFETCH(QString, reach);

    FormFixture window;
    window.writeEngineList(ElevenEngines);
    window.writeHistory({QStringLiteral("older")});
    QVERIFY(window.start(Shown::Active));
    // The suggestions' row matches this test and the next one, so it types first and tabs
    // afterwards. "old" finds "older" in the history, which brings the suggestions to the front
    // for Tab to reach.
    if (reach.startsWith(QStringLiteral("type ")))
        window.type(QStringLiteral("old"));
    if (reach.endsWith(QStringLiteral("Tab")))
        window.pressKey(Qt::Key_Tab);
    if (reach == QStringLiteral("Edit"))
        QTest::mousePress(window.editButton(), Qt::LeftButton);
    QWidget *marked = control(window);
    // Makes sure that the steps led to the right control, since the pixels would otherwise be read
    // from one without a frame.
    QCOMPARE(QApplication::focusWidget(), marked);

    // Takes a new picture of the whole form on each call, so the second call shows the state after
    // the keyboard has moved. One pixel is read near the middle of each side, away from the
    // corners, where two sides would meet.
    const auto edgePixels = [&] {
        const QImage shot = window.form->grab().toImage();
        // The picture is of the form, so the control's place is converted to the form's
        // coordinates first.
        const QRect area(marked->mapTo(window.form.get(), QPoint(0, 0)), marked->size());
        return QList<QColor>{shot.pixelColor(area.left(), area.center().y()),
                             shot.pixelColor(area.center().x(), area.top() + 1),
                             shot.pixelColor(area.right() - 1, area.center().y()),
                             shot.pixelColor(area.center().x(), area.bottom())};
    };
    const QColor text = marked->palette().color(QPalette::Text);
    const QList<QColor> withKeyboard = edgePixels();
    for (const QColor &pixel : withKeyboard)
        QCOMPARE(pixel, text);

    // Elsewhere, no frame: the query box gives the keyboard to the grid, the others to
    // the query box.
    if (marked == window.queryBox())
        window.pressKey(Qt::Key_Tab, Qt::ShiftModifier);
    else
        window.queryBox()->setFocus();
    QVERIFY(QApplication::focusWidget() != marked);
    // None of the four sides may keep the colour; a frame that is only partly repainted would fail
    // here.
    for (const QColor &pixel : edgePixels())
        QVERIFY(pixel != text);
}

// Widgets need a QApplication, which this main function creates before it runs the tests.
QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
