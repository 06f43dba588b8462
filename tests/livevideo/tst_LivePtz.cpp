// PTZ of the live window over a recording PTZ service: direction buttons, the grid's gestures and wheel,
// the hover rules of the buttons, failure notices, presets and the bounded sequence registry.
#include <QCursor>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "CRecordingPtz.h"
#include "LiveWndFixture.h"
#include "livevideo/CPtzPrePointAction.h"
#include "livevideo/QPtzBtnMgr.h"
#include "lumora/PreviewTypes.h"
#include "rurav/KvMessageNotify.h"
#include "velmo/COperSequence.h"

namespace LiveTest {
namespace {

// Fixture: a window whose PTZ goes to a recording service, with C1 playing in cell 0 and C2 in
// cell 1, both on device D1, and nothing recorded yet when a test starts.
class LivePtzTest : public LiveWndTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp so the window finds the service when it is set up. A later
        // change takes effect only after InitLogic, as the test without a PTZ service shows.
        m_services.m_deviceFunction.m_pPtz = &m_ptz;
        LiveWndTest::SetUp();
        // C1 and C2 are cameras that move: PTZ reaches only those.
        for (const char* szCode : {"C1", "C2"}) {
            Quorin::ChannelInfo channel = Channel(szCode, 1, 1026, 1);
            channel.strDevCode = "D1";
            m_services.m_group.AddChannel(channel);
        }
        // A shown, exposed window is needed for mouse events sent to windowHandle() and for
        // mapping grid points to global cursor positions.
        m_pWnd->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWnd));
        ASSERT_EQ(Open("C1", 0), 0);
        // A stream result of 0 makes the cell count as playing, which the hover test relies on.
        Play(0, Event::Event_GetStreamResult, 0);
        ASSERT_EQ(Open("C2", 1), 0);
        Play(1, Event::Event_GetStreamResult, 0);
        // Drops whatever opening and playing recorded, so each test counts only its own calls.
        m_ptz.Clear();
    }

    // The pointer over a cell of the grid, as a mouse move there leaves it.
    void PointAt(int nWnd)
    {
        QRect rcWnd;
        QPoint ptGlobal;
        // The cell's rectangle is in the grid's coordinates, so its centre can go straight to
        // Move.
        ASSERT_EQ(m_pGrid->GetWndMgrSize(nWnd, rcWnd, ptGlobal), 0);
        Move(rcWnd.center());
        // Checks that the grid now takes this cell as the one under the pointer, since button
        // presses and hover act on that cell. A fatal failure here returns only from this helper.
        ASSERT_EQ(m_pGrid->GetWndVideoPoint(), nWnd);
    }
    // Mouse input through the window, as the platform delivers it; the cursor follows (Qt asks it when a
    // widget appears under the pointer). Points are the grid's.
    QPoint ToWindow(const QPoint& ptGrid) const { return m_pGrid->mapTo(m_pWnd, ptGrid); }
    void Move(const QPoint& ptGrid)
    {
        // The global cursor is moved first, so code that reads QCursor::pos() while handling the
        // move sees the same point as the event.
        QCursor::setPos(m_pGrid->mapToGlobal(ptGrid));
        QTest::mouseMove(m_pWnd->windowHandle(), ToWindow(ptGrid));
    }
    // Looks the button up by object name among all of the grid's descendants; nullptr before
    // CreatePtzBtnMgr has made it.
    QPushButton* Button(const char* szName) const { return m_pGrid->findChild<QPushButton*>(QLatin1String(szName)); }
    // Takes the first signal argument of each recorded emission, which is the notice text.
    static QStringList NoticesOf(const QSignalSpy& spy)
    {
        QStringList list;
        for (const QList<QVariant>& args : spy)
            list << args.at(0).toString();
        return list;
    }
    // Builds a site-failure event as the host would send it: nParam is the operation (directions 1
    // to 8, lens operations from kControlParamBase), nResult the platform code (1403 unless
    // given). bEnable true is the case the failure test calls repeated.
    std::shared_ptr<Mekan::CPtzParam> Failure(int nSeq, int nParam, int nResult = 1403, bool bEnable = false)
    {
        auto pParam = std::make_shared<Mekan::CPtzParam>(Mekan::CPtzParam::Event_PtzSiteFail, nResult, nSeq);
        pParam->SetParam(nParam);
        pParam->SetEnable(bEnable);
        return pParam;
    }

    // Records every PTZ call with its channel, value, speed, stop flag, sequence number and time,
    // so tests can check them without a device.
    CRecordingPtz m_ptz;
};

