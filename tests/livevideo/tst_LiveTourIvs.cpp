// The live window's preview tour and intelligent-video overlays over recording fakes: what the window asks
// of the host's tour and previews, what it relays, and the edge cases of both.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <QSignalSpy>
#include <QThread>

#include "CLogReader.h"
#include "LiveWndFixture.h"
#include "WaitFor.h"
#include "lumora/CPreviewTourExternal.h"
#include "lumora/CPreviewTourParam.h"
#include "orvex/CObserverList.h"
#include "rurav/KvMessageNotify.h"

namespace {

using LiveTest::Event;
using LiveTest::LiveWndTest;
using Lumora::CPreviewTourParam;

// Returns the process-wide message notifier; the tests spy on its SignalNotificationAdded signal
// to see which notice text reached the operator and how many.
RuRAV::KvMessageNotify& Notices()
{
    return RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance();
}

// A host tour that keeps its group and reports the steps a test plays, from a thread of its own.
class CFakeTour : public Lumora::CPreviewTourExternal
{
public:
    // The handle identifies this tour in the steps it reports. LiveTourTest gives the first tour
    // of a test 5000 and the second 5001, and a step carrying another handle counts as another
    // window's tour.
    explicit CFakeTour(int nHandle)
        : m_nHandle(nHandle)
    {
    }
    // Observers are kept in a real CObserverList, so TearDown can check that the window has
    // unregistered itself.
    bool RegisterObserver(Orvex::IObserver* p) override { return m_observers.Register(p); }
    bool UnRegisterObserver(Orvex::IObserver* p) override { return m_observers.UnRegister(p); }
    // Only stores the group so that a test can read back the cells, channels and values the window
    // handed over. It always reports success.
    int SetVideoGroup(const Lumora::VideoGroup& group) override
    {
        m_videoGroup = group;
        return 0;
    }
    int SetViewGroup(const Lumora::ViewGroup& group) override
    {
        m_viewGroup = group;
        return 0;
    }
    // Runs only when m_nStartResult is 0. A test that sets it to -1 models a host refusal: the
    // state stays Idle and -1 is passed back to the window.
    int StartTour() override
    {
        if (m_nStartResult == 0)
            m_nState = State_Running;
        return m_nStartResult;
    }
    // Counts every stop and always returns to Idle. A test reads m_nStops to tell that a replaced
    // or closed tour was stopped exactly once.
    int StopTour() override
    {
        ++m_nStops;
        m_nState = State_Idle;
        return 0;
    }
    int GetState() const override { return m_nState; }
    int GetObjectHandle() const override { return m_nHandle; }

    // Notifies the observers from a separate thread, joined at once, so the window sees the step
    // off the GUI thread. Delivering posted meta-calls and processing events afterwards means any
    // queued handling of the step has run by the time Step returns.
    void Step(const std::shared_ptr<CPreviewTourParam>& pParam)
    {
        std::thread thread([this, pParam] { m_observers.Notify(pParam); });
        thread.join();
        // The window's handling of the step is queued to this, the GUI thread.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QApplication::processEvents();
    }

    const int m_nHandle;
    Orvex::CObserverList m_observers;
    Lumora::VideoGroup m_videoGroup;
    Lumora::ViewGroup m_viewGroup;
    int m_nState = State_Idle;
    // The value StartTour returns; 0 means the tour starts.
    int m_nStartResult = 0;
    int m_nStops = 0;
};

// Fixture that routes the fake preview service's tour creation and destruction through the fakes
// below and keeps every tour made.
class LiveTourTest : public LiveWndTest
{
protected:
    void SetUp() override
    {
        LiveWndTest::SetUp();
        m_services.m_preview.m_fnCreateTour = [this]() -> Lumora::CPreviewTourExternal* {
            // The vector owns every tour, so its pointers stay valid even after the window has
            // handed a tour back.
            m_vecTour.push_back(std::make_unique<CFakeTour>(5000 + static_cast<int>(m_vecTour.size())));
            return m_vecTour.back().get();
        };
        // Records the pointer but frees nothing, so TearDown can count how often each tour was
        // handed back.
        m_services.m_preview.m_fnDestroyTour = [this](Lumora::CPreviewTourExternal* pTour) {
            m_vecDestroyed.push_back(pTour);
        };
    }
    // After the base teardown, checks that each tour made was destroyed exactly once and no longer
    // has the window among its observers. This holds even for a tour whose start was refused.
    void TearDown() override
    {
        LiveWndTest::TearDown();
        for (const auto& pTour : m_vecTour) {
            EXPECT_TRUE(std::count(m_vecDestroyed.begin(), m_vecDestroyed.end(), pTour.get()) == 1)
                << "every tour made is handed back once";
            EXPECT_EQ(pTour->m_observers.Contains(m_pWnd), false);
        }
    }
    // The cast is sound because both factories used by these tests only make CFakeTour.
    CFakeTour* Tour() const { return static_cast<CFakeTour*>(m_pWnd->GetTour()); }

