// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/formfixture.h"
#include "window/ownstyle.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <numeric>

using namespace Tarvolin;

namespace {

// Drives a real form through mouse clicks on its zoom buttons and compares the resulting sizes,
// places, fonts and focus frame with fixed pixel figures. Those figures rest on one screen size
// and density, which is checked before the other tests run. Each later test builds its own
// FormFixture, presses the buttons through zoom() and reads the result back from the widgets, so
// no state passes between tests. One step in multiplies by 5/4 and one step out by 4/5, with
// rounding to whole pixels after each step, so the order of presses matters.
const QString SixEngines = QStringLiteral("One|https://one.example/?q=\r\n"
                                          "Two|https://two.example/?q=\r\n"
                                          "Three|https://three.example/?q=\r\n"
                                          "Four|https://four.example/?q=\r\n"
                                          "Five|https://five.example/?q=\r\n"
                                          "Six|https://six.example/?q=\r\n");

// ">" and "<" pressed in the given order, as the user clicks them.
void zoom(const FormFixture &window, const QString &presses)
{
    // Everything other than ">" counts as a press on the zoom-out button, and an empty string
    // presses nothing, which is how the design size row works.
    for (const QChar button : presses)
        QTest::mouseClick(button == u'>' ? window.zoomInButton() : window.zoomOutButton(),
                          Qt::LeftButton);
}

QList<int> widths(std::initializer_list<const QWidget *> controls)
{
    QList<int> result;
    for (const QWidget *control : controls)
        result.append(control->geometry().width());
    return result;
}

int ownPixelSize(const QWidget *control)
{
    // Only a font set on the control itself counts here. One that merely inherits its font gives
    // -1, which matches none of the expected sizes, so losing an own font fails the test even if
    // the inherited size happens to be equal.
    const std::optional<FontSpec> font = ownFont(control);
    return font ? font->pixelSize : -1;
}

// Watches the window through a zoom step: it must stay mapped and not paint.
class StepWatcher final : public QObject
{
public:
    int hides = 0;
    int resizes = 0;
    // Set when a resize arrives while updates are enabled, for then Qt may paint the half-scaled
    // layout. It does not record paint events themselves.
    bool paintedDuringResize = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast holds only because the filter is installed on a widget; installing it on
        // another kind of object would break it.
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Hide)
            ++hides;
        if (event->type() == QEvent::Resize) {
            ++resizes;
            paintedDuringResize = paintedDuringResize || window->updatesEnabled();
        }
        // Returning false passes the event on, so the form still handles its own resize and hide
        // events.
        return false;
    }
};

} // namespace

class TestZoom final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the others and skips them all if it fails, so a different
    // screen shows up here and not as many wrong figures further down.
    void initTestCase();
    // Qt Test pairs a slot ending in "_data" with the slot of the same name without it and runs
    // that one once for each row. Renaming one means renaming both.
    void zoomStepsGiveTheseSizes_data();
    void zoomStepsGiveTheseSizes();
    void helpTextShowsTheZoomedSize();
    void anyButtonAndEachPressOfADoubleClickZoom();
    void zoomRebuildsTheEngineButtonsForTheNewGridArea();
    void zoomScalesTheOpenEditorAndRebuildsTheGridBehindIt();
    void zoomScalesTheHiddenEditorToo();
    void zoomFreezesPaintingInsteadOfHidingTheWindow();
    void focusMarkFollowsItsControlThroughZoomSteps_data();
    void focusMarkFollowsItsControlThroughZoomSteps();
    void zoomInStopsAtTheSizeLimit_data();
    void zoomInStopsAtTheSizeLimit();
};

void TestZoom::initTestCase()
{
    // The figures below hold for the offscreen platform's screen: 800 x 800 pixels at
    // the standard density of 96 pixels per inch.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 800));
    QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()), 96);
}

