// SPDX-License-Identifier: GPL-3.0-or-later
// The engine grid built from the engine list entries, and what a click on an
// engine button searches.
#include "appearance/theme.h"
#include "common/formfixture.h"
#include "engines/gridgeometry.h"
#include "searchbar/textlistmodel.h"
#include "window/ownstyle.h"

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QPointer>
#include <QTest>

using namespace Tarvolin;

namespace {

// Where the engine buttons stand in the grid area, left and top.
QList<QPoint> positions(const QList<EngineButton *> &buttons)
{
    // Positions are relative to the parent widget, and the result keeps the order of the buttons,
    // so it can be compared index by index with the expected cells.
    QList<QPoint> result;
    for (const EngineButton *button : buttons)
        result.append(button->pos());
    return result;
}

} // namespace

// The tests fall into two groups. The first builds grids from engine lists and checks positions,
// captions, colours and the default engine. The second sends mouse events to the buttons and reads
// the addresses collected in services.opened, the history and the query box. The fixture is new in
// each test, but the clipboard belongs to the application, so a test that pastes sets it first.
class TestEngineGrid final : public QObject
{
    Q_OBJECT

private slots:

    // Qt Test calls the slot whose name ends in _data first and then runs the test of the same
    // name once per row, so the two names must change together.
    void gridCellsFollowTheAreaSize_data();
    void gridCellsFollowTheAreaSize();
    void emptyListLeavesNoButtonsAndTheDefaultEngine();
    void invalidLinesGetBlankCellsInPlace();
    void emptyFirstLineLeavesTheDefaultEngine();
    void rebuildReplacesEveryButton();
    void gridLinesTakeTheSearchBarColourOfTheRebuild();

    void leftAndMiddleClickSearchTheQuery_data();
    void leftAndMiddleClickSearchTheQuery();
    void pressOnAGridLineDoesNothing_data();
    void pressOnAGridLineDoesNothing();
    void hoverHighlightLeavesOutTheGridLines();
    void aButtonBuiltUnderARestingPointerWaitsForItToMove();
    void rightClickPastesTheClipboardAndSearches();
    void rightClickWithARefusedPasteSearchesNothing();
    void rightClickPasteKeepsTheFirstLine();
    void failedEncodingOpensNothing_data();
    void failedEncodingOpensNothing();
    void blankButtonOpensAQueryThatIsAnAddress();
    void clickFromAControlThatIsNoPanelDoesNothing();
};

// Each row sets the grid area to its size: the cells as computed, and the engine
// buttons a window with that grid area builds for as many lines.
void TestEngineGrid::gridCellsFollowTheAreaSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("cellSize");
    // Left and top edges of the cells, index by index: both lists need the same length, since the
    // test pairs them into points.
    QTest::addColumn<QList<int>>("xs");
    QTest::addColumn<QList<int>>("ys");

    // With no cells the size is never compared, so an invalid QSize will do.
    QTest::newRow("none") << 860 << 600 << 0 << QSize() << QList<int>{} << QList<int>{};
    // A lone engine still gets the width of one column of four: 860 / 4 = 215, less 1 is 214. The
    // number of rows alone sets the height, here 600 / 1.
    QTest::newRow("one fills the height")
        << 860 << 600 << 1 << QSize(214, 600) << QList<int>{0} << QList<int>{0};
    // A row takes four cells before the next begins. Five lines need two rows, so the height is
    // 600 / 2 = 300 and the fifth cell goes back to x = 0 at y = 300.
    QTest::newRow("five in two rows")
        << 860 << 600 << 5 << QSize(214, 300) << QList<int>{0, 214, 428, 642, 0}
        << QList<int>{0, 0, 0, 0, 300};
    QTest::newRow("nine in three rows")
        << 860 << 600 << 9 << QSize(214, 200) << QList<int>{0, 214, 428, 642, 0, 214, 428, 642, 0}
        << QList<int>{0, 0, 0, 0, 200, 200, 200, 200, 400};
    // 858 / 4 = 214.5 goes to the even 214, and less 1 that is 213. Rounding halves upwards would
    // give 214 and shift the later cells.
    QTest::newRow("half rounds down to even")
        << 858 << 600 << 4 << QSize(213, 600) << QList<int>{0, 213, 426, 639}
        << QList<int>{0, 0, 0, 0};
    // 862 / 4 = 215.5 goes to the even 216, and less 1 that is 215. Cutting off the fraction would
    // give 214, so this row and the one before it together fix the rounding as half to even.
    QTest::newRow("half rounds up to even")
        << 862 << 600 << 4 << QSize(215, 600) << QList<int>{0, 215, 430, 645}
        << QList<int>{0, 0, 0, 0};
    // No half here: 1075 / 4 = 268.75 rounds to 269, and less 1 that is 268.
    QTest::newRow("zoomed in") << 1075 << 750 << 2 << QSize(268, 750) << QList<int>{0, 268}
                               << QList<int>{0, 0};
    // 602 / 3 is 200 with 2 left over. The rows keep equal heights, and the last one ends at y =
    // 600.
    QTest::newRow("height remainder stays unused")
        << 860 << 602 << 12 << QSize(214, 200)
        << QList<int>{0, 214, 428, 642, 0, 214, 428, 642, 0, 214, 428, 642}
        << QList<int>{0, 0, 0, 0, 200, 200, 200, 200, 400, 400, 400, 400};
    QTest::newRow("narrower window, five in two rows")
        << 858 << 600 << 5 << QSize(213, 300) << QList<int>{0, 213, 426, 639, 0}
        << QList<int>{0, 0, 0, 0, 300};
}