TEST_F(LivePtzTest, EachButtonStartsOnPressAndStopsOnReleaseWithTheServicesDirection)
{
    ASSERT_EQ(m_pWnd->CreatePtzBtnMgr(), 0);
    // A second call must neither fail nor add buttons; the count of eight below proves that no
    // duplicates were made.
    ASSERT_EQ(m_pWnd->CreatePtzBtnMgr(), 0); // once only
    EXPECT_EQ(m_pGrid->findChildren<QPushButton*>(QRegularExpression("^BTN_")).size(), 8);
    struct Case
    {
        const char* szName;
        int nDirection;
    };
    // One-based direction codes as the service receives them; the window's own commands are
    // zero-based, so cmd 3 goes out as 4.
    const Case arrCases[] = {{"BTN_UP", 1},     {"BTN_DOWN", 2},     {"BTN_LEFT", 3},    {"BTN_RIGHT", 4},
                             {"BTN_LEFTUP", 5}, {"BTN_LEFTDOWN", 6}, {"BTN_RIGHTUP", 7}, {"BTN_RIGHTDOWN", 8}};
    // Pointing at cell 1 makes the buttons act on C2.
    PointAt(1);
    for (const Case& c : arrCases) {
        SCOPED_TRACE(c.szName);
        m_ptz.Clear();
        QPushButton* pButton = Button(c.szName);
        ASSERT_NE(pButton, nullptr);
        EXPECT_TRUE(pButton->isHidden()) << "buttons start hidden";
        QTest::mousePress(pButton, Qt::LeftButton);
        QTest::mouseRelease(pButton, Qt::LeftButton);
        const auto vecCalls = m_ptz.Calls(CRecordingPtz::Direction);
        // A press sends a start and a release sends a stop, so exactly two calls per button.
        ASSERT_EQ(vecCalls.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(vecCalls[i].strChannel, "C2");
            EXPECT_EQ(vecCalls[i].nValue, c.nDirection);
            EXPECT_EQ(vecCalls[i].nSpeed, 4) << "the cell's speed, not the button's 1";
            EXPECT_EQ(vecCalls[i].bStop, i == 1);
            // Both sequence numbers must be registered, because a failure the host reports is only
            // shown for a registered sequence.
            EXPECT_TRUE(m_pWnd->GetPtzControl()->Sequences().HasSeqIn(vecCalls[i].nSeq));
        }
        // The last direction is stored zero-based: BTN_RIGHT sends 4 and leaves 3.
        EXPECT_EQ(m_pWnd->GetPtzControl()->GetLastDirection(), c.nDirection - 1);
    }
    // A cell given another speed moves at it.
    m_pWnd->GetLiveWndInfo(1)->nPtzSpeed = 7;
    m_ptz.Clear();
    // Only the press is checked, so one call; the release after it leaves the camera stopped.
    QTest::mousePress(Button("BTN_UP"), Qt::LeftButton);
    ASSERT_EQ(m_ptz.Calls(CRecordingPtz::Direction).size(), 1u);
    EXPECT_EQ(m_ptz.Calls(CRecordingPtz::Direction)[0].nSpeed, 7);
    QTest::mouseRelease(Button("BTN_UP"), Qt::LeftButton);
}

