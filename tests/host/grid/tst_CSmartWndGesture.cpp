// What mouse gestures in a cell mean, without widgets: the drag a press becomes for each cell state, and
// the direction and speed of a mouse-PTZ drag.
#include <QtTest>

#include "QtTestMain.h"
#include "CSmartVideoCell.h"
#include "CSmartWndGesture.h"

using namespace Velmo;

class tst_CSmartWndGesture : public QObject
{
    Q_OBJECT

private slots:
    void dragKindByPrecedence_data();
    void dragKindByPrecedence();
    void ptzDirection_data();
    void ptzDirection();
    void ptzPressDirection_data();
    void ptzPressDirection();
    void ptzStepGrowsWithLength();
    void wheelSteps();
};

void tst_CSmartWndGesture::dragKindByPrecedence_data()
{
    // Columns: the cell's four mode flags, the grid's exchange switch, and the expected drag kind
    // stored as an int.
    QTest::addColumn<bool>("bZoom");
    QTest::addColumn<bool>("bRange");
    QTest::addColumn<bool>("bPtz");
    QTest::addColumn<bool>("bFish");
    QTest::addColumn<bool>("bExchange");
    QTest::addColumn<int>("eDrag");
    // Across the rows, the precedence is zoom, then range select, then simulated PTZ, then
    // fisheye, and only then exchange or pending.
    QTest::newRow("plain cell exchanges")
        << false << false << false << false << true << int(CSmartWndGesture::DragExchange);
    QTest::newRow("plain cell, exchange off")
        << false << false << false << false << false << int(CSmartWndGesture::DragPending);
    QTest::newRow("zoom wins over all") << true << true << true << true << true << int(CSmartWndGesture::DragPan);
    QTest::newRow("range before ptz") << false << true << true << false << true << int(CSmartWndGesture::DragRange);
    QTest::newRow("ptz before fisheye") << false << false << true << true << true << int(CSmartWndGesture::DragPtz);
    // With fisheye open, the exchange switch being on still gives a pan.
    QTest::newRow("fisheye pans, never exchanges")
        << false << false << false << true << true << int(CSmartWndGesture::DragPan);
}

void tst_CSmartWndGesture::dragKindByPrecedence()
{
    QFETCH(bool, bZoom);
    QFETCH(bool, bRange);
    QFETCH(bool, bPtz);
    QFETCH(bool, bFish);
    QFETCH(bool, bExchange);
    QFETCH(int, eDrag);
    // The cell is built with two null arguments and its flags are written directly, so only
    // DragKind's reading of these four members is tested.
    CSmartVideoCell cell(nullptr, nullptr);
    cell.m_bZoom = bZoom;
    cell.m_bRangeSelect = bRange;
    cell.m_bSimulatePtz = bPtz;
    cell.m_bFishOpen = bFish;
    QCOMPARE(int(CSmartWndGesture::DragKind(cell, bExchange)), eDrag);
}

void tst_CSmartWndGesture::ptzDirection_data()
{
    QTest::addColumn<QPoint>("ptDelta");
    QTest::addColumn<int>("nDirect");
    // y grows downwards, as on screen.
    QTest::newRow("up") << QPoint(0, -50) << 1;
    QTest::newRow("down") << QPoint(0, 50) << 2;
    QTest::newRow("left") << QPoint(-50, 0) << 3;
    QTest::newRow("right") << QPoint(50, 0) << 4;
    QTest::newRow("left up") << QPoint(-40, -40) << 5;
    QTest::newRow("left down") << QPoint(-40, 40) << 6;
    QTest::newRow("right up") << QPoint(40, -40) << 7;
    QTest::newRow("right down") << QPoint(40, 40) << 8;
    // Together with the next row, this puts the edge between a straight and a diagonal direction
    // somewhere between 16.7 and 26.6 degrees off the axis.
    QTest::newRow("mostly right, a little up") << QPoint(50, -15) << 4;     // 16.7 degrees
    QTest::newRow("just past the right-up sector") << QPoint(50, -25) << 7; // 26.6 degrees
    QTest::newRow("mostly down, a little left") << QPoint(-15, 50) << 2;
    QTest::newRow("mostly left, a little down") << QPoint(-50, 15) << 3;
    // A zero delta has no angle and gives code 0 rather than any direction.
    QTest::newRow("no movement") << QPoint(0, 0) << 0;
}

