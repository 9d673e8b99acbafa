// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/geometry.h"

#include <QTest>

using namespace Tarvolin;

// Checks the integer arithmetic that sizes and places the window, against literal expected values.
// Qt Test finds the private slots through the meta-object: a slot ending in _data fills a table
// first, and the slot of the same name without the suffix then runs once for each row. QFETCH
// reads a column by name, so the names and types in addColumn, the order of the << values and the
// QFETCH lines have to agree. Each check passes plain values to one function and compares what it
// returns, so rows share no state.
class TestGeometry final : public QObject
{
    Q_OBJECT

private slots:
    void mulDivRoundsHalvesAwayFromZero_data();
    void mulDivRoundsHalvesAwayFromZero();
    void scaledBoundsKeepTouchingEdges_data();
    void scaledBoundsKeepTouchingEdges();
    void fontsScaleInWholePoints_data();
    void fontsScaleInWholePoints();
    void windowFirstAppearsCentredInTheWorkArea_data();
    void windowFirstAppearsCentredInTheWorkArea();
    void zoomCentresOnTheFullScreen_data();
    void zoomCentresOnTheFullScreen();
    void zoomKeepsTheWindowInReach_data();
    void zoomKeepsTheWindowInReach();
    void dragFollowsThePointerOneToOne();
};

void TestGeometry::mulDivRoundsHalvesAwayFromZero_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("expected");
    QTest::newRow("exact") << 1200 << 125 << 100 << 1500;
    // 850 * 125 / 100 is 1062.5, which goes up to 1063; plain integer division would stop at 1062.
    QTest::newRow("half up") << 850 << 125 << 100 << 1063;
    QTest::newRow("quarter down") << 1129 << 125 << 100 << 1411;
    QTest::newRow("three quarters up") << 71 << 125 << 100 << 89;
    QTest::newRow("negative half away from zero") << -850 << 125 << 100 << -1063;
    QTest::newRow("negative divisor") << 850 << 125 << -100 << -1063;
    // The product, 6000000000, is beyond a 32-bit int although the quotient fits again, so the
    // multiplication has to be done in 64 bits.
    QTest::newRow("64-bit intermediate") << 2000000000 << 3 << 4 << 1500000000;
    // A zero divisor and a result outside int (4000000000 in the next row) both give -1.
    // MulDiv(-1, 1, 1) gives it too, so the value alone does not prove a failure.
    QTest::newRow("zero divisor") << 5 << 1 << 0 << -1;
    QTest::newRow("overflowing result") << 2000000000 << 2 << 1 << -1;
}

void TestGeometry::mulDivRoundsHalvesAwayFromZero()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, expected);
    QCOMPARE(MulDiv(a, b, c), expected);
}

void TestGeometry::scaledBoundsKeepTouchingEdges_data()
{
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<bool>("zoomIn");
    QTest::addColumn<QRect>("expected");
    // Edges are scaled, and the size is their difference. Edit ends at 142, times 5/4 is 177.5, so
    // 178. Color starts there and ends at 284, so 355, which leaves it 177 wide. Scaling its width
    // alone would give 178 and an end one pixel too far.
    QTest::newRow("Edit in") << QRect(0, 0, 142, 40) << true << QRect(0, 0, 178, 50);
    QTest::newRow("Color in") << QRect(142, 0, 142, 40) << true << QRect(178, 0, 177, 50);
    QTest::newRow("minimise in") << QRect(1058, 0, 71, 40) << true << QRect(1323, 0, 88, 50);
    QTest::newRow("close in") << QRect(1129, 0, 71, 40) << true << QRect(1411, 0, 89, 50);
    QTest::newRow("Color out") << QRect(142, 0, 142, 40) << false << QRect(114, 0, 113, 32);
    QTest::newRow("client area out") << QRect(0, 40, 1200, 640) << false << QRect(0, 32, 960, 512);
}

void TestGeometry::scaledBoundsKeepTouchingEdges()
{
    QFETCH(QRect, bounds);
    QFETCH(bool, zoomIn);
    QFETCH(QRect, expected);
    QCOMPARE(scaleBounds(bounds, zoomIn ? ZoomIn : ZoomOut), expected);
}

void TestGeometry::fontsScaleInWholePoints_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("zoomIn");
    QTest::addColumn<int>("expected");
    // The size goes through whole points, 72 to the inch against 96 pixels: 17 pixels are 12.75
    // points, so 13; times 5/4 is 16.25, so 16; and 16 points are 21.33 pixels, so 21.
    QTest::newRow("window font in") << 17 << true << 21;
    QTest::newRow("window font out") << 17 << false << 13;
    QTest::newRow("symbol font in") << 24 << true << 31;
    QTest::newRow("symbol font out") << 24 << false << 19;
    QTest::newRow("grid font in") << 19 << true << 24;
    QTest::newRow("grid font out") << 19 << false << 15;
    QTest::newRow("query font in") << 25 << true << 32;
    QTest::newRow("query font out") << 25 << false << 20;
}

void TestGeometry::fontsScaleInWholePoints()
{
    QFETCH(int, pixels);
    QFETCH(bool, zoomIn);
    QFETCH(int, expected);
    QCOMPARE(scaleFontPixelSize(pixels, zoomIn ? ZoomIn : ZoomOut, 96), expected);
}