TEST_F(LivePtzTest, DirectionCommandsThatCannotGoSendNothing)
{
    struct Case
    {
        const char* szWhat;
        int nCmd;
        int nWnd;
        int nExpected;
    };
    // -2 and 65 fail the range check (-1); 64 and 20 pass it but have no record (-4); cell 5 has a
    // record without a channel (-1). Commands 8 and -1 lie outside 0 to 7, return 0 and still send
    // nothing.
    const Case arrCases[] = {
        {"cell below 0", 0, -2, -1},          {"cell 65", 0, 65, -1},
        {"cell 64 has no record", 0, 64, -4}, {"cell without a record", 0, 20, -4},
        {"cell without a channel", 0, 5, -1}, {"direction code 8", 8, 0, 0},
        {"direction code -1", -1, 0, 0},
    };
    for (const Case& c : arrCases) {
        SCOPED_TRACE(c.szWhat);
        EXPECT_EQ(m_pWnd->PtzDirectionOperation(c.nCmd, 1, c.nWnd, 4), c.nExpected);
    }
    // None of the cases reached the service.
    EXPECT_TRUE(m_ptz.Calls(CRecordingPtz::Direction).empty());
    // Gestures for cells outside the grid or without a record are refused as well.
    EXPECT_EQ(m_pWnd->OnMouseSimPtzWndPress(65, 1, 3, 1), -1);
    EXPECT_EQ(m_pWnd->OnMouseSimPtzWndPressEx(-1, 1, 1), -1);
    EXPECT_EQ(m_pWnd->OnMouseSimPtzWndWheel(65, 120), -1);
    EXPECT_EQ(m_pWnd->OnMouseSimPtzWndWheel(5, 120), -1); // a record without a channel
    // Wheel zoom goes out as Control calls, so none may have been recorded either.
    EXPECT_TRUE(m_ptz.Calls(CRecordingPtz::Control).empty());

    // Without a PTZ service nothing goes anywhere.
    m_services.m_deviceFunction.m_pPtz = nullptr;
    // Re-reads the services, so the window now has no PTZ service at all.
    ASSERT_EQ(m_pWnd->InitLogic(&m_registry), 0);
    EXPECT_EQ(m_pWnd->PtzDirectionOperation(0, 1, 0, 4), -1);
    EXPECT_EQ(m_pWnd->OnMouseSimPtzWndWheel(0, 120), -1);
    EXPECT_TRUE(m_ptz.Calls(CRecordingPtz::Direction).empty());
}

TEST_F(LivePtzTest, TheGridsGesturesMoveTheCellsCameraAtItsSpeed)
{
    // Gestures only move a camera once simulated PTZ is enabled for that cell.
    ASSERT_EQ(m_pGrid->EnableSimulatePTZ(0, true), 0);
    m_pWnd->GetLiveWndInfo(0)->nPtzSpeed = 6;
    QRect rcWnd;
    QPoint ptGlobal;
    ASSERT_EQ(m_pGrid->GetWndMgrSize(0, rcWnd, ptGlobal), 0);
    // A drag to the right and up: right up (7) while dragging, stopped at the release.
    const QPoint ptFrom = rcWnd.center();
    Move(ptFrom);
    QTest::mousePress(m_pWnd->windowHandle(), Qt::LeftButton, Qt::NoModifier, ToWindow(ptFrom));
    Move(ptFrom + QPoint(10, -10));
    Move(ptFrom + QPoint(30, -30));
    QTest::mouseRelease(m_pWnd->windowHandle(), Qt::LeftButton, Qt::NoModifier, ToWindow(ptFrom + QPoint(30, -30)));
    const auto vecCalls = m_ptz.Calls(CRecordingPtz::Direction);
    // At least a start and a stop; intermediate moves may add further starts.
    ASSERT_GE(vecCalls.size(), 2u);
    EXPECT_EQ(vecCalls.front().nValue, 7);
    EXPECT_FALSE(vecCalls.front().bStop);
    EXPECT_EQ(vecCalls.back().nValue, 7);
    // The stop at release carries the direction of the run it ends.
    EXPECT_TRUE(vecCalls.back().bStop);
    for (const auto& call : vecCalls) {
        EXPECT_EQ(call.strChannel, "C1");
        EXPECT_EQ(call.nSpeed, 6);
    }
}

