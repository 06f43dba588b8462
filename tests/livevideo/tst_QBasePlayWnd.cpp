// The play window base over the host's real cell grid: records and divisions, the forwarding of the grid's
// signals, the wheel's routing, fisheye gestures turned into correction requests, the split-trace hit test
// on the last click, overlay lines, and cell indices outside 0 to 63.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStringList>

#include "livevideo/QBasePlayWnd.h"
#include "velmo/CSmartVideoWnd.h"
#include "velmo/CSurfaceDC.h"
#include "velmo/CVideoSurface.h"

namespace {

// A play window that records the virtual calls the base makes and answers fisheye requests.
class CTestPlayWnd : public Lvw::QBasePlayWnd
{
public:
    using Lvw::QBasePlayWnd::QBasePlayWnd;
    // The records are released here rather than left to the base destructor, because once the base
    // destructor runs, virtual calls no longer reach these overrides and m_nDestroyed would miss
    // them.
    ~CTestPlayWnd() override { Uninit(); }

    Velmo::BaseWndInfo* CreateWndInfo() override
    {
        // A negative limit means none; otherwise every call after the limit returns null, which is
        // how the Init failure test stops record creation at two.
        if (m_nCreateLimit >= 0 && m_nCreated >= m_nCreateLimit)
            return nullptr;
        ++m_nCreated;
        return new Velmo::BaseWndInfo();
    }
    int DestroyWndInfo(Velmo::BaseWndInfo* pInfo) override
    {
        // A null record gives -4, the same code the copy test expects from GetWndInfo with a null
        // output.
        if (pInfo == nullptr)
            return -4;
        ++m_nDestroyed;
        delete pInfo;
        return 0;
    }
    int CopyWndInfo(const Velmo::BaseWndInfo* pFrom, Velmo::BaseWndInfo* pTo) override
    {
        if (pFrom == nullptr || pTo == nullptr)
            return -4;
        *pTo = *pFrom;
        return 0;
    }
    // Only the action's object name is logged, so a test can tell which object the base handed
    // over.
    int SetRClickAction(QObject* pAction) override
    {
        m_listCall << QString("SetRClickAction(%1)").arg(pAction ? pAction->objectName() : "null");
        return 0;
    }
    // Each routing override appends one line to m_listCall, so tests compare the exact order and
    // arguments of the virtual calls the base made; an empty list means the base called none of
    // them.
    int OnWndWheel(int nWnd, int nDelta) override
    {
        m_listCall << QString("OnWndWheel(%1,%2)").arg(nWnd).arg(nDelta);
        return 0;
    }
    int OnWndMouseMove(int nWnd, int l, int t, int r, int b) override
    {
        m_listCall << QString("OnWndMouseMove(%1,%2,%3,%4,%5)").arg(nWnd).arg(l).arg(t).arg(r).arg(b);
        return 0;
    }
    int OnWndRangeSelect(int nWnd, int l, int t, int r, int b) override
    {
        m_listCall << QString("OnWndRangeSelect(%1,%2,%3,%4,%5)").arg(nWnd).arg(l).arg(t).arg(r).arg(b);
        return 0;
    }
    void OnWndOrderChanged(int nSrc, int nDst, void*) override
    {
        m_listCall << QString("OnWndOrderChanged(%1,%2)").arg(nSrc).arg(nDst);
    }
    void OnSplitTraceWheel(int nWnd, int nDelta) override
    {
        m_listCall << QString("OnSplitTraceWheel(%1,%2)").arg(nWnd).arg(nDelta);
    }
    bool UpdateLittleFrame(int nWnd, bool) override
    {
        m_listCall << QString("UpdateLittleFrame(%1)").arg(nWnd);
        return true;
    }
    bool ControlFishEye(int nWnd, Lvw::FishEyeRequest_t& request) override
    {
        m_listCall << QString("Control(%1:op%2,f%3,v%4,x%5,y%6)")
                          .arg(nWnd)
                          .arg(request.nOperation)
                          .arg(request.nFrame)
                          .arg(request.nValue)
                          .arg(request.nX)
                          .arg(request.nY);
        // Operation 34 is answered as a hit (nResult 1) only for frames listed in m_listHitFrame;
        // every other request is just logged and reported as handled.
        if (request.nOperation == 34 && m_listHitFrame.contains(request.nFrame))
            request.nResult = 1;
        return true;
    }
    bool GetFishEyePtzInfo(int nWnd, Lvw::FishEyeRequest_t& request, bool) override
    {
        m_listCall << QString("PtzInfo(%1:op%2,f%3,v%4)")
                          .arg(nWnd)
                          .arg(request.nOperation)
                          .arg(request.nFrame)
                          .arg(request.nValue);
        // The position is always (100, 200), so expected coordinates are offsets from it: a
        // little-frame drag of (3, 4) gives (103, 196), with y going up, and a wall child-view
        // drag of (5, -7) gives (105, 193).
        request.nX = 100;
        request.nY = 200;
        return m_bPtzInfoAnswers;
    }