    std::vector<std::unique_ptr<CFakeTour>> m_vecTour;
    std::vector<Lumora::CPreviewTourExternal*> m_vecDestroyed;
};

TEST_F(LiveTourTest, AChannelTourClosesTheCellsAndHandsTheGroupToTheHost)
{
    ASSERT_EQ(Open("C1", 0), 0);
    ASSERT_EQ(Open("C2", 5), 0);
    // The two trailing values reach the tour unchanged as nValueA (7) and nValueB (2). The group
    // covers 16 cells starting at cell 0, not just the cells that were open.
    ASSERT_EQ(m_pWnd->StartChannelTour({"C1", "C2", "C3"}, 7, 2), 0);
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->pPreview, nullptr) << "every cell closes before a tour";
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(5)->pPreview, nullptr);
    ASSERT_NE(Tour(), nullptr);
    EXPECT_TRUE(m_pWnd->IsTourRunning());
    EXPECT_TRUE(Tour()->m_observers.Contains(m_pWnd));
    const Lumora::VideoGroup& group = Tour()->m_videoGroup;
    EXPECT_EQ(group.vecWnd.size(), 16u) << "cells 0 .. division-1";
    EXPECT_EQ(group.vecWnd.front(), 0);
    EXPECT_EQ(group.vecChannelId, (std::vector<std::string>{"C1", "C2", "C3"}));
    EXPECT_EQ(group.nValueA, 7);
    EXPECT_EQ(group.nValueB, 2);

    // A new tour replaces the old one without reporting a stop.
    QSignalSpy spyStopped(m_pWnd, SIGNAL(sgnTourStopped()));
    // Starting a second tour stops the old one once and makes a new object, but emits no
    // sgnTourStopped.
    CFakeTour* pOld = Tour();
    ASSERT_EQ(m_pWnd->StartChannelTour({"C4"}, 1, 1), 0);
    EXPECT_EQ(pOld->m_nStops, 1);
    EXPECT_NE(Tour(), pOld);
    EXPECT_EQ(spyStopped.count(), 0);

    m_pWnd->StopTour();
    EXPECT_EQ(spyStopped.count(), 1);
    EXPECT_EQ(m_pWnd->GetTour(), nullptr);
    m_pWnd->StopTour(); // nothing to stop
    EXPECT_EQ(spyStopped.count(), 1);
}

// The error codes differ by kind and by call: an empty channel list gives -4, an empty view list
// gives -1, and a missing tour factory gives -3 for channels but -1 for views. Each failure posts
// exactly one notice.
TEST_F(LiveTourTest, StartsThatCannotRun)
{
    QSignalSpy spyNotice(&Notices(), SIGNAL(SignalNotificationAdded(QString)));
    EXPECT_EQ(m_pWnd->StartChannelTour({}, 5, 1), -4);
    EXPECT_EQ(m_pWnd->StartViewTour({}, 5), -1);
    ASSERT_EQ(spyNotice.count(), 2);
    EXPECT_EQ(spyNotice.at(0).at(0).toString(), "No channel for tour.");
    EXPECT_EQ(spyNotice.at(1).at(0).toString(), "No view for tour.");
    EXPECT_TRUE(m_vecTour.empty());

    // A running tour stays when an empty view list is given.
    ASSERT_EQ(m_pWnd->StartChannelTour({"C1"}, 5, 1), 0);
    CFakeTour* pRunning = Tour();
    // An empty view list is rejected before the running channel tour is touched, so that tour
    // stays current and running.
    EXPECT_EQ(m_pWnd->StartViewTour({}, 5), -1);
    EXPECT_EQ(Tour(), pRunning);
    EXPECT_EQ(pRunning->m_nState, Lumora::CPreviewTourExternal::State_Running);

    // No tour from the preview service.
    m_services.m_preview.m_fnCreateTour = nullptr;
    spyNotice.clear();
    EXPECT_EQ(m_pWnd->StartChannelTour({"C1"}, 5, 1), -3);
    EXPECT_EQ(m_pWnd->StartViewTour({"V1"}, 5), -1);
    ASSERT_EQ(spyNotice.count(), 2);
    EXPECT_EQ(spyNotice.at(0).at(0).toString(), "Lack of Preview Plug-in!");
    EXPECT_EQ(m_pWnd->GetTour(), nullptr);
}