TEST_F(LivePtzTest, ThreeNotchesGiveThreeStartsAndOneStopAfterTheLast)
{
    struct Case
    {
        int nDelta;
        int nOperation;
    };
    // A positive delta zooms with operation 0; a negative one and a delta of 0 both use operation
    // 3.
    for (const Case& c : {Case{120, 0}, Case{-120, 3}, Case{0, 3}}) {
        SCOPED_TRACE(c.nDelta);
        m_ptz.Clear();
        qint64 nLastNotch = 0;
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                QTest::qWait(100); // the notches of the scenario, 100 ms apart
            // The recorder's clock read just before the last notch, so the stop's delay is
            // measured from that notch.
            nLastNotch = m_ptz.NowMs();
            ASSERT_EQ(m_pWnd->OnMouseSimPtzWndWheel(0, c.nDelta), 0);
        }
        ASSERT_TRUE(WaitFor([&] {
            return !m_ptz.Calls(CRecordingPtz::Control).empty() && m_ptz.Calls(CRecordingPtz::Control).back().bStop;
        }));
        const auto vecCalls = m_ptz.Calls(CRecordingPtz::Control);
        // Three starts, one per notch, then one stop once the wheel is idle: four calls.
        ASSERT_EQ(vecCalls.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(vecCalls[i].strChannel, "C1");
            EXPECT_EQ(vecCalls[i].nValue, c.nOperation);
            EXPECT_EQ(vecCalls[i].nSpeed, 4);
            EXPECT_EQ(vecCalls[i].bStop, i == 3);
        }
        // The stop must come at least 400 ms after the last notch, with 5 ms of slack.
        EXPECT_GE(vecCalls[3].nAtMs - nLastNotch, 400 - 5) << "the stop waits 400 ms after the last notch";
    }
}

TEST_F(LivePtzTest, AWheelRunIsStoppedOnItsOwnCameraEvenWhenTheSelectionMovesOrThePointerLeaves)
{
    m_pGrid->SetWndVideoSelected(0);
    // The wheel acts on cell 1 while cell 0 is selected; reselecting cell 0 must not send the stop
    // to C1.
    ASSERT_EQ(m_pWnd->OnMouseSimPtzWndWheel(1, 120), 0);
    m_pGrid->SetWndVideoSelected(0);
    ASSERT_TRUE(WaitFor([&] { return m_ptz.Calls(CRecordingPtz::Control).size() == 2; }));
    EXPECT_EQ(m_ptz.Calls(CRecordingPtz::Control)[1].strChannel, "C2");
    EXPECT_TRUE(m_ptz.Calls(CRecordingPtz::Control)[1].bStop);

    // Leaving the window ends the wait: the stop goes at once instead of never.
    m_ptz.Clear();
    ASSERT_EQ(m_pWnd->OnMouseSimPtzWndWheel(0, -120), 0);
    // A Leave event stops the wheel timer and sends the pending stop at once.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_pWnd, &leave);
    EXPECT_FALSE(m_pWnd->GetPtzControl()->IsWheelTimerActive());
    ASSERT_EQ(m_ptz.Calls(CRecordingPtz::Control).size(), 2u);
    EXPECT_TRUE(m_ptz.Calls(CRecordingPtz::Control)[1].bStop);
    // The stop repeats operation 3 of the -120 start.
    EXPECT_EQ(m_ptz.Calls(CRecordingPtz::Control)[1].nValue, 3);

    // Moving the wheel over another camera first stops the one that zoomed.
    m_ptz.Clear();
    ASSERT_EQ(m_pWnd->OnMouseSimPtzWndWheel(0, 120), 0);
    // A wheel on another cell first stops C1, then starts C2: start, stop, start.
    ASSERT_EQ(m_pWnd->OnMouseSimPtzWndWheel(1, 120), 0);
    const auto vecCalls = m_ptz.Calls(CRecordingPtz::Control);
    ASSERT_EQ(vecCalls.size(), 3u);
    EXPECT_EQ(vecCalls[1].strChannel, "C1");
    EXPECT_TRUE(vecCalls[1].bStop);
    EXPECT_EQ(vecCalls[2].strChannel, "C2");
    EXPECT_FALSE(vecCalls[2].bStop);
    // Fires the timeout by hand so the run on C2 is stopped before teardown instead of after 400
    // ms.
    m_pWnd->OnPtzMouseWheelTimeOut();
}

