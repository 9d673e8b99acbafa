/*
 * Drives the main window through its zoom buttons and compares the result with fixed pixel
 * figures. One step in multiplies the client size by 1.25 and one step out by 0.8, so 1200 x 680
 * becomes 1500 x 850 or 960 x 544. Each test builds its own window, usually shows and starts it,
 * presses the buttons with simulated clicks and then reads back geometry, fonts, position or
 * engine buttons. The tests share no state beyond constants and small helpers, so they can run in
 * any order. Besides sizes they cover rebuilding the button grid, scaling the editor, frozen
 * painting and the upper size limit.
 */
#include "app/ownstyle.h"
#include "app/tform1.h"
#include "common/formfixture.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <numeric>

using namespace Tarvolin;

namespace {

// Six entries are enough to spill into a second grid row, since the expected layout has four
// buttons to a row. The line ends are part of the data: the editor test compares this whole text
// with the memo.
const QString SixEngines = QStringLiteral("One|https://one.example/?q=\r\n"
                                          "Two|https://two.example/?q=\r\n"
                                          "Three|https://three.example/?q=\r\n"
                                          "Four|https://four.example/?q=\r\n"
                                          "Five|https://five.example/?q=\r\n"
                                          "Six|https://six.example/?q=\r\n");

// A window over a fresh program directory, its start-up timer stopped; given an
// engine list text, search.txt holds it.
struct Window final : FormFixture
{
    using FormFixture::FormFixture;

    // ">" and "<" pressed in the given order, as the user clicks them.
    void press(const QString &buttons)
    {
        // Any character other than ">" counts as "<", so a typing slip in a test row zooms out
        // instead of failing. The clicks go straight to the panels, which lets tests press them
        // before the window is shown.
        for (const QChar button : buttons)
            QTest::mouseClick(button == u'>' ? form->Panel6 : form->Panel7, Qt::LeftButton);
    }
};

QList<int> widths(std::initializer_list<const QWidget *> controls)
{
    QList<int> result;
    for (const QWidget *control : controls)
        result.append(control->geometry().width());
    return result;
}

int ownPixelSize(const QWidget *control)
{
    // Only a font set on the control itself counts. An inherited one gives -1, which matches no
    // expected figure, so a control that loses its own font fails the comparison even if its
    // inherited size happens to fit.
    const std::optional<FontSpec> font = ownFont(control);
    return font ? font->pixelSize : -1;
}

// Centred on the primary screen, the two halves truncated on their own.
QPoint centredOnPrimaryScreen(const QSize &window)
{
    // Halving each size separately matters for odd sizes. On a screen 800 high, a window 435 high
    // goes to 400 - 217 = 183, while halving the difference, 365 / 2, would give 182. The top left
    // is added because the primary screen need not start at 0, 0.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return screen.topLeft() + QPoint(screen.width() / 2 - window.width() / 2,
                                     screen.height() / 2 - window.height() / 2);
}

// Watches the window through a zoom step: it must stay mapped and not paint.
class StepWatcher final : public QObject
{
public:
    int hides = 0;
    int resizes = 0;
    bool paintedDuringResize = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast holds only because the filter is installed on a widget; on any other object it
        // would be invalid.
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Hide)
            ++hides;
        if (event->type() == QEvent::Resize) {
            ++resizes;
            // Sticky: one resize that arrives with updates enabled marks the whole step, whatever
            // later ones do. The filter sees the event before the window handles it, so this is
            // the state the resize starts in.
            paintedDuringResize = paintedDuringResize || window->updatesEnabled();
        }
        // False passes the event on; returning true would swallow the resize and change the
        // behaviour under test.
        return false;
    }
};

} // namespace

// Qt Test finds the tests through the private slots and runs a slot once per row of the function
// with the same name plus "_data". The two names must therefore change together.
class TestZoom final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void zoomStepsGiveTheseSizes_data();
    void zoomStepsGiveTheseSizes();
    void twoStepsInRoundTheHeightAwayFromZero();
    void helpTextShowsTheZoomedSize();
    void zoomCentresOnThePrimaryScreen_data();
    void zoomCentresOnThePrimaryScreen();
    void anyButtonAndEachPressOfADoubleClickZoom();
    void zoomRebuildsTheEngineButtonsForTheNewGridArea();
    void zoomScalesTheOpenEditorAndRebuildsTheGridBehindIt();
    void zoomScalesTheHiddenEditorToo();
    void zoomFreezesPaintingInsteadOfHidingTheWindow();
    void zoomInStopsAtTheSizeLimit_data();
    void zoomInStopsAtTheSizeLimit();
};

