// The ready-made players of dialogs with the host's real player, logged in to the platform simulator:
// live cells reach their first picture or say why not, recordings play their window, each kind closes
// on its own, and the client's preview counts always come back to zero.
#include <gtest/gtest.h>

#include <ctime>
#include <ostream>
#include <string>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "WaitFor.h"
#include "CSimServices.h"
#include "TestTimeScale.h"
#include "lumora/CPreviewManager.h"
#include "lumora/PreviewTypes.h"
#include "composition/CHostServices.h"
#include "orvex/CInterfaceSetManager.h"
#include "quorin/DeviceInfo.h"
#include "revana/RecordQueryParam.h"
#include "rurav/KvSingleton.h"
#include "velmo/CGlobalPlayInfo.h"
#include "velmo/CPlayerCtrl.h"
#include "velmo/CPlayerWnd.h"
#include "velmo/CSmartVideoWnd.h"

// Lets gtest print a QString in failure messages as quoted text, for example "Gate A thermal",
// instead of an unreadable object dump; gtest picks up a PrintTo overload for the printed value's
// type.
inline void PrintTo(const QString& strText, std::ostream* pOut)
{
    *pOut << '"' << strText.toStdString() << '"';
}

namespace {

// Channels of the simulator's built-in catalog.
const char* const kGateA = "1000001$1$0$0";     // "Gate A thermal"
const char* const kEntranceB = "1000002$1$0$0"; // "Entrance B thermal"
const char* const kDock = "1000004$1$0$0";      // offline device
const char* const kDrops = "1000007$1$0$0";     // stream ends after 8 s
// The platform never answers a request for this channel; with the two-second request time-out set
// in SetUpTestSuite, its cell ends in PlayTimeout.
const char* const kNeverAnswers = "1000007$1$0$1";
// The platform refuses this channel, so its cell shows the refused text and ends in PlayFailed.
const char* const kRefused = "1000007$1$0$2";
// Seven channels that play. OnlyCellsOfTheDivisionOpen opens kOnline[i % 7], so cells 7 and 8
// reuse Gate A and Entrance B.
const char* const kOnline[] = {"1000001$1$0$0", "1000002$1$0$0", "1000003$1$0$0", "1000003$1$0$1",
                               "1000003$1$0$2", "1000005$1$0$0", "1000006$1$0$0"};
const int kCountType = 1;
const int kSubStream = 2;
// Used as an invalid start or end time, which QueryRecord must refuse.
const int64_t kInvalidTime = 4294967295LL;

using PyrandelTest::WaitFor;

// Runs the event loop for nMs without any condition, so queued late results get delivered. Tests
// use it before checking that something did not happen, which a WaitFor on a condition could not
// show.
void Settle(int nMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < nMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Reads the process-wide preview count of a channel: each live cell playing it adds one, and
// closing, failing or reopening that cell takes its one back.
int Count(const char* szChannel)
{
    return RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance().GetPreviewCount(szChannel, kCountType);
}

// Wall-clock seconds since the epoch; playback windows are placed relative to it, for example
// Now() - 3600 for one hour ago.
int64_t Now()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// One simulator and logged-in host for the whole suite; every test leaves its grid closed.
class HostPlayersTest : public ::testing::Test
{
protected:
    // Starts the simulator once for all tests and keeps any start error as text. A failed start
    // returns early, and each SetUp then fails with that text instead of using a simulator that is
    // not running.
    static void SetUpTestSuite()
    {
        s_pSim = new PyrandelTest::CSimServices;
        QString strError;
        s_bStarted = s_pSim->Start(&strError);
        s_strError = strError.toStdString();
        if (!s_bStarted)
            return;
        // A request the platform never answers gives up after two seconds here.
        auto* pManager = dynamic_cast<Lumora::CPreviewManager*>(s_pSim->Services()->GetServices().pPreviewManager);
        // With any other preview manager the default time-out stays; the failure test waits up to
        // 90 s for each cell, including the one that never answers.
        if (pManager != nullptr) {
            Lumora::CPreviewContext::Settings settings = pManager->GetSettings();
            settings.nRequestTimeoutMs = PyrandelTest::ScaledMs(2000);
            pManager->SetSettings(settings);
        }
    }
    // Runs after every test has finished; s_pSim is set to null so the output dump in TearDown is
    // skipped from then on.
    static void TearDownTestSuite()
    {
        delete s_pSim;
        s_pSim = nullptr;
    }

    // Each test gets a fresh, shown 640x480 player window that is initialised with the fixture's
    // registry, and m_pGrid is the grid of that window.
    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so no test runs without
        // a started simulator.
        ASSERT_TRUE(s_bStarted) << s_strError;
        m_pWnd = new Velmo::CPlayerWnd(nullptr, Velmo::CPlayerWnd::Mode_All, true);
        m_pWnd->resize(640, 480);
        m_pWnd->show();
        ASSERT_EQ(m_pWnd->Init(&m_registry), 0);
        m_pGrid = m_pWnd->GetSmartVideoWnd();
    }
    void TearDown() override
    {
        // The simulator's output is printed only for a failed test, to explain that failure.
        if (HasFailure() && s_pSim)
            std::cerr << "--- simulator output ---\n" << s_pSim->Sim().Output().toStdString() << std::endl;
        // m_pWnd may already be null when a test deleted the window itself; deleting null does
        // nothing.
        delete m_pWnd;
    }

    // Both views must agree that the cell plays: the player's video state and the grid's play
    // state, polled by WaitFor until they do or it gives up.
    bool WaitPlaying(int nWnd) const
    {
        return WaitFor([&] {
            return m_pWnd->GetWndVideoState(nWnd) == Lumora::VideoState_Playing
                   && m_pGrid->GetPlayState(nWnd) == Velmo::CSmartVideoWnd::PlayPlaying;
        });
    }

    static PyrandelTest::CSimServices* s_pSim;
    static bool s_bStarted;
    static std::string s_strError;
    // Declared before the window pointer and outliving it: TearDown deletes the window while the
    // registry passed to Init is still alive.
    Orvex::CInterfaceSetManager m_registry;
    Velmo::CPlayerWnd* m_pWnd = nullptr;
    Velmo::CSmartVideoWnd* m_pGrid = nullptr;
};

PyrandelTest::CSimServices* HostPlayersTest::s_pSim = nullptr;
bool HostPlayersTest::s_bStarted = false;
std::string HostPlayersTest::s_strError;

} // namespace