TEST_F(LivePtzTest, ButtonsAppearOverTheHoveredPlayingCellAndGoAfterThreeIdleSeconds)
{
    ASSERT_EQ(m_pWnd->CreatePtzBtnMgr(), 0);
    Lvw::QPtzBtnMgr* pMgr = m_pWnd->GetPtzControl()->GetPtzBtnMgr();
    ASSERT_NE(pMgr, nullptr);
    PointAt(1);
    // Counts as entering cell 1; the buttons appear only once the hover timer places and shows
    // them.
    m_pWnd->ShowToolBar(1, true);
    ASSERT_TRUE(WaitFor([&] { return pMgr->IsShown(); }, 5000)) << "the hover timer places and shows them";
    QRect rcWnd;
    QPoint ptGlobal;
    ASSERT_EQ(m_pGrid->GetWndMgrSize(1, rcWnd, ptGlobal), 0);
    // Placed from the cell's top-left corner, 30 pixels down, in the grid's coordinates, not the
    // window's.
    EXPECT_EQ(Button("BTN_LEFTUP")->pos(), rcWnd.topLeft() + QPoint(0, 30)) << "in the grid's coordinates";
    // The last button must lie wholly inside the cell.
    EXPECT_TRUE(rcWnd.contains(Button("BTN_RIGHTDOWN")->geometry().bottomRight()));

    // Entering a cell hides them until the timer places them again.
    m_pWnd->ShowToolBar(1, true);
    // Entering the cell again hides the buttons at once.
    EXPECT_FALSE(pMgr->IsShown());
    // Without mouse moves they go after three seconds.
    ASSERT_TRUE(WaitFor([&] { return !pMgr->IsShown(); }, 10000));
    // Even a one-pixel move counts as activity and brings them back.
    Move(rcWnd.center() + QPoint(1, 1));
    ASSERT_TRUE(WaitFor([&] { return pMgr->IsShown(); }, 5000)) << "a move brings them back";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_pWnd, &leave);
    // Leaving the window hides them straight away.
    EXPECT_FALSE(pMgr->IsShown());
    m_pWnd->ShowToolBar(1, false);
    // Turning the toolbar off also stops its show timer.
    EXPECT_FALSE(m_pWnd->IsShowTimerActive());
}