    // Exposes the base's protected per-cell record so tests can set and read its fields directly.
    Velmo::BaseWndInfo* Record(int nWnd) const { return GetWndInfo(nWnd); }
    using Lvw::QBasePlayWnd::OnGetLittleFrameTimeOut;

    QStringList m_listCall;
    // Number of records after which CreateWndInfo returns null; -1 means no limit.
    int m_nCreateLimit = -1;
    int m_nCreated = 0;
    int m_nDestroyed = 0;
    // Frames the double reports as hit when asked with operation 34.
    QList<int> m_listHitFrame;
    bool m_bPtzInfoAnswers = true;
};

// Each test gets a shown 640 by 480 window whose grid has four cells, each with a record made by
// the double.
class PlayWndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pWnd = new CTestPlayWnd();
        m_pWnd->resize(640, 480);
        m_pWnd->show();
        m_pGrid = m_pWnd->GetSmartVideoWnd();
        // Init(4) makes the four records and SetSplit(4) shows four cells; processEvents lets the
        // shown window settle before a test measures cells or reads their play rectangles.
        ASSERT_EQ(m_pWnd->Init(4), 0);
        ASSERT_EQ(m_pWnd->SetSplit(4), 0);
        QApplication::processEvents();
    }
    void TearDown() override { delete m_pWnd; }

    // Writes the fisheye modes straight into the record with no correction behind them; bFishOpen
    // follows the mount, so mount 0 means fisheye closed.
    void SetFisheye(int nWnd, int nMount, int nShow)
    {
        m_pWnd->Record(nWnd)->nFishMountMode = nMount;
        m_pWnd->Record(nWnd)->nFishShowMode = nShow;
        m_pWnd->Record(nWnd)->bFishOpen = nMount != 0;
    }

    CTestPlayWnd* m_pWnd = nullptr;
    Velmo::CSmartVideoWnd* m_pGrid = nullptr;
};

} // namespace

TEST_F(PlayWndTest, InitMakesOneRecordPerCellAndUninitDestroysThem)
{
    EXPECT_EQ(m_pWnd->objectName(), "QBasePlayWnd");
    EXPECT_EQ(m_pWnd->GetWndInfoCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_pWnd->Record(i)->nWndIndex, i);
    EXPECT_EQ(m_pWnd->Record(4), nullptr);
    // Init also starts the refresh timer that Uninit is expected to stop.
    EXPECT_TRUE(m_pWnd->IsRefreshTimerActive());

    // A second Init keeps the records that exist.
    EXPECT_EQ(m_pWnd->Init(6), 0);
    // Init(6) after Init(4) makes only the two missing records, so the counter reaches 6, and the
    // grid is left showing one cell.
    EXPECT_EQ(m_pWnd->m_nCreated, 6);
    EXPECT_EQ(m_pGrid->GetSmartWndVideoNum(), 1);

    EXPECT_EQ(m_pWnd->Uninit(), 0);
    // Uninit hands all six records to DestroyWndInfo, and afterwards no cell has a record.
    EXPECT_EQ(m_pWnd->m_nDestroyed, 6);
    EXPECT_EQ(m_pWnd->GetWndInfoCount(), 0);
    EXPECT_EQ(m_pWnd->Record(0), nullptr);
    EXPECT_FALSE(m_pWnd->IsRefreshTimerActive());
}

TEST_F(PlayWndTest, InitStopsAtTheFirstRecordThatCannotBeMade)
{
    // A window of its own, apart from the fixture's; its destructor runs Uninit on the two records
    // it gets.
    CTestPlayWnd wnd;
    wnd.m_nCreateLimit = 2;
    // The third record fails, so Init returns -1 and keeps the two made; Init(65) fails as well,
    // 65 being above the 64 cells, indices 0 to 63.
    EXPECT_EQ(wnd.Init(4), -1);
    EXPECT_EQ(wnd.GetWndInfoCount(), 2);
    EXPECT_EQ(wnd.Init(65), -1);
}