TEST_F(HostPlayersTest, LivePreviewReachesItsFirstPictureNamedAfterItsChannel)
{
    // The spy is attached before opening, so a first frame that arrives early is still recorded.
    QSignalSpy spyFirst(m_pWnd, &Velmo::CPlayerWnd::sgnFirstFrame);
    ASSERT_EQ(m_pWnd->OpenPreview(0, kGateA, 1), 0);
    EXPECT_EQ(m_pWnd->GetWndChannelId(0), kGateA);
    EXPECT_FALSE(m_pWnd->IsWndPlayback(0));
    // Until the first picture, the cell shows its channel's name.
    EXPECT_EQ(m_pGrid->GetWndVideoText(0), QString("Gate A thermal")) << "the awaited cell is named";

    ASSERT_TRUE(WaitPlaying(0)) << "state " << m_pWnd->GetWndVideoState(0);
    ASSERT_TRUE(WaitFor([&] { return spyFirst.count() == 1; }));
    // The signal's first argument is the cell index, here cell 0.
    EXPECT_EQ(spyFirst.at(0).at(0).toInt(), 0);
    EXPECT_TRUE(m_pGrid->GetWndVideoText(0).isEmpty()) << "no text across the video";
    EXPECT_FALSE(m_pGrid->HasWndPixmap(0));
    EXPECT_GT(m_pWnd->GetWndFrameTime(0), 0u);
    EXPECT_EQ(Count(kGateA), 1);

    // The count is checked at once without waiting, so CloseWnd gives the count back before it
    // returns.
    ASSERT_EQ(m_pWnd->CloseWnd(0), 0);
    EXPECT_EQ(Count(kGateA), 0);
    // -1 is the video state of a closed cell.
    EXPECT_EQ(m_pWnd->GetWndVideoState(0), -1);
    EXPECT_TRUE(m_pWnd->GetWndChannelId(0).empty());
    EXPECT_TRUE(m_pGrid->IsWndDefaultPixmap(0));
    EXPECT_TRUE(m_pGrid->GetWndVideoText(0).isEmpty());
    // Late results of the closed stream find no cell.
    Settle(300);
    // Still exactly one first-frame signal 300 ms after closing.
    EXPECT_EQ(spyFirst.count(), 1);
    EXPECT_EQ(Count(kGateA), 0);
}