void TestEngineGrid::gridCellsFollowTheAreaSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, count);
    QFETCH(QSize, cellSize);
    QFETCH(QList<int>, xs);
    QFETCH(QList<int>, ys);
    QList<QPoint> expected;
    for (qsizetype i = 0; i < xs.size(); ++i)
        expected.append(QPoint(xs.at(i), ys.at(i)));

    // The computed cells are checked before a window exists, so a failure here points at the
    // arithmetic and one further down at the window.
    const QList<QRect> cells = engineGridCells(width, height, count);
    QList<QPoint> cellPositions;
    for (const QRect &cell : cells) {
        QCOMPARE(cell.size(), cellSize);
        cellPositions.append(cell.topLeft());
    }
    QCOMPARE(cellPositions, expected);

    // The title bar and the search bar take 80 pixels, the lists 340.
    FormFixture window;
    QVERIFY(window.show(Shown::Exposed));
    window.form->resize(width + 340, height + 80);
    Panel *gridArea = window.gridArea();
    // Guards the 340 and 80 above: if the space around the grid changes, the test fails here and
    // not in a list of positions that is harder to read.
    QCOMPARE(gridArea->size(), QSize(width, height));
    // As many copies of the same entry as the row asks for; a count of 0 gives an empty list.
    window.setEngineList(QStringList(count, ExampleEngine));
    const QList<EngineButton *> &buttons = window.form->engineButtons();
    QCOMPARE(positions(buttons), expected);
    for (const EngineButton *button : buttons) {
        // pos() is relative to the parent, so the positions compared above mean places in the grid
        // area only if this holds.
        QCOMPARE(button->parentWidget(), gridArea);
        QCOMPARE(button->size(), cellSize);
        QVERIFY(button->isVisible());
        QCOMPARE(button->caption(), QStringLiteral("Example"));
    }
}

void TestEngineGrid::emptyListLeavesNoButtonsAndTheDefaultEngine()
{
    FormFixture window;
    window.createForm();
    window.setEngineList({});
    QVERIFY(window.form->engineButtons().isEmpty());
    // The children are searched as well, since a button dropped from the form's list but not
    // destroyed would still stand in the grid area.
    QVERIFY(window.gridArea()->findChildren<EngineButton *>().isEmpty());
    // On a form that has had no engine yet, the default engine shows a caption but has no address.
    QCOMPARE(window.defaultEngine()->caption(), QStringLiteral("Search1"));
    QCOMPARE(window.defaultEngine()->address(), QString());

    // Emptying a list that was in use removes its buttons but keeps its default engine.
    window.setEngineList({ExampleEngine, QStringLiteral("B|https://b.example/?q=")});
    window.setEngineList({});
    QVERIFY(window.gridArea()->findChildren<EngineButton *>().isEmpty());
    QCOMPARE(window.defaultEngine()->caption(), QStringLiteral("Example"));
    QCOMPARE(window.defaultEngine()->address(), QStringLiteral("https://example.com/search?q="));
}