TEST_F(LivePtzTest, AFailureIsShownOnlyForARegisteredSequenceAndOnlyOnce)
{
    QSignalSpy spyNotice(&RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance(),
                         &RuRAV::KvMessageNotify::SignalNotificationAdded);
    // Command 4 goes out as direction 5 (Left Up) and registers its sequence number.
    ASSERT_EQ(m_pWnd->PtzDirectionOperation(4, 1, 0, 4), 0);
    const int nSeq = m_ptz.Calls(CRecordingPtz::Direction).back().nSeq;
    struct Case
    {
        const char* szWhat;
        std::shared_ptr<Mekan::CPtzParam> pParam;
        const char* szExpected;
    };
    // Only the last case, a failure with code 1403 of direction 5 under the window's own sequence,
    // should produce a notice; the other four must stay silent.
    const Case arrCases[] = {
        {"not this window's", Failure(nSeq + 100, 5), nullptr},
        {"repeated a moment ago", Failure(nSeq, 5, 1403, true), nullptr},
        {"a lens operation", Failure(nSeq, Mekan::CPtzParam::kControlParamBase + 3), nullptr},
        {"success", Failure(nSeq, 5, 0), nullptr},
        {"registered", Failure(nSeq, 5), "Failed to control PTZ direction Left Up"},
    };
    for (const Case& c : arrCases) {
        SCOPED_TRACE(c.szWhat);
        spyNotice.clear();
        m_ptz.NotifyFromHostThread(c.pParam);
        // Lets the event posted from the host thread reach the GUI thread before the spy is read.
        Deliver();
        if (c.szExpected == nullptr) {
            EXPECT_TRUE(spyNotice.isEmpty()) << NoticesOf(spyNotice).join('|').toStdString();
        } else {
            ASSERT_EQ(spyNotice.size(), 1);
            EXPECT_TRUE(NoticesOf(spyNotice).at(0).startsWith(c.szExpected))
                << NoticesOf(spyNotice).at(0).toStdString();
            // The notice also carries the platform's code.
            EXPECT_TRUE(NoticesOf(spyNotice).at(0).contains("1403"));
        }
    }
    // Every direction has its own text.
    const char* const arrTexts[] = {"Up", "Down", "Left", "Right", "Left Up", "Left Down", "Right Up", "Right Down"};
    // FailureText takes one-based directions; 0 and 9 are outside 1 to 8 and give empty text.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Lvw::CLivePtzControl::FailureText(i + 1),
                  QStringLiteral("Failed to control PTZ direction ") + arrTexts[i]);
    EXPECT_TRUE(Lvw::CLivePtzControl::FailureText(0).isEmpty());
    EXPECT_TRUE(Lvw::CLivePtzControl::FailureText(9).isEmpty());
}

// A refusal shows the platform's reason instead of the meaning of its code, which the client may not know.
TEST(LivePtzFailureNotice, ThePlatformsReasonAsOnePrintableLine)
{
    // FailureNotice builds "text: reason (error code N)"; the cases show how the reason is tidied.
    const QString strText = QStringLiteral("Failed to control PTZ direction Up");
    struct Case
    {
        const char* szWhat;
        std::string strReason;
        QString strExpected;
    };
    // A missing or blank reason becomes "Unknown error". "\r\n" becomes one blank and the escape
    // byte another, so "no\r\nPTZ\x1b[31m here" reads "no PTZ [31m here". A 500-character reason
    // is cut to kMaxReasonChars.
    const Case arrCases[] = {
        {"the platform's words", "the channel has no PTZ",
         "Failed to control PTZ direction Up: the channel has no PTZ (error code 1403)"},
        {"no words: the code's meaning", "", "Failed to control PTZ direction Up: Unknown error (error code 1403)"},
        {"blanks only: the code's meaning", " \t ",
         "Failed to control PTZ direction Up: Unknown error (error code 1403)"},
        {"line breaks and controls become blanks", "no\r\nPTZ\x1b[31m here",
         "Failed to control PTZ direction Up: no PTZ [31m here (error code 1403)"},
        {"cut to a notice's length", std::string(500, 'x'),
         "Failed to control PTZ direction Up: " + QString(Lvw::CLivePtzControl::kMaxReasonChars, 'x')
             + " (error code 1403)"},
    };
    for (const Case& c : arrCases)
        EXPECT_EQ(Lvw::CLivePtzControl::FailureNotice(strText, 1403, c.strReason), c.strExpected) << c.szWhat;
}