TEST_F(PlayWndTest, OnlyAllowedDivisionsAreAccepted)
{
    // Each refused count returns -1 and leaves the grid at the four cells SetUp set; each accepted
    // count below becomes the grid's cell count.
    for (int nSplit : {0, 2, 5, 7, 65, -1}) {
        EXPECT_EQ(m_pWnd->SetSplit(nSplit), -1) << nSplit;
        EXPECT_EQ(m_pGrid->GetSmartWndVideoNum(), 4) << nSplit;
    }
    for (int nSplit : {1, 4, 6, 8, 9, 13, 16, 20, 25, 36, 64}) {
        EXPECT_EQ(m_pWnd->SetSplit(nSplit), 0) << nSplit;
        EXPECT_EQ(m_pGrid->GetSmartWndVideoNum(), nSplit) << nSplit;
    }
    // A null split description is refused with -1.
    EXPECT_EQ(m_pWnd->SetSplitInfo(nullptr), -1);
}

TEST_F(PlayWndTest, GrowingTheDivisionPreparesNewCellsAndSelectsCellZero)
{
    // Cell 2 is selected first so the test can see that growing the division moves the selection
    // back to cell 0.
    m_pWnd->SetWndVideoSelected(2);
    for (int i = 0; i < 6; ++i)
        m_pGrid->ClearWndPixmap(i, false);
    ASSERT_EQ(m_pWnd->SetSplit(6), 0);
    EXPECT_EQ(m_pWnd->GetSelectedWnd(), 0);
    // Cells on show beyond those Init prepared get their records.
    ASSERT_NE(m_pWnd->Record(5), nullptr);
    EXPECT_EQ(m_pWnd->Record(5)->nWndIndex, 5);
    EXPECT_EQ(m_pWnd->Record(6), nullptr);
    // After every pixmap was cleared, only the cells the growth added, 4 and 5, come back with the
    // default picture; cell 3 keeps its state.
    EXPECT_FALSE(m_pGrid->IsWndDefaultPixmap(3));
    EXPECT_TRUE(m_pGrid->IsWndDefaultPixmap(4));
    EXPECT_TRUE(m_pGrid->IsWndDefaultPixmap(5));

    Velmo::tagSplitInfo info;
    info.nRows = 3;
    info.nCols = 3;
    // A 3 by 3 description gives nine cells, and the new last cell, 8, gets the default picture
    // too.
    ASSERT_EQ(m_pWnd->SetSplitInfo(&info), 0);
    EXPECT_EQ(m_pGrid->GetSmartWndVideoNum(), 9);
    EXPECT_TRUE(m_pGrid->IsWndDefaultPixmap(8));
}

TEST_F(PlayWndTest, SelectedRecordIsCopiedOut)
{
    // The copy goes through the double's CopyWndInfo, so the split-trace mode set on cell 2's
    // record must appear in the copy together with its index.
    m_pWnd->Record(2)->nSplitTraceMode = 4;
    m_pWnd->SetWndVideoSelected(2);
    Velmo::BaseWndInfo out;
    EXPECT_EQ(m_pWnd->GetSelectWndInfo(&out), 0);
    EXPECT_EQ(out.nWndIndex, 2);
    EXPECT_EQ(out.nSplitTraceMode, 4);
    EXPECT_EQ(m_pWnd->GetWndInfo(&out, 3), 0);
    EXPECT_EQ(out.nWndIndex, 3);
    EXPECT_EQ(m_pWnd->GetWndInfo(nullptr, 3), -4);
}

TEST_F(PlayWndTest, CellIndicesOutsideTheGridAreRefused)
{
    QRect rc;
    QPoint pt;
    QPixmap pixmap;
    Velmo::BaseWndInfo out;
    // Indices on both sides of 0 to 63 and one far beyond; every call must fail with -1 or null.
    for (int nWnd : {-2, 64, 1000}) {
        EXPECT_EQ(m_pWnd->SetWndBackground(nWnd, true), -1) << nWnd;
        EXPECT_EQ(m_pWnd->ClearWndText(nWnd), -1) << nWnd;
        EXPECT_EQ(m_pWnd->SetWndScaleById(nWnd, 1), -1) << nWnd;
        EXPECT_EQ(m_pWnd->SetWndVideoSelected(nWnd), -1) << nWnd;
        EXPECT_EQ(m_pWnd->GetWndMgrSize(nWnd, rc, pt), -1) << nWnd;
        EXPECT_EQ(m_pWnd->GetVideoPlayRect(nWnd, rc), -1) << nWnd;
        EXPECT_EQ(m_pWnd->SetRegionSelectMode(nWnd, 1), -1) << nWnd;
        EXPECT_EQ(m_pWnd->GetPausePix(nWnd, pixmap), -1) << nWnd;
        EXPECT_EQ(m_pWnd->SetFishModeOpen(false, nWnd), -1) << nWnd;
        EXPECT_EQ(m_pWnd->SetSmartTrackOpen(true, nWnd), -1) << nWnd;
        EXPECT_EQ(m_pWnd->GetWndInfo(&out, nWnd), -1) << nWnd;
        EXPECT_EQ(m_pWnd->GetWndHwnd(nWnd), nullptr) << nWnd;
        EXPECT_EQ(m_pWnd->TranslateFishFrame(0, nWnd), -1) << nWnd;
        EXPECT_EQ(m_pWnd->SetFishFrameInfo(nWnd, Lvw::FishFrameInfo_t()), -1) << nWnd;
        EXPECT_EQ(m_pWnd->DrawWndLines(nWnd, nullptr), -1) << nWnd;
    }
    // Grid events about such cells reach nothing.
    emit m_pGrid->sgnOnMouseWheel(64, 120);
    // The cell index is the last argument here, as in the gesture rows; for indices 64 and -5 none
    // of these signals may reach an override, so m_listCall stays empty.
    emit m_pGrid->sgnFishWheelScroll(0, false, 3, 64);
    emit m_pGrid->sgnGetFrameNumByMousePoint(-5, QPoint(1, 1));
    EXPECT_TRUE(m_pWnd->m_listCall.isEmpty()) << m_pWnd->m_listCall.join(' ').toStdString();
}