void TestEngineGrid::invalidLinesGetBlankCellsInPlace()
{
    FormFixture window;
    window.createForm();
    // The last line is followed by two line breaks: one blank cell at the end.
    window.engineListEdit()->setText(QStringLiteral("A|https://a.example/?q=\r\n"
                                                    "\r\n"
                                                    "B https://b.example/?q=\r\n"
                                                    "C|ftp://c.example/?q=\r\n"
                                                    "D|https://d.example/?q=\r\n"
                                                    "\r\n"));
    window.rebuildGrid();

    const QList<EngineButton *> &buttons = window.form->engineButtons();
    QCOMPARE(buttons.size(), 6);
    QStringList captions;
    QStringList hints;
    for (const EngineButton *button : buttons) {
        captions.append(button->caption());
        hints.append(button->address());
    }
    // Three cells inside the list are blank for different reasons: the second line is empty, the
    // third lacks the bar, and the fourth has an ftp address. They keep their places, so D stays
    // fifth and does not move up to second.
    QCOMPARE(captions, (QStringList{"A", "", "", "", "D", ""}));
    QCOMPARE(hints,
             (QStringList{"https://a.example/?q=", "", "", "", "https://d.example/?q=", ""}));
    // Six lines make two rows of 600 / 2 = 300, and D, the fifth, starts the second one.
    QCOMPARE(positions(buttons),
             (QList<QPoint>{{0, 0}, {214, 0}, {428, 0}, {642, 0}, {0, 300}, {214, 300}}));
}

void TestEngineGrid::emptyFirstLineLeavesTheDefaultEngine()
{
    FormFixture window;
    window.createForm();
    window.setEngineList({ExampleEngine});
    // The default engine is taken from the first line alone. With that line empty the earlier
    // engine stays; B, though valid, is not promoted from second place.
    window.setEngineList({QString(), QStringLiteral("B|https://b.example/?q=")});
    QCOMPARE(window.defaultEngine()->caption(), QStringLiteral("Example"));
    QCOMPARE(window.defaultEngine()->address(), QStringLiteral("https://example.com/search?q="));
    // The empty line still counts as a cell.
    QCOMPARE(window.form->engineButtons().size(), 2);
}

void TestEngineGrid::rebuildReplacesEveryButton()
{
    FormFixture window;
    window.createForm();
    window.setEngineList(QStringList(7, ExampleEngine));
    // A QPointer turns null when its button is destroyed. Plain pointers would dangle after the
    // rebuild and could not be checked.
    QList<QPointer<EngineButton>> old;
    for (EngineButton *button : window.form->engineButtons())
        old.append(button);

    window.setEngineList({QStringLiteral("B|https://b.example/?q=")});
    // as_const keeps the range loop from detaching the Qt list.
    for (const QPointer<EngineButton> &button : std::as_const(old))
        QVERIFY(button.isNull());
    const QList<EngineButton *> children = window.gridArea()->findChildren<EngineButton *>();
    QCOMPARE(children.size(), 1);
    QCOMPARE(children.first()->caption(), QStringLiteral("B"));
    // The cell is sized for the new count: seven lines stood in two rows of 300, a single line
    // gets one row of 600.
    QCOMPARE(children.first()->geometry(), QRect(0, 0, 214, 600));
}

