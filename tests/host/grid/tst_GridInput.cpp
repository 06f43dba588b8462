// The grid's signals raised by real input: mouse events go through the window (as the platform delivers
// them), so hover, the implicit grab of a drag, double-click synthesis and routing past the surfaces and
// toolbars are the real ones. Also the cell toolbars made by the factory and shown on hover.
#include <QMimeData>
#include <QRubberBand>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

#include "QtTestMain.h"
#include "CFakeToolBarFactory.h"
#include "velmo/CSmartVideoWnd.h"
#include "velmo/CVideoWndToolBar.h"

using namespace Velmo;

namespace {

// The window around the grid; counts the keys that reach it past the grid.
class CHostWindow : public QWidget
{
public:
    int m_nKeys = 0;

protected:
    // Only presses are counted, not releases, so each QTest::keyClick that reaches the window adds
    // exactly one.
    void keyPressEvent(QKeyEvent*) override { ++m_nKeys; }
};

} // namespace

// init builds a fresh window and grid for every test, and cleanup deletes them, so spies,
// selection, factories and modes never carry over from one test to the next.
class tst_GridInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void hoverEntersAndLeavesCells();
    void leftPressSelectsFocusesAndClicks();
    void rightPressReportsRightClick();
    void doubleClick();
    void wheel_data();
    void wheel();
    void dragOntoAnotherCellExchanges();
    void dragWithExchangeDisabledChangesNothing();
    void rangeSelectWithTheMouse();
    void rangeSelectIsClampedToTheCell();
    void dragInZoomedCellPans();
    void dragInPtzCellReportsDirections();
    void pressNearAnEdgeOfAPtzCellHoldsThatDirection();
    void keysMoveSelectionAndReachTheWindow();
    void focusSignals();
    void dropFromOutsideNamesTheCell();
    void toolBarMadePerCellAndShownOnHover();
    void toolBarButtonsReportToListener();
    void fixedToolBarStaysAfterLeave();
    void emptyOrMissingToolBarIsNotShown();
    void replacingFactoryReleasesBars();
    void toolBarFollowsANativeSurface();

private:
    // Input is sent to the top-level QWindow rather than to a widget, so Qt's own routing picks
    // the receiving widget, as it does for platform input.
    QWindow* Win() const { return m_pHost->windowHandle(); }
    // A point of cell nWnd's surface, in window coordinates.
    QPoint At(int nWnd, const QPoint& ptSurface) const;
    // Takes host window coordinates, the same space that At returns.
    void Move(const QPoint& ptWindow);
    // Presses at ptFrom, moves through each point of listVia in order, then moves to ptTo and
    // releases there; the intermediate points give the grid real move events while the button is
    // held.
    void Drag(const QPoint& ptFrom, const QList<QPoint>& listVia, const QPoint& ptTo);

    // Owns the grid through the parent chain, so deleting it in cleanup deletes the grid as well.
    CHostWindow* m_pHost = nullptr;
    // A child of m_pHost and never deleted on its own.
    CSmartVideoWnd* m_pGrid = nullptr;
};

void tst_GridInput::initTestCase()
{
    // The key signals carry the event pointer; QSignalSpy records it as a value.
    qRegisterMetaType<QKeyEvent*>("QKeyEvent*");
}

void tst_GridInput::init()
{
    m_pHost = new CHostWindow;
    // The window is 20 pixels larger than the grid placed at (10, 10), which leaves a 10 pixel
    // margin; points such as (3, 3) and (415, 315) lie in the window but outside the grid.
    m_pHost->resize(420, 320);
    m_pGrid = new CSmartVideoWnd(m_pHost);
    m_pGrid->setGeometry(10, 10, 400, 300);
    // The tests read division 4 as a 2x2 layout with cells 0 and 1 on top and 2 and 3 below: Right
    // from cell 0 selects 1, and Down from 1 selects 3. A return of 0 is success.
    QCOMPARE(m_pGrid->SetWndDivision(4, true), 0);
    m_pHost->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pHost));
    // The window must be active before key events reach the focused grid, and activation is also
    // what first gives the grid focus (see focusSignals).
    QApplication::setActiveWindow(m_pHost);
    QVERIFY(QTest::qWaitForWindowActive(m_pHost));
    // Start every test with the pointer outside the grid.
    Move(QPoint(3, 3));
}

void tst_GridInput::cleanup()
{
    delete m_pHost;
    m_pHost = nullptr;
    // Cleared together with m_pHost because the grid died with its parent.
    m_pGrid = nullptr;
}