TEST_F(LiveTourTest, AToursRefusalIsNoStart)
{
    // The tour is made, but its start is refused. TearDown still expects the window to hand this
    // tour back, even though the window does not keep it.
    m_services.m_preview.m_fnCreateTour = [this]() -> Lumora::CPreviewTourExternal* {
        m_vecTour.push_back(std::make_unique<CFakeTour>(6000));
        m_vecTour.back()->m_nStartResult = -1;
        return m_vecTour.back().get();
    };
    EXPECT_EQ(m_pWnd->StartChannelTour({"C1"}, 5, 1), -1);
    EXPECT_EQ(m_pWnd->GetTour(), nullptr);
    EXPECT_FALSE(m_pWnd->IsTourRunning());
}

TEST_F(LiveTourTest, ViewToursLookTheViewsUp)
{
    // Knows only V1 and V2; any other code fails the lookup and is left out of the group.
    m_pWnd->SetTourViewLookup([](const QString& strCode, Lumora::TourView_t& view) {
        if (strCode != "V1" && strCode != "V2")
            return false;
        view.strCode = strCode.toStdString();
        view.nSplit = 4;
        view.mapCell[0] = {"C1", 1};
        return true;
    });
    // The call returns 0 before the views are known, so the test waits for the tour to run. The
    // unknown "gone" is dropped, leaving V2 at index 1.
    ASSERT_EQ(m_pWnd->StartViewTour({"V1", "gone", "V2"}, 9), 0);
    ASSERT_TRUE(PyrandelTest::WaitFor([&] { return m_pWnd->IsTourRunning(); }));
    ASSERT_EQ(Tour()->m_viewGroup.vecView.size(), 2u) << "a view the directory does not know is left out";
    EXPECT_EQ(Tour()->m_viewGroup.vecView[1].strCode, "V2");
    EXPECT_EQ(Tour()->m_viewGroup.nValue, 9);

    // None of the views known: no tour runs, and the operator and the page are told.
    QSignalSpy spyNotice(&Notices(), SIGNAL(SignalNotificationAdded(QString)));
    QSignalSpy spyStopped(m_pWnd, SIGNAL(sgnTourStopped()));
    // Even with no known view the start returns 0. The failure surfaces later as sgnTourStopped,
    // no current tour and one notice.
    ASSERT_EQ(m_pWnd->StartViewTour({"gone"}, 9), 0);
    ASSERT_TRUE(PyrandelTest::WaitFor([&] { return spyStopped.count() > 0; }));
    EXPECT_EQ(m_pWnd->GetTour(), nullptr);
    EXPECT_FALSE(m_pWnd->IsTourRunning());
    ASSERT_EQ(spyNotice.count(), 1);
    EXPECT_EQ(spyNotice.at(0).at(0).toString(), "Failed to start the view tour.");
}