void TestEngineGrid::gridLinesTakeTheSearchBarColourOfTheRebuild()
{
    FormFixture window;
    QVERIFY(window.show(Shown::Exposed));
    // The number carries red in its lowest byte: 0x00332211 is red 0x11, green 0x22 and blue 0x33,
    // as the comparison below confirms.
    setOwnColor(window.searchBar(), 0x00332211);
    window.setEngineList({ExampleEngine});
    const QColor searchBar = window.searchBar()->palette().color(QPalette::Window);
    const QColor area = window.gridArea()->palette().color(QPalette::Window);
    QCOMPARE(searchBar, QColor(0x11, 0x22, 0x33));
    // If the two colours were alike, the pixel checks could not tell a line from the face.
    QVERIFY(searchBar != area);

    // The button's picture includes its lines, in the last two columns and rows. In an image of
    // 214 x 600 they lie at x = 212 and 213 and at y = 598 and 599, while x = 211 and y = 597
    // already have the area's colour.
    const QImage image = window.engineButton(0)->grab().toImage();
    const int w = image.width();
    const int h = image.height();
    QCOMPARE(image.pixelColor(w - 1, h / 2), searchBar);
    QCOMPARE(image.pixelColor(w - 2, h / 2), searchBar);
    QCOMPARE(image.pixelColor(w - 3, h / 2), area);
    QCOMPARE(image.pixelColor(w / 4, h - 1), searchBar);
    QCOMPARE(image.pixelColor(w / 4, h - 2), searchBar);
    QCOMPARE(image.pixelColor(w / 4, h - 3), area);

    // A later change of the search bar's colour reaches the grid lines only with the next rebuild.
    setOwnColor(window.searchBar(), 0x0000FF00);
    QCOMPARE(window.engineButton(0)->grab().toImage().pixelColor(w - 1, h / 2), searchBar);
    window.rebuildGrid();
    QCOMPARE(window.engineButton(0)->grab().toImage().pixelColor(w - 1, h / 2), QColor(0, 255, 0));
}

