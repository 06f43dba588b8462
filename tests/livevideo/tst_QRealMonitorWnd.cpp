// The live window against recording fakes of the preview service: opening and closing cells, the stream
// results the players report from their own threads, the preview counts in every order of opening,
// results and closing, bad input (unknown handles, garbage, cells outside the grid, missing services),
// removal and return of devices, alarm marks and the window's lifetime.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <thread>

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "LiveWndFixture.h"
#include "RecordingLiveWindow.h"
#include "livevideo/CDigitalZoomMgr.h"
#include "rurav/KvMessageNotify.h"
#include "velmo/CErrorCode.h"

using namespace LiveTest;

namespace {

// Runs the manager's Notify on a fresh std::thread and joins it before returning, so the window
// receives the notification from a thread other than its own, as it would from the host, while the
// caller still knows Notify has finished. Callers that check the effects call Deliver()
// afterwards.
void NotifyFromHostThread(Fakes::CFakePreviewManager& manager, const std::shared_ptr<Orvex::BaseParam>& pParam)
{
    // pParam is captured by value, so the thread holds its own reference to the parameter; manager
    // is captured by reference, which holds only because of the join that follows.
    std::thread thread([&manager, pParam] { manager.Notify(pParam); });
    thread.join();
}

// Returns the process-wide KvMessageNotify singleton, whose SignalNotificationAdded the tests spy
// on to count the notices shown to the user.
RuRAV::KvMessageNotify& Notices()
{
    return RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance();
}

} // namespace

TEST_F(LiveWndTest, OpenRequestsTheStreamIntoTheCellsSurface)
{
    QSignalSpy spyHistory(m_pWnd, SIGNAL(sgnAddChannelToHistory(QString)));
    // Clearing first leaves only the calls made by this Open in the journal, so the whole preview
    // sequence can be compared exactly.
    m_services.m_journal.Clear();
    ASSERT_EQ(Open("C1", 2), 0);

    // The new player gets handle 1001, then receives its route parameters (route off, three empty
    // routes), then its video parameters naming channel C1, and is opened last.
    const std::vector<std::string> expected = {"preview.Create:1001", "preview1001.SetVideoRouteParam:0,,,",
                                               "preview1001.SetVideoParam:C1,1,002001,0,surface",
                                               "preview1001.OpenVideo"};
    EXPECT_EQ(m_services.m_journal.EntriesStartingWith({"preview"}), expected);
    // The player is given the native handle of cell 2, so the decoded picture goes into that
    // cell's surface.
    EXPECT_EQ(Preview(2)->Param().hWnd, m_pWnd->GetWndHwnd(2));
    const Lvw::WndChannel_Info_t* pInfo = m_pWnd->GetLiveWndInfo(2);
    EXPECT_EQ(pInfo->strChannelId, "C1");
    EXPECT_EQ(pInfo->strDeviceId, "D1");
    EXPECT_EQ(pInfo->strChannelName, "Cam C1");
    EXPECT_EQ(pInfo->nObjectHandle, 1001);
    EXPECT_EQ(pInfo->nStreamType, 1);
    EXPECT_EQ(pInfo->nParam, 7);
    EXPECT_EQ(pInfo->hWnd, m_pWnd->GetWndHwnd(2));
    // Looking the record up by the player's handle must return the same record as looking it up by
    // cell index.
    EXPECT_EQ(m_pWnd->GetWndInfoByHandle(1001), pInfo);
    EXPECT_EQ(State(2), Velmo::CSmartVideoWnd::PlayRequesting);
    EXPECT_EQ(Text(2), "");
    // Nothing has been drawn yet, so no pixmap covers the cell.
    EXPECT_FALSE(m_pGrid->HasWndPixmap(2));
    EXPECT_EQ(spyHistory.count(), 1);
    EXPECT_EQ(PageCount("C1"), 0); // counted once the stream is obtained
}

TEST_F(LiveWndTest, WithoutACellTheSelectedOneOpens)
{
    // Opening with cell -1 falls back to whichever cell is selected, here cell 3.
    m_pWnd->SetWndVideoSelected(3);
    ASSERT_EQ(Open("C1", -1), 0);
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(3)->strChannelId, "C1");
    EXPECT_EQ(State(3), Velmo::CSmartVideoWnd::PlayRequesting);
}

TEST_F(LiveWndTest, OpeningAPlayingCellClosesItsStreamFirst)
{
    ASSERT_EQ(Open("C1", 0), 0);
    // A zero GetStreamResult counts the stream once, both in the page and in the host's play info.
    Play(0, Event::Event_GetStreamResult, 0);
    EXPECT_EQ(PageCount("C1"), 1);
    EXPECT_EQ(PlayInfo().GetPreviewCount("C1", 0), 1);
    // The close signal is journalled next to the preview calls, so its position relative to them
    // can be checked.
    QObject::connect(m_pWnd, &Lvw::QRealMonitorWnd::sgnCloseVideoWnd, m_pWnd,
                     [this](const QString& strName) { m_services.m_journal.Add("closed:" + strName.toStdString()); });

    ASSERT_EQ(Open("C2", 0), 0);
    // The old channel's close and its player's destruction both come before the new player for C2
    // (handle 1002) is created.
    const std::vector<std::string> expected = {"closed:C1", "preview1001.CloseVideo", "preview.Destroy:1001",
                                               "preview.Create:1002", "preview1002.OpenVideo"};
    // The prefix filter keeps only the entries of interest, so the parameter calls on player 1002
    // do not disturb the comparison.
    EXPECT_EQ(m_services.m_journal.EntriesStartingWith({"closed:", "preview1001.CloseVideo", "preview.Destroy",
                                                        "preview.Create:1002", "preview1002.OpenVideo"}),
              expected);
    // C1's only obtained stream is gone, so both counts fall back to zero.
    EXPECT_EQ(PageCount("C1"), 0);
    EXPECT_EQ(PlayInfo().GetPreviewCount("C1", 0), 0);
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->strChannelId, "C2");
}

// One event that a case plays into cell 1's fake player. The fields after the result are written
// into the CPreviewParam before it is reported; by default there is no user error, an empty
// address, port 0 and no forced main stream.
struct PlayedEvent
{
    int nEvent;
    int nResult;
    int nUserError = 0;
    const char* szIp = "";
    int nPort = 0;
    bool bForceMain = false;
};

// What covers cell 1 after the events: no pixmap, the grid's default pixmap, or the picture placed
// there before opening.
enum Cover
{
    CoverNone,
    CoverDefault,
    CoverKept
};

// One row of the stream-result table. fnText is a function so that the expected texts built
// through CErrorCode are computed when the test runs; nCount is expected in both the page and the
// host counts; bStreamInCell says whether the record still holds a player.
struct ResultCase
{
    const char* szName;
    std::vector<PlayedEvent> vecEvent;
    bool bShowStateText;
    bool bKeepPicture;
    std::function<QString()> fnText;
    int nState;
    int nCount;
    int nStreamState;
    Cover eCover;
    bool bStreamInCell;
};

class LiveWndResultTest : public LiveWndTest, public ::testing::WithParamInterface<ResultCase>
{};