TEST_F(HostPlayersTest, OnlyCellsOfTheDivisionOpen)
{
    // Nine cells, indexes 0 to 8.
    ASSERT_EQ(m_pWnd->SetWndDivision(9, true), 0);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m_pWnd->OpenPreview(i, kOnline[i % 7], kSubStream), 0) << i;
    // Refused calls: cell 9 lies outside nine cells, cell -1 is negative, and an empty channel id
    // names no channel.
    EXPECT_EQ(m_pWnd->OpenPreview(9, kGateA, kSubStream), -1);
    EXPECT_EQ(m_pWnd->OpenPreview(-1, kGateA, kSubStream), -1);
    EXPECT_EQ(m_pWnd->OpenPreview(0, "", kSubStream), -1);
    // The end time lies before the start time, so the playback is refused.
    EXPECT_EQ(m_pWnd->OpenPlayback(1, kGateA, 1, Now() - 60, Now() - 120), -1);
    // None of the refused calls opened a cell: the count is still the nine cells opened in the
    // loop.
    EXPECT_EQ(m_pWnd->GetOpenCount(), 9);
    // 7 is refused as a division, and the division stays 9.
    EXPECT_EQ(m_pWnd->SetWndDivision(7, true), -1);
    EXPECT_EQ(m_pWnd->GetWndDivision(), 9);
    // Cell 9 does not exist in nine cells, while cell 8 does and becomes the selection.
    EXPECT_EQ(m_pWnd->SetSelectedWndIndex(9), -1);
    EXPECT_EQ(m_pWnd->SetSelectedWndIndex(8), 0);
    EXPECT_EQ(m_pWnd->GetSelectWndIndex(), 8);

    // Two cells play Gate A (0 and 7): counted once each.
    ASSERT_TRUE(WaitFor([&] { return Count(kGateA) == 2; }));
    // Shrinking the grid closes the hidden cells and moves the selection into it.
    ASSERT_EQ(m_pWnd->SetWndDivision(4, true), 0);
    // Cells 4 to 8 are closed, and the selection in cell 8 moves to cell 0.
    EXPECT_EQ(m_pWnd->GetOpenCount(), 4);
    EXPECT_EQ(m_pWnd->GetSelectWndIndex(), 0);
    // Cell 7's Gate A stream closed with the hidden cells; cell 0's stream is still counted.
    EXPECT_EQ(Count(kGateA), 1);
    m_pWnd->CloseAllPreview();
    EXPECT_EQ(m_pWnd->GetOpenCount(), 0);
    // After closing every cell, each online channel is back to zero.
    for (const char* szChannel : kOnline)
        EXPECT_EQ(Count(szChannel), 0) << szChannel;
}