void TestEngineGrid::leftAndMiddleClickSearchTheQuery_data()
{
    QTest::addColumn<Qt::MouseButton>("mouseButton");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void TestEngineGrid::leftAndMiddleClickSearchTheQuery()
{
    QFETCH(Qt::MouseButton, mouseButton);
    FormFixture window;
    QVERIFY(window.show(Shown::Exposed));
    // The second engine is the one pressed, so a search that fell back to the first would show in
    // the address.
    window.setEngineList({ExampleEngine, QStringLiteral("Second|https://second.example/find?s=")});
    // The clipboard differs from the query, so a paste by either of these mouse buttons would show
    // in the query box.
    QApplication::clipboard()->setText(QStringLiteral("clipboard text"));
    window.queryBox()->setText(QStringLiteral("cats + dogs"));

    // A press and not a click: the search must have run before the release, which is sent after
    // the checks.
    QTest::mousePress(window.engineButton(1), mouseButton);
    // The query is percent-encoded: a space becomes %20 and the plus %2B, because a bare plus in a
    // query string is commonly read as a space.
    QCOMPARE(window.services.opened,
             QStringList{QStringLiteral("https://second.example/find?s=cats%20%2B%20dogs")});
    QCOMPARE(window.queryBox()->text(), QStringLiteral("cats + dogs"));
    QCOMPARE(window.history(), QStringList{QStringLiteral("cats + dogs")});
    QTest::mouseRelease(window.engineButton(1), mouseButton);
}

// The grid lines are no part of the button: a press on one searches nothing, pastes
// nothing, and does not reach the grid area behind (which would start a drag).
void TestEngineGrid::pressOnAGridLineDoesNothing_data()
{
    // The point is in the button's own coordinates, with (0, 0) at its top left.
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<Qt::MouseButton>("mouseButton");
    QTest::addColumn<bool>("searches");

    // A button of 214 x 600: its right line is x = 212 and 213, its bottom line y = 598
    // and 599.
    QTest::newRow("right line, inner pixel") << QPoint(212, 100) << Qt::LeftButton << false;
    QTest::newRow("right line, outer pixel") << QPoint(213, 100) << Qt::LeftButton << false;
    QTest::newRow("bottom line, inner pixel") << QPoint(100, 598) << Qt::LeftButton << false;
    QTest::newRow("bottom line, outer pixel") << QPoint(100, 599) << Qt::LeftButton << false;
    QTest::newRow("corner") << QPoint(213, 599) << Qt::LeftButton << false;
    QTest::newRow("right line, right button") << QPoint(212, 0) << Qt::RightButton << false;
    QTest::newRow("bottom line, middle button") << QPoint(0, 599) << Qt::MiddleButton << false;
    // The last two rows are the counter-check: one pixel inside the lines the same press does
    // search, so the empty results of the other rows do not come from the setup.
    QTest::newRow("face beside the right line") << QPoint(211, 100) << Qt::LeftButton << true;
    QTest::newRow("face above the bottom line") << QPoint(100, 597) << Qt::LeftButton << true;
}

void TestEngineGrid::pressOnAGridLineDoesNothing()
{
    QFETCH(QPoint, point);
    QFETCH(Qt::MouseButton, mouseButton);
    QFETCH(bool, searches);

    FormFixture window;
    QVERIFY(window.show(Shown::Exposed));
    window.setEngineList({ExampleEngine, QStringLiteral("Second|https://second.example/?s=")});
    // The points of the rows fit this size alone; with another one they could miss the lines.
    QCOMPARE(window.engineButton(0)->size(), QSize(214, 600));
    QApplication::clipboard()->setText(QStringLiteral("clipboard text"));
    window.queryBox()->setText(QStringLiteral("cats"));

    QTest::mousePress(window.engineButton(0), mouseButton, {}, point);
    QCOMPARE(window.services.opened,
             searches ? QStringList{QStringLiteral("https://example.com/search?q=cats")}
                      : QStringList());
    QCOMPARE(window.history(), searches ? QStringList{QStringLiteral("cats")} : QStringList());
    // A right press that got through would have put "clipboard text" here.
    QCOMPARE(window.queryBox()->text(), QStringLiteral("cats"));
    QVERIFY(!window.form->isDragArmed());
    QTest::mouseRelease(window.engineButton(0), mouseButton, {}, point);
}

// The pointer on a grid line is off the button: real pointer moves across the lines.
void TestEngineGrid::hoverHighlightLeavesOutTheGridLines()
{
    FormFixture window;
    QVERIFY(window.show(Shown::Exposed));
    window.setEngineList({ExampleEngine, ExampleEngine});
    EngineButton *first = window.engineButton(0);
    EngineButton *second = window.engineButton(1);
    const auto hovered = [](const QWidget *button) { return ownColor(button) == HoverColor; };

    // The moves build on one another, as the pointer stays where the last one left it, so their
    // order matters. On both edges the highlight goes one pixel past the face, at x = 212 and y =
    // 598, and comes back at 211 and 597.
    QTest::mouseMove(first, QPoint(100, 100));
    QVERIFY(hovered(first));
    QTest::mouseMove(first, QPoint(212, 100));
    QVERIFY(!hovered(first));
    QTest::mouseMove(first, QPoint(211, 100));
    QVERIFY(hovered(first));
    QTest::mouseMove(first, QPoint(100, 598));
    QVERIFY(!hovered(first));
    QTest::mouseMove(first, QPoint(100, 597));
    QVERIFY(hovered(first));

    // From the face over the right line into the next button.
    QTest::mouseMove(first, QPoint(213, 100));
    // The first button ends at x = 213 and the second starts at 214 in the grid area, so this is
    // the very next pixel. The highlight must pass over without staying on both.
    QTest::mouseMove(second, QPoint(0, 100));
    QVERIFY(!hovered(first));
    QVERIFY(hovered(second));

    // Straight from outside onto a line, then onto the face.
    QTest::mouseMove(window.queryBox(), QPoint(10, 10));
    QVERIFY(!hovered(second));
    // Entering the button over a line must not highlight it. The move to the face then does,
    // although the pointer has been inside the widget since this step.
    QTest::mouseMove(first, QPoint(213, 50));
    QVERIFY(!hovered(first));
    QTest::mouseMove(first, QPoint(50, 50));
    QVERIFY(hovered(first));
}

// A grid rebuilt under a pointer at rest (a zoom step, a new colour, the start-up): Qt
// tells the button below that the pointer entered, but no engine is chosen until the
// pointer moves.
void TestEngineGrid::aButtonBuiltUnderARestingPointerWaitsForItToMove()
{
    FormFixture window;
    QVERIFY(window.show(Shown::Exposed));
    window.setEngineList({ExampleEngine, ExampleEngine});
    const auto hovered = [](const QWidget *button) { return ownColor(button) == HoverColor; };
    QTest::mouseMove(window.engineButton(0), QPoint(100, 100));
    QVERIFY(hovered(window.engineButton(0)));

    window.rebuildGrid();
    // Fetched again, because the rebuild destroyed the button used above.
    EngineButton *rebuilt = window.engineButton(0);
    // Built by hand, so the test does not depend on when the platform reports the entry. The three
    // points are the local, the scene and the global position, and the local one is where the
    // pointer already rests.
    QEnterEvent entered(QPointF(100, 100), QPointF(100, 100),
                        QPointF(rebuilt->mapToGlobal(QPoint(100, 100))));
    // sendEvent() delivers the event before it returns, so the next line already sees its outcome.
    QCoreApplication::sendEvent(rebuilt, &entered);
    QVERIFY(!hovered(rebuilt));
    // One pixel of movement is enough.
    QTest::mouseMove(rebuilt, QPoint(101, 100));
    QVERIFY(hovered(rebuilt));
}

void TestEngineGrid::rightClickPastesTheClipboardAndSearches()
{
    FormFixture window;
    QVERIFY(window.show(Shown::Exposed));
    window.setEngineList({ExampleEngine});
    // "abc older" begins with the text about to be pasted. The history must treat it as an entry
    // of its own: "abc" goes in front and both older ones stay.
    window.form->historyModel().setTexts({QStringLiteral("older"), QStringLiteral("abc older")});
    QApplication::clipboard()->setText(QStringLiteral("abc"));
    window.queryBox()->setText(QStringLiteral("xyz"));

    QTest::mouseClick(window.engineButton(0), Qt::RightButton);
    // The pasted text replaces "xyz" and is not inserted into it.
    QCOMPARE(window.queryBox()->text(), QStringLiteral("abc"));
    QCOMPARE(window.services.opened,
             QStringList{QStringLiteral("https://example.com/search?q=abc")});
    QCOMPARE(window.history(), (QStringList{"abc", "older", "abc older"}));
    // The pasted text went through the change handling: the go button follows it.
    QCOMPARE(window.goButton()->address(), QStringLiteral("https://example.com/search?q=abc"));
}

// A paste the box refuses searches nothing: the query typed stays, and so does the history.
void TestEngineGrid::rightClickWithARefusedPasteSearchesNothing()
{
    FormFixture window;
    QVERIFY(window.show(Shown::Exposed));
    window.setEngineList({ExampleEngine});
    window.form->historyModel().setTexts({QStringLiteral("older")});
    // One character over the limit: 32767 + 1 = 32768, the two numbers the message names.
    QApplication::clipboard()->setText(QString(QueryEdit::MaxQueryLength + 1, u'z'));
    window.queryBox()->setText(QStringLiteral("typed query"));

    QTest::mouseClick(window.engineButton(0), Qt::RightButton);
    QCOMPARE(window.services.messages.size(), 1);
    QCOMPARE(window.services.messages.first().text,
             QStringLiteral("The text was not pasted: it has 32768 characters, and a query holds "
                            "at most 32767."));
    QCOMPARE(window.queryBox()->text(), QStringLiteral("typed query"));
    QVERIFY(window.services.opened.isEmpty());
    QCOMPARE(window.history(), QStringList{QStringLiteral("older")});

    // A paste the box takes replaces the query as one edit: undo brings the query back.
    QApplication::clipboard()->setText(QString(QueryEdit::MaxQueryLength, u'z'));
    QTest::mouseClick(window.engineButton(0), Qt::RightButton);
    // A text of exactly the maximum length is still taken.
    QCOMPARE(window.queryBox()->text().size(), QueryEdit::MaxQueryLength);
    // One address in all: the refused paste before it added none.
    QCOMPARE(window.services.opened.size(), 1);
    // A single undo has to bring the old query back. Had the paste removed the old text and
    // inserted the new one as two steps, it would leave an empty box.
    window.queryBox()->undo();
    QCOMPARE(window.queryBox()->text(), QStringLiteral("typed query"));
}

void TestEngineGrid::rightClickPasteKeepsTheFirstLine()
{
    FormFixture window;
    QVERIFY(window.show(Shown::Exposed));
    window.setEngineList({ExampleEngine});
    // The text from the CR LF on reaches neither the box, the address nor the history. In the
    // address & becomes %26, = becomes %3D, + becomes %2B and a space %20; a bare & would end the
    // q parameter early.
    QApplication::clipboard()->setText(QStringLiteral("R&D = 1+1\r\nsecond line"));
    window.queryBox()->setText(QStringLiteral("xyz"));

    QTest::mouseClick(window.engineButton(0), Qt::RightButton);
    QCOMPARE(window.queryBox()->text(), QStringLiteral("R&D = 1+1"));
    QCOMPARE(window.services.opened,
             QStringList{QStringLiteral("https://example.com/search?q=R%26D%20%3D%201%2B1")});
    QCOMPARE(window.history(), QStringList{QStringLiteral("R&D = 1+1")});
}

void TestEngineGrid::failedEncodingOpensNothing_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("query");

    // Without the bar the line gives a blank button, and "cats" is no address that such a button
    // could open by itself.
    QTest::newRow("blank button") << "Example https://example.com/?q="
                                  << "cats";
    QTest::newRow("blank button, empty query") << ""
                                               << "";
    // This line has its bar, but the prefix merely starts with the letters "http" and is no http
    // address.
    QTest::newRow("prefix without scheme") << "Notes|http-less text"
                                           << "cats";
    // Here the scheme is right and the host is missing.
    QTest::newRow("empty host") << "Broken|https://?q="
                                << "cats";
    // A blank button opens a query that is a web address, as the next test shows, but a file
    // address must not get through that way.
    QTest::newRow("blank button with a file address") << "Example https://example.com/?q="
                                                      << "file:///etc/passwd";
}