// Qt Test calls this first and skips all the tests if it fails, so another density shows up as one
// clear failure here and not as many wrong font sizes.
void TestZoom::initTestCase()
{
    // The font figures below hold for the standard density of 96 pixels per inch.
    QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()), 96);
}

// Widths in the rows follow from rounding the shared edges, not each width. Four left buttons of
// 142 end at 142, 284, 426 and 568; times 1.25 that is 177.5, 355, 532.5 and 710, rounded to 178,
// 355, 533 and 710, hence widths 178, 177, 178, 177. Neighbours may differ by a pixel, but no gaps
// or overlaps appear.
void TestZoom::zoomStepsGiveTheseSizes_data()
{
    QTest::addColumn<QString>("presses");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<int>("barHeight");
    QTest::addColumn<int>("listWidth");
    // "Edit", "Color", "Folder", "Page", "?"
    QTest::addColumn<QList<int>>("titleFromLeft");
    // "x", "-", ">", "<"
    QTest::addColumn<QList<int>>("titleFromRight");
    // indicator, clear "x", go "+"
    QTest::addColumn<QList<int>>("searchBar");
    // window font, "Courier New" fonts, grid area, query box
    QTest::addColumn<QList<int>>("fontPixels");

    const QList<int> designLeft{142, 142, 142, 142, 71};
    const QList<int> designRight{71, 71, 71, 71};
    const QList<int> designSearch{71, 71, 71};
    const QList<int> designFonts{17, 24, 19, 25};
    // These figures agree with scaling in whole points and then converting to pixels. 24 pixels
    // are 18 points; times 1.25 gives 22.5, rounded to 23 points, which is 30.67 and so 31 pixels.
    // Scaling the pixels directly would give 30.
    const QList<int> zoomedInFonts{21, 31, 24, 32};

    QTest::newRow("design size") << QString() << true << QSize(1200, 680) << 40 << 340 << designLeft
                                 << designRight << designSearch << designFonts;
    QTest::newRow("in") << QStringLiteral(">") << true << QSize(1500, 850) << 50 << 425
                        << QList<int>{178, 177, 178, 177, 89} << QList<int>{89, 88, 89, 89}
                        << QList<int>{89, 89, 88} << zoomedInFonts;
    QTest::newRow("in, window hidden until after the step")
        << QStringLiteral(">") << false << QSize(1500, 850) << 50 << 425
        << QList<int>{178, 177, 178, 177, 89} << QList<int>{89, 88, 89, 89}
        << QList<int>{89, 89, 88} << zoomedInFonts;
    QTest::newRow("out") << QStringLiteral("<") << true << QSize(960, 544) << 32 << 272
                         << QList<int>{114, 113, 114, 113, 57} << QList<int>{57, 57, 56, 57}
                         << QList<int>{57, 57, 56} << QList<int>{13, 19, 15, 20};
    QTest::newRow("in then out restores everything")
        << QStringLiteral("><") << true << QSize(1200, 680) << 40 << 340 << designLeft
        << designRight << designSearch << designFonts;
    // Rounding errors carry over from step to step. The first edge goes 142, 113.6 to 114, then
    // 142.5 to 143; the second goes 284, 227.2 to 227, then 283.75 to 284. The first two buttons
    // end up 143 and 141 wide, although the window is back at its design size.
    QTest::newRow("out then in leaves the buttons uneven")
        << QStringLiteral("<>") << true << QSize(1200, 680) << 40 << 340
        << QList<int>{143, 141, 142, 142, 71} << QList<int>{71, 71, 70, 72}
        << QList<int>{71, 72, 70} << designFonts;
}