TEST_F(PlayWndTest, GridSignalsBecomeTheWindowsOwn)
{
    // The SIGNAL strings must match the declared signatures as they stand, names included, or the
    // spies watch nothing.
    QSignalSpy spyIn(m_pWnd, SIGNAL(sgnVideoWndIn(int)));
    QSignalSpy spyOut(m_pWnd, SIGNAL(SignalVideoWndOut(int)));
    QSignalSpy spyClick(m_pWnd, SIGNAL(sgnWndClick(int, int, int)));
    QSignalSpy spyRange(m_pWnd, SIGNAL(sgnSWRangeSelect(int, int, int, int, int)));
    QSignalSpy spyFocus(m_pWnd, SIGNAL(sgnScreenFoucsChanged(int, int)));
    QSignalSpy spyDrop(m_pWnd, SIGNAL(sgnAcceptTreeDropEvent(void*, void*)));
    QSignalSpy spyHide(m_pWnd, SIGNAL(sgnSelectRegionHide(int)));
    int nKeys = 0;
    QObject::connect(m_pWnd, &Lvw::QBasePlayWnd::sgnKeyPressed, m_pWnd,
                     [&nKeys](QKeyEvent* pEvent) { nKeys += pEvent->key() == Qt::Key_A ? 1 : 0; });

    // The enter notification arrives after the grid's emit has returned.
    emit m_pGrid->sgnEnterEvent(1);
    // The enter notification is not delivered during the emit; one processEvents brings it with
    // cell 1. The leave notification, by contrast, is counted right after its emit.
    EXPECT_EQ(spyIn.count(), 0);
    QApplication::processEvents();
    ASSERT_EQ(spyIn.count(), 1);
    EXPECT_EQ(spyIn.at(0).at(0).toInt(), 1);
    emit m_pGrid->sgnLeaveEvent(1);
    EXPECT_EQ(spyOut.count(), 1);

    emit m_pGrid->sgnClick(2, 30, 40);
    ASSERT_EQ(spyClick.count(), 1);
    // A click is forwarded and its point stored; the split-trace hit test later reads that point.
    EXPECT_EQ(m_pWnd->GetLastClickPoint(), QPoint(30, 40));

    emit m_pGrid->sgnRangeSelect(3, 1, 2, 3, 4);
    EXPECT_EQ(spyRange.count(), 1);
    emit m_pGrid->sgnOnMouseMove(3, 5, 6, 7, 8);
    emit m_pGrid->sgnChangeWndOrder(0, 2, nullptr);
    // These three grid signals reach the overrides in emission order with their arguments
    // unchanged; the range selection also goes out as the window's own signal.
    EXPECT_EQ(m_pWnd->m_listCall,
              QStringList({"OnWndRangeSelect(3,1,2,3,4)", "OnWndMouseMove(3,5,6,7,8)", "OnWndOrderChanged(0,2)"}));

    m_pWnd->SetWndVideoSelected(3);
    // Selection may announce the focus change more than once, so only at least one emission is
    // checked.
    EXPECT_GE(spyFocus.count(), 1);
    emit m_pGrid->sgnAcceptDropEvent(nullptr, nullptr);
    EXPECT_EQ(spyDrop.count(), 1);
    emit m_pGrid->sgnSelectRegionHide(2);
    EXPECT_EQ(spyHide.count(), 1);

    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // A key press sent to the window comes out as sgnKeyPressed carrying the event; the lambda
    // counts only Key_A.
    QApplication::sendEvent(m_pWnd, &key);
    EXPECT_EQ(nKeys, 1);
}