void TestGeometry::windowFirstAppearsCentredInTheWorkArea_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QPoint>("expected");
    const QRect fullHd(0, 0, 1920, 1080);
    QTest::newRow("no panel") << fullHd << fullHd << fullHd << QPoint(360, 200);
    QTest::newRow("panel at the bottom")
        << fullHd << QRect(0, 0, 1920, 1040) << fullHd << QPoint(360, 180);
    // The work area's own origin is not added: a panel at the top shifts nothing down.
    QTest::newRow("panel at the top")
        << fullHd << QRect(0, 40, 1920, 1040) << fullHd << QPoint(360, 180);
    // The screen's left edge is added to the centring: 1280 + (1920 - 1200) / 2 is 1640.
    QTest::newRow("primary screen right of another")
        << QRect(1280, 0, 1920, 1080) << QRect(1280, 0, 1920, 1080) << QRect(0, 0, 3200, 1080)
        << QPoint(1640, 200);
    QTest::newRow("small screen raised to the desktop edge")
        << QRect(0, 0, 1024, 600) << QRect(0, 0, 1024, 600) << QRect(0, 0, 1024, 600)
        << QPoint(0, 0);
    QTest::newRow("odd difference truncates") << QRect(0, 0, 1367, 769) << QRect(0, 0, 1367, 769)
                                              << QRect(0, 0, 1367, 769) << QPoint(83, 44);
}

void TestGeometry::windowFirstAppearsCentredInTheWorkArea()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, workArea);
    QFETCH(QRect, desktop);
    QFETCH(QPoint, expected);
    QCOMPARE(initialWindowPosition(QSize(1200, 680), screen, workArea, desktop), expected);
}

void TestGeometry::zoomCentresOnTheFullScreen_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("one step in") << QSize(1500, 850) << QPoint(210, 115);
    QTest::newRow("three steps in, beyond the edges") << QSize(2344, 1329) << QPoint(-212, -124);
    // Each length is halved before the subtraction: 540 - 425 is 115. Halving the difference, 229,
    // would give 114.
    QTest::newRow("halves truncated separately") << QSize(1500, 851) << QPoint(210, 115);
}

void TestGeometry::zoomCentresOnTheFullScreen()
{
    QFETCH(QSize, window);
    QFETCH(QPoint, expected);
    QCOMPARE(centredWindowPosition(window, QRect(0, 0, 1920, 1080)), expected);
}

// The screen and its work area, where panels take none of it or a side of it.
void TestGeometry::zoomKeepsTheWindowInReach_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("expected");

    const QRect fullHd(0, 0, 1920, 1080);
    const QRect small(0, 0, 1280, 800);
    QTest::newRow("fits: centred on the full screen")
        << fullHd << QRect(0, 0, 1920, 1040) << QSize(1500, 850) << QPoint(210, 115);
    // Centring gives y = 540 - 475 = 65, under the panel, so the window moves down to 100. Its
    // bottom, at 1050, is still inside the work area.
    QTest::newRow("fits, but over a top panel: just below it")
        << fullHd << QRect(0, 100, 1920, 980) << QSize(1500, 950) << QPoint(210, 100);
    QTest::newRow("fits, but over a bottom panel: just above it")
        << fullHd << QRect(0, 0, 1920, 900) << QSize(1500, 850) << QPoint(210, 50);
    QTest::newRow("fits, but over a left dock")
        << fullHd << QRect(300, 0, 1620, 1080) << QSize(1600, 850) << QPoint(300, 115);
    QTest::newRow("larger than a small screen: left and top edges on it")
        << small << small << QSize(1500, 850) << QPoint(0, 0);
    QTest::newRow("twice larger than a small screen")
        << small << small << QSize(1875, 1063) << QPoint(0, 0);
    QTest::newRow("larger, under a top panel")
        << small << QRect(0, 30, 1280, 770) << QSize(1500, 850) << QPoint(0, 30);
    // A height of 1060 cannot fit into 1040, so the bottom edge is not pulled in: that would put
    // the top at -20. The centred y of 540 - 530 = 10 stands, since it is already below the top.
    QTest::newRow("taller than the work area: grows around its centre below the top")
        << fullHd << QRect(0, 0, 1920, 1040) << QSize(1500, 1060) << QPoint(210, 10);
    QTest::newRow("wider only: left edge on the screen, centred in height")
        << small << small << QSize(1500, 600) << QPoint(0, 100);
    QTest::newRow("primary screen right of another")
        << QRect(1920, 0, 1280, 800) << QRect(1920, 0, 1280, 800) << QSize(1500, 850)
        << QPoint(1920, 0);
}

void TestGeometry::zoomKeepsTheWindowInReach()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, workArea);
    QFETCH(QSize, window);
    QFETCH(QPoint, expected);
    QCOMPARE(zoomedWindowPosition(window, screen, workArea), expected);
}

void TestGeometry::dragFollowsThePointerOneToOne()
{
    const QPoint windowAtPress(360, 200);
    const QPoint pointerAtPress(700, 210);
    QCOMPARE(draggedWindowPosition(windowAtPress, pointerAtPress, pointerAtPress), windowAtPress);
    QCOMPARE(draggedWindowPosition(windowAtPress, pointerAtPress, QPoint(650, 260)),
             QPoint(310, 250));
    // The pointer moved by (-740, -215), and the window follows in full: a drag is not held inside
    // the screen as a zoom is.
    QCOMPARE(draggedWindowPosition(windowAtPress, pointerAtPress, QPoint(-40, -5)),
             QPoint(-380, -15));
}

// No application object is created; QRect, QPoint and QSize work without one.
QTEST_APPLESS_MAIN(TestGeometry)
#include "tst_geometry.moc"