// A view's lookup asks the platform: it runs on the thread pool while the GUI thread goes on, and a window
// closed before the views are known neither starts a tour nor touches what is gone.
TEST_F(LiveTourTest, ViewsAreLookedUpOffTheGuiThreadAndAWindowClosedMeanwhileIsSafe)
{
    // The gate is shared through a shared_ptr, so a lookup still blocked after its window is gone
    // touches only memory it co-owns. bOnGuiThread is sticky: once set, it stays true.
    struct SGate
    {
        std::mutex mutex;
        std::condition_variable cv;
        bool bOpen = false;
        std::atomic<int> nLookups{0};
        std::atomic<bool> bOnGuiThread{false};
    };
    auto pGate = std::make_shared<SGate>();
    // Each lookup records whether it ran on the GUI thread, counts itself, then blocks until the
    // gate opens or 10 seconds pass. Only then does it fill in a four-way view.
    const auto Lookup = [pGate](const QString& strCode, Lumora::TourView_t& view) {
        pGate->bOnGuiThread = pGate->bOnGuiThread || QThread::currentThread() == qApp->thread();
        ++pGate->nLookups;
        std::unique_lock<std::mutex> lock(pGate->mutex);
        // Bounded: a lookup on the GUI thread must fail the test, not hang it.
        pGate->cv.wait_for(lock, std::chrono::seconds(10), [&] { return pGate->bOpen; });
        view.strCode = strCode.toStdString();
        view.nSplit = 4;
        view.mapCell[0] = {"C1", 1};
        return true;
    };
    // The flag is set under the mutex before notifying, so a lookup between its predicate check
    // and its wait cannot miss the opening.
    const auto Open = [pGate] {
        {
            std::lock_guard<std::mutex> lock(pGate->mutex);
            pGate->bOpen = true;
        }
        pGate->cv.notify_all();
    };

    m_pWnd->SetTourViewLookup(Lookup);
    // Had the lookups run on the GUI thread, this call would have blocked for up to 10 seconds per
    // view and set bOnGuiThread.
    ASSERT_EQ(m_pWnd->StartViewTour({"V1", "V2"}, 9), 0);
    EXPECT_FALSE(pGate->bOnGuiThread) << "the GUI thread waited for the view's lookup";
    EXPECT_FALSE(m_pWnd->IsTourRunning()) << "a tour without its views runs";
    Open();
    ASSERT_TRUE(PyrandelTest::WaitFor([&] { return m_pWnd->IsTourRunning(); }));
    EXPECT_EQ(Tour()->m_viewGroup.vecView.size(), 2u);
    EXPECT_FALSE(pGate->bOnGuiThread);

    // A second window closes while its lookup is held.
    pGate->bOpen = false;
    const size_t nToursBefore = m_vecTour.size();
    auto* pOther = NewWindow();
    pOther->SetTourViewLookup(Lookup);
    const int nLookupsBefore = pGate->nLookups;
    ASSERT_EQ(pOther->StartViewTour({"V3"}, 9), 0);
    // Waiting until the count rises makes sure the lookup is in progress before the window is
    // closed.
    ASSERT_TRUE(PyrandelTest::WaitFor([&] { return pGate->nLookups > nLookupsBefore; }));
    pOther->Uninit();
    Open(); // the lookup ends after its window let go of it
    delete pOther;
    Deliver();
    // The second window did create one tour, but it never ran and never received a view.
    ASSERT_EQ(m_vecTour.size(), nToursBefore + 1);
    EXPECT_NE(m_vecTour.back()->m_nState, Lumora::CPreviewTourExternal::State_Running);
    EXPECT_TRUE(m_vecTour.back()->m_viewGroup.vecView.empty()) << "a closed window's tour got its views";
}