TEST_F(PlayWndTest, RightClickGoesToTheActionOrIsForwarded)
{
    QSignalSpy spyRClick(m_pWnd, SIGNAL(sgnWndRClick(int, int, int)));
    emit m_pGrid->sgnRClick(1, 2, 3);
    // Before InitRClickMenu the grid's right click is not forwarded.
    EXPECT_EQ(spyRClick.count(), 0);

    m_pWnd->InitRClickMenu(false, nullptr);
    m_pWnd->InitRClickMenu(false, nullptr); // connected once
    emit m_pGrid->sgnRClick(1, 2, 3);
    EXPECT_EQ(spyRClick.count(), 1);

    QObject action;
    action.setObjectName("menu");
    // With true and an action, the action goes to SetRClickAction, which the double logs by object
    // name.
    m_pWnd->InitRClickMenu(true, &action);
    EXPECT_TRUE(m_pWnd->m_listCall.contains("SetRClickAction(menu)"));
}

// One wheel case: the cell's split-trace mode, whether wheel zoom is on, and the virtual calls
// expected for a wheel of -120 on cell 1.
struct WheelCase
{
    const char* szName;
    int nSplitTraceMode;
    bool bZoomEnabled;
    QStringList listExpected;
};

class PlayWndWheelTest : public PlayWndTest, public ::testing::WithParamInterface<WheelCase>
{};

TEST_P(PlayWndWheelTest, RoutesTheWheel)
{
    const WheelCase& c = GetParam();
    m_pWnd->Record(1)->nSplitTraceMode = c.nSplitTraceMode;
    m_pWnd->SetWheelZoomEnable(c.bZoomEnabled);
    emit m_pGrid->sgnOnMouseWheel(1, -120);
    EXPECT_EQ(m_pWnd->m_listCall, c.listExpected);
}

// A non-zero split-trace mode sends the wheel to OnSplitTraceWheel whether zoom is on or not; in
// mode 0 the zoom switch decides, and when it is off nothing is called.
INSTANTIATE_TEST_SUITE_P(
    Wheel, PlayWndWheelTest,
    ::testing::Values(WheelCase{"ZoomCell", 0, true, {"OnWndWheel(1,-120)"}},
                      WheelCase{"ZoomSwitchedOff", 0, false, {}},
                      WheelCase{"SplitTraceCellEvenWithZoomOff", 2, false, {"OnSplitTraceWheel(1,-120)"}},
                      WheelCase{"SplitTraceCell", 5, true, {"OnSplitTraceWheel(1,-120)"}}),
    [](const ::testing::TestParamInfo<WheelCase>& caseInfo) { return std::string(caseInfo.param.szName); });

// One gesture case: the mount and show mode put on cell 1, a function that emits grid signals, and
// the exact requests expected, in order.
struct FishCase
{
    const char* szName;
    int nMount;
    int nShow;
    std::function<void(Velmo::CSmartVideoWnd*)> fnGesture;
    QStringList listExpected;
};

class PlayWndFishTest : public PlayWndTest, public ::testing::WithParamInterface<FishCase>
{};

TEST_P(PlayWndFishTest, TurnsGesturesIntoCorrectionRequests)
{
    const FishCase& c = GetParam();
    SetFisheye(1, c.nMount, c.nShow);
    c.fnGesture(m_pGrid);
    // The check follows the emits with no event processing, so every request must have been made
    // during the emits.
    EXPECT_EQ(m_pWnd->m_listCall, c.listExpected) << m_pWnd->m_listCall.join(' ').toStdString();
}