// The window's size and place, the bars and buttons and the fonts after the zoom
// steps, pressed on a started window, or on one that is shown only after them.
// A step centres the window on the primary screen of 800 x 800 pixels, the two halves
// truncated on their own, and keeps it on the screen where it fits, else its left and
// top edges; without one the window stays where it was first placed:
// centred in the work area, its left edge raised to the desktop's.
void TestZoom::zoomStepsGiveTheseSizes_data()
{
    QTest::addColumn<QString>("presses");
    QTest::addColumn<bool>("shown");
    // A null point, which is also (0, 0), means no drag, so a row cannot ask for a drag to the
    // screen's origin.
    QTest::addColumn<QPoint>("draggedTo");
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<QPoint>("position");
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
    // The edges are scaled and rounded, and a width is the distance between two of them. Left
    // edges 0, 142, 284, 426, 568 and the end at 639 become 0, 178, 355, 533, 710 and 799, which
    // gives 178, 177, 178, 177, 89. Rounding each width on its own would give 178 four times and
    // leave the row too wide.
    const QList<int> inLeft{178, 177, 178, 177, 89};
    // Counted from the right edge: the left edge of "x" goes from 1129 to 1411, leaving 89 of
    // 1500, and that of "-" from 1058 to 1323, leaving 88.
    const QList<int> inRight{89, 88, 89, 89};
    const QList<int> inSearch{89, 89, 88};
    // The figures agree with fonts scaled in whole points at 96 pixels per inch: 24 pixels are 18
    // points, which become 22.5, rounded to 23, or 31 pixels. Scaling the pixels directly would
    // give 30.
    const QList<int> inFonts{21, 31, 24, 32};
    // Larger than the screen: its left edge and title bar stay on the work area.
    const QPoint inCentred(0, 0);

    // Centring alone would put the left edge at (800 - 1200) / 2 = -200, hence the 0; the top is
    // (800 - 680) / 2 = 60.
    QTest::newRow("design size") << QString() << true << QPoint() << QSize(1200, 680)
                                 << QPoint(0, 60) << 40 << 340 << designLeft << designRight
                                 << designSearch << designFonts;
    QTest::newRow("in") << QStringLiteral(">") << true << QPoint() << QSize(1500, 850) << inCentred
                        << 50 << 425 << inLeft << inRight << inSearch << inFonts;
    QTest::newRow("in, window hidden until after the step")
        << QStringLiteral(">") << false << QPoint() << QSize(1500, 850) << inCentred << 50 << 425
        << inLeft << inRight << inSearch << inFonts;
    // The step centres the window afresh, so the dragged place has no influence on the result.
    QTest::newRow("in, after a drag elsewhere")
        << QStringLiteral(">") << true << QPoint(37, -51) << QSize(1500, 850) << inCentred << 50
        << 425 << inLeft << inRight << inSearch << inFonts;
    // 1062.5 high: the height rounds away from zero.
    QTest::newRow("in twice") << QStringLiteral(">>") << true << QPoint() << QSize(1875, 1063)
                              << QPoint(0, 0) << 63 << 531 << QList<int>{223, 221, 222, 222, 111}
                              << QList<int>{111, 110, 111, 112} << QList<int>{111, 112, 110}
                              << QList<int>{27, 39, 31, 40};
    QTest::newRow("out") << QStringLiteral("<") << true << QPoint() << QSize(960, 544)
                         << QPoint(0, 128) << 32 << 272 << QList<int>{114, 113, 114, 113, 57}
                         << QList<int>{57, 57, 56, 57} << QList<int>{57, 57, 56}
                         << QList<int>{13, 19, 15, 20};
    // 435 high: the halves truncated apart differ from half the difference.
    QTest::newRow("out twice, odd height")
        << QStringLiteral("<<") << true << QPoint() << QSize(768, 435) << QPoint(16, 183) << 26
        << 218 << QList<int>{91, 91, 91, 90, 46} << QList<int>{46, 45, 45, 46}
        << QList<int>{46, 45, 45} << QList<int>{11, 15, 12, 16};
    // The "Edit" button goes from 142 to 178 and back to 142.4, rounded to 142, so this order
    // loses nothing.
    QTest::newRow("in then out restores everything")
        << QStringLiteral("><") << true << QPoint() << QSize(1200, 680) << QPoint(0, 60) << 40
        << 340 << designLeft << designRight << designSearch << designFonts;
    // Rounding down first loses pixels that the step in cannot restore: "Edit" goes from 142 to
    // 114, then to 142.5, rounded to 143. The next edge returns to 284, so "Color" is left with
    // 141.
    QTest::newRow("out then in leaves the buttons uneven")
        << QStringLiteral("<>") << true << QPoint() << QSize(1200, 680) << QPoint(0, 60) << 40
        << 340 << QList<int>{143, 141, 142, 142, 71} << QList<int>{71, 71, 70, 72}
        << QList<int>{71, 72, 70} << designFonts;
}