TEST_F(HostPlayersTest, FailingStreamsSayWhyInTheirCells)
{
    // One failing channel with the text and play state its cell must end in.
    struct Case
    {
        const char* szChannel;
        QString strText;
        int nPlayState;
    };
    // The position in this array is also the cell index, which later maps each failure signal back
    // to its case.
    const Case cases[] = {
        {kDock, Velmo::CPlayerWnd::tr("Device offline"), Velmo::CSmartVideoWnd::PlayFailed},
        {kRefused, Velmo::CPlayerWnd::tr("Video refused by the platform"), Velmo::CSmartVideoWnd::PlayFailed},
        {kNeverAnswers, Velmo::CPlayerWnd::tr("Video request timed out"), Velmo::CSmartVideoWnd::PlayTimeout},
        {kDrops, Velmo::CPlayerWnd::tr("Video lost"), Velmo::CSmartVideoWnd::PlayFailed},
    };
    QSignalSpy spyFailed(m_pWnd, &Velmo::CPlayerWnd::sgnStreamFailed);
    ASSERT_EQ(m_pWnd->SetWndDivision(4, true), 0);
    // Case i is opened in cell i.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(m_pWnd->OpenPreview(i, cases[i].szChannel, kSubStream), 0) << cases[i].szChannel;
    // The dropping channel plays first and is counted while it does.
    ASSERT_TRUE(WaitFor([&] { return Count(kDrops) == 1; }));

    // Every failure ends the same way: stopped, default picture, count given back, including
    // kDrops, which was counted as 1 while it played.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].szChannel);
        // The 90 s bound covers the slowest cases, the stream that drops after 8 s and the request
        // that times out.
        ASSERT_TRUE(WaitFor([&] { return m_pGrid->GetWndVideoText(i) == cases[i].strText; }, 90000))
            << m_pGrid->GetWndVideoText(i).toStdString();
        EXPECT_EQ(m_pGrid->GetPlayState(i), cases[i].nPlayState);
        EXPECT_EQ(m_pWnd->GetWndVideoState(i), Lumora::VideoState_Stopped);
        EXPECT_TRUE(m_pGrid->IsWndDefaultPixmap(i));
        EXPECT_EQ(Count(cases[i].szChannel), 0);
    }
    // Exactly one failure signal for each of the four cells.
    ASSERT_EQ(spyFailed.count(), 4);
    // The signal carries the cell index first and the shown text second; the index picks the
    // expected case.
    for (const QList<QVariant>& args : spyFailed)
        EXPECT_EQ(args.at(1).toString(), cases[args.at(0).toInt()].strText);

    // Without state texts a failed cell keeps its channel name.
    m_pWnd->CloseAllPreview();
    // In this display mode the failed cell keeps the channel name instead of the state text; the
    // fifth failure signal marks its failure.
    m_pWnd->SetPlayerWndDisplayMode(Velmo::CPlayerWnd::Display_ChannelName);
    ASSERT_EQ(m_pWnd->OpenPreview(0, kDock, 1), 0);
    ASSERT_TRUE(WaitFor([&] { return spyFailed.count() == 5; }));
    EXPECT_EQ(m_pGrid->GetWndVideoText(0), QString("Dock thermal"));
}

TEST_F(HostPlayersTest, EachKindClosesOnlyItself)
{
    // The recording window is the 300 s ending ten minutes ago.
    const int64_t nEnd = Now() - 600;
    ASSERT_EQ(m_pWnd->SetWndDivision(4, true), 0);
    ASSERT_EQ(m_pWnd->OpenPreview(0, kGateA, kSubStream), 0);
    ASSERT_EQ(m_pWnd->OpenPlayback(1, kEntranceB, kSubStream, nEnd - 300, nEnd), 0);
    EXPECT_TRUE(m_pWnd->IsWndPlayback(1));
    ASSERT_TRUE(WaitPlaying(0));
    ASSERT_TRUE(WaitPlaying(1));
    // Recordings are no previews: only the live cell is counted.
    EXPECT_EQ(Count(kGateA), 1);
    EXPECT_EQ(Count(kEntranceB), 0);

    // CloseAllPreview closes the live cell 0 and leaves the playback in cell 1 playing.
    m_pWnd->CloseAllPreview();
    EXPECT_EQ(m_pWnd->GetWndVideoState(0), -1);
    EXPECT_EQ(m_pWnd->GetWndVideoState(1), Lumora::VideoState_Playing);
    EXPECT_EQ(Count(kGateA), 0);

    ASSERT_EQ(m_pWnd->OpenPreview(0, kGateA, kSubStream), 0);
    // CloseAllPlayback closes only cell 1; the live cell 0, reopened just before, keeps opening
    // and then plays.
    m_pWnd->CloseAllPlayback();
    EXPECT_EQ(m_pWnd->GetWndVideoState(1), -1);
    EXPECT_TRUE(m_pGrid->IsWndDefaultPixmap(1));
    EXPECT_NE(m_pWnd->GetWndVideoState(0), -1);
    ASSERT_TRUE(WaitPlaying(0));
    EXPECT_EQ(Count(kGateA), 1);
}