// Frames in the requests follow TranslateFrame: show mode 12 frame 0 becomes f6, show mode 4 frame
// 0 becomes f1, show mode 5 frame 2 becomes f1, and show mode 7 frame 2 stays f2, as in the rules
// table. A wheel-out of -20 is sent as a value of 8, and a drag of (0.00005, -0.00005) is too
// small to send.
INSTANTIATE_TEST_SUITE_P(
    Gestures, PlayWndFishTest,
    ::testing::Values(
        FishCase{"WheelOutIsCappedAtEight",
                 1,
                 0,
                 [](Velmo::CSmartVideoWnd* g) { emit g->sgnFishWheelScroll(2, false, -20, 1); },
                 {"Control(1:op2,f2,v8,x0,y0)"}},
        FishCase{"WheelInTranslatesTheFrame",
                 1,
                 12,
                 [](Velmo::CSmartVideoWnd* g) { emit g->sgnFishWheelScroll(0, true, 3, 1); },
                 {"Control(1:op1,f6,v3,x0,y0)"}},
        FishCase{
            "TinyDragInFullViewSendsNothing",
            1,
            4,
            [](Velmo::CSmartVideoWnd* g) { emit g->sgnFishMousePressMoveInOrignal(0, 1, QPointF(0.00005, -0.00005)); },
            {}},
        FishCase{"FullViewPansACeilingView",
                 1,
                 4,
                 [](Velmo::CSmartVideoWnd* g) { emit g->sgnFishMousePressMoveInOrignal(0, 1, QPointF(-0.5, 0.1)); },
                 {"Control(1:op5,f1,v23040,x0,y0)"}},
        FishCase{"FullViewTiltsAWallView",
                 2,
                 8,
                 [](Velmo::CSmartVideoWnd* g) { emit g->sgnFishMousePressMoveInOrignal(0, 1, QPointF(0.9, 0.25)); },
                 {"Control(1:op4,f0,v5760,x0,y0)"}},
        FishCase{"FullViewOnlyForFrameZero",
                 1,
                 4,
                 [](Velmo::CSmartVideoWnd* g) { emit g->sgnFishMousePressMoveInOrignal(1, 1, QPointF(0.5, 0.5)); },
                 {}},
        FishCase{"ChildViewOfAWallViewMovesFromItsPosition",
                 2,
                 8,
                 [](Velmo::CSmartVideoWnd* g) {
                     // Wall mount in a divided view first asks the position (operation 33), then
                     // sends a move to it plus the drag: (100, 200) + (5, -7) = (105, 193).
                     emit g->sgnFishMousePressMoveInDevideChildWnd(2, 1, QPoint(5, -7), QPoint(50, 60), QPointF());
                 },
                 {"PtzInfo(1:op33,f2,v2)", "Control(1:op32,f2,v2,x105,y193)"}},
        FishCase{"ChildViewStillSendsNothing",
                 2,
                 8,
                 [](Velmo::CSmartVideoWnd* g) {
                     // A zero drag sends neither the position query nor a move.
                     emit g->sgnFishMousePressMoveInDevideChildWnd(2, 1, QPoint(0, 0), QPoint(50, 60), QPointF());
                 },
                 {}},
        FishCase{"ChildViewOfACeilingViewMovesByTheTotal",
                 1,
                 7,
                 [](Velmo::CSmartVideoWnd* g) {
                     // Ceiling mount sends the second point (50, 60) unchanged, with no position
                     // query first.
                     emit g->sgnFishMousePressMoveInDevideChildWnd(2, 1, QPoint(5, 5), QPoint(50, 60), QPointF());
                 },
                 {"Control(1:op32,f2,v18,x50,y60)"}},
        FishCase{"ChildViewOfAPanoramaPans",
                 3,
                 5,
                 [](Velmo::CSmartVideoWnd* g) {
                     // Panorama mount sends a pan (operation 6) from the fractional offset, with x
                     // and y left at 0.
                     emit g->sgnFishMousePressMoveInDevideChildWnd(2, 1, QPoint(5, 5), QPoint(50, 60),
                                                                   QPointF(0.25, 0));
                 },
                 {"Control(1:op6,f1,v11520,x0,y0)"}},
        FishCase{"LittleFrameMovesWithYUp",
                 1,
                 4,
                 [](Velmo::CSmartVideoWnd* g) { emit g->sgnFishMousePressMoveInLittleFrameWnd(0, 1, QPoint(3, 4)); },
                 {"PtzInfo(1:op33,f1,v1)", "Control(1:op32,f1,v1,x103,y196)"}},
        FishCase{"ReleaseStopsAContinuousMove",
                 1,
                 7,
                 [](Velmo::CSmartVideoWnd* g) { emit g->sgnFishMouseRelease(2, false, 1); },
                 {"Control(1:op32,f2,v18,x0,y0)"}},
        FishCase{"ReleaseInTheFullViewSendsNothing",
                 1,
                 7,
                 [](Velmo::CSmartVideoWnd* g) { emit g->sgnFishMouseRelease(2, true, 1); },
                 {}},
        FishCase{"FisheyeOffSendsNothingButTheWheel",
                 0,
                 0,
                 [](Velmo::CSmartVideoWnd* g) {
                     // With fisheye closed, the drag, child-view and release signals are dropped;
                     // only the wheel reaches ControlFishEye, with frame 3 unchanged because show
                     // mode 0 renumbers nothing.
                     emit g->sgnFishMousePressMoveInOrignal(0, 1, QPointF(0.5, 0.5));
                     emit g->sgnFishMousePressMoveInDevideChildWnd(2, 1, QPoint(5, 5), QPoint(50, 60), QPointF(0.2, 0));
                     emit g->sgnFishMouseRelease(2, false, 1);
                     emit g->sgnFishWheelScroll(3, false, 1, 1);
                 },
                 {"Control(1:op1,f3,v1,x0,y0)"}}),
    [](const ::testing::TestParamInfo<FishCase>& caseInfo) { return std::string(caseInfo.param.szName); });