// Plays a case's events into cell 1, checks text, play state, busy mark, counts, stream state,
// player and cover, and then closes the cell so that every case must also end with both counts at
// zero.
TEST_P(LiveWndResultTest, DecidesTheCell)
{
    const ResultCase& c = GetParam();
    m_pWnd->SetShowStateText(c.bShowStateText);
    // A kept picture needs both keep flags plus a 32x24 dark green pixmap and the text "last" in
    // cell 1 before it opens; the kept cases expect exactly these to survive.
    if (c.bKeepPicture) {
        m_pWnd->SetKeepPicEnable(true);
        m_pWnd->SetKeepPicFlag1(true);
        QPixmap last(32, 24);
        last.fill(Qt::darkGreen);
        m_pGrid->SetWndPixmap(1, last, QRectF(0, 0, 1, 1), Velmo::CSmartVideoWnd::PixmapStretch);
        m_pGrid->SetWndVideoText(1, "last");
    }
    ASSERT_EQ(Open("C1", 1), 0);
    for (const PlayedEvent& e : c.vecEvent) {
        // Each event's extra fields are set on the parameter that the fake player then reports for
        // cell 1.
        Play(1, e.nEvent, e.nResult, [&e](Lumora::CPreviewParam& param) {
            param.SetUserErrorCode(e.nUserError);
            param.SetConnectAddress(e.szIp, e.nPort);
            param.SetForceMainStream(e.bForceMain);
        });
    }

    EXPECT_EQ(Text(1), c.fnText());
    EXPECT_EQ(State(1), c.nState);
    // The cell shows itself busy exactly while its stream is being requested.
    EXPECT_EQ(Surface(1)->IsBusy(), c.nState == Velmo::CSmartVideoWnd::PlayRequesting);
    EXPECT_EQ(PageCount("C1"), c.nCount);
    EXPECT_EQ(PlayInfo().GetPreviewCount("C1", 0), c.nCount);
    const Lvw::WndChannel_Info_t* pInfo = m_pWnd->GetLiveWndInfo(1);
    EXPECT_EQ(pInfo->nStreamState, c.nStreamState);
    EXPECT_EQ(pInfo->pPreview != nullptr, c.bStreamInCell);
    // A cell without a pixmap is CoverNone even if the default flag would say otherwise; only a
    // pixmap that is not the default one counts as kept.
    const Cover eCover = !m_pGrid->HasWndPixmap(1)        ? CoverNone
                         : m_pGrid->IsWndDefaultPixmap(1) ? CoverDefault
                                                          : CoverKept;
    EXPECT_EQ(eCover, c.eCover);

    // Close mode 0 is the ordinary close used throughout; after it no case may leave a count
    // behind.
    m_pWnd->CloseVideoByWId(1, 0);
    EXPECT_EQ(PageCount("C1"), 0);
    EXPECT_EQ(PlayInfo().GetPreviewCount("C1", 0), 0);
}

// Returns a null QString, which Qt compares equal to "", so these cases expect the cell to show no
// text.
QString Empty()
{
    return QString();
}

const int Requesting = Velmo::CSmartVideoWnd::PlayRequesting;
const int Playing = Velmo::CSmartVideoWnd::PlayPlaying;
const int TimedOut = Velmo::CSmartVideoWnd::PlayTimeout;
const int Failed = Velmo::CSmartVideoWnd::PlayFailed;
// The three common steps of a good start, each with result 0.
const PlayedEvent Requested{Event::Event_StreamRequesting, 0};
const PlayedEvent Obtained{Event::Event_GetStreamResult, 0};
const PlayedEvent FirstPicture{Event::Event_FirstStreamOccur, 0};

// Obtaining a stream already counts it but leaves the cell requesting until the first picture; a
// -602 first picture shows the default cover and keeps waiting until a good picture follows;
// NoDeviceRight is the only case that leaves no player in the cell; a kept picture keeps its text,
// and after a loss even the playing state. Each case's szName becomes the test name.
INSTANTIATE_TEST_SUITE_P(
    StreamResults, LiveWndResultTest,
    ::testing::Values(
        ResultCase{"StreamObtained", {Requested, Obtained}, true, false, Empty, Requesting, 1, 0, CoverNone, true},
        ResultCase{"FirstPicture",
                   {Requested, Obtained, {Event::Event_FirstDataParse, 0}, FirstPicture},
                   true,
                   false,
                   Empty,
                   Playing,
                   1,
                   0,
                   CoverNone,
                   true},
        ResultCase{"ConnectFailed",
                   {Requested, {Event::Event_GetStreamResult, -401, 0, "10.1.2.3", 554}},
                   true,
                   false,
                   [] { return QString("Failed to connect 10.1.2.3:554"); },
                   Failed,
                   0,
                   0,
                   CoverNone,
                   true},
        ResultCase{"ConnectFailedWithoutStateTexts",
                   {Requested, {Event::Event_GetStreamResult, -401, 0, "10.1.2.3", 554}},
                   false,
                   false,
                   Empty,
                   Failed,
                   0,
                   0,
                   CoverNone,
                   true},
        ResultCase{"PlatformHasNoStream",
                   {{Event::Event_GetStreamResult, 500}},
                   true,
                   false,
                   [] { return QString("Failed to pull stream"); },
                   Failed,
                   0,
                   0,
                   CoverNone,
                   true},
        ResultCase{"PlatformRefusesWithItsOwnCode",
                   {{Event::Event_GetStreamResult, 404, 1234}},
                   true,
                   false,
                   [] { return Velmo::CErrorCode::GetErrorCodeInfo("Failed to open video", 1234, true); },
                   Failed,
                   0,
                   0,
                   CoverNone,
                   true},
        ResultCase{"HostFailure",
                   {{Event::Event_GetStreamResult, -1}},
                   true,
                   false,
                   [] { return Velmo::CErrorCode::GetErrorCodeInfo("Failed to open video", -1); },
                   Failed,
                   0,
                   0,
                   CoverNone,
                   true},
        ResultCase{"StreamSendsGarbage",
                   {Obtained, FirstPicture, {Event::Event_StreamRunState, -601}},
                   true,
                   false,
                   [] { return Velmo::CErrorCode::GetErrorCodeInfo(QString(), -601, true); },
                   Failed,
                   0,
                   2,
                   CoverNone,
                   true},
        ResultCase{"StreamStops",
                   {Obtained, FirstPicture, {Event::Event_StreamRunState, 0}},
                   true,
                   false,
                   [] { return QString("Session has been removed"); },
                   Failed,
                   0,
                   2,
                   CoverNone,
                   true},
        ResultCase{"StreamNeverStarts",
                   {Requested, {Event::Event_RequestTimeout, -2}},
                   true,
                   false,
                   [] { return QString("Request Timeout"); },
                   TimedOut,
                   0,
                   3,
                   CoverNone,
                   true},
        ResultCase{"StreamNeverStartsWithoutStateTexts",
                   {Requested, {Event::Event_RequestTimeout, -2}},
                   false,
                   false,
                   Empty,
                   TimedOut,
                   0,
                   3,
                   CoverNone,
                   true},
        ResultCase{"ZeroSizePicture",
                   {Obtained, {Event::Event_FirstStreamOccur, -602}},
                   true,
                   false,
                   Empty,
                   Requesting,
                   1,
                   0,
                   CoverDefault,
                   true},
        ResultCase{"ZeroSizeThenGoodPicture",
                   {Obtained, {Event::Event_FirstStreamOccur, -602}, FirstPicture},
                   true,
                   false,
                   Empty,
                   Playing,
                   1,
                   0,
                   CoverNone,
                   true},
        ResultCase{"NoDeviceRight",
                   {Requested, {Event::Event_NoDeviceRight, 0}},
                   true,
                   false,
                   [] { return QString("No device right"); },
                   Failed,
                   0,
                   0,
                   CoverNone,
                   false},
        ResultCase{"KeptPictureSurvivesAFailure",
                   {Requested, {Event::Event_GetStreamResult, -401, 0, "10.1.2.3", 554}},
                   true,
                   true,
                   [] { return QString("last"); },
                   Failed,
                   0,
                   0,
                   CoverKept,
                   true},
        ResultCase{"KeptTextSurvivesALoss",
                   {Obtained, FirstPicture, {Event::Event_StreamRunState, 0}},
                   true,
                   true,
                   [] { return QString("last"); },
                   Playing,
                   0,
                   2,
                   CoverNone,
                   true}),
    [](const ::testing::TestParamInfo<ResultCase>& caseInfo) { return std::string(caseInfo.param.szName); });