// GetVideoPlayRect fills the cell's surface rectangle in grid coordinates; adding the surface
// offset and mapping from grid to host gives window coordinates. If cell 1's surface began at
// (200, 0) in the grid, surface point (30, 30) would become (240, 40) in the window, because the
// grid sits at (10, 10).
QPoint tst_GridInput::At(int nWnd, const QPoint& ptSurface) const
{
    QRect rcPlay;
    m_pGrid->GetVideoPlayRect(nWnd, rcPlay);
    return m_pGrid->mapTo(m_pHost, rcPlay.topLeft() + ptSurface);
}

// The cursor position follows the pointer too: Qt asks it when a widget under the pointer is hidden.
void tst_GridInput::Move(const QPoint& ptWindow)
{
    // QCursor takes screen coordinates, hence mapToGlobal.
    QCursor::setPos(m_pHost->mapToGlobal(ptWindow));
    QTest::mouseMove(Win(), ptWindow);
}

void tst_GridInput::Drag(const QPoint& ptFrom, const QList<QPoint>& listVia, const QPoint& ptTo)
{
    Move(ptFrom);
    // The pointer is already at ptFrom, so the press comes with no jump in position.
    QTest::mousePress(Win(), Qt::LeftButton, Qt::NoModifier, ptFrom);
    for (const QPoint& pt : listVia)
        Move(pt);
    Move(ptTo);
    QTest::mouseRelease(Win(), Qt::LeftButton, Qt::NoModifier, ptTo);
}

void tst_GridInput::hoverEntersAndLeavesCells()
{
    // Both signals carry the cell index as their first argument.
    QSignalSpy spyEnter(m_pGrid, &CSmartVideoWnd::sgnEnterEvent);
    QSignalSpy spyLeave(m_pGrid, &CSmartVideoWnd::sgnLeaveEvent);
    Move(At(1, QPoint(30, 30)));
    QCOMPARE(m_pGrid->GetWndVideoPoint(), 1);
    // The second point is in the same cell, so neither an enter nor a leave is expected.
    Move(At(1, QPoint(60, 40))); // moving inside the cell reports nothing new
    Move(At(2, QPoint(30, 30)));
    QCOMPARE(m_pGrid->GetWndVideoPoint(), 2);
    Move(QPoint(3, 3)); // out of the grid, into the window around it
    // -1 means the pointer is over no cell.
    QCOMPARE(m_pGrid->GetWndVideoPoint(), -1);
    // Two enters (cells 1 and 2) and two leaves (cell 1 on crossing into 2, and cell 2 on leaving
    // the grid).
    QCOMPARE(spyEnter.count(), 2);
    QCOMPARE(spyEnter.at(0).at(0).toInt(), 1);
    QCOMPARE(spyEnter.at(1).at(0).toInt(), 2);
    QCOMPARE(spyLeave.count(), 2);
    QCOMPARE(spyLeave.at(0).at(0).toInt(), 1);
    QCOMPARE(spyLeave.at(1).at(0).toInt(), 2);
}

void tst_GridInput::leftPressSelectsFocusesAndClicks()
{
    QSignalSpy spyClick(m_pGrid, &CSmartVideoWnd::sgnClick);
    QSignalSpy spyDown(m_pGrid, &CSmartVideoWnd::sngLBtnDownClick);
    QSignalSpy spyUp(m_pGrid, &CSmartVideoWnd::sngLBtnUpClick);
    QSignalSpy spyFocus(m_pGrid, &CSmartVideoWnd::sgnScreenFoucsChanged);
    const QPoint pt = At(3, QPoint(20, 30));
    Move(pt);
    QTest::mouseClick(Win(), Qt::LeftButton, Qt::NoModifier, pt);
    QCOMPARE(spyClick.count(), 1);
    // The click reports the cell and surface-relative coordinates, here (20, 30) as passed to At,
    // not window coordinates.
    QCOMPARE(spyClick.at(0), QVariantList({3, 20, 30}));
    QCOMPARE(spyDown.count(), 1);
    QCOMPARE(spyUp.count(), 1);
    QCOMPARE(spyUp.at(0), QVariantList({3, 20, 30}));
    QCOMPARE(m_pGrid->GetWndVideoSelected(), 3);
    QCOMPARE(spyFocus.count(), 1);
    // The focus change carries the previous selection and the new one; -1 means no cell was
    // selected before.
    QCOMPARE(spyFocus.at(0), QVariantList({-1, 3}));
    QVERIFY(m_pGrid->hasFocus());
}