TEST_F(PlayWndTest, ClosingFisheyeForgetsTheModes)
{
    SetFisheye(1, 1, 12);
    EXPECT_EQ(m_pWnd->TranslateFishFrame(0, 1), 6);
    // Show mode 12 turned frame 0 into 6; closing fisheye zeroes both modes, so frame 0 stays 0
    // afterwards and full-view drags send nothing.
    EXPECT_EQ(m_pWnd->SetFishModeOpen(false, 1), 0);
    EXPECT_EQ(m_pWnd->Record(1)->nFishMountMode, 0);
    EXPECT_EQ(m_pWnd->Record(1)->nFishShowMode, 0);
    EXPECT_EQ(m_pWnd->TranslateFishFrame(0, 1), 0);
    emit m_pGrid->sgnFishMousePressMoveInOrignal(0, 1, QPointF(0.5, 0.5));
    EXPECT_TRUE(m_pWnd->m_listCall.isEmpty());
}

TEST_F(PlayWndTest, FramesUnderThePointerAreGivenToTheGridBeforeItsEmitReturns)
{
    SetFisheye(1, 1, 12);
    m_pWnd->m_listHitFrame = {0, 3};
    emit m_pGrid->sgnGetFrameNumByMousePoint(1, QPoint(12, 34));
    // The grid reads the selected frames right after its emit, so the lookup must finish inside
    // the slot. Six hit tests (operation 34) are made, matching FrameCount(12), and the double's
    // hits on frames 0 and 3 reach the grid as 1 and 4.
    EXPECT_EQ(m_pGrid->GetSelectedFishFrame(1), QList<int>({1, 4}));
    EXPECT_EQ(m_pWnd->m_listCall.size(), 6); // one hit test per sub-frame of show mode 12

    // Other show modes have no frames to pick.
    SetFisheye(2, 1, 7);
    emit m_pGrid->sgnGetFrameNumByMousePoint(2, QPoint(12, 34));
    EXPECT_TRUE(m_pGrid->GetSelectedFishFrame(2).isEmpty());

    QSignalSpy spyPress(m_pWnd, SIGNAL(sgnFishMousePress(int, bool, int, QPoint, QRect)));
    emit m_pGrid->sgnFishMousePress(0, true, 1, QPoint(1, 2), QRect(0, 0, 5, 5));
    ASSERT_EQ(spyPress.count(), 1);
    // The press is passed on with its frame translated: cell 1 still has show mode 12, so frame 0
    // becomes 6.
    EXPECT_EQ(spyPress.at(0).at(0).toInt(), 6);
}

TEST_F(PlayWndTest, LittleFramesAreRefreshedOnlyForLayoutsThatHaveThem)
{
    SetFisheye(0, 1, 4);
    SetFisheye(1, 1, 5);
    SetFisheye(2, 1, 12);
    // The slot is called directly instead of waiting for its timer. Of the show modes 4, 5 and 12,
    // the cells with 4 and 12 are refreshed and 5 is not; the rules table gives RequestModeFlag 1,
    // 0 and 1 for these modes.
    m_pWnd->OnGetLittleFrameTimeOut();
    EXPECT_EQ(m_pWnd->m_listCall, QStringList({"UpdateLittleFrame(0)", "UpdateLittleFrame(2)"}));
}