TEST_F(LivePtzTest, PresetsAreKeptForTheSelectedCellsChannelOnly)
{
    // Presets are taken only for the selected cell, and only when the camera matches that cell's
    // channel.
    m_pGrid->SetWndVideoSelected(0);
    const Mekan::CruisePresetInfo_t guard{2, "Old guard name"};
    const Mekan::PrePointInfoVec vecPresets{{3, "Door"}, {2, "Gate"}, {1, "Hall"}};
    struct Case
    {
        const char* szWhat;
        int nWnd;
        const char* szCamera;
        bool bKept;
    };
    // Cell 1 is not selected, cell 0 plays C1 rather than C2, and only cell 0 with C1 keeps the
    // list.
    for (const Case& c : {Case{"another cell", 1, "C2", false}, Case{"another camera", 0, "C2", false},
                          Case{"the selected cell", 0, "C1", true}}) {
        SCOPED_TRACE(c.szWhat);
        m_pWnd->OnShowPrePoint(c.nWnd, c.szCamera, guard, vecPresets);
        const Lvw::WndChannel_Info_t* pInfo = m_pWnd->GetLiveWndInfo(c.nWnd);
        EXPECT_EQ(pInfo->mapPrePoint.isEmpty(), !c.bKept);
        // A list that is not kept leaves the guard preset at -1.
        EXPECT_EQ(pInfo->nGuardPrePoint, c.bKept ? 2 : -1);
    }
    const Lvw::WndChannel_Info_t* pInfo = m_pWnd->GetLiveWndInfo(0);
    // The guard's name comes from the list's entry for number 2, not from the guard record.
    EXPECT_EQ(pInfo->strGuardPrePointName, "Gate") << "the list's name wins";
    // The keys come back in ascending order even though they were given as 3, 2, 1.
    EXPECT_EQ(pInfo->mapPrePoint.keys(), QList<int>({1, 2, 3}));

    // The host's list arrives on its thread and reaches the record through the GUI thread.
    auto pList = std::make_shared<Mekan::CPtzParam>(Mekan::CPtzParam::Event_PrePointList, 0, 77);
    pList->SetCameraId("C1");
    // A new list for C1 replaces the earlier one, leaving only preset 9.
    pList->SetPrePoints(0, Mekan::CruisePresetInfo_t{-1, ""}, {{9, "Roof"}});
    m_ptz.NotifyFromHostThread(pList);
    ASSERT_TRUE(WaitFor([&] { return m_pWnd->GetLiveWndInfo(0)->mapPrePoint.keys() == QList<int>({9}); }));

    // Selecting a cell asks for its channel's presets; the menu's choice goes to the service.
    m_ptz.Clear();
    // Selecting a cell asks the service for its channel's presets, a Query with value 1 on C2.
    m_pGrid->SetWndVideoSelected(1);
    ASSERT_EQ(m_ptz.Calls(CRecordingPtz::Query).size(), 1u);
    EXPECT_EQ(m_ptz.Calls(CRecordingPtz::Query)[0].strChannel, "C2");
    EXPECT_EQ(m_ptz.Calls(CRecordingPtz::Query)[0].nValue, 1);
    // The action listens to the window's preset signal and passes each choice on to the service.
    Lvw::CPtzPrePointAction action(m_pWnd, nullptr);
    // As the calls below show, (1, 3) goes to preset 3 on cell 1 and (1, 0) adds one on C2; cell 5
    // has no channel, so nothing is sent for it.
    emit m_pWnd->SignalPosORAddPrepoint(1, 3);
    emit m_pWnd->SignalPosORAddPrepoint(1, 0);
    emit m_pWnd->SignalPosORAddPrepoint(5, 3); // no channel: nothing
    ASSERT_EQ(m_ptz.Calls(CRecordingPtz::Goto).size(), 1u);
    EXPECT_EQ(m_ptz.Calls(CRecordingPtz::Goto)[0].nValue, 3);
    ASSERT_EQ(m_ptz.Calls(CRecordingPtz::Add).size(), 1u);
    EXPECT_EQ(m_ptz.Calls(CRecordingPtz::Add)[0].strChannel, "C2");
}

TEST_F(LivePtzTest, AStormOfCommandsKeepsTheSequenceRegistryBounded)
{
    // 2000 commands, far more than the registry holds; each one registers a new sequence number.
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(m_pWnd->PtzDirectionOperation(i % 8, 1 + i % 2, 0, 4), 0);
    const Velmo::COperSequence& sequences = m_pWnd->GetPtzControl()->Sequences();
    // A full registry keeps exactly its capacity, dropping the oldest entries first.
    EXPECT_EQ(sequences.Size(), sequences.Capacity());
    EXPECT_TRUE(sequences.HasSeqIn(m_ptz.Calls(CRecordingPtz::Direction).back().nSeq)) << "the newest stay";
    EXPECT_FALSE(sequences.HasSeqIn(m_ptz.Calls(CRecordingPtz::Direction).front().nSeq)) << "the oldest go";
}