TEST_F(HostPlayersTest, PreviewCountsComeBackWhateverTheOrder)
{
    ASSERT_EQ(m_pWnd->SetWndDivision(4, true), 0);
    // Closed before the platform answered: never counted, and the late answer counts nothing.
    ASSERT_EQ(m_pWnd->OpenPreview(3, kEntranceB, kSubStream), 0);
    // Cell 3 is closed before the platform has answered.
    ASSERT_EQ(m_pWnd->CloseWnd(3), 0);

    ASSERT_EQ(m_pWnd->OpenPreview(0, kGateA, kSubStream), 0);
    ASSERT_EQ(m_pWnd->OpenPreview(1, kGateA, kSubStream), 0);
    ASSERT_EQ(m_pWnd->OpenPreview(2, kEntranceB, kSubStream), 0);
    // Entrance B is 1 and not 2: the late answer for the closed cell 3 counted nothing.
    ASSERT_TRUE(WaitFor([] { return Count(kGateA) == 2 && Count(kEntranceB) == 1; }));
    // Reopening a cell gives its count back before it takes the new one.
    ASSERT_EQ(m_pWnd->OpenPreview(1, kEntranceB, kSubStream), 0);
    // Gate A drops to 1 right away, before the new Entrance B stream in cell 1 plays.
    EXPECT_EQ(Count(kGateA), 1);
    ASSERT_TRUE(WaitFor([] { return Count(kEntranceB) == 2; }));
    ASSERT_EQ(m_pWnd->CloseWnd(0), 0);
    EXPECT_EQ(Count(kGateA), 0);
    EXPECT_EQ(m_pWnd->CloseWnd(0), 0); // closing twice gives nothing back twice
    EXPECT_EQ(Count(kGateA), 0);

    // Uninit closes every cell and gives back every count; after it, opening a cell is refused.
    m_pWnd->Uninit();
    EXPECT_EQ(m_pWnd->GetOpenCount(), 0);
    EXPECT_EQ(Count(kEntranceB), 0);
    EXPECT_EQ(m_pWnd->OpenPreview(0, kGateA, kSubStream), -1);
    // Gives late answers 500 ms to arrive; none of them raises a count again.
    Settle(500);
    EXPECT_EQ(Count(kGateA), 0);
    EXPECT_EQ(Count(kEntranceB), 0);

    // Init again after Uninit plays again.
    ASSERT_EQ(m_pWnd->Init(&m_registry), 0);
    ASSERT_EQ(m_pWnd->OpenPreview(0, kGateA, kSubStream), 0);
    ASSERT_TRUE(WaitFor([] { return Count(kGateA) == 1; }));
    delete m_pWnd; // the destructor gives back what Uninit would
    // Null, so the delete in TearDown does nothing.
    m_pWnd = nullptr;
    EXPECT_EQ(Count(kGateA), 0);
}