TEST_F(PlayWndTest, SplitTraceHitTestUsesTheLastClick)
{
    QRect rcPlay;
    ASSERT_EQ(m_pWnd->GetVideoPlayRect(0, rcPlay), 0);
    // Points are derived from the play rectangle's actual size, so the expectations hold whatever
    // size the window gave the cell.
    const int w = rcPlay.width(), h = rcPlay.height();
    ASSERT_GT(w, 20);
    ASSERT_GT(h, 20);

    emit m_pGrid->sgnClick(0, w / 2, 3);
    // In mode 1 the middle column belongs to the right in the upper row: with w = 100, x = 50 is
    // the middle and gives 1; with w = 101, x = 50 lies left of 50.5 and gives 0.
    EXPECT_EQ(m_pWnd->GetSplitTraceSubWnd(0, 1), w % 2 == 0 ? 1 : 0);
    // For mode 1 the passed point (1, h - 1) is not used: the result equals the one from the last
    // click.
    EXPECT_EQ(m_pWnd->GetSplitTraceSubWnd(0, 1, 1, h - 1), m_pWnd->GetSplitTraceSubWnd(0, 1));
    emit m_pGrid->sgnClick(0, w - 1, h - 1);
    // The bottom-right corner falls in the lower-right quarter, 3.
    EXPECT_EQ(m_pWnd->GetSplitTraceSubWnd(0, 1), 3);
    // A given point is used for the other arrangements.
    EXPECT_EQ(m_pWnd->GetSplitTraceSubWnd(0, 4, 1, h - 1), 0);
    // In mode 4 the passed point decides: near the bottom it is the main picture, 0, near the top
    // sub-window 1; mode 0 gives 0 anywhere.
    EXPECT_EQ(m_pWnd->GetSplitTraceSubWnd(0, 4, 1, 1), 1);
    EXPECT_EQ(m_pWnd->GetSplitTraceSubWnd(0, 0, 1, 1), 0);
    // A click outside the picture points at no sub-window.
    emit m_pGrid->sgnClick(0, w + 10, 5);
    // After a click outside the picture, even the passed point (1, 1), which gave 1 before, gives
    // 0.
    EXPECT_EQ(m_pWnd->GetSplitTraceSubWnd(0, 4, 1, 1), 0);
}

TEST_F(PlayWndTest, OverlayLinesAreDrawnWithTheirPens)
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        Velmo::CSurfaceDC dc(&painter, image.size());
        // Three lines for cell 1, each 3 wide: a red horizontal one, a green one with a single
        // point, and a blue one with two segments.
        m_pWnd->SetWndLines(1,
                            {Lvw::WndLine_t{QColor(255, 0, 0), 3, {QPoint(10, 50), QPoint(90, 50)}},
                             Lvw::WndLine_t{QColor(0, 255, 0), 3, {QPoint(50, 10)}},
                             Lvw::WndLine_t{QColor(0, 0, 255), 3, {QPoint(20, 80), QPoint(20, 90), QPoint(80, 90)}}});
        EXPECT_EQ(m_pWnd->DrawWndLines(1, &dc), 0);
        // After drawing, the surface has the pen it had before, here none.
        EXPECT_EQ(dc.GetCurrentPen(), nullptr); // the previous pen is back
    }
    EXPECT_EQ(image.pixelColor(50, 50), QColor(255, 0, 0));
    // A single-point line draws nothing, so its point stays black, while both segments of the blue
    // line are drawn.
    EXPECT_EQ(image.pixelColor(50, 10), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(20, 85), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(50, 90), QColor(0, 0, 255));

    // A pen that cannot be made ends the drawing.
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        Velmo::CSurfaceDC dc(&painter, image.size());
        // The 500-wide pen cannot be made, so DrawWndLines returns -1 at the first line and never
        // draws the green one, whose pixel at (50, 20) stays black.
        m_pWnd->SetWndLines(2, {Lvw::WndLine_t{QColor(255, 0, 0), 500, {QPoint(10, 50), QPoint(90, 50)}},
                                Lvw::WndLine_t{QColor(0, 255, 0), 3, {QPoint(10, 20), QPoint(90, 20)}}});
        EXPECT_EQ(m_pWnd->DrawWndLines(2, &dc), -1);
    }
    EXPECT_EQ(image.pixelColor(50, 20), QColor(Qt::black));
}

TEST_F(PlayWndTest, CellSurfacesPaintTheirLines)
{
    m_pWnd->SetWndLines(0, {Lvw::WndLine_t{QColor(255, 0, 0), 5, {QPoint(0, 10), QPoint(400, 10)}}});
    // Each cell's handle resolves to its own surface, and grabbing it shows what that surface
    // paints, lines included.
    auto* pSurface0 = Velmo::CVideoSurface::FromHandle(m_pWnd->GetWndHwnd(0));
    auto* pSurface1 = Velmo::CVideoSurface::FromHandle(m_pWnd->GetWndHwnd(1));
    ASSERT_NE(pSurface0, nullptr);
    ASSERT_NE(pSurface1, nullptr);
    const QPoint ptOnLine(pSurface0->width() / 2, 10);
    EXPECT_EQ(pSurface0->Grab().pixelColor(ptOnLine), QColor(255, 0, 0));
    // Lines belong to the cell they were set on: cell 1's surface has no red at the same point.
    EXPECT_NE(pSurface1->Grab().pixelColor(ptOnLine), QColor(255, 0, 0));

    m_pWnd->ClearWndLines(0);
    // ClearWndLines removes them, so the same pixel is no longer red.
    EXPECT_NE(pSurface0->Grab().pixelColor(ptOnLine), QColor(255, 0, 0));
}