void TestZoom::zoomStepsGiveTheseSizes()
{
    QFETCH(QString, presses);
    QFETCH(bool, shown);
    QFETCH(QPoint, draggedTo);
    QFETCH(QSize, clientSize);
    QFETCH(QPoint, position);
    QFETCH(int, barHeight);
    QFETCH(int, listWidth);
    QFETCH(QList<int>, titleFromLeft);
    QFETCH(QList<int>, titleFromRight);
    QFETCH(QList<int>, searchBar);
    QFETCH(QList<int>, fontPixels);

    FormFixture window;
    // The form exists before it is shown, so that the hidden row can zoom it first. The reference
    // is used after start(), which therefore has to show this same form.
    TForm1 &form = window.createForm();
    if (shown)
        QVERIFY(window.start(Shown::Exposed));
    if (!draggedTo.isNull())
        form.move(draggedTo);
    zoom(window, presses);
    if (!shown)
        QVERIFY(window.start(Shown::Exposed));

    QCOMPARE(form.size(), clientSize);
    QCOMPARE(form.pos(), position);
    QCOMPARE(window.titleBar()->height(), barHeight);
    QCOMPARE(window.searchBar()->height(), barHeight);
    QCOMPARE(window.listArea()->width(), listWidth);
    QCOMPARE(widths({window.editButton(), window.colorButton(), window.folderButton(),
                     window.pageButton(), window.helpButton()}),
             titleFromLeft);
    QCOMPARE(widths({window.closeButton(), window.minimiseButton(), window.zoomInButton(),
                     window.zoomOutButton()}),
             titleFromRight);
    QCOMPARE(widths({window.layoutIndicator(), window.clearButton(), window.goButton()}),
             searchBar);

    // The docked controls still fill their bars edge to edge.
    QCOMPARE(window.helpButton()->geometry().left(),
             std::accumulate(titleFromLeft.begin(), titleFromLeft.end() - 1, 0));
    // QRect::right() is the last column inside the rectangle, one less than left plus width, hence
    // the + 1 here and for the query box.
    QCOMPARE(window.closeButton()->geometry().right() + 1, clientSize.width());
    QCOMPARE(window.zoomOutButton()->geometry().left(),
             clientSize.width() - std::accumulate(titleFromRight.begin(), titleFromRight.end(), 0));
    QCOMPARE(window.queryBox()->geometry().left(),
             std::accumulate(searchBar.begin(), searchBar.end(), 0));
    QCOMPARE(window.queryBox()->geometry().right() + 1, clientSize.width());
    QCOMPARE(window.clientArea()->geometry(),
             QRect(0, barHeight, clientSize.width(), clientSize.height() - barHeight));
    // Two bar heights come off, one for the title bar and one for the search bar: after one step
    // in, 850 - 2 * 50 = 750 high and 1500 - 425 = 1075 wide.
    QCOMPARE(window.gridArea()->geometry(),
             QRect(0, 0, clientSize.width() - listWidth, clientSize.height() - 2 * barHeight));

    QCOMPARE(QList<int>({ownPixelSize(&form), ownPixelSize(window.closeButton()),
                         ownPixelSize(window.gridArea()), ownPixelSize(window.queryBox())}),
             fontPixels);
    QCOMPARE(ownPixelSize(window.minimiseButton()), fontPixels.at(1));
    QCOMPARE(ownPixelSize(window.searchBar()), fontPixels.at(1));
    // Controls without a font of their own follow the change.
    QCOMPARE(window.editButton()->font().pixelSize(), fontPixels.at(0));
    // font() returns the font in effect, inherited or not, where ownPixelSize() would give -1 for
    // a control without its own.
    QCOMPARE(window.historyList()->font().pixelSize(), fontPixels.at(0));
    QCOMPARE(window.goButton()->font().pixelSize(), fontPixels.at(1));
}

void TestZoom::helpTextShowsTheZoomedSize()
{
    FormFixture window;
    window.createForm();
    zoom(window, QStringLiteral(">"));
    // The pieces are separated by carriage returns, and the fourth holds the client size. The form
    // is never shown here, so the text must follow the zoom without that.
    QCOMPARE(window.form->helpText().split(u'\r').at(3), QStringLiteral("1500 x 850"));
}

void TestZoom::anyButtonAndEachPressOfADoubleClickZoom()
{
    FormFixture window;
    QVERIFY(window.start(Shown::Exposed));
    TForm1 &form = *window.form;

    QTest::mouseClick(window.zoomOutButton(), Qt::RightButton);
    QCOMPARE(form.size(), QSize(960, 544));
    QTest::mouseClick(window.zoomInButton(), Qt::MiddleButton);
    QCOMPARE(form.size(), QSize(1200, 680));

    // A double-click reaches the panel as press, release, double-click, release.
    QTest::mouseClick(window.zoomInButton(), Qt::LeftButton);
    QTest::mouseDClick(window.zoomInButton(), Qt::LeftButton);
    QTest::mouseRelease(window.zoomInButton(), Qt::LeftButton);
    // Two steps from 1200 x 680: the plain click gives 1500 x 850 and the double-click 1875 x
    // 1063. If the second press were ignored, the size would stay at the first.
    QCOMPARE(form.size(), QSize(1875, 1063));
    QVERIFY(!form.isDragArmed());
}