TEST_F(LiveWndTest, ResultsFromAPlayerThreadAreHandledOnTheGuiThread)
{
    ASSERT_EQ(Open("C1", 0), 0);
    QThread* pHandlerThread = nullptr;
    // The receiver context is the window, so the later comparison shows on which thread the window
    // emitted the result.
    QObject::connect(m_pWnd, &Lvw::QRealMonitorWnd::sgnRealStreamResult, m_pWnd,
                     [&pHandlerThread] { pHandlerThread = QThread::currentThread(); });
    Fakes::CFakePreview* pPreview = Preview(0);
    // The player runs on while the GUI thread goes on with its event loop.
    std::thread player([pPreview] {
        pPreview->Play(Event::Event_StreamRequesting, 0);
        pPreview->Play(Event::Event_GetStreamResult, 0);
        pPreview->Play(Event::Event_FirstStreamOccur, 0);
    });
    EXPECT_TRUE(WaitFor([this] { return State(0) == Velmo::CSmartVideoWnd::PlayPlaying; }));
    player.join();
    // The key-frame notification registered with the stream comes from the player's thread too.
    QSignalSpy spyIFrame(m_pWnd, SIGNAL(sgnIFrameNotify(int)));
    // The key-frame notice is delivered through the same cross-thread path; one sgnIFrameNotify is
    // expected.
    pPreview->PlayIFrame();
    EXPECT_TRUE(WaitFor([&spyIFrame] { return spyIFrame.count() == 1; }));
    EXPECT_EQ(pHandlerThread, QThread::currentThread());
    EXPECT_EQ(PageCount("C1"), 1);
    // The first picture hands the cell's player to the digital zoom.
    const Velmo::NativeWnd hWnd = m_pWnd->GetWndHwnd(0);
    // After the first picture the digital zoom maps the cell's native handle to this player; the
    // ordinary close removes that entry again.
    EXPECT_EQ(m_pWnd->GetDigitalZoom()->GetPreview(hWnd), pPreview);
    m_pWnd->CloseVideoByWId(0, 0);
    EXPECT_FALSE(m_pWnd->GetDigitalZoom()->Contains(hWnd));
}

TEST_F(LiveWndTest, ResultsForAHandleNoCellKnowsChangeNothing)
{
    ASSERT_EQ(Open("C1", 0), 0);
    Play(0, Event::Event_GetStreamResult, 0);
    // Every signal that a stream result can set off is spied on, so any reaction to the unknown
    // handle would show up as a nonzero count.
    const QStringList listSignal = {SIGNAL(sgnUpdatePreviewCount(QString, bool)),
                                    SIGNAL(sgnRealStreamResult(QString, int, long)),
                                    SIGNAL(sgnDealWithStreamResult(int, long)),
                                    SIGNAL(sgnRealMonitorFirstStream(int, long)),
                                    SIGNAL(sgnOnStreamRunState(int, long)),
                                    SIGNAL(SignalVideoStateResult(QString, bool)),
                                    SIGNAL(sgnCloseVideoWnd(QString)),
                                    SIGNAL(SignalFirstDataParse(long, int))};
    std::vector<std::unique_ptr<QSignalSpy>> vecSpy;
    for (const QString& strSignal : listSignal)
        vecSpy.push_back(std::make_unique<QSignalSpy>(m_pWnd, strSignal.toLatin1().constData()));

    // Handle 4242 belongs to no cell; each event number is sent from its own host thread and must
    // be dropped.
    for (int nEvent : {0, 2, 3, 4, 5, 14, 15, 16, 22})
        NotifyFromHostThread(m_services.m_preview, std::make_shared<Lumora::CPreviewParam>(nEvent, 0, 4242));
    Deliver();
    for (size_t i = 0; i < vecSpy.size(); ++i)
        EXPECT_EQ(vecSpy[i]->count(), 0) << listSignal[int(i)].toStdString();
    // Cell 0 is untouched: still requesting and still counted once.
    EXPECT_EQ(State(0), Velmo::CSmartVideoWnd::PlayRequesting);
    EXPECT_EQ(PageCount("C1"), 1);

    // A late result of a stream the cell has already closed finds no cell either.
    m_pWnd->CloseVideoByWId(0, 0);
    // Handle 1001 was cell 0's player; its late notification must not bring the count back after
    // the close.
    NotifyFromHostThread(m_services.m_preview, std::make_shared<Lumora::CPreviewParam>(0, 0, 1001));
    Deliver();
    EXPECT_EQ(PageCount("C1"), 0);
}

TEST_F(LiveWndTest, GarbageFromTheHostIsIgnored)
{
    ASSERT_EQ(Open("C1", 0), 0);
    Play(0, Event::Event_GetStreamResult, 0);
    // A null parameter comes first, then parameters of other types and businesses, then unknown
    // event numbers with result -5 for the live handle 1001.
    NotifyFromHostThread(m_services.m_preview, nullptr);
    // A preview business value without a preview result, other business values, unknown event types.
    NotifyFromHostThread(m_services.m_preview, std::make_shared<Orvex::BaseParam>(Orvex::Business_Preview, 2, 0));
    for (Orvex::Business eBusiness :
         {Orvex::Business_Talk, Orvex::Business_PreviewTour, Orvex::Business_DeviceFunction, Orvex::Business_Unknown})
        NotifyFromHostThread(m_services.m_preview, std::make_shared<Orvex::BaseParam>(eBusiness, 2, 0));
    for (int nEvent : {-1, 7, 11, 12, 13, 99, 1 << 20})
        NotifyFromHostThread(m_services.m_preview, std::make_shared<Lumora::CPreviewParam>(nEvent, -5, 1001));
    Deliver();
    // None of these may change cell 0: no state change, no text, the count unchanged and the
    // player still in place.
    EXPECT_EQ(State(0), Velmo::CSmartVideoWnd::PlayRequesting);
    EXPECT_EQ(Text(0), "");
    EXPECT_EQ(PageCount("C1"), 1);
    EXPECT_NE(Preview(0), nullptr);
}