void tst_GridInput::rightPressReportsRightClick()
{
    QSignalSpy spyRight(m_pGrid, &CSmartVideoWnd::sgnRClick);
    QSignalSpy spyClick(m_pGrid, &CSmartVideoWnd::sgnClick);
    const QPoint pt = At(2, QPoint(15, 25));
    Move(pt);
    QTest::mouseClick(Win(), Qt::RightButton, Qt::NoModifier, pt);
    QCOMPARE(spyRight.count(), 1);
    QCOMPARE(spyRight.at(0), QVariantList({2, 15, 25}));
    // A right click emits only the right-click signal, yet it still selects the cell, as the next
    // check shows.
    QCOMPARE(spyClick.count(), 0);
    QCOMPARE(m_pGrid->GetWndVideoSelected(), 2);
}

void tst_GridInput::doubleClick()
{
    QSignalSpy spyDouble(m_pGrid, &CSmartVideoWnd::sgnDBClick);
    QSignalSpy spyOrder(m_pGrid, &CSmartVideoWnd::sgnChangeWndOrder);
    const QPoint pt = At(1, QPoint(40, 50));
    Move(pt);
    QTest::mouseDClick(Win(), Qt::LeftButton, Qt::NoModifier, pt);
    QCOMPARE(spyDouble.count(), 1);
    // The double-click signal adds the button as a fourth argument.
    QCOMPARE(spyDouble.at(0), QVariantList({1, 40, 50, int(Qt::LeftButton)}));
    QCOMPARE(m_pGrid->GetWndVideoSelected(), 1);
    // A double click never exchanges cells.
    QCOMPARE(spyOrder.count(), 0);
}

void tst_GridInput::wheel_data()
{
    QTest::addColumn<int>("nDelta");
    // The rows cover a forward notch, a backward multi-notch value and a step below one notch;
    // each must be reported unchanged.
    QTest::newRow("one notch forward") << 120;
    QTest::newRow("two notches back") << -240;
    QTest::newRow("fine step") << 15;
}