TEST_F(HostPlayersTest, RecordingPlaysItsWindowToTheEnd)
{
    QSignalSpy spyFailed(m_pWnd, &Velmo::CPlayerWnd::sgnStreamFailed);
    const int64_t nStart = Now() - 3600;
    // A two-second recording window that starts one hour ago.
    ASSERT_EQ(m_pWnd->OpenPlayback(0, kGateA, kSubStream, nStart, nStart + 2), 0);
    ASSERT_TRUE(WaitPlaying(0));
    // Frame time in milliseconds, inside the window: with nStart = 1000 it must lie between 1 000
    // 000 and 1 002 000.
    const unsigned long long nFrameMs = m_pWnd->GetWndFrameTime(0);
    EXPECT_GE(nFrameMs, static_cast<unsigned long long>(nStart) * 1000);
    EXPECT_LE(nFrameMs, static_cast<unsigned long long>(nStart + 2) * 1000);
    EXPECT_TRUE(m_pGrid->GetWndVideoText(0).isEmpty()) << "no text across the video";

    // When the window ends, the cell shows the finished text, with no failure signal and with its
    // channel still set.
    ASSERT_TRUE(WaitFor([&] { return m_pGrid->GetWndVideoText(0) == Velmo::CPlayerWnd::tr("Playback finished"); }));
    EXPECT_EQ(spyFailed.count(), 0);
    EXPECT_TRUE(m_pGrid->IsWndDefaultPixmap(0));
    EXPECT_EQ(m_pWnd->GetWndChannelId(0), kGateA);
    m_pWnd->CloseAllPlayback();
    EXPECT_EQ(m_pWnd->GetOpenCount(), 0);
}

// Reuses the shared simulator and registry; each test has both the base fixture's player window
// and a separate player control.
class PlayerCtrlTest : public HostPlayersTest
{
protected:
    void SetUp() override
    {
        HostPlayersTest::SetUp();
        m_pCtrl = new Velmo::CPlayerCtrl(nullptr, 0, false);
        m_pCtrl->SetSimplePlaybackMode();
        m_pCtrl->resize(640, 520);
        m_pCtrl->show();
        // The control is initialised with the same registry as the base fixture's window.
        ASSERT_EQ(m_pCtrl->Init(&m_registry), 0);
        // The control's own player window, not m_pWnd; the control's tests check this window.
        m_pCtrlWnd = m_pCtrl->GetPlayerWnd();
    }
    void TearDown() override
    {
        // UnInit runs before the control is deleted, and the base TearDown then deletes m_pWnd.
        if (m_pCtrl)
            m_pCtrl->UnInit();
        delete m_pCtrl;
        HostPlayersTest::TearDown();
    }

    // Builds a time-based query over [nStart, nEnd] for one channel, with records merged.
    static Revana::RecordQueryParam Param(const char* szChannel, int64_t nStart, int64_t nEnd)
    {
        Revana::RecordQueryParam param;
        param.strChannelId = szChannel;
        param.nStreamType = 3;
        param.nStartTime = nStart;
        param.nEndTime = nEnd;
        param.bQueryByTime = true;
        param.bMergeRecords = true;
        return param;
    }
    // Only the cell, the query, the play start and auto-play differ between tests; every other
    // argument of QueryRecord is the same for every call.
    int Query(int nWnd, const Revana::RecordQueryParam& param, int64_t nPlayStart, bool bAutoPlay = true)
    {
        return m_pCtrl->QueryRecord(nWnd, param, 22, nPlayStart, false, std::string(), std::string(),
                                    Quorin::ChannelInfo(), bAutoPlay);
    }

    Velmo::CPlayerCtrl* m_pCtrl = nullptr;
    Velmo::CPlayerWnd* m_pCtrlWnd = nullptr;
};