TEST(OperSequence, RemembersPositiveNumbersUpToItsCapacity)
{
    // Capacity 3: only positive numbers are taken, and a duplicate is refused.
    Velmo::COperSequence sequences(3);
    EXPECT_FALSE(sequences.InsertSeq(0));
    EXPECT_FALSE(sequences.InsertSeq(-5));
    for (int nSeq : {1, 2, 3})
        EXPECT_TRUE(sequences.InsertSeq(nSeq));
    EXPECT_FALSE(sequences.InsertSeq(2)) << "known already";
    // Inserting 4 into 1, 2, 3 evicts 1, the oldest.
    EXPECT_TRUE(sequences.InsertSeq(4));
    EXPECT_FALSE(sequences.HasSeqIn(1));
    EXPECT_TRUE(sequences.HasSeqIn(2));
    EXPECT_TRUE(sequences.RemoveSeq(2));
    EXPECT_FALSE(sequences.RemoveSeq(2));
    // After removing 2, inserting 5 leaves 3, 4 and 5, still three entries.
    EXPECT_TRUE(sequences.InsertSeq(5));
    EXPECT_EQ(sequences.Size(), 3u);
    EXPECT_TRUE(sequences.HasSeqIn(3) && sequences.HasSeqIn(4) && sequences.HasSeqIn(5));
}

TEST(PtzBtnMgr, ButtonsGoRoundTheRectFromTheOrigin)
{
    QWidget parent;
    Lvw::QPtzBtnMgr mgr;
    mgr.SetParentWidget(&parent);
    // A null parent is ignored, so the buttons keep &parent, which is checked below.
    mgr.SetParentWidget(nullptr); // ignored
    ASSERT_EQ(mgr.InitButtons(), 0);
    ASSERT_EQ(mgr.Buttons().size(), 8);
    const QStringList listNames{"BTN_LEFTUP", "BTN_UP",       "BTN_RIGHTUP", "BTN_LEFT",
                                "BTN_RIGHT",  "BTN_LEFTDOWN", "BTN_DOWN",    "BTN_RIGHTDOWN"};
    const int nSide = mgr.Buttons().first()->width();
    // The rectangle's usable width is 300 and height 200 once one button side and two button sides
    // are taken off.
    const QRect rc(10, 20, 300 + nSide, 200 + 2 * nSide); // w = 300, h = 200
    // Positions start from the origin, not from the rectangle's corner: x is 10 + 0, 150 or 300, y
    // is 50 + 0, 100 or 200, which gives the table below.
    mgr.MoveButtons(rc, QPoint(10, 50));
    const QPoint arrExpected[8] = {{10, 50},   {160, 50}, {310, 50},  {10, 150},
                                   {310, 150}, {10, 250}, {160, 250}, {310, 250}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(mgr.Buttons()[i]->objectName(), listNames[i]);
        EXPECT_EQ(mgr.Buttons()[i]->parentWidget(), &parent);
        EXPECT_EQ(mgr.Buttons()[i]->pos(), arrExpected[i]) << listNames[i].toStdString();
    }
    QSignalSpy spy(&mgr, &Lvw::QPtzBtnMgr::OnPtzBtnClick);
    mgr.OnClickLeftUpPressed();
    mgr.OnClickRightdownReleased();
    ASSERT_EQ(spy.size(), 2);
    // The signal carries a zero-based direction and 1 for press or 2 for release: Left Up (5)
    // pressed gives (4, 1), Right Down (8) released gives (7, 2).
    EXPECT_EQ(spy.at(0), QVariantList({4, 1}));
    EXPECT_EQ(spy.at(1), QVariantList({7, 2}));
    mgr.ShowButtons(true);
    EXPECT_TRUE(mgr.IsShown());
    mgr.ShowButtons(false);
    EXPECT_FALSE(mgr.IsShown());
}

} // namespace
} // namespace LiveTest