void TestEngineGrid::failedEncodingOpensNothing()
{
    QFETCH(QString, line);
    QFETCH(QString, query);

    FormFixture window;
    QVERIFY(window.show(Shown::Exposed));
    // A valid engine stands first, so an empty result also shows that the search does not fall
    // back to it.
    window.setEngineList({ExampleEngine, line});
    // "cats" is already in second place. A recorded search goes to the front, so the unchanged
    // order shows that the history was not touched.
    const QStringList history{QStringLiteral("grape"), QStringLiteral("cats")};
    window.form->historyModel().setTexts(history);
    window.queryBox()->setText(query);

    QTest::mouseClick(window.engineButton(1), Qt::LeftButton);
    QVERIFY(window.services.opened.isEmpty());
    QCOMPARE(window.history(), history);
    // The failed search stays silent: no error is reported.
    QVERIFY(window.services.errors.isEmpty());
}

void TestEngineGrid::blankButtonOpensAQueryThatIsAnAddress()
{
    FormFixture window;
    QVERIFY(window.show(Shown::Exposed));
    window.setEngineList({ExampleEngine, QStringLiteral("no engine here")});
    window.form->historyModel().setTexts({QStringLiteral("grape")});
    // The space is encoded as %20 for opening, while the history keeps the text as typed, with a
    // plain space.
    window.queryBox()->setText(QStringLiteral("https://example.com/a b"));

    QTest::mouseClick(window.engineButton(1), Qt::LeftButton);
    QCOMPARE(window.services.opened, QStringList{QStringLiteral("https://example.com/a%20b")});
    QCOMPARE(window.history(), (QStringList{"https://example.com/a b", "grape"}));
}

void TestEngineGrid::clickFromAControlThatIsNoPanelDoesNothing()
{
    FormFixture window;
    window.createForm();
    window.setEngineList({ExampleEngine});
    window.queryBox()->setText(QStringLiteral("cats"));
    // The query box, and then no control at all, is handed over in place of an engine button. Both
    // presses must end before a search or a paste comes of them.
    window.pressEngineButtonAs(window.queryBox(), Qt::LeftButton);
    window.pressEngineButtonAs(nullptr, Qt::RightButton);
    QVERIFY(window.services.opened.isEmpty());
    QVERIFY(window.history().isEmpty());
    QCOMPARE(window.queryBox()->text(), QStringLiteral("cats"));

    // The hidden template button searches with the default engine.
    QTest::mouseClick(window.defaultEngine(), Qt::LeftButton);
    // The list holds a single address, which also confirms that neither press above opened one.
    QCOMPARE(window.services.opened,
             QStringList{QStringLiteral("https://example.com/search?q=cats")});
}

QTEST_MAIN(TestEngineGrid)
#include "tst_enginegrid.moc"