void TestZoom::zoomStepsGiveTheseSizes()
{
    QFETCH(QString, presses);
    QFETCH(bool, shown);
    QFETCH(QSize, clientSize);
    QFETCH(int, barHeight);
    QFETCH(int, listWidth);
    QFETCH(QList<int>, titleFromLeft);
    QFETCH(QList<int>, titleFromRight);
    QFETCH(QList<int>, searchBar);
    QFETCH(QList<int>, fontPixels);

    Window window;
    TForm1 &form = *window.form;
    if (shown)
        QVERIFY(window.showAndStart());
    window.press(presses);
    // For the hidden row, showing comes after the presses and must not undo the zoom; its expected
    // figures equal those of the shown row.
    if (!shown)
        QVERIFY(window.showAndStart());

    QCOMPARE(form.size(), clientSize);
    QCOMPARE(form.Panel14->height(), barHeight);
    QCOMPARE(form.Panel16->height(), barHeight);
    QCOMPARE(form.Panel27->width(), listWidth);
    QCOMPARE(widths({form.Panel10, form.Panel5, form.Panel28, form.Panel11, form.Panel13}),
             titleFromLeft);
    QCOMPARE(widths({form.Panel4, form.Panel9, form.Panel6, form.Panel7}), titleFromRight);
    QCOMPARE(widths({form.Panel24, form.Panel17, form.Panel21}), searchBar);

    // The docked controls still fill their bars edge to edge.
    QCOMPARE(form.Panel13->geometry().left(),
             std::accumulate(titleFromLeft.begin(), titleFromLeft.end() - 1, 0));
    // QRect::right() is left + width - 1, so one is added to get the true edge here and below.
    QCOMPARE(form.Panel4->geometry().right() + 1, clientSize.width());
    QCOMPARE(form.Panel7->geometry().left(), clientSize.width() - form.Panel4->width() -
                                                 form.Panel9->width() - form.Panel6->width() -
                                                 form.Panel7->width());
    QCOMPARE(form.Edit1->geometry().left(), form.Panel21->geometry().right() + 1);
    QCOMPARE(form.Edit1->geometry().right() + 1, clientSize.width());
    QCOMPARE(form.Panel3->geometry(),
             QRect(0, barHeight, clientSize.width(), clientSize.height() - barHeight));
    // The grid area loses a bar at the top and another at the bottom: 850 - 2 * 50 = 750 after one
    // step in.
    QCOMPARE(form.Panel23->geometry(),
             QRect(0, 0, clientSize.width() - listWidth, clientSize.height() - 2 * barHeight));

    QCOMPARE(QList<int>({ownPixelSize(&form), ownPixelSize(form.Panel4), ownPixelSize(form.Panel23),
                         ownPixelSize(form.Edit1)}),
             fontPixels);
    QCOMPARE(ownPixelSize(form.Panel9), fontPixels.at(1));
    QCOMPARE(ownPixelSize(form.Panel16), fontPixels.at(1));
    // Controls without a font of their own follow the change.
    QCOMPARE(form.Panel10->font().pixelSize(), fontPixels.at(0));
    QCOMPARE(form.ListBox1->font().pixelSize(), fontPixels.at(0));
    QCOMPARE(form.Panel21->font().pixelSize(), fontPixels.at(1));
}

void TestZoom::twoStepsInRoundTheHeightAwayFromZero()
{
    Window window;
    window.press(QStringLiteral(">>"));
    // The height goes 680, 850, 1062.5. Truncating, or rounding halves to even, would give 1062.
    QCOMPARE(window.form->size(), QSize(1875, 1063));
}

void TestZoom::helpTextShowsTheZoomedSize()
{
    Window window;
    window.press(QStringLiteral(">"));
    // The size is the fourth piece between carriage returns. The match is exact, so a line feed
    // next to it would fail the test.
    QCOMPARE(window.form->helpText().split(u'\r').at(3), QStringLiteral("1500 x 850"));
}

void TestZoom::zoomCentresOnThePrimaryScreen_data()
{
    QTest::addColumn<QString>("presses");
    QTest::addColumn<QPoint>("draggedTo");
    QTest::addColumn<QSize>("size");

    // A null point means that the window is not dragged first, so 0, 0 cannot serve as a drag
    // target in these rows.
    QTest::newRow("in") << QStringLiteral(">") << QPoint() << QSize(1500, 850);
    QTest::newRow("out") << QStringLiteral("<") << QPoint() << QSize(960, 544);
    // 435 high: the halves truncated apart differ from half the difference.
    QTest::newRow("out twice, odd height") << QStringLiteral("<<") << QPoint() << QSize(768, 435);
    QTest::newRow("after a drag elsewhere")
        << QStringLiteral(">") << QPoint(37, -51) << QSize(1500, 850);
}