void TestZoom::zoomRebuildsTheEngineButtonsForTheNewGridArea()
{
    FormFixture window;
    window.writeEngineText(SixEngines);
    QVERIFY(window.start(Shown::Exposed));
    TForm1 &form = *window.form;
    QCOMPARE(form.engineButtons().size(), 6);
    // QPointer turns null when its object is deleted, so it tells rebuilt buttons from old ones
    // that were only resized. It has to be taken before the step.
    const QPointer<EngineButton> before = form.engineButtons().first();

    zoom(window, QStringLiteral(">"));

    QVERIFY(before.isNull());
    QCOMPARE(window.gridArea()->size(), QSize(1075, 750));
    QCOMPARE(form.engineButtons().size(), 6);
    for (const EngineButton *button : form.engineButtons()) {
        QCOMPARE(button->parentWidget(), window.gridArea());
        // Four columns and two rows share the grid area: 1075 / 4 = 268.75 is truncated to 268,
        // and 750 / 2 = 375.
        QCOMPARE(button->width(), 268);
        QCOMPARE(button->height(), 375);
        QCOMPARE(button->font().pixelSize(), 24);
    }
    // Index 5 is the second button of the second row, one cell width across and one cell height
    // down.
    QCOMPARE(form.engineButtons().at(5)->geometry().topLeft(), QPoint(268, 375));
    QCOMPARE(form.engineButtons().at(0)->caption(), QStringLiteral("One"));
}

void TestZoom::zoomScalesTheOpenEditorAndRebuildsTheGridBehindIt()
{
    FormFixture window;
    window.writeEngineText(SixEngines);
    QVERIFY(window.start(Shown::Exposed));
    TForm1 &form = *window.form;
    QTest::mouseClick(window.editButton(), Qt::LeftButton);
    QVERIFY(window.editor()->isVisible());
    const QPointer<EngineButton> before = form.engineButtons().first();

    zoom(window, QStringLiteral(">"));

    QVERIFY(window.editor()->isVisible());
    QCOMPARE(window.editor()->geometry(), QRect(0, 0, 1075, 750));
    QCOMPARE(window.engineListEdit()->geometry(), QRect(0, 0, 1075, 699));
    QCOMPARE(window.editorBar()->geometry(), QRect(0, 699, 1075, 51));
    // The two buttons share 325 pixels, and the rounded edge between them gives the odd pixel to
    // the first.
    QCOMPARE(window.saveButton()->geometry(), QRect(0, 0, 163, 51));
    QCOMPARE(window.editorCloseButton()->geometry(), QRect(163, 0, 162, 51));
    QCOMPARE(window.engineListEdit()->font().pixelSize(), 21);
    QCOMPARE(window.engineListEdit()->text(), SixEngines);
    // The editor stays in front of the rebuilt grid.
    QVERIFY(before.isNull());
    QCOMPARE(form.engineButtons().size(), 6);
    // Qt keeps sibling widgets in stacking order in children(), with later ones in front, so
    // comparing indexes shows which covers the other.
    const QObjectList stacking = window.contentArea()->children();
    QVERIFY(stacking.indexOf(window.editor()) > stacking.indexOf(window.gridArea()));
}

void TestZoom::zoomScalesTheHiddenEditorToo()
{
    FormFixture window;
    window.writeEngineText(SixEngines);
    QVERIFY(window.start(Shown::Exposed));
    zoom(window, QStringLiteral("<"));
    QTest::mouseClick(window.editButton(), Qt::LeftButton);

    // After a step out the content is 960 - 272 = 688 wide and 544 - 2 * 32 = 480 high, and the
    // bar sits at its bottom. The editor was closed during the step, so opening it must not bring
    // back design sizes.
    QCOMPARE(window.editorBar()->geometry(), QRect(0, 480 - 33, 688, 33));
    QCOMPARE(widths({window.saveButton(), window.editorCloseButton()}), QList<int>({104, 104}));
    // The hidden template and command buttons scale with the rest.
    QCOMPARE(window.defaultEngine()->geometry(), QRect(563, 0, 48, 32));
}