// Opening, obtaining, losing and closing three cells (two of them showing the same channel) in every order:
// after every step the page's counts and the host's equal the number of cells whose stream is obtained and
// neither lost nor closed.
TEST_F(LiveWndTest, PreviewCountsStayInStepInEveryOrder)
{
    // Cells 0 and 1 share C1, so C1's count can reach 2 while C2's is at most 1.
    const std::array<QString, 3> arrChannel = {"C1", "C1", "C2"};
    // ObtainedAtOnce obtains every stream and its first picture right after opening;
    // RequestingOrLate does so only for cell 0, leaves the others requesting and delivers cell 2's
    // result after its close; LostBeforeClosing obtains every stream and then breaks cell 0's with
    // bad data.
    enum Flavour
    {
        ObtainedAtOnce,
        RequestingOrLate,
        LostBeforeClosing
    };
    std::array<int, 6> arrStep = {0, 1, 2, 3, 4, 5}; // 0..2 open cell i, 3..5 close cell i-3
    int nSequences = 0;
    // arrStep starts sorted, so next_permutation visits all 720 orders of the six steps before it
    // returns false.
    do {
        bool bValid = true;
        // Orders in which a cell closes before it opens are skipped: the open step i must come
        // before its close step i+3.
        for (int i = 0; i < 3; ++i)
            bValid = bValid
                     && std::find(arrStep.begin(), arrStep.end(), i) < std::find(arrStep.begin(), arrStep.end(), i + 3);
        if (!bValid)
            continue;
        ++nSequences;
        // The window and the fakes are not reset between runs, so each run must close every cell;
        // the LiveCount check after the steps makes sure no player is left over.
        for (Flavour eFlavour : {ObtainedAtOnce, RequestingOrLate, LostBeforeClosing}) {
            std::array<bool, 3> arrCounted = {false, false, false};
            std::array<int, 3> arrHandle = {0, 0, 0};
            // For example flavour 1 with the order 0 3 1 2 4 5 traces as "flavour 1, steps open0
            // close0 open1 open2 close1 close2".
            QString strTrace = QString("flavour %1, steps").arg(eFlavour);
            for (int nStep : arrStep)
                strTrace += QString(" %1%2").arg(nStep < 3 ? "open" : "close").arg(nStep % 3);
            SCOPED_TRACE(strTrace.toStdString());

            for (int nStep : arrStep) {
                const int nWnd = nStep % 3;
                if (nStep < 3) {
                    ASSERT_EQ(Open(arrChannel[nWnd], nWnd), 0);
                    // The handle is saved while the cell still has its player, so the late notice
                    // after the close can name it.
                    arrHandle[nWnd] = Preview(nWnd)->GetObjectHandle();
                    Play(nWnd, Event::Event_StreamRequesting, 0);
                    // Cell 0 is obtained in every flavour; with RequestingOrLate cells 1 and 2
                    // stay requesting.
                    const bool bObtainNow = eFlavour != RequestingOrLate || nWnd == 0;
                    if (bObtainNow) {
                        Play(nWnd, Event::Event_GetStreamResult, 0);
                        Play(nWnd, Event::Event_FirstStreamOccur, 0);
                        arrCounted[nWnd] = true;
                    }
                    if (eFlavour == LostBeforeClosing && nWnd == 0) {
                        Play(nWnd, Event::Event_StreamRunState, Event::StreamResult_BadData);
                        arrCounted[nWnd] = false;
                    }
                } else {
                    // A closed cell never counts, whatever state it was in.
                    ASSERT_EQ(m_pWnd->CloseVideoByWId(nWnd, 0), 0);
                    arrCounted[nWnd] = false;
                    // Cell 2's "stream obtained" comes after the cell was closed.
                    if (eFlavour == RequestingOrLate && nWnd == 2) {
                        NotifyFromHostThread(m_services.m_preview,
                                             std::make_shared<Lumora::CPreviewParam>(0, 0, arrHandle[nWnd]));
                        Deliver();
                    }
                }
                // The expected counts follow from arrCounted: with LostBeforeClosing after open0
                // open1, arrCounted is {false, true, false}, so C1 expects 1 and C2 expects 0.
                const int nC1 = int(arrCounted[0]) + int(arrCounted[1]);
                const int nC2 = int(arrCounted[2]);
                ASSERT_EQ(PageCount("C1"), nC1) << "after step " << nStep;
                ASSERT_EQ(PageCount("C2"), nC2) << "after step " << nStep;
                ASSERT_EQ(PlayInfo().GetPreviewCount("C1", 0), nC1) << "after step " << nStep;
                ASSERT_EQ(PlayInfo().GetPreviewCount("C2", 0), nC2) << "after step " << nStep;
            }
            ASSERT_EQ(m_services.m_preview.LiveCount(), 0u);
        }
    } while (std::next_permutation(arrStep.begin(), arrStep.end()));
    // Of the 720 orders, each of the three cells has its open before its close in half of them, so
    // 720 / 2 / 2 / 2 = 90 are valid.
    EXPECT_EQ(nSequences, 90);
}

TEST_F(LiveWndTest, CellsOutsideTheGridAreRefused)
{
    m_services.m_journal.Clear();
    for (int nWnd : {64, 100, 20}) { // 20: inside the grid, but the window made records for 16 cells only
        // Every opener and the close refuse such a cell with -4.
        EXPECT_EQ(Open("C1", nWnd), -4) << nWnd;
        EXPECT_EQ(m_pWnd->OpenVideoSimple("C1", 1, 0, 0, nWnd), -4) << nWnd;
        EXPECT_EQ(m_pWnd->OpenVideoByWId("C1", 1, nWnd, 0, m_pWnd->GetWndHwnd(0), true, false, QString(), false,
                                         QString(), QString(), QString(), false),
                  -4)
            << nWnd;
        EXPECT_EQ(m_pWnd->CloseVideoByWId(nWnd, 0), -4) << nWnd;
        // The alarm setters refuse it with -1, and ShowWndText, which returns nothing, must simply
        // not fail.
        EXPECT_EQ(m_pWnd->SetWndAlarmConfirm(nWnd, "C1", 1, "x", 1), -1) << nWnd;
        EXPECT_EQ(m_pWnd->ClearWndAlarmConfirm(nWnd), -1) << nWnd;
        m_pWnd->ShowWndText(nWnd, "x");
        EXPECT_EQ(m_pWnd->GetLiveWndInfo(nWnd), nullptr) << nWnd;
    }
    EXPECT_EQ(m_pWnd->SetWndBackground(64, true), -1);
    // -2 is refused like any other index outside the grid.
    EXPECT_EQ(m_pWnd->CloseVideoByWId(-2, 0), -4);
    EXPECT_EQ(m_pWnd->CloseVideoByWId(-1, 0), -4); // no cell under the pointer
    // A null native handle is refused with -4 as well, even for the valid cell 0.
    EXPECT_EQ(m_pWnd->OpenVideoByWId("C1", 1, 0, 0, nullptr, true, false, QString(), false, QString(), QString(),
                                     QString(), false),
              -4);
    // No refused call may have created a player.
    EXPECT_TRUE(m_services.m_journal.EntriesStartingWith({"preview.Create"}).empty());
}