void TestZoom::zoomCentresOnThePrimaryScreen()
{
    QFETCH(QString, presses);
    QFETCH(QPoint, draggedTo);
    QFETCH(QSize, size);

    Window window;
    QVERIFY(window.showAndStart());
    if (!draggedTo.isNull())
        window.form->move(draggedTo);
    window.press(presses);
    QCOMPARE(window.form->size(), size);
    QCOMPARE(window.form->pos(), centredOnPrimaryScreen(size));
}

void TestZoom::anyButtonAndEachPressOfADoubleClickZoom()
{
    Window window;
    TForm1 &form = *window.form;
    QVERIFY(window.showAndStart());

    // Right and middle buttons give the same steps as the left: 1200 to 960, then back to 1200.
    QTest::mouseClick(form.Panel7, Qt::RightButton);
    QCOMPARE(form.size(), QSize(960, 544));
    QTest::mouseClick(form.Panel6, Qt::MiddleButton);
    QCOMPARE(form.size(), QSize(1200, 680));

    // A double-click reaches the panel as press, release, double-click, release.
    QTest::mouseClick(form.Panel6, Qt::LeftButton);
    // The click before gives one step and the double-click event another: 1200 to 1500 to 1875. A
    // double-click handled as anything but a further press would leave the window at 1500. The
    // release adds no step.
    QTest::mouseDClick(form.Panel6, Qt::LeftButton);
    QTest::mouseRelease(form.Panel6, Qt::LeftButton);
    QCOMPARE(form.size(), QSize(1875, 1063));
    // A press on a zoom button must not leave a window drag armed, or later mouse movement could
    // move the window.
    QVERIFY(!form.isDragArmed());
}

void TestZoom::zoomRebuildsTheEngineButtonsForTheNewGridArea()
{
    Window window(SixEngines);
    TForm1 &form = *window.form;
    QVERIFY(window.showAndStart());
    QCOMPARE(form.engineButtons().size(), 6);
    // The guarded pointer becomes null when its button is destroyed, so the check after the press
    // proves that the old buttons are gone and were not merely resized.
    const QPointer<EngineButton> before = form.engineButtons().first();

    window.press(QStringLiteral(">"));

    QVERIFY(before.isNull());
    QCOMPARE(form.Panel23->size(), QSize(1075, 750));
    QCOMPARE(form.engineButtons().size(), 6);
    for (const EngineButton *button : form.engineButtons()) {
        QCOMPARE(button->parentWidget(), form.Panel23);
        // Four columns share 1075 pixels, and 268.75 is truncated to 268; two rows share 750.
        QCOMPARE(button->width(), 268);
        QCOMPARE(button->height(), 375);
        QCOMPARE(button->font().pixelSize(), 24);
    }
    // Index 5 is the second button of the second row, one button width across and one height down.
    QCOMPARE(form.engineButtons().at(5)->geometry().topLeft(), QPoint(268, 375));
    QCOMPARE(form.engineButtons().at(0)->caption(), QStringLiteral("One"));
}

void TestZoom::zoomScalesTheOpenEditorAndRebuildsTheGridBehindIt()
{
    Window window(SixEngines);
    TForm1 &form = *window.form;
    QVERIFY(window.showAndStart());
    // Calling the handler directly opens the editor, which then covers the grid area.
    form.Panel10MouseDown(form.Panel10, Qt::LeftButton);
    QVERIFY(form.Panel12->isVisible());
    const QPointer<EngineButton> before = form.engineButtons().first();

    window.press(QStringLiteral(">"));

    QVERIFY(form.Panel12->isVisible());
    QCOMPARE(form.Panel12->geometry(), QRect(0, 0, 1075, 750));
    // Memo and button bar must add up to the full height, 699 + 51 = 750. The two buttons likewise
    // split 325 into 163 and 162 by rounding their shared edge.
    QCOMPARE(form.Memo1->geometry(), QRect(0, 0, 1075, 699));
    QCOMPARE(form.Panel19->geometry(), QRect(0, 699, 1075, 51));
    QCOMPARE(form.Panel15->geometry(), QRect(0, 0, 163, 51));
    QCOMPARE(form.Panel2->geometry(), QRect(163, 0, 162, 51));
    QCOMPARE(form.Memo1->font().pixelSize(), 21);
    QCOMPARE(form.Memo1->text(), SixEngines);
    // The editor stays in front of the rebuilt grid.
    QVERIFY(before.isNull());
    QCOMPARE(form.engineButtons().size(), 6);
    // For sibling widgets the order of the child list is the stacking order, later ones lying on
    // top.
    const QObjectList stacking = form.Panel22->children();
    QVERIFY(stacking.indexOf(form.Panel12) > stacking.indexOf(form.Panel23));
}