TEST_F(PlayerCtrlTest, QueryRecordPlaysFromThePlayStartAndShowsTheTime)
{
    EXPECT_TRUE(m_pCtrl->IsSimplePlaybackMode());
    const int64_t nStart = Now() - 7200;
    const int64_t nEnd = nStart + 600;
    // The play start lies 300 s into the 600 s window.
    ASSERT_EQ(Query(0, Param(kGateA, nStart, nEnd), nStart + 300), 0);
    EXPECT_TRUE(m_pCtrlWnd->IsWndPlayback(0));
    auto* pGrid = m_pCtrlWnd->GetSmartVideoWnd();
    ASSERT_TRUE(WaitFor([&] { return pGrid->GetPlayState(0) == Velmo::CSmartVideoWnd::PlayPlaying; }));
    // The first picture is not earlier than the play start, in milliseconds.
    EXPECT_GE(m_pCtrlWnd->GetWndFrameTime(0), static_cast<unsigned long long>(nStart + 300) * 1000);
    EXPECT_TRUE(pGrid->GetWndVideoText(0).isEmpty()) << "no text across the video";

    // The time label is found by its object name.
    auto* pLabel = m_pCtrl->findChild<QLabel*>("PlayerCtrlTime");
    ASSERT_NE(pLabel, nullptr);
    // The label must begin with the play start's date, formatted in local time.
    const QString strDay = QDateTime::fromSecsSinceEpoch(nStart + 300).toString("yyyy-MM-dd");
    ASSERT_TRUE(WaitFor([&] { return pLabel->text().startsWith(strDay); })) << pLabel->text().toStdString();

    // A play start outside the window starts at the window's start.
    ASSERT_EQ(Query(0, Param(kGateA, nStart, nEnd), nEnd + 100), 0);
    ASSERT_TRUE(WaitFor([&] { return pGrid->GetPlayState(0) == Velmo::CSmartVideoWnd::PlayPlaying; }));
    // A play start 100 s past the window's end begins at the window's start instead: the first
    // minute of the window.
    EXPECT_LT(m_pCtrlWnd->GetWndFrameTime(0), static_cast<unsigned long long>(nStart + 60) * 1000);
}

TEST_F(PlayerCtrlTest, PauseKeepsThePictureAndPlayGoesOn)
{
    const int64_t nStart = Now() - 7200;
    ASSERT_EQ(Query(0, Param(kGateA, nStart, nStart + 600), nStart), 0);
    auto* pGrid = m_pCtrlWnd->GetSmartVideoWnd();
    // Waits until at least one second of recording has been shown, so the pause has a picture to
    // keep.
    ASSERT_TRUE(
        WaitFor([&] { return m_pCtrlWnd->GetWndFrameTime(0) >= static_cast<unsigned long long>(nStart + 1) * 1000; }));
    auto* pButton = m_pCtrl->findChild<QPushButton*>("PlayerCtrlPause");
    ASSERT_NE(pButton, nullptr);

    // Pausing closes the stream (state -1) but keeps the last picture in the cell.
    pButton->click();
    EXPECT_EQ(m_pCtrlWnd->GetWndVideoState(0), -1);
    EXPECT_TRUE(pGrid->HasWndPixmap(0));
    EXPECT_FALSE(pGrid->IsWndDefaultPixmap(0));

    pButton->click();
    ASSERT_TRUE(WaitFor([&] { return pGrid->GetPlayState(0) == Velmo::CSmartVideoWnd::PlayPlaying; }));
    // Play continues from where it paused, not before nStart + 1.
    EXPECT_GE(m_pCtrlWnd->GetWndFrameTime(0), static_cast<unsigned long long>(nStart + 1) * 1000);
    m_pCtrl->CloseAllPlayback();
    // Closing playback puts the default picture back.
    EXPECT_TRUE(pGrid->IsWndDefaultPixmap(0));
}