// One broken service. fnBreak either removes a service from a copy of the directory or makes the
// fake preview manager fail; nNotices is how many "Lack of Preview Plug-in!" notices the two
// openings produce together.
struct MissingCase
{
    const char* szName;
    std::function<void(Orvex::CServiceDirectory::Services&, Fakes::CFakePreviewManager&)> fnBreak;
    int nExpectedOpen;
    int nExpectedSimple; // opening by channel id needs no device directory
    int nNotices;
};

class LiveWndMissingTest : public LiveWndTest, public ::testing::WithParamInterface<MissingCase>
{};

TEST_P(LiveWndMissingTest, RefusesWithoutACrash)
{
    const MissingCase& c = GetParam();
    // The directory's services are copied, one is broken, and the result is announced back before
    // InitLogic runs again, so the window picks up the broken set.
    Orvex::CServiceDirectory::Services services = Orvex::CServiceDirectory::Instance().Get();
    c.fnBreak(services, m_services.m_preview);
    Orvex::CServiceDirectory::Instance().Announce(services);
    ASSERT_EQ(m_pWnd->InitLogic(&m_registry), 0);
    QSignalSpy spyNotice(&Notices(), SIGNAL(SignalNotificationAdded(QString)));

    EXPECT_EQ(Open("C1", 0), c.nExpectedOpen);
    EXPECT_EQ(m_pWnd->OpenVideoSimple("C1", 1, 0, 0, 1), c.nExpectedSimple);
    // Cell 0's opening fails in every case, so its record holds no player.
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->pPreview, nullptr);
    // Only an OpenVideoSimple that succeeded (in this table, NoDeviceDirectory) leaves a player
    // behind.
    EXPECT_EQ(m_services.m_preview.LiveCount(), c.nExpectedSimple == 0 ? 1u : 0u);
    ASSERT_EQ(spyNotice.count(), c.nNotices);
    for (const QList<QVariant>& args : spyNotice)
        EXPECT_EQ(args.at(0).toString(), "Lack of Preview Plug-in!");
    // Closing everything must succeed and free that player too.
    EXPECT_EQ(m_pWnd->CloseAllVideo(0), 0);
    EXPECT_EQ(m_services.m_preview.LiveCount(), 0u);
}

// Without a user session both openers refuse with -4; without the device directory only the
// ordinary open does; a missing preview service or a failed Create gives -1 and two notices; a
// refused open request gives -1 without any notice.
INSTANTIATE_TEST_SUITE_P(Services, LiveWndMissingTest,
                         ::testing::Values(MissingCase{"NoUserSession",
                                                       [](Orvex::CServiceDirectory::Services& s,
                                                          Fakes::CFakePreviewManager&) { s.pUserManager = nullptr; },
                                                       -4, -4, 0},
                                           MissingCase{"NoDeviceDirectory",
                                                       [](Orvex::CServiceDirectory::Services& s,
                                                          Fakes::CFakePreviewManager&) { s.pGroupManager = nullptr; },
                                                       -4, 0, 0},
                                           MissingCase{"NoPreviewService",
                                                       [](Orvex::CServiceDirectory::Services& s,
                                                          Fakes::CFakePreviewManager&) { s.pPreviewManager = nullptr; },
                                                       -1, -1, 2},
                                           MissingCase{"PreviewServiceMakesNoPlayer",
                                                       [](Orvex::CServiceDirectory::Services&,
                                                          Fakes::CFakePreviewManager& p) { p.m_bFailCreate = true; },
                                                       -1, -1, 2},
                                           MissingCase{"PlayerRefusesTheRequest",
                                                       [](Orvex::CServiceDirectory::Services&,
                                                          Fakes::CFakePreviewManager& p) { p.m_nOpenResult = -1; },
                                                       -1, -1, 0}),
                         [](const ::testing::TestParamInfo<MissingCase>& caseInfo) {
                             return std::string(caseInfo.param.szName);
                         });

TEST_F(LiveWndTest, NoRegistryNoServices)
{
    // Without a registry InitLogic refuses with -4.
    EXPECT_EQ(m_pWnd->InitLogic(nullptr), -4);
    // A second window that only had Init(4) and never InitLogic has no services: opening and
    // reopening are refused, while closing and Uninit still succeed. It is destroyed at the end of
    // the scope.
    Lvw::QRealMonitorWnd wnd(nullptr, 1);
    ASSERT_EQ(wnd.Init(4), 0);
    EXPECT_EQ(wnd.OpenVideo("C1", 1, 0, 0, true, false, QString(), false, QString(), QString(), QString(), false), -4);
    EXPECT_EQ(wnd.ReopenDeviceVideo("D1"), -4);
    EXPECT_EQ(wnd.CloseAllVideo(0), 0);
    EXPECT_EQ(wnd.Uninit(), 0);
}

TEST_F(LiveWndTest, ChannelsThatAreNoEncodersAreRefusedButKeepTheirStreamUntilClosed)
{
    // Both channels are refused with -1, yet each cell keeps the player it was given, so two
    // players live until the cells close.
    EXPECT_EQ(Open("A1", 0), -1);
    EXPECT_EQ(Open("NOPE", 1), -1);
    EXPECT_NE(Preview(0), nullptr);
    EXPECT_NE(Preview(1), nullptr);
    EXPECT_EQ(m_services.m_preview.LiveCount(), 2u);
    m_pWnd->CloseVideoByWId(0, 0);
    m_pWnd->CloseVideoByWId(1, 0);
    EXPECT_EQ(m_services.m_preview.LiveCount(), 0u);
}

TEST_F(LiveWndTest, ChannelAndDeviceDecideTheDisplayType)
{
    ASSERT_EQ(Open("K1", 0), 0);
    ASSERT_EQ(Open("C4", 1), 0);
    ASSERT_EQ(Open("C1", 2), 0);
    // The display types are checked only after each stream has been obtained.
    for (int nWnd = 0; nWnd < 3; ++nWnd)
        Play(nWnd, Event::Event_GetStreamResult, 0);
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->nDisplayType, 0);
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(1)->nDisplayType, 2);
    // For C4, masking the flags with kChnFlagDeviceType1012 leaves 2.
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(1)->nChnFlags & Lvw::WndChannel_Info_t::kChnFlagDeviceType1012, 2u);
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(2)->nDisplayType, 3);
    m_pWnd->CloseAllVideo(0);
}

TEST_F(LiveWndTest, SubStreamGivenAsMainIsReported)
{
    QSignalSpy spyNotice(&Notices(), SIGNAL(SignalNotificationAdded(QString)));
    // The third argument of Open asks for stream type 2.
    ASSERT_EQ(Open("C1", 0, 2), 0);
    // When the result forces the main stream, one notice names the channel and the cell's stream
    // type becomes 1.
    Play(0, Event::Event_GetStreamResult, 0, [](Lumora::CPreviewParam& param) { param.SetForceMainStream(true); });
    ASSERT_EQ(spyNotice.count(), 1);
    EXPECT_EQ(spyNotice.at(0).at(0).toString(), "Channel Cam C1 has no sub stream 1 right!");
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->nStreamType, 1);
    m_pWnd->CloseAllVideo(0);
}