void TestZoom::zoomScalesTheHiddenEditorToo()
{
    Window window(SixEngines);
    TForm1 &form = *window.form;
    QVERIFY(window.showAndStart());
    window.press(QStringLiteral("<"));
    // The editor is opened only after the step, so the geometry below shows that it was scaled
    // while hidden. The grid area is then 960 - 272 = 688 wide and 544 - 2 * 32 = 480 high.
    form.Panel10MouseDown(form.Panel10, Qt::LeftButton);

    QCOMPARE(form.Panel19->geometry(), QRect(0, 480 - 33, 688, 33));
    QCOMPARE(widths({form.Panel15, form.Panel2}), QList<int>({104, 104}));
    // The hidden template and command buttons scale with the rest.
    QCOMPARE(form.Panel1->geometry(), QRect(563, 0, 48, 32));
}

void TestZoom::zoomFreezesPaintingInsteadOfHidingTheWindow()
{
    Window window;
    TForm1 &form = *window.form;
    QVERIFY(window.showAndStart());
    // Keyboard focus exists only in an active window, so without this the focus checks before and
    // after the step would say nothing.
    QVERIFY(window.activate());
    QVERIFY(form.Edit1->hasFocus());
    StepWatcher watcher;
    // Installed after the window is shown, so resizes from showing it are not counted.
    form.installEventFilter(&watcher);

    window.press(QStringLiteral(">"));

    QCOMPARE(form.size(), QSize(1500, 850));
    // Without at least one observed resize, the next check would pass without having tested
    // anything.
    QVERIFY(watcher.resizes > 0);
    QVERIFY(!watcher.paintedDuringResize);
    QCOMPARE(watcher.hides, 0);
    QVERIFY(form.isVisible());
    // Updates must be switched on again after the step, or the window would stay frozen.
    QVERIFY(form.updatesEnabled());
    // The window was never unmapped, so the query box keeps the keyboard.
    QVERIFY(form.isActiveWindow());
    QVERIFY(form.Edit1->hasFocus());
}

void TestZoom::zoomInStopsAtTheSizeLimit_data()
{
    QTest::addColumn<QSize>("start");
    QTest::addColumn<QSize>("expected");

    // The limit applies to the rounded result and includes 16384 itself: 13107 * 1.25 = 16383.75
    // rounds to 16384, while 13108 * 1.25 = 16385 is too large. One side over the limit refuses
    // the whole step, so the other side stays as it was too.
    QTest::newRow("width reaches the limit") << QSize(13107, 680) << QSize(16384, 850);
    QTest::newRow("width would pass it") << QSize(13108, 680) << QSize(13108, 680);
    QTest::newRow("height reaches the limit") << QSize(1200, 13107) << QSize(1500, 16384);
    QTest::newRow("height would pass it") << QSize(1200, 13108) << QSize(1200, 13108);
}

void TestZoom::zoomInStopsAtTheSizeLimit()
{
    QFETCH(QSize, start);
    QFETCH(QSize, expected);

    // Kept hidden: a shown window this large would need a huge backing store.
    Window window(SixEngines);
    TForm1 &form = *window.form;
    // Stands in for the start-up that showing would bring. The engine buttons must exist before
    // the first one is taken below, as first() needs a list that is not empty.
    form.Timer1Timer();
    form.resize(start);
    form.move(5, 7);
    const QPointer<EngineButton> before = form.engineButtons().first();
    const int fontBefore = ownPixelSize(&form);

    window.press(QStringLiteral(">"));

    QCOMPARE(form.size(), expected);
    if (expected == start) {
        // A refused step leaves everything alone: the window is not centred, the buttons are not
        // rebuilt and the font keeps its size.
        QCOMPARE(form.pos(), QPoint(5, 7));
        QVERIFY(!before.isNull());
        QCOMPARE(ownPixelSize(&form), fontBefore);
    } else {
        QVERIFY(before.isNull());
    }
    // Zooming out works at any size.
    window.press(QStringLiteral("<"));
    // From 16384 the width falls to 13107, and from 13108 to 10486, so the limit does not trap a
    // window at or near it.
    QVERIFY(form.width() < expected.width());
}

// The generated moc code is included here because the Q_OBJECT class is defined in a source file,
// not in a header.
QTEST_MAIN(TestZoom)
#include "tst_zoom.moc"