TEST_F(PlayerCtrlTest, CellsWrapAndBadQueriesAreRefused)
{
    ASSERT_EQ(m_pCtrl->SetWndDivision(4, true), 0);
    // GotoNextWnd returns the next cell and selects it; from cell 3 it wraps to 0, and cells 4 and
    // -1 are refused.
    EXPECT_EQ(m_pCtrl->GotoNextWnd(0), 1);
    EXPECT_EQ(m_pCtrl->GetSelectWndIndex(), 1);
    EXPECT_EQ(m_pCtrl->GotoNextWnd(3), 0);
    EXPECT_EQ(m_pCtrl->GetSelectWndIndex(), 0);
    EXPECT_EQ(m_pCtrl->GotoNextWnd(4), -1);
    EXPECT_EQ(m_pCtrl->GotoNextWnd(-1), -1);
    EXPECT_EQ(m_pCtrl->SetSelectedWndIndex(2), 0);
    // Selecting on the control selects the same cell in its player window.
    EXPECT_EQ(m_pCtrlWnd->GetSelectWndIndex(), 2);

    const int64_t nStart = Now() - 7200;
    struct Case
    {
        const char* szName;
        int nWnd;
        Revana::RecordQueryParam param;
    };
    const Case cases[] = {
        {"invalid start", 0, Param(kGateA, kInvalidTime, nStart)},
        {"invalid end", 0, Param(kGateA, nStart, kInvalidTime)},
        {"both invalid", 0, Param(kGateA, kInvalidTime, kInvalidTime)},
        {"end equals start", 0, Param(kGateA, nStart, nStart)},
        {"end before start", 0, Param(kGateA, nStart, nStart - 10)},
        {"no channel", 0, Param("", nStart, nStart + 60)},
        {"cell outside the division", 4, Param(kGateA, nStart, nStart + 60)},
        {"negative cell", -1, Param(kGateA, nStart, nStart + 60)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Query(c.nWnd, c.param, c.param.nStartTime), -1) << c.szName;
    // No refused query opened a cell.
    EXPECT_EQ(m_pCtrlWnd->GetOpenCount(), 0);

    // Without auto play the query only selects its cell.
    EXPECT_EQ(Query(3, Param(kGateA, nStart, nStart + 60), nStart, false), 0);
    EXPECT_EQ(m_pCtrl->GetSelectWndIndex(), 3);
    // The cell is selected but nothing is opened.
    EXPECT_EQ(m_pCtrlWnd->GetOpenCount(), 0);
}

TEST(HostPlayersWithoutServices, RefuseEverythingWithoutACrash)
{
    // Never initialised: every open is refused, and Init(nullptr) is refused as well.
    Velmo::CPlayerWnd wnd;
    EXPECT_EQ(wnd.OpenPreview(0, kGateA, 1), -1);
    EXPECT_EQ(wnd.OpenPlayback(0, kGateA, 1, 100, 200), -1);
    EXPECT_EQ(wnd.Init(nullptr), -1);
    EXPECT_EQ(wnd.OpenPreview(0, kGateA, 1), -1);
    // Closing an empty cell that exists succeeds, while cell 64 is refused.
    EXPECT_EQ(wnd.CloseWnd(0), 0);
    EXPECT_EQ(wnd.CloseWnd(64), -1);
    // Close-all and Uninit on a never-initialised window change nothing and leave it empty.
    wnd.CloseAllPreview();
    wnd.CloseAllPlayback();
    wnd.Uninit();
    EXPECT_EQ(wnd.GetOpenCount(), 0);
    EXPECT_EQ(wnd.GetWndVideoState(0), -1);
    EXPECT_TRUE(wnd.GetSmartVideoWnd()->IsWndDefaultPixmap(0));

    // The control refuses Init(nullptr) and then any record query.
    Velmo::CPlayerCtrl ctrl;
    EXPECT_EQ(ctrl.Init(nullptr), -1);
    Revana::RecordQueryParam param;
    param.strChannelId = kGateA;
    param.nStartTime = 100;
    param.nEndTime = 200;
    EXPECT_EQ(ctrl.QueryRecord(0, param, 22, 100, false, "", "", Quorin::ChannelInfo(), true), -1);
    ctrl.CloseAllPlayback();
    ctrl.UnInit();
}