namespace {

// Journals the reopening calls of the window itself.
class CReopenRecordingWnd : public Lvw::QRealMonitorWnd
{
public:
    using Lvw::QRealMonitorWnd::QRealMonitorWnd;
    // Records each call as text through OpenVideoCall and then passes the same arguments on to the
    // real OpenVideo, so the test sees exactly what ReopenDeviceVideo hands to it.
    int OpenVideo(QString strChannelId, int iStreamType, int nParam, int nWnd, bool bFlagA, bool bAudio,
                  QString strDisplayCode, bool bRoute, QString strRoute1, QString strRoute2, QString strRoute3,
                  bool bVideoFlag) override
    {
        m_listCall << Fakes::CRecordingLiveWindow::OpenVideoCall(strChannelId, iStreamType, nParam, nWnd, bFlagA,
                                                                 bAudio, strDisplayCode, bRoute, strRoute1, strRoute2,
                                                                 strRoute3, bVideoFlag);
        return Lvw::QRealMonitorWnd::OpenVideo(strChannelId, iStreamType, nParam, nWnd, bFlagA, bAudio, strDisplayCode,
                                               bRoute, strRoute1, strRoute2, strRoute3, bVideoFlag);
    }
    // Calls recorded in order; the test clears it before the step it checks.
    QStringList m_listCall;
};

// The audio and route flags cell 3 is opened with, which the reopen must hand back unchanged.
struct ReopenCase
{
    bool bAudio;
    bool bRoute;
};

class ReopenDeviceVideoTest : public LiveWndTest, public ::testing::WithParamInterface<ReopenCase>
{};

} // namespace

// Regression: reopening passed the stored audio flag where the route flag goes and the three routes in
// reverse order.
TEST_P(ReopenDeviceVideoTest, ReopenDeviceVideoPassesAudioFlagRouteFlagAndRoutesInTheirOwnPlaces)
{
    // The fixture's window is replaced by the recording subclass. m_pGrid has to be fetched again
    // because it belonged to the deleted window.
    const ReopenCase& c = GetParam();
    m_pWnd->Uninit();
    delete m_pWnd;
    auto* pWnd = NewWindow<CReopenRecordingWnd>();
    m_pWnd = pWnd;
    m_pGrid = m_pWnd->GetSmartVideoWnd();

    // Cell 3: a lost stream of D1; cell 4: a lost stream of D2; cell 5: a D1 stream still playing.
    m_pWnd->OpenVideo("C1", 2, 9, 3, true, c.bAudio, QString(), c.bRoute, "r1", "r2", "r3", false);
    ASSERT_EQ(Open("C4", 4), 0);
    ASSERT_EQ(Open("C2", 5), 0);
    for (int nWnd : {3, 4, 5}) {
        Play(nWnd, Event::Event_GetStreamResult, 0);
        Play(nWnd, Event::Event_FirstStreamOccur, 0);
    }
    // A zero run state ends the streams of cells 3 and 4 and leaves cell 5 playing.
    Play(3, Event::Event_StreamRunState, 0);
    Play(4, Event::Event_StreamRunState, 0);
    ASSERT_EQ(m_pWnd->GetLiveWndInfo(3)->nStreamState, 2);
    // Only calls made by the reopen remain to be checked.
    pWnd->m_listCall.clear();
    m_services.m_journal.Clear();

    // Of the two lost cells only cell 3 belongs to D1, and the still playing cell 5 is not
    // reopened, so exactly one OpenVideo call is expected.
    EXPECT_EQ(m_pWnd->ReopenDeviceVideo("D1"), 0);
    // For Audio with NoRoute this reads OpenVideo(C1,2,9,3,1,1,'',0,'r1','r2','r3',0).
    const QString strExpected = QString("OpenVideo(C1,2,9,3,1,%1,'',%2,'r1','r2','r3',0)").arg(c.bAudio).arg(c.bRoute);
    EXPECT_EQ(pWnd->m_listCall, QStringList({strExpected}));
    // std::to_string turns the flag into 0 or 1, so the player must receive the route flag
    // followed by r1, r2 and r3 in that order.
    const std::string strRoute = "SetVideoRouteParam:" + std::to_string(c.bRoute) + ",r1,r2,r3";
    const std::vector<std::string> vecRoute = m_services.m_journal.EntriesStartingWith({"preview"});
    EXPECT_NE(std::find_if(vecRoute.begin(), vecRoute.end(),
                           [&strRoute](const std::string& s) { return s.find(strRoute) != std::string::npos; }),
              vecRoute.end());
    // The cell's stored record keeps the same flags and routes for any later reopen.
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(3)->bAudio, c.bAudio);
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(3)->bRoute, c.bRoute);
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(3)->strRoute1, "r1");
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(3)->strRoute3, "r3");
    m_pWnd->CloseAllVideo(0);
}

INSTANTIATE_TEST_SUITE_P(Flags, ReopenDeviceVideoTest,
                         ::testing::Values(ReopenCase{true, false}, ReopenCase{false, true}, ReopenCase{true, true},
                                           ReopenCase{false, false}),
                         [](const ::testing::TestParamInfo<ReopenCase>& caseInfo) {
                             // Names the cases AudioNoRoute, NoAudioRoute, AudioRoute and
                             // NoAudioNoRoute.
                             return std::string(caseInfo.param.bAudio ? "Audio" : "NoAudio")
                                    + (caseInfo.param.bRoute ? "Route" : "NoRoute");
                         });

TEST_F(LiveWndTest, RemovedDevicesAndChannelsCloseTheCellsOpenedByChannelId)
{
    m_services.m_journal.Clear();
    // A simple opening shows its requesting text at once and passes its own preview parameters:
    // channel C1, then 0 and 1.
    ASSERT_EQ(m_pWnd->OpenVideoSimple("C1", 1, 0, 0, 0), 0);
    EXPECT_EQ(Text(0), "Video Requesting...");
    EXPECT_EQ(m_services.m_journal.EntriesStartingWith({"preview1001.SetPreviewVideoParam"}),
              std::vector<std::string>({"preview1001.SetPreviewVideoParam:C1,0,1"}));
    ASSERT_EQ(m_pWnd->OpenVideoSimple("C4", 2, 5, 0, 1), 0);
    ASSERT_EQ(Open("C2", 2), 0);
    for (int nWnd : {0, 1, 2})
        Play(nWnd, Event::Event_GetStreamResult, 0);

    // Removing D2 frees cell 1's player (C4 was opened simply) and leaves cell 0, which shows C1,
    // alone.
    m_pWnd->OnDevicesRemoved({"D2"});
    EXPECT_EQ(Preview(1), nullptr);
    EXPECT_EQ(Text(1), "Device has been removed");
    EXPECT_NE(Preview(0), nullptr);

    // The unknown channel C9 is ignored; C1's removal frees cell 0.
    m_pWnd->OnChannelsRemoved({"C9", "C1"});
    EXPECT_EQ(Preview(0), nullptr);
    EXPECT_EQ(Text(0), "Chnl has been removed");

    // Cells opened the ordinary way are left to their owner.
    m_pWnd->OnDevicesAndChannelsRemoved({"D1"}, {"C2"});
    // Even though both D1 and C2 are named, cell 2 keeps its player.
    EXPECT_NE(Preview(2), nullptr);
    m_pWnd->CloseAllVideo(0);
}