void tst_GridInput::wheel()
{
    QFETCH(int, nDelta);
    QSignalSpy spyWheel(m_pGrid, &CSmartVideoWnd::sgnOnMouseWheel);
    QSignalSpy spyPtzWheel(m_pGrid, &CSmartVideoWnd::sgnMouseSimPtzWheel);
    // QTest has no wheel helper here, so the event is built by hand: a position local to the
    // window, the matching global point, no pixel delta, and nDelta as the vertical angle delta.
    auto sendWheel = [&](const QPoint& pt) {
        Move(pt);
        QWheelEvent event(QPointF(pt), QPointF(m_pHost->mapToGlobal(pt)), QPoint(), QPoint(0, nDelta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent to the window so that routing finds the cell under the pointer.
        QApplication::sendEvent(Win(), &event);
    };
    sendWheel(At(3, QPoint(50, 50)));
    QCOMPARE(spyWheel.count(), 1);
    // The signal carries the cell and the raw delta.
    QCOMPARE(spyWheel.at(0), QVariantList({3, nDelta}));
    // A cell with mouse PTZ turns the wheel into a PTZ wheel instead of a zoom.
    m_pGrid->EnableSimulatePTZ(0, true);
    sendWheel(At(0, QPoint(50, 50)));
    // The count is still 1: in a PTZ cell only the PTZ wheel signal fires.
    QCOMPARE(spyWheel.count(), 1);
    QCOMPARE(spyPtzWheel.count(), 1);
    QCOMPARE(spyPtzWheel.at(0), QVariantList({0, nDelta}));
}

void tst_GridInput::dragOntoAnotherCellExchanges()
{
    // Each cell gets distinct text so that the exchange can be checked by content as well as by
    // handle.
    for (int i = 0; i < 4; ++i)
        m_pGrid->SetWndVideoText(i, QString("cell %1").arg(i));
    NativeWnd h0 = m_pGrid->GetWindowHwnd(0);
    NativeWnd h3 = m_pGrid->GetWindowHwnd(3);
    QSignalSpy spyOrder(m_pGrid, &CSmartVideoWnd::sgnChangeWndOrder);
    QSignalSpy spyRange(m_pGrid, &CSmartVideoWnd::sgnRangeSelect);
    // The path crosses cell 1 on its way to cell 3; only the cell under the release counts, so
    // cell 1 is not involved.
    Drag(At(0, QPoint(50, 50)), {At(0, QPoint(90, 80)), At(1, QPoint(50, 100)), At(3, QPoint(20, 20))},
         At(3, QPoint(60, 60)));
    QCOMPARE(spyOrder.count(), 1);
    QCOMPARE(spyOrder.at(0).at(0).toInt(), 0);
    QCOMPARE(spyOrder.at(0).at(1).toInt(), 3);
    // The third argument is a pointer and is null in this exchange.
    QCOMPARE(spyOrder.at(0).at(2).value<void*>(), nullptr);
    // Already exchanged when reported: the picture and its handle moved to cell 3.
    QCOMPARE(m_pGrid->GetWindowHwnd(3), h0);
    QCOMPARE(m_pGrid->GetWindowHwnd(0), h3);
    QCOMPARE(m_pGrid->GetWndVideoText(3), QString("cell 0"));
    QCOMPARE(m_pGrid->GetWndVideoText(0), QString("cell 3"));
    // The drop target becomes the selected cell.
    QCOMPARE(m_pGrid->GetWndVideoSelected(), 3);
    // An exchange drag reports no range selection.
    QCOMPARE(spyRange.count(), 0);

    // A drag that ends in its own cell, or outside the cells, exchanges nothing.
    Drag(At(1, QPoint(20, 20)), {At(1, QPoint(100, 100))}, At(1, QPoint(120, 110)));
    // (415, 315) is in the window margin past the grid's bottom-right corner; the implicit grab
    // still delivers the release to the grid, which then finds no cell there.
    Drag(At(1, QPoint(20, 20)), {At(1, QPoint(100, 100))}, QPoint(415, 315));
    // Still 1, from the first drag only.
    QCOMPARE(spyOrder.count(), 1);
    QCOMPARE(m_pGrid->GetWndVideoText(1), QString("cell 1"));
}

void tst_GridInput::dragWithExchangeDisabledChangesNothing()
{
    // The name is used as the grid declares it.
    m_pGrid->SetExchangeWndEable(false);
    NativeWnd h0 = m_pGrid->GetWindowHwnd(0);
    QSignalSpy spyOrder(m_pGrid, &CSmartVideoWnd::sgnChangeWndOrder);
    Drag(At(0, QPoint(50, 50)), {At(1, QPoint(50, 50))}, At(1, QPoint(60, 60)));
    QCOMPARE(spyOrder.count(), 0);
    // The handle of cell 0 is unchanged, so nothing moved.
    QCOMPARE(m_pGrid->GetWindowHwnd(0), h0);
}

void tst_GridInput::rangeSelectWithTheMouse()
{
    // Range select is enabled for cell 1 alone; 0 is success.
    QCOMPARE(m_pGrid->EnableRangeSelect(1, true), 0);
    QSignalSpy spyRange(m_pGrid, &CSmartVideoWnd::sgnRangeSelect);
    QSignalSpy spyHide(m_pGrid, &CSmartVideoWnd::sgnSelectRegionHide);
    QSignalSpy spyOrder(m_pGrid, &CSmartVideoWnd::sgnChangeWndOrder);
    // Dragged up and right: the band is reported normalised.
    Drag(At(1, QPoint(20, 60)), {At(1, QPoint(50, 40)), At(1, QPoint(80, 30))}, At(1, QPoint(90, 10)));
    QCOMPARE(spyRange.count(), 1);
    // The arguments are cell, left, top, right and bottom in surface coordinates.
    QCOMPARE(spyRange.at(0), QVariantList({1, 20, 10, 90, 60}));
    // Hiding the selection region is reported once, on release.
    QCOMPARE(spyHide.count(), 1);
    QCOMPARE(spyOrder.count(), 0);
    // The band is a QRubberBand child of the grid and is hidden once the selection has been
    // reported.
    QVERIFY(!m_pGrid->findChild<QRubberBand*>()->isVisible());
}

void tst_GridInput::rangeSelectIsClampedToTheCell()
{
    // Region select mode 1 turns on range selection for cell 0 without EnableRangeSelect.
    QCOMPARE(m_pGrid->SetRegionSelectMode(0, 1), 0);
    QSignalSpy spyRange(m_pGrid, &CSmartVideoWnd::sgnRangeSelect);
    const QSize sizeSurface = m_pGrid->GetWndVideoSize(0);
    // Past the cell's right and bottom edges, into cell 3.
    Drag(At(0, QPoint(100, 100)), {At(0, QPoint(150, 120))}, At(3, QPoint(30, 30)));
    QCOMPARE(spyRange.count(), 1);
    // The release lies in cell 3, but the end point is clamped to the last pixel of cell 0's
    // surface, width - 1 and height - 1.
    QCOMPARE(spyRange.at(0), QVariantList({0, 100, 100, sizeSurface.width() - 1, sizeSurface.height() - 1}));
}

void tst_GridInput::dragInZoomedCellPans()
{
    // In a zoomed cell a drag pans instead of exchanging, and its end is still reported as a
    // range.
    QCOMPARE(m_pGrid->SetZoomFlag(2, true), 0);
    QSignalSpy spyMove(m_pGrid, &CSmartVideoWnd::sgnOnMouseMove);
    QSignalSpy spyRange(m_pGrid, &CSmartVideoWnd::sgnRangeSelect);
    QSignalSpy spyOrder(m_pGrid, &CSmartVideoWnd::sgnChangeWndOrder);
    Drag(At(2, QPoint(100, 70)), {At(2, QPoint(60, 50))}, At(2, QPoint(40, 40)));
    QVERIFY(spyMove.count() >= 2);
    // Move signals carry cell, drag start and current point; the first one comes at the first via
    // point (60, 50).
    QCOMPARE(spyMove.first(), QVariantList({2, 100, 70, 60, 50}));
    // The last move is the one to the release point, before the release itself.
    QCOMPARE(spyMove.last(), QVariantList({2, 100, 70, 40, 40}));
    QCOMPARE(spyRange.count(), 1);
    // Unlike rangeSelectWithTheMouse, the range here keeps drag order: start (100, 70), then end
    // (40, 40), with no normalisation.
    QCOMPARE(spyRange.at(0), QVariantList({2, 100, 70, 40, 40}));
    QCOMPARE(spyOrder.count(), 0);
}

void tst_GridInput::dragInPtzCellReportsDirections()
{
    QCOMPARE(m_pGrid->EnableSimulatePTZ(2, true), 0);
    QSignalSpy spyPtz(m_pGrid, &CSmartVideoWnd::sgnMouseSimPtzPress);
    // Used as the centre of cell 2's surface, so the offsets below point in pure directions.
    const QPoint ptCentre(98, 73);
    Drag(At(2, ptCentre), {At(2, ptCentre + QPoint(30, 0))}, At(2, ptCentre + QPoint(60, 0)));
    QVERIFY(spyPtz.count() >= 2);
    // As the tests read the second argument: 4 is right, 5 left-up and 7 right-up.
    QCOMPARE(spyPtz.first().at(1).toInt(), 4); // right
    // The fourth argument is 1 while the button is held and 2 on release; the third is not
    // checked.
    QCOMPARE(spyPtz.first().at(3).toInt(), 1); // pressed: moving
    QCOMPARE(spyPtz.last().at(1).toInt(), 4);
    QCOMPARE(spyPtz.last().at(3).toInt(), 2); // released: stopped
    spyPtz.clear();
    Drag(At(2, ptCentre), {At(2, ptCentre + QPoint(-20, -20))}, At(2, ptCentre + QPoint(-40, -40)));
    QCOMPARE(spyPtz.first().at(1).toInt(), 5); // left up
    spyPtz.clear();
    Drag(At(2, ptCentre), {At(2, ptCentre + QPoint(20, -20))}, At(2, ptCentre + QPoint(40, -40)));
    QCOMPARE(spyPtz.first().at(1).toInt(), 7); // right up
}

void tst_GridInput::pressNearAnEdgeOfAPtzCellHoldsThatDirection()
{
    QSignalSpy spyEx(m_pGrid, &CSmartVideoWnd::sgnMouseSimPtzPressEx);
    // Four pixels below the top edge of the surface, at the same x as the centre.
    const QPoint ptTop = At(2, QPoint(98, 4));
    // There is no Move first, so the press arrives with no hover beforehand.
    QTest::mousePress(Win(), Qt::LeftButton, Qt::NoModifier, ptTop);
    QTest::mouseRelease(Win(), Qt::LeftButton, Qt::NoModifier, ptTop);
    QCOMPARE(spyEx.count(), 0); // mouse PTZ is off in this cell
    QCOMPARE(m_pGrid->EnableSimulatePTZ(2, true), 0);
    QTest::mousePress(Win(), Qt::LeftButton, Qt::NoModifier, ptTop);
    QCOMPARE(spyEx.count(), 1);
    // Cell, direction 1 (up) and 1 for pressed.
    QCOMPARE(spyEx.at(0), QVariantList({2, 1, 1})); // up, pressed
    QTest::mouseRelease(Win(), Qt::LeftButton, Qt::NoModifier, ptTop);
    QCOMPARE(spyEx.count(), 2);
    // The release reports the same direction with 2 for released.
    QCOMPARE(spyEx.at(1), QVariantList({2, 1, 2})); // up, released
    const QPoint ptMiddle = At(2, QPoint(98, 73));
    QTest::mousePress(Win(), Qt::LeftButton, Qt::NoModifier, ptMiddle);
    QTest::mouseRelease(Win(), Qt::LeftButton, Qt::NoModifier, ptMiddle);
    // A press away from the edges emits no further edge signal.
    QCOMPARE(spyEx.count(), 2); // the middle only selects
}

void tst_GridInput::keysMoveSelectionAndReachTheWindow()
{
    const QPoint pt = At(0, QPoint(30, 30));
    Move(pt);
    // The click focuses the grid so that the keys below reach it.
    QTest::mouseClick(Win(), Qt::LeftButton, Qt::NoModifier, pt);
    QVERIFY(m_pGrid->hasFocus());
    QSignalSpy spyPress(m_pGrid, &CSmartVideoWnd::sgnKeyPress);
    QSignalSpy spyRelease(m_pGrid, &CSmartVideoWnd::sgnKeyRelease);
    QTest::keyClick(Win(), Qt::Key_Right);
    QCOMPARE(m_pGrid->GetWndVideoSelected(), 1);
    QTest::keyClick(Win(), Qt::Key_Down);
    QCOMPARE(m_pGrid->GetWndVideoSelected(), 3);
    // From cell 3 there is no cell to the right, and the selection does not wrap.
    QTest::keyClick(Win(), Qt::Key_Right); // no cell to the right: stays
    QCOMPARE(m_pGrid->GetWndVideoSelected(), 3);
    QTest::keyClick(Win(), Qt::Key_A);
    // Four keys give four presses and four releases on the grid, and each press also reached the
    // host, so the grid passes keys on even when it uses them.
    QCOMPARE(spyPress.count(), 4);
    QCOMPARE(spyRelease.count(), 4);
    QCOMPARE(m_pHost->m_nKeys, 4);
}

void tst_GridInput::focusSignals()
{
    // The window gave the grid the focus when it was activated.
    m_pGrid->clearFocus();
    QSignalSpy spyIn(m_pGrid, &CSmartVideoWnd::sgnFocusIn);
    QSignalSpy spyOut(m_pGrid, &CSmartVideoWnd::sgnFocusOut);
    const QPoint pt = At(2, QPoint(30, 30));
    Move(pt);
    QTest::mouseClick(Win(), Qt::LeftButton, Qt::NoModifier, pt);
    // QTRY_COMPARE waits, because the focus-in may arrive only after further events are processed.
    QTRY_COMPARE(spyIn.count(), 1);
    m_pGrid->clearFocus();
    // Clearing the focus must report a focus-out in the same way.
    QTRY_COMPARE(spyOut.count(), 1);
}

void tst_GridInput::dropFromOutsideNamesTheCell()
{
    int nDroppedOn = -1;
    void* pDropEvent = nullptr;
    // The slot receives the drop event and a pointer to an int that holds the target cell's index,
    // read here as an int.
    connect(m_pGrid, &CSmartVideoWnd::sgnAcceptDropEvent, this, [&](void* pEvent, void* pWnd) {
        pDropEvent = pEvent;
        nDroppedOn = *static_cast<int*>(pWnd);
    });
    QMimeData mime;
    // The text is only a payload; the test checks only which cell receives the drop.
    mime.setText("channel 1000001$1$0$0");
    QRect rcPlay;
    m_pGrid->GetVideoPlayRect(3, rcPlay);
    // A drop goes to the widget that accepted the drag's entry.
    QDragEnterEvent enter(rcPlay.center(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_pGrid, &enter);
    // The drop only follows if the grid accepted the enter.
    QVERIFY(enter.isAccepted());
    QDropEvent event(rcPlay.center(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_pGrid, &event);
    QCOMPARE(nDroppedOn, 3);
    // The very event object sent is passed on, as a void pointer.
    QCOMPARE(pDropEvent, static_cast<void*>(&event));
    // A drop also selects its cell.
    QCOMPARE(m_pGrid->GetWndVideoSelected(), 3);
}

void tst_GridInput::toolBarMadePerCellAndShownOnHover()
{
    // The factory lives on this test's stack, so every toolbar test detaches it with
    // SetToolBarFactory(nullptr) before returning.
    CFakeToolBarFactory factory;
    m_pGrid->SetToolBarFactory(&factory);
    Move(At(2, QPoint(60, 60)));
    // Bars are made lazily: the first hover over cell 2 makes its one bar.
    QCOMPARE(factory.m_nCreated, 1);
    CVideoWndToolBar* pBar2 = m_pGrid->GetToolBar(2);
    QVERIFY(pBar2);
    QCOMPARE(pBar2->GetWndIndex(), 2);
    // The factory is also asked to fill the bar for cell 2.
    QVERIFY(factory.m_listUpdated.contains(2));
    QVERIFY(pBar2->isVisible());
    QVERIFY(m_pGrid->IsToolBarVisible(2));
    QRect rcPlay;
    m_pGrid->GetVideoPlayRect(2, rcPlay);
    // The bar sits at the top-left of the surface and spans its full width.
    QCOMPARE(pBar2->geometry().topLeft(), rcPlay.topLeft());
    QCOMPARE(pBar2->width(), rcPlay.width());

    // Onto the bar itself: still in cell 2.
    QSignalSpy spyLeave(m_pGrid, &CSmartVideoWnd::sgnLeaveEvent);
    // A point on the bar, left of its centre: the bar covers the surface, yet no leave is reported
    // and the pointer still counts as over cell 2.
    Move(m_pGrid->mapTo(m_pHost, pBar2->geometry().center() - QPoint(60, 0)));
    QCOMPARE(spyLeave.count(), 0);
    QCOMPARE(m_pGrid->GetWndVideoPoint(), 2);

    Move(At(3, QPoint(60, 60)));
    // Leaving cell 2 hides its bar, and entering cell 3 makes and shows a second one.
    QVERIFY(!pBar2->isVisible());
    QCOMPARE(factory.m_nCreated, 2);
    QVERIFY(m_pGrid->GetToolBar(3)->isVisible());
    Move(At(2, QPoint(60, 60)));
    // Coming back reuses the bar already made, so the count stays at 2.
    QCOMPARE(factory.m_nCreated, 2); // made once per cell
    QVERIFY(pBar2->isVisible());

    // The bar moves with its cell.
    QCOMPARE(m_pGrid->ExchangeTwoWnd(2, 0), 0);
    QCOMPARE(m_pGrid->GetToolBar(0), pBar2);
    QCOMPARE(pBar2->GetWndIndex(), 0);
    m_pGrid->SetToolBarFactory(nullptr);
}

void tst_GridInput::toolBarButtonsReportToListener()
{
    CFakeToolBarFactory factory;
    CFakeButtonListener listener;
    m_pGrid->SetToolBarFactory(&factory);
    m_pGrid->SetVideoWndButtonClickedListener(&listener);
    Move(At(1, QPoint(60, 60)));
    CVideoWndToolBar* pBar = m_pGrid->GetToolBar(1);
    QVERIFY(pBar && pBar->isVisible());
    // As the test reads them, button 0 is the close button, and the bar also has a button 7.
    QWidget* pClose = pBar->GetButton(0);
    QWidget* pAudio = pBar->GetButton(7);
    QVERIFY(pClose->isVisible() && pAudio->isVisible());
    // The close button sits at the right end, the other to its left.
    QVERIFY(pAudio->geometry().right() < pClose->geometry().left());

    const QPoint ptClose = pClose->mapTo(m_pHost, pClose->rect().center());
    Move(ptClose);
    QTest::mouseClick(Win(), Qt::LeftButton, Qt::NoModifier, ptClose);
    // Each click reports a (cell, button) pair, and the close button also reports that cell 1 was
    // closed.
    QCOMPARE(listener.m_listClicked, (QList<QPair<int, int>>{{1, 0}}));
    QCOMPARE(listener.m_listClosed, QList<int>{1});

    // Button 7 reports on press.
    const QPoint ptAudio = pAudio->mapTo(m_pHost, pAudio->rect().center());
    Move(ptAudio);
    QTest::mousePress(Win(), Qt::LeftButton, Qt::NoModifier, ptAudio);
    // Button 7 reports as soon as it is pressed, not on click.
    QCOMPARE(listener.m_listClicked.size(), 2);
    QCOMPARE(listener.m_listClicked.last(), qMakePair(1, 7));
    QTest::mouseRelease(Win(), Qt::LeftButton, Qt::NoModifier, ptAudio);
    // The release adds nothing.
    QCOMPARE(listener.m_listClicked.size(), 2);
    m_pGrid->SetToolBarFactory(nullptr);
}

void tst_GridInput::fixedToolBarStaysAfterLeave()
{
    CFakeToolBarFactory factory;
    m_pGrid->SetToolBarFactory(&factory);
    Move(At(0, QPoint(60, 60)));
    // Fixing keeps the bar on screen after the pointer leaves cell 0.
    QCOMPARE(m_pGrid->SetToolBarFixed(0), 0);
    Move(At(3, QPoint(60, 60)));
    QVERIFY(m_pGrid->IsToolBarVisible(0));
    // Resetting both hides and unfixes the bar.
    QCOMPARE(m_pGrid->ResetToolBar(0), 0);
    QVERIFY(!m_pGrid->IsToolBarVisible(0));
    QVERIFY(!m_pGrid->IsToolBarFixed(0));
    m_pGrid->SetToolBarFactory(nullptr);
}

void tst_GridInput::emptyOrMissingToolBarIsNotShown()
{
    CFakeToolBarFactory factory;
    // The bar is made but has nothing to show, so hovering does not show it.
    factory.m_bContent = false; // buttons disabled, no title
    m_pGrid->SetToolBarFactory(&factory);
    Move(At(0, QPoint(60, 60)));
    QVERIFY(m_pGrid->GetToolBar(0));
    QVERIFY(!m_pGrid->IsToolBarVisible(0));
    // Shown on request all the same.
    QCOMPARE(m_pGrid->SetToolBarVisible(0, true), 0);
    QVERIFY(m_pGrid->IsToolBarVisible(0));

    CFakeToolBarFactory declining;
    declining.m_bCreate = false;
    // Cells 1 and 0 are visited with the declining factory; the refusal for cell 1 is remembered,
    // so returning to it does not ask again.
    m_pGrid->SetToolBarFactory(&declining);
    Move(At(1, QPoint(60, 60)));
    Move(At(0, QPoint(60, 60)));
    Move(At(1, QPoint(60, 60)));
    QVERIFY(!m_pGrid->GetToolBar(1));
    // With no bar, UpdateToolBar returns -1.
    QCOMPARE(m_pGrid->UpdateToolBar(1), -1);
    QCOMPARE(declining.m_nCreated, 2); // cells 1 and 0, each asked once
    m_pGrid->SetToolBarFactory(nullptr);
}

void tst_GridInput::replacingFactoryReleasesBars()
{
    CFakeToolBarFactory factory;
    m_pGrid->SetToolBarFactory(&factory);
    Move(At(0, QPoint(60, 60)));
    Move(At(1, QPoint(60, 60)));
    QList<CVideoWndToolBar*> listBar{m_pGrid->GetToolBar(0), m_pGrid->GetToolBar(1)};
    QVERIFY(listBar.at(0) && listBar.at(1));
    CFakeToolBarFactory other;
    m_pGrid->SetToolBarFactory(&other);
    // Replacing the factory hands each bar back to the factory that made it, and the grid keeps
    // none of them.
    QCOMPARE(factory.m_listReleased.size(), 2);
    QVERIFY(factory.m_listReleased.contains(listBar.at(0)));
    QVERIFY(factory.m_listReleased.contains(listBar.at(1)));
    QVERIFY(!m_pGrid->GetToolBar(0));
    // The new factory makes the bars from now on.
    QCOMPARE(m_pGrid->UpdateToolBar(0), 0);
    QCOMPARE(other.m_nCreated, 1);
    m_pGrid->SetToolBarFactory(nullptr);
}

// A player that gives a cell's surface a native window must not bury the cell's toolbar under it.
void tst_GridInput::toolBarFollowsANativeSurface()
{
    CFakeToolBarFactory factory;
    m_pGrid->SetToolBarFactory(&factory);
    Move(At(1, QPoint(60, 60)));
    CVideoWndToolBar* pBar1 = m_pGrid->GetToolBar(1);
    // The bar starts out with no native window.
    QVERIFY(pBar1 && !pBar1->internalWinId());
    // Calling winId on the surface makes it native.
    m_pGrid->GetWindowHwnd(1)->winId();
    // The bar and the float window become native as well, so they are not drawn underneath the
    // native surface.
    QVERIFY(pBar1->internalWinId());
    QVERIFY(m_pGrid->GetFloatWndHwnd(1)->internalWinId());
    // A bar made after the surface became native is native from the start.
    m_pGrid->GetWindowHwnd(2)->winId();
    QCOMPARE(m_pGrid->SetToolBarVisible(2, true), 0);
    // SetToolBarVisible makes the bar, and since cell 2's surface is already native the bar is
    // native too.
    QVERIFY(m_pGrid->GetToolBar(2)->internalWinId());
    QVERIFY(m_pGrid->IsToolBarVisible(2));
    m_pGrid->SetToolBarFactory(nullptr);
}

PYRANDEL_QTEST_MAIN(tst_GridInput)
#include "tst_GridInput.moc"