void tst_CSmartWndGesture::ptzDirection()
{
    QFETCH(QPoint, ptDelta);
    QFETCH(int, nDirect);
    QCOMPARE(CSmartWndGesture::PtzDirection(ptDelta), nDirect);
}

void tst_CSmartWndGesture::ptzPressDirection_data()
{
    QTest::addColumn<QPoint>("ptSurface");
    QTest::addColumn<int>("nDirect");
    // A 600x300 surface: the middle third is x 200..400, y 100..200.
    QTest::newRow("middle") << QPoint(300, 150) << 0;
    // (390, 190) lies just inside the 200..400 by 100..200 middle, so it still gives 0.
    QTest::newRow("inside the middle third") << QPoint(390, 190) << 0;
    QTest::newRow("top edge") << QPoint(300, 5) << 1;
    QTest::newRow("bottom edge") << QPoint(300, 295) << 2;
    QTest::newRow("left edge") << QPoint(5, 150) << 3;
    QTest::newRow("right edge") << QPoint(595, 150) << 4;
    // x 150 falls in the left third and y 0 in the top third, which gives left up (5).
    QTest::newRow("top-left corner") << QPoint(150, 0) << 5;
    // y 300 is the surface height itself, one past the last row, and still counts as the bottom
    // third.
    QTest::newRow("bottom-left corner") << QPoint(150, 300) << 6;
    QTest::newRow("top-right corner") << QPoint(450, 0) << 7;
    QTest::newRow("bottom-right corner") << QPoint(450, 300) << 8;
}

void tst_CSmartWndGesture::ptzPressDirection()
{
    QFETCH(QPoint, ptSurface);
    QFETCH(int, nDirect);
    QCOMPARE(CSmartWndGesture::PtzPressDirection(ptSurface, QSize(600, 300)), nDirect);
}

void tst_CSmartWndGesture::ptzStepGrowsWithLength()
{
    const QSize size(400, 300); // half the shorter side: 150 pixels for the full speed
    QCOMPARE(CSmartWndGesture::PtzStep(QPoint(1, 0), size), 1);
    // 75 is half of the 150-pixel full-speed length, which gives step 4 of 8. A 1-pixel drag still
    // gives step 1, not 0.
    QCOMPARE(CSmartWndGesture::PtzStep(QPoint(75, 0), size), 4);
    QCOMPARE(CSmartWndGesture::PtzStep(QPoint(0, -150), size), 8);
    // The length is about 1414, well past 150, so the step stays at the maximum 8.
    QCOMPARE(CSmartWndGesture::PtzStep(QPoint(1000, 1000), size), 8);
    QCOMPARE(CSmartWndGesture::PtzStep(QPoint(5, 5), QSize(0, 0)), 8); // a collapsed cell: no division by 0
}

void tst_CSmartWndGesture::wheelSteps()
{
    // 120 units make one step. 15 is an eighth of that and still gives 1, and -15 gives -1, so
    // only 0 gives no step.
    QCOMPARE(CSmartWndGesture::WheelSteps(120), 1);
    QCOMPARE(CSmartWndGesture::WheelSteps(-360), -3);
    QCOMPARE(CSmartWndGesture::WheelSteps(15), 1);
    QCOMPARE(CSmartWndGesture::WheelSteps(-15), -1);
    QCOMPARE(CSmartWndGesture::WheelSteps(0), 0);
}

PYRANDEL_QTEST_APPLESS_MAIN(tst_CSmartWndGesture)
#include "tst_CSmartWndGesture.moc"