TEST_F(LiveWndTest, AlarmMarksStayWithTheirChannel)
{
    ASSERT_EQ(Open("C1", 0), 0);
    Play(0, Event::Event_GetStreamResult, 0);
    EXPECT_EQ(m_pWnd->SetWndAlarmConfirm(0, "C1", 3, "Fever", 375), 0);
    // The record pointer is kept and read again after the closes, so the same record outlives the
    // cell's stream.
    const Lvw::WndChannel_Info_t* pInfo = m_pWnd->GetLiveWndInfo(0);
    EXPECT_TRUE(pInfo->bAlarmConfirm);
    EXPECT_EQ(pInfo->strBindChannelId, "C1");
    EXPECT_EQ(pInfo->nAlarmCountdown, 20);
    EXPECT_EQ(pInfo->nAlarmValue, 375);
    // With the alarm mark set, the cell's toolbar can be shown.
    EXPECT_EQ(m_pWnd->ShowToolBar(0, true), 0);

    // Closing for the alarm keeps the cell's channel, so the mark stays.
    QSignalSpy spyThumb(m_pWnd, SIGNAL(SignalUpdatePlayBackTimeThumb(int, int)));
    // Close mode 5 releases the stream, so the C1 count drops to 0, and it emits one playback
    // thumb update.
    m_pWnd->CloseVideoByWId(0, 5);
    EXPECT_EQ(PageCount("C1"), 0);
    m_pWnd->RefreshAllWnd();
    EXPECT_TRUE(pInfo->bAlarmConfirm);
    EXPECT_EQ(pInfo->strChannelId, "C1");
    EXPECT_EQ(spyThumb.count(), 1);

    // An ordinary close empties the cell: the mark of another channel goes with the next refresh.
    m_pWnd->CloseVideoByWId(0, 0);
    // The ordinary close alone does not clear the mark; only the next refresh removes it and
    // resets the countdown to -1.
    EXPECT_TRUE(pInfo->bAlarmConfirm);
    m_pWnd->RefreshAllWnd();
    EXPECT_FALSE(pInfo->bAlarmConfirm);
    EXPECT_EQ(pInfo->strBindChannelId, "");
    EXPECT_EQ(pInfo->nAlarmCountdown, -1);
}

TEST_F(LiveWndTest, ToolbarsFollowThePointerOnlyWhenAsked)
{
    m_pWnd->SetToolBarOnHover(false);
    // With hovering off, the toolbar request is refused with -1, and neither the hover cell nor
    // the show timer changes.
    EXPECT_EQ(m_pWnd->ShowToolBar(1, true), -1);
    EXPECT_EQ(m_pWnd->GetHoverWnd(), -1);
    EXPECT_FALSE(m_pWnd->IsShowTimerActive());

    m_pWnd->SetToolBarOnHover(true);
    EXPECT_EQ(m_pWnd->ShowToolBar(1, true), 0);
    EXPECT_EQ(m_pWnd->GetHoverWnd(), 1);
    EXPECT_TRUE(m_pWnd->IsShowTimerActive());
    // Hiding the toolbar stops the show timer again.
    EXPECT_EQ(m_pWnd->ShowToolBar(1, false), 0);
    EXPECT_FALSE(m_pWnd->IsShowTimerActive());
}

TEST_F(LiveWndTest, ClosingTheLastCellOfAViewReportsItOnce)
{
    // With a view marked open, the tree icon update is emitted only when the last open cell
    // closes.
    m_pWnd->SetViewOpened(true);
    ASSERT_EQ(Open("C1", 0), 0);
    ASSERT_EQ(Open("C2", 1), 0);
    QSignalSpy spyView(m_pWnd, SIGNAL(SignalUpdateViewTreeIcon()));
    m_pWnd->CloseVideoByWId(0, 0);
    EXPECT_EQ(spyView.count(), 0);
    m_pWnd->CloseVideoByWId(1, 0);
    EXPECT_EQ(spyView.count(), 1);
    // Closing the already empty cell 1 again emits nothing more, and the view is reported closed.
    m_pWnd->CloseVideoByWId(1, 0);
    EXPECT_EQ(spyView.count(), 1);
    EXPECT_FALSE(m_pWnd->IsViewOpened());
}

TEST_F(LiveWndTest, ExchangedCellsTakeTheirStreamsWithThem)
{
    ASSERT_EQ(Open("C1", 0), 0);
    const Velmo::NativeWnd hWnd = m_pWnd->GetWndHwnd(0);
    // The grid swaps the two cells, but the window's records follow only when sgnChangeWndOrder
    // reaches it, so the test emits it by hand.
    ASSERT_EQ(m_pGrid->ExchangeTwoWnd(0, 1), 0);
    emit m_pGrid->sgnChangeWndOrder(0, 1, nullptr);

    const Lvw::WndChannel_Info_t* pInfo = m_pWnd->GetLiveWndInfo(1);
    EXPECT_EQ(pInfo->strChannelId, "C1");
    EXPECT_EQ(pInfo->nWndIndex, 1);
    // The record moves to cell 1 together with its native handle, and cell 0 is left without a
    // player.
    EXPECT_EQ(pInfo->hWnd, hWnd);
    EXPECT_EQ(m_pWnd->GetWndHwnd(1), hWnd);
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->pPreview, nullptr);
    // Results for the moved player now drive cell 1 up to playing.
    Play(1, Event::Event_GetStreamResult, 0);
    Play(1, Event::Event_FirstStreamOccur, 0);
    EXPECT_EQ(State(1), Velmo::CSmartVideoWnd::PlayPlaying);
    m_pWnd->CloseAllVideo(0);
}

TEST_F(LiveWndTest, UninitLetsGoOfEveryStreamAndService)
{
    ASSERT_EQ(Open("C1", 0), 0);
    ASSERT_EQ(Open("C2", 1), 0);
    Play(0, Event::Event_GetStreamResult, 0);
    Play(1, Event::Event_GetStreamResult, 0);
    ASSERT_TRUE(m_services.m_preview.HasObserver(m_pWnd));

    EXPECT_EQ(m_pWnd->Uninit(), 0);
    // Uninit frees every player, unregisters the window from the preview manager, drops the cell
    // records and clears the page counts.
    EXPECT_EQ(m_services.m_preview.LiveCount(), 0u);
    EXPECT_FALSE(m_services.m_preview.HasObserver(m_pWnd));
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0), nullptr);
    EXPECT_EQ(PageCount("C1"), 0);
    EXPECT_EQ(PageCount("C2"), 0);
    // Results still on their way reach no one.
    NotifyFromHostThread(m_services.m_preview, std::make_shared<Lumora::CPreviewParam>(0, 0, 1001));
    Deliver();
    // A second Uninit is harmless and also returns 0.
    EXPECT_EQ(m_pWnd->Uninit(), 0);
}