TEST_F(LiveTourTest, StepsOfTheOwnTourAreRelayed)
{
    // Registers the map under the spelling the signal uses, so QSignalSpy can queue and hold the
    // argument.
    qRegisterMetaType<std::map<int, Lvw::WndChannel_Info_t>>("std::map<int,Lvw::WndChannel_Info_t>");
    ASSERT_EQ(m_pWnd->StartChannelTour({"C1", "C2"}, 5, 1), 0);
    CFakeTour* pTour = Tour();
    QSignalSpy spyOpen(m_pWnd, SIGNAL(sgnTourOpenWnd(std::map<int, Lvw::WndChannel_Info_t>, QString)));
    QSignalSpy spyClose(m_pWnd, SIGNAL(sgnTourCloseVecWnd(std::vector<int>, QString, bool)));
    QSignalSpy spyChange(m_pWnd, SIGNAL(sgnTourChangeWnd(Lvw::Change_WndInfo_t, QString)));

    // Opens cell 0 on C1 with stream type 2 and cell 3 on C2 with stream type 1, both for view V7.
    auto open = std::make_shared<CPreviewTourParam>(CPreviewTourParam::Event_OpenWnd, pTour->m_nHandle);
    open->SetWndInfo({{0, {"C1", 2}}, {3, {"C2", 1}}});
    open->SetCodeView("V7");
    pTour->Step(open);
    auto close = std::make_shared<CPreviewTourParam>(CPreviewTourParam::Event_CloseWnd, pTour->m_nHandle);
    close->SetWndSerialNo({3});
    close->SetWakeup(true);
    pTour->Step(close);
    auto change = std::make_shared<CPreviewTourParam>(CPreviewTourParam::Event_ChangeWnd, pTour->m_nHandle);
    Lvw::Change_WndInfo_t info;
    info.nWnd = 0;
    info.strNewChannelId = "C2";
    change->SetChangeWndInfo(info);
    pTour->Step(change);
    // Event 9 is none of the three handled steps, so it raises no signal.
    pTour->Step(std::make_shared<CPreviewTourParam>(9, pTour->m_nHandle)); // unknown: ignored
    // Another window's tour: nothing here.
    auto foreign = std::make_shared<CPreviewTourParam>(CPreviewTourParam::Event_OpenWnd, pTour->m_nHandle + 77);
    pTour->Step(foreign);

    ASSERT_EQ(spyOpen.count(), 1);
    const auto mapWnd = spyOpen.at(0).at(0).value<std::map<int, Lvw::WndChannel_Info_t>>();
    ASSERT_EQ(mapWnd.size(), 2u);
    EXPECT_EQ(mapWnd.at(0).strChannelId, "C1");
    EXPECT_EQ(mapWnd.at(0).nStreamType, 2);
    // The relayed entry for cell 3 carries index 3, although only the channel and stream type were
    // given for it.
    EXPECT_EQ(mapWnd.at(3).nWndIndex, 3);
    EXPECT_EQ(spyOpen.at(0).at(1).toString(), "V7");
    ASSERT_EQ(spyClose.count(), 1);
    EXPECT_EQ(spyClose.at(0).at(0).value<std::vector<int>>(), std::vector<int>{3});
    EXPECT_TRUE(spyClose.at(0).at(2).toBool());
    ASSERT_EQ(spyChange.count(), 1);
    EXPECT_EQ(spyChange.at(0).at(0).value<Lvw::Change_WndInfo_t>().strNewChannelId, "C2");
}

// Closing the window stops its tour once, reports the stop and drops the tour.
TEST_F(LiveTourTest, UninitStopsARunningTour)
{
    ASSERT_EQ(m_pWnd->StartChannelTour({"C1"}, 5, 1), 0);
    CFakeTour* pTour = Tour();
    QSignalSpy spyStopped(m_pWnd, SIGNAL(sgnTourStopped()));
    m_pWnd->Uninit();
    EXPECT_EQ(pTour->m_nStops, 1);
    EXPECT_EQ(spyStopped.count(), 1);
    EXPECT_EQ(m_pWnd->GetTour(), nullptr);
}

// ---- intelligent-video overlays ----

class LiveIvsTest : public LiveWndTest
{
protected:
    // Only the SetIVS calls journalled against preview1001, the preview of the cell these tests
    // play.
    std::vector<std::string> IvsCalls() const
    {
        return m_services.m_journal.EntriesStartingWith({"preview1001.SetIVS"});
    }
    // Opening, then the stream-result and first-stream events, brings the cell to playing.
    void Playing(int nWnd)
    {
        ASSERT_EQ(Open("C1", nWnd), 0);
        Play(nWnd, Event::Event_GetStreamResult, 0);
        Play(nWnd, Event::Event_FirstStreamOccur, 0);
    }
};

TEST_F(LiveIvsTest, TogglingAPlayingCellShowsThenHides)
{
    Playing(2);
    // Each step starts from a cleared journal and expects exactly one SetIVSShowFlag call. The
    // first argument is 1 for rules and 2 for objects. SwitchIvsObjShow stores 5 yet sends 1; the
    // next SetIvsObj treats 5 as "not 1" and sets 1.
    const struct
    {
        const char* szName;
        std::function<int()> fnCall;
        int nRule;
        int nObj;
        const char* szCall;
    } steps[] = {
        {"rules on", [this] { return m_pWnd->SetIvsRule(2); }, 1, 0, "preview1001.SetIVSShowFlag:1,1"},
        {"rules off", [this] { return m_pWnd->SetIvsRule(2); }, 0, 0, "preview1001.SetIVSShowFlag:1,0"},
        {"objects on", [this] { return m_pWnd->SetIvsObj(2); }, 0, 1, "preview1001.SetIVSShowFlag:2,1"},
        {"objects set to 5", [this] { return m_pWnd->SwitchIvsObjShow(2, 5); }, 0, 5, "preview1001.SetIVSShowFlag:2,1"},
        {"a flag other than 1 toggles to shown", [this] { return m_pWnd->SetIvsObj(2); }, 0, 1,
         "preview1001.SetIVSShowFlag:2,1"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.szName);
        m_services.m_journal.Clear();
        EXPECT_EQ(step.fnCall(), 0);
        EXPECT_EQ(m_pWnd->GetLiveWndInfo(2)->nIvsRuleShow, step.nRule);
        EXPECT_EQ(m_pWnd->GetLiveWndInfo(2)->nIvsObjShow, step.nObj);
        EXPECT_EQ(IvsCalls(), std::vector<std::string>{step.szCall});
    }
    // The flags go with the stream.
    m_pWnd->CloseVideoByWId(2, 0);
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(2)->nIvsObjShow, 0);
}