void TestZoom::zoomFreezesPaintingInsteadOfHidingTheWindow()
{
    FormFixture window;
    // Keyboard focus needs an active window, so being exposed is not enough for this test.
    QVERIFY(window.start(Shown::Active));
    TForm1 &form = *window.form;
    QVERIFY(window.queryBox()->hasFocus());
    StepWatcher watcher;
    form.installEventFilter(&watcher);

    zoom(window, QStringLiteral(">"));

    QCOMPARE(form.size(), QSize(1500, 850));
    // Without at least one resize seen, the check on painting below would pass without testing
    // anything.
    QVERIFY(watcher.resizes > 0);
    QVERIFY(!watcher.paintedDuringResize);
    QCOMPARE(watcher.hides, 0);
    QVERIFY(form.isVisible());
    // Updates must be on again once the step ends, or the window would stay frozen.
    QVERIFY(form.updatesEnabled());
    // The window was never unmapped, so the query box keeps the keyboard.
    QVERIFY(form.isActiveWindow());
    QVERIFY(window.queryBox()->hasFocus());
}

// The frame around the control with the keyboard lines that control after every step,
// though a step moves the control's parents and leaves it where it was within them.
void TestZoom::focusMarkFollowsItsControlThroughZoomSteps_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("presses");

    QTest::newRow("query box, in") << "query"
                                   << ">";
    QTest::newRow("query box, in twice") << "query"
                                         << ">>";
    QTest::newRow("query box, out") << "query"
                                    << "<";
    QTest::newRow("query box, in and out") << "query"
                                           << "><";
    QTest::newRow("history list, in") << "history"
                                      << ">";
    QTest::newRow("history list, out") << "history"
                                       << "<";
}

void TestZoom::focusMarkFollowsItsControlThroughZoomSteps()
{
    QFETCH(QString, control);
    QFETCH(QString, presses);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({QStringLiteral("older")});
    QVERIFY(window.start(Shown::Active));
    QWidget *marked =
        control == u"query" ? static_cast<QWidget *>(window.queryBox()) : window.historyList();
    marked->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(marked->hasFocus());
    // Computed anew at each call, since the control moves with its parents. Mapping to the main
    // window gives the coordinates the mark's geometry is compared in.
    const auto lined = [&] {
        return QRect(marked->mapTo(window.mainWindow(), QPoint(0, 0)), marked->size());
    };
    // The first placement may take a few turns of the event loop, so this waits; after a step the
    // mark must be right at once.
    QTRY_COMPARE(window.focusMark()->geometry(), lined());

    // Pressing one button at a time checks the mark between steps too, not just after the last.
    for (const QChar press : presses) {
        zoom(window, QString(press));
        QVERIFY(marked->hasFocus());
        QVERIFY(window.focusMark()->isVisible());
        QCOMPARE(window.focusMark()->geometry(), lined());
    }
}

void TestZoom::zoomInStopsAtTheSizeLimit_data()
{
    QTest::addColumn<QSize>("start");
    QTest::addColumn<QSize>("expected");

    // 13107 * 5/4 = 16383.75 rounds to 16384, which is still allowed, while 13108 * 5/4 = 16385 is
    // refused. A refused step leaves both sides alone, so 680 does not become 850 in the next row.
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
    FormFixture window;
    window.writeEngineText(SixEngines);
    window.startHidden();
    TForm1 &form = *window.form;
    form.resize(start);
    // An arbitrary place that centring would not produce, so a refused step that still moved the
    // window would be noticed.
    form.move(5, 7);
    const QPointer<EngineButton> before = form.engineButtons().first();
    const int fontBefore = ownPixelSize(&form);

    zoom(window, QStringLiteral(">"));

    QCOMPARE(form.size(), expected);
    // Equal sizes mark the rows where the step is refused: place, buttons and font must then be
    // untouched, not just the size.
    if (expected == start) {
        QCOMPARE(form.pos(), QPoint(5, 7));
        QVERIFY(!before.isNull());
        QCOMPARE(ownPixelSize(&form), fontBefore);
    } else {
        QVERIFY(before.isNull());
    }
    // Zooming out works at any size.
    zoom(window, QStringLiteral("<"));
    QVERIFY(form.width() < expected.width());
}

// Supplies main() with an application object and runs the slots. The Q_OBJECT class is defined in
// this source file, so its generated moc code is included after it.
QTEST_MAIN(TestZoom)
#include "tst_zoom.moc"