TEST_F(LiveWndTest, AWindowDestroyedWithoutUninitStillHandsEverythingBack)
{
    auto* pWnd = new Lvw::QRealMonitorWnd(nullptr, 1);
    ASSERT_EQ(pWnd->Init(4), 0);
    ASSERT_EQ(pWnd->InitLogic(&m_registry), 0);
    ASSERT_EQ(pWnd->OpenVideo("C3", 1, 0, 0, true, false, QString(), false, QString(), QString(), QString(), false), 0);
    // The cell's player is cast to the fake so a result can be played straight into it.
    static_cast<Fakes::CFakePreview*>(pWnd->GetLiveWndInfo(0)->pPreview)->Play(Event::Event_GetStreamResult, 0);
    Deliver();
    EXPECT_EQ(PlayInfo().GetPreviewCount("C3", 0), 1);
    // Deleting the window without Uninit must still remove the host count, the player and the
    // observer.
    delete pWnd;
    EXPECT_EQ(PlayInfo().GetPreviewCount("C3", 0), 0);
    EXPECT_EQ(m_services.m_preview.LiveCount(), 0u);
    EXPECT_FALSE(m_services.m_preview.HasObserver(pWnd));
}

TEST_F(LiveWndTest, ARequestingCellTurnsItsBusyMarkUntilItsFirstPictureOrAFailure)
{
    ASSERT_EQ(Open("C1", 0), 0);
    ASSERT_EQ(Open("C2", 1), 0);
    EXPECT_TRUE(Surface(0)->IsBusy());
    EXPECT_TRUE(Surface(1)->IsBusy());
    EXPECT_FALSE(Surface(2)->IsBusy());
    EXPECT_TRUE(m_pGrid->IsBusyTimerActive());
    // The busy step is read once and must change while WaitFor runs, which shows the busy timer is
    // turning the mark.
    const int nStep = Surface(0)->GetBusyStep();
    EXPECT_TRUE(WaitFor([&] { return Surface(0)->GetBusyStep() != nStep; })) << "the mark does not turn";

    // The stream is obtained: still no picture, still busy.
    Play(0, Event::Event_StreamRequesting, 0);
    Play(0, Event::Event_GetStreamResult, 0);
    EXPECT_TRUE(Surface(0)->IsBusy());
    Play(0, Event::Event_FirstStreamOccur, 0);
    EXPECT_FALSE(Surface(0)->IsBusy());
    // The grid's busy timer keeps running as long as any cell is still requesting.
    EXPECT_TRUE(m_pGrid->IsBusyTimerActive()) << "cell 1 still waits";

    Play(1, Event::Event_GetStreamResult, -401,
         [](Lumora::CPreviewParam& param) { param.SetConnectAddress("10.1.2.3", 554); });
    EXPECT_FALSE(Surface(1)->IsBusy());
    // A failed result also ends the mark; with no cell waiting, the timer stops.
    EXPECT_FALSE(m_pGrid->IsBusyTimerActive()) << "no cell waits, the timer must not run";

    // Closing a cell that is still requesting ends its mark too.
    m_pWnd->CloseVideoByWId(0, 0);
    ASSERT_EQ(Open("C3", 2), 0);
    // A new requesting cell starts the timer again.
    EXPECT_TRUE(m_pGrid->IsBusyTimerActive());
    m_pWnd->CloseVideoByWId(2, 0);
    EXPECT_FALSE(Surface(2)->IsBusy());
    EXPECT_FALSE(m_pGrid->IsBusyTimerActive());
    // Cell 1 is closed last so the test leaves no cell open.
    m_pWnd->CloseVideoByWId(1, 0);
}

TEST_F(LiveWndTest, DoubleClickShowsTheCellAloneAndAgainBringsTheGridBack)
{
    m_pWnd->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWnd));
    ASSERT_EQ(Open("C1", 5), 0);
    // The grid's size is taken before the double-click and is the reference for the sizes checked
    // later.
    const QRect rcGrid = m_pGrid->rect();
    QRect rcCell;
    QPoint ptGlobal;
    ASSERT_EQ(m_pGrid->GetWndMgrSize(5, rcCell, ptGlobal), 0);
    // The cell must start smaller than half the grid, so the later size checks can tell the single
    // view from the grid.
    ASSERT_LT(rcCell.width(), rcGrid.width() / 2);

    QTest::mouseDClick(Surface(5), Qt::LeftButton, Qt::NoModifier, Surface(5)->rect().center());
    EXPECT_EQ(m_pGrid->GetWndAlone(), 5);
    EXPECT_EQ(m_pGrid->GetWndVideoSelected(), 5);
    // Alone, the cell fills the grid to within 10 pixels in both directions.
    EXPECT_GT(Surface(5)->width(), rcGrid.width() - 10);
    EXPECT_GT(Surface(5)->height(), rcGrid.height() - 10);
    EXPECT_FALSE(Surface(4)->isVisible());
    EXPECT_FALSE(Surface(6)->isVisible());
    // The grid's top-left corner now belongs to cell 5.
    EXPECT_EQ(m_pGrid->GetWndAt(QPoint(3, 3)), 5);
    EXPECT_EQ(m_pGrid->GetSmartWndVideoNum(), 16) << "the layout itself stays";

    // A right double-click is no gesture of the cell.
    QTest::mouseDClick(Surface(5), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(m_pGrid->GetWndAlone(), 5);

    QTest::mouseDClick(Surface(5), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(m_pGrid->GetWndAlone(), -1);
    EXPECT_TRUE(Surface(4)->isVisible());
    EXPECT_LT(Surface(5)->width(), rcGrid.width() / 2);
    // Back in the grid, the centre of cell 5's old rectangle maps to cell 5 again.
    EXPECT_EQ(m_pGrid->GetWndAt(rcCell.center()), 5);

    // A new division ends the single view.
    QTest::mouseDClick(Surface(5), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(m_pGrid->GetWndAlone(), 5);
    // Changing the split to 4 ends the single view and shows cell 0 again.
    EXPECT_EQ(m_pWnd->SetSplit(4), 0);
    EXPECT_EQ(m_pGrid->GetWndAlone(), -1);
    EXPECT_TRUE(Surface(0)->isVisible());
    m_pWnd->CloseVideoByWId(5, 0);
}

TEST_F(LiveWndTest, TheGridsPressReleaseAndCallReachTheWindow)
{
    m_pWnd->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWnd));
    // A left press in cell 2 marks it pressed and selected; the release clears the pressed cell to
    // -1.
    QTest::mousePress(Surface(2), Qt::LeftButton, Qt::NoModifier, Surface(2)->rect().center());
    EXPECT_EQ(m_pWnd->GetPressedWnd(), 2);
    EXPECT_EQ(m_pGrid->GetWndVideoSelected(), 2);
    QTest::mouseRelease(Surface(2), Qt::LeftButton, Qt::NoModifier, Surface(2)->rect().center());
    EXPECT_EQ(m_pWnd->GetPressedWnd(), -1);

    QSignalSpy spyCall(m_pWnd, SIGNAL(SignalMainCall(int, QString, QString)));
    // The grid's SignalMainCall is invoked by name; the window must re-emit it once with the same
    // three arguments.
    QMetaObject::invokeMethod(m_pGrid, "SignalMainCall", Q_ARG(int, 3), Q_ARG(QString, "room 3"),
                              Q_ARG(QString, "gate"));
    ASSERT_EQ(spyCall.count(), 1);
    EXPECT_EQ(spyCall.at(0).at(0).toInt(), 3);
    EXPECT_EQ(spyCall.at(0).at(1).toString(), "room 3");
    EXPECT_EQ(spyCall.at(0).at(2).toString(), "gate");
}