TEST_F(LiveIvsTest, CellsThatCannotShowOverlays)
{
    PyrandelTest::CLogReader log;
    ASSERT_EQ(Open("C1", 1), 0); // requesting, not playing
    m_services.m_journal.Clear();
    // -1 resolves to the selected cell 0, which has no stream, so it fails with -4 like cell 9.
    // Index 64 is past the last cell, 63. A cell still requesting its stream fails with -1 and
    // logs nothing.
    const struct
    {
        const char* szName;
        std::function<int()> fnCall;
        int nResult;
        const char* szLog; // empty: no error line
    } cases[] = {
        {"-1 is the selected cell (0, empty)", [this] { return m_pWnd->SetIvsRule(-1); }, -4,
         "SetIvsRule:0 windinfo NULL"},
        {"cell beyond 63", [this] { return m_pWnd->SetIvsObj(64); }, -1, "SetIvsObj:64 out of index"},
        {"cell without a stream", [this] { return m_pWnd->SetIvsRule(9); }, -4, "SetIvsRule:9 windinfo NULL"},
        {"a requesting cell", [this] { return m_pWnd->SetIvsRule(1); }, -1, ""},
        {"setting out of range", [this] { return m_pWnd->SwitchIvsRuleShow(-3, 1); }, -1,
         "SwitchIvsRuleShow(-3==>1):out of index"},
        {"setting a cell without a stream", [this] { return m_pWnd->SwitchIvsObjShow(9, 0); }, -1,
         "SwitchIvsObjShow(9==>0):wndinfo NULL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        EXPECT_EQ(c.fnCall(), c.nResult);
        // An empty text skips the log check; it does not assert that no line was written.
        if (*c.szLog) {
            EXPECT_TRUE(log.Text().contains(c.szLog)) << log.Text().toStdString();
        }
    }
    // After the clear, no case may have reached any preview.
    EXPECT_TRUE(m_services.m_journal.EntriesStartingWith({"preview"}).empty()) << "nothing asked of a preview";
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(1)->nIvsRuleShow, 0);
}

TEST_F(LiveIvsTest, TheFirstDataParsedAppliesTheLocalSetting)
{
    // For each local setting, the first parsed data stores the stream's manufacturer. It then sets
    // both flags to the setting and sends the rule flag (1) before the object flag (2) to the
    // cell's own preview handle.
    for (int nSetting : {1, 0}) {
        SCOPED_TRACE(nSetting);
        m_services.m_localConfig.m_video.m_nIvsShow = nSetting;
        ASSERT_EQ(Open("C1", 0), 0);
        const int nHandle = m_pWnd->GetLiveWndInfo(0)->nObjectHandle;
        m_services.m_journal.Clear();
        Play(0, Event::Event_FirstDataParse, 0, [](Lumora::CPreviewParam& param) { param.SetStreamManufacture(4); });
        EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->nStreamManufacture, 4);
        EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->nIvsRuleShow, nSetting);
        EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->nIvsObjShow, nSetting);
        const std::string strPrefix = "preview" + std::to_string(nHandle) + ".SetIVSShowFlag:";
        EXPECT_EQ(m_services.m_journal.EntriesStartingWith({strPrefix}),
                  (std::vector<std::string>{strPrefix + "1," + std::to_string(nSetting),
                                            strPrefix + "2," + std::to_string(nSetting)}));
        // Closing cell 0 lets the next pass open it afresh.
        m_pWnd->CloseVideoByWId(0, 0);
    }
    // Without a video configuration nothing is switched.
    m_services.m_localConfig.m_bVideoConfig = false;
    EXPECT_EQ(m_pWnd->ApplyIvsConfig(0), -4);
}

} // namespace
