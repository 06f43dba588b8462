// The host PTZ service against the simulator's PTZ cameras and against a platform that does not answer.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <fstream>

#include <QTemporaryDir>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "CHostileHttpServer.h"
#include "CPlatformFixture.h"
#include "mekan/CPtzParam.h"
#include "mekan/CPtzService.h"
#include "orvex/IObserver.h"

using namespace PyrandelTest;

namespace {

constexpr const char* kPtzChannel = "1000001$1$0$0";   // Gate A thermal, a PTZ camera
constexpr const char* kFixedChannel = "1000003$1$0$0"; // Lobby thermal dual 1, no PTZ

// Keeps every PTZ notification with the thread it came on.
class CPtzRecorder : public Orvex::IObserver
{
public:
    // Only CPtzParam notifications of Business_DeviceFunction are kept, but every call's thread id
    // is recorded. Threads therefore also covers notifications that were dropped. notify_all runs
    // under the lock and wakes any WaitFor.
    void NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam) override
    {
        auto pPtz = std::dynamic_pointer_cast<Mekan::CPtzParam>(pParam);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (pPtz && pPtz->GetBusiness() == Orvex::Business_DeviceFunction)
            m_vecParam.push_back(pPtz);
        m_vecThread.push_back(std::this_thread::get_id());
        m_cv.notify_all();
    }
    // The first notification of nEvent with sequence nSeq (0: any), waiting up to a minute.
    std::shared_ptr<Mekan::CPtzParam> WaitFor(int nEvent, int nSeq = 0)
    {
        // The predicate rescans the whole list on each wake and overwrites pFound on every match,
        // so with several matches the latest recorded one is returned. After 60 s without a match
        // the result is null.
        std::unique_lock<std::mutex> lock(m_mutex);
        std::shared_ptr<Mekan::CPtzParam> pFound;
        m_cv.wait_for(lock, std::chrono::seconds(60), [&] {
            for (const auto& pParam : m_vecParam)
                if (pParam->GetEventType() == nEvent && (nSeq == 0 || pParam->GetSeq() == nSeq))
                    pFound = pParam;
            return pFound != nullptr;
        });
        return pFound;
    }
    // Returns a copy taken under the lock, so callers can iterate while notifications keep
    // arriving on other threads.
    std::vector<std::shared_ptr<Mekan::CPtzParam>> Params()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vecParam;
    }
    std::vector<std::thread::id> Threads()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vecThread;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::shared_ptr<Mekan::CPtzParam>> m_vecParam;
    std::vector<std::thread::id> m_vecThread;
};

class PtzServiceTest : public CPlatformFixture
{
protected:
    // Each test gets a plain-HTTP simulator (StartSim(true) with enable=0) and a logged-in
    // session. The provider lambda reads m_pSession when it is called. The recorder is registered
    // before any request, so no notification can be missed.
    void SetUp() override
    {
        CPlatformFixture::SetUp();
        StartSim(true);
        WriteLocalcfg("[Https]\nenable=0\n");
        m_pSession = LoggedInSession();
        m_service.SetSessionProvider([this] { return m_pSession; });
        m_service.RegisterObserver(&m_recorder);
    }
    void TearDown() override
    {
        // The recorder is unregistered before the fixture's own teardown runs.
        m_service.UnRegisterObserver(&m_recorder);
        CPlatformFixture::TearDown();
    }

    // The simulator's view of the camera: {"pan","tilt","zoom","moving"}.
    Json::Value Position(const std::string& strChannel = kPtzChannel) const
    {
        // Queries the simulator's /sim/ptz endpoint directly with httplib, bypassing the session.
        // The channel is percent-encoded because it contains '$'. On a failed or non-200 request
        // the result is a null value, so "moving" reads false and "pan" reads 0.
        httplib::Client client("127.0.0.1", m_sim.Port());
        const auto res = client.Get(("/sim/ptz?channel=" + Orvex::CPlatformSession::PercentEncode(strChannel)).c_str());
        Json::Value body;
        if (res && res->status == 200)
            Json::Reader().parse(res->body, body);
        return body["cameras"][0];
    }
    template <class Pred>
    bool WaitUntil(Pred pred) const
    {
        // Polls every 20 ms for up to 60 s, then evaluates pred once more, so the return value is
        // the final reading rather than the loop's.
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!pred() && std::chrono::steady_clock::now() < tEnd)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return pred();
    }

    std::shared_ptr<Orvex::CPlatformSession> m_pSession;
    Mekan::CPtzService m_service;
    CPtzRecorder m_recorder;
};

TEST_F(PtzServiceTest, AStartMovesTheCameraAndAStopHoldsIt)
{
    const double dPan0 = Position()["pan"].asDouble();
    const int nSeq = m_service.PtzDirection(kPtzChannel, Mekan::Direction_Right, false, 4, std::string());
    EXPECT_GT(nSeq, 0);
    ASSERT_TRUE(WaitUntil([&] { return Position()["moving"].asBool(); }));
    // The pan must grow by more than 1.0 from its starting value before the stop is sent.
    ASSERT_TRUE(WaitUntil([&] { return Position()["pan"].asDouble() > dPan0 + 1.0; }));
    EXPECT_GT(m_service.PtzDirection(kPtzChannel, Mekan::Direction_Right, true, 4, std::string()), nSeq);
    ASSERT_TRUE(WaitUntil([&] { return !Position()["moving"].asBool(); }));
    const double dStopped = Position()["pan"].asDouble();
    // Stopped means stopped: a second reading after the simulator's clock moved on is the same.
    const Json::Value later = Position();
    EXPECT_DOUBLE_EQ(later["pan"].asDouble(), dStopped);
    EXPECT_TRUE(m_recorder.Params().empty()) << "a success is not notified";

    // Zoom in and out through the lens operations.
    m_service.PtzControl(kPtzChannel, Mekan::Ptz_Operator_ZoomIn, false, 8, std::string());
    // Zooming in is started, must lift the zoom above 1.2, and is then stopped the same way as a
    // direction.
    ASSERT_TRUE(WaitUntil([&] { return Position()["zoom"].asDouble() > 1.2; }));
    m_service.PtzControl(kPtzChannel, Mekan::Ptz_Operator_ZoomIn, true, 8, std::string());
    ASSERT_TRUE(WaitUntil([&] { return !Position()["moving"].asBool(); }));
}

TEST_F(PtzServiceTest, RefusalsReachTheObserversOnTheServiceThreadWithTheirSequence)
{
    struct Case
    {
        const char* szChannel;
        int nExpected;
    };
    // A fixed camera must be refused with 1403 and an unknown channel with 1404. Each failure
    // carries the requested direction in GetParam, the channel, and GetEnable false for a first
    // refusal.
    for (const Case& c : {Case{kFixedChannel, 1403}, Case{"no-such-channel", 1404}}) {
        SCOPED_TRACE(c.szChannel);
        const int nSeq = m_service.PtzDirection(c.szChannel, Mekan::Direction_LeftDown, false, 4, std::string());
        ASSERT_GT(nSeq, 0);
        const auto pFail = m_recorder.WaitFor(Mekan::CPtzParam::Event_PtzSiteFail, nSeq);
        ASSERT_TRUE(pFail);
        EXPECT_EQ(pFail->GetEventResult(), c.nExpected);
        EXPECT_EQ(pFail->GetParam(), Mekan::Direction_LeftDown);
        EXPECT_EQ(pFail->GetCameraId(), c.szChannel);
        EXPECT_FALSE(pFail->GetEnable()) << "the first failure is to be shown";
    }
    // Every notification, kept or not, must have arrived on a thread other than the test's.
    for (const std::thread::id& id : m_recorder.Threads())
        EXPECT_NE(id, std::this_thread::get_id());

    // The same refusal again at once is marked as a repeat; a lens refusal never reads as a direction.
    const int nAgain = m_service.PtzDirection(kFixedChannel, Mekan::Direction_LeftDown, true, 4, std::string());
    const auto pAgain = m_recorder.WaitFor(Mekan::CPtzParam::Event_PtzSiteFail, nAgain);
    ASSERT_TRUE(pAgain);
    EXPECT_TRUE(pAgain->GetEnable());
    const int nZoom = m_service.PtzControl(kFixedChannel, Mekan::Ptz_Operator_ZoomOut, false, 4, std::string());
    const auto pZoom = m_recorder.WaitFor(Mekan::CPtzParam::Event_PtzSiteFail, nZoom);
    ASSERT_TRUE(pZoom);
    // A lens refusal reports the operator offset by kControlParamBase, so ZoomOut arrives as
    // kControlParamBase + 3 and cannot be read as a direction value.
    EXPECT_EQ(pZoom->GetParam(), Mekan::CPtzParam::kControlParamBase + 3);
}

TEST_F(PtzServiceTest, BadValuesAreRefusedAtOnceAndSendNothing)
{
    // Each call is refused synchronously with a result of 0 or less: empty channel, direction 0 or
    // 9, speed 0 or 9, operator 1, and preset -1. The camera never starting to move shows that
    // nothing reached the simulator.
    EXPECT_LE(m_service.PtzDirection("", Mekan::Direction_Up, false, 4, std::string()), 0);
    EXPECT_LE(m_service.PtzDirection(kPtzChannel, Mekan::Direction_e(0), false, 4, std::string()), 0);
    EXPECT_LE(m_service.PtzDirection(kPtzChannel, Mekan::Direction_e(9), false, 4, std::string()), 0);
    EXPECT_LE(m_service.PtzDirection(kPtzChannel, Mekan::Direction_Up, false, 0, std::string()), 0);
    EXPECT_LE(m_service.PtzDirection(kPtzChannel, Mekan::Direction_Up, false, 9, std::string()), 0);
    EXPECT_LE(m_service.PtzControl(kPtzChannel, Mekan::Ptz_Operator_e(1), false, 4, std::string()), 0);
    EXPECT_LE(m_service.GotoPrePoint(kPtzChannel, -1), 0);
    EXPECT_FALSE(Position()["moving"].asBool());
}

TEST_F(PtzServiceTest, PresetsAreListedKeptAndReached)
{
    // The list notification echoes window 5 and the channel, and it carries a guard preset
    // numbered 0 or above.
    const int nQuery = m_service.QueryPrePoints(5, kPtzChannel);
    const auto pList = m_recorder.WaitFor(Mekan::CPtzParam::Event_PrePointList, nQuery);
    ASSERT_TRUE(pList);
    EXPECT_EQ(pList->GetEventResult(), 0);
    EXPECT_EQ(pList->GetWndNo(), 5);
    EXPECT_EQ(pList->GetCameraId(), kPtzChannel);
    EXPECT_GE(pList->GetGuard().nNumber, 0);
    const size_t nBefore = pList->GetPrePoints().size();

    // Move, keep the position as a preset, move away, go back to it.
    m_service.PtzDirection(kPtzChannel, Mekan::Direction_Up, false, 8, std::string());
    ASSERT_TRUE(WaitUntil([&] { return Position()["tilt"].asDouble() > 5.0; }));
    m_service.PtzDirection(kPtzChannel, Mekan::Direction_Up, true, 8, std::string());
    ASSERT_TRUE(WaitUntil([&] { return !Position()["moving"].asBool(); }));
    const double dTiltKept = Position()["tilt"].asDouble();
    // The add result carries the new preset number in GetParam. A list notification with the same
    // sequence nAdd follows; it must hold one more preset than before, with "Gate" last.
    const int nAdd = m_service.AddPrePoint(5, kPtzChannel, "Gate");
    const auto pAdded = m_recorder.WaitFor(Mekan::CPtzParam::Event_PrePointResult, nAdd);
    ASSERT_TRUE(pAdded);
    ASSERT_EQ(pAdded->GetEventResult(), 0);
    const int nNumber = pAdded->GetParam();
    EXPECT_GT(nNumber, 0);
    ASSERT_TRUE(WaitUntil([&] {
        for (const auto& pParam : m_recorder.Params())
            if (pParam->GetEventType() == Mekan::CPtzParam::Event_PrePointList && pParam->GetSeq() == nAdd)
                return pParam->GetPrePoints().size() == nBefore + 1 && pParam->GetPrePoints().back().strName == "Gate";
        return false;
    }));

    // Going to the guard must lower the tilt by more than 1.0. Returning to the new preset must
    // restore the kept tilt to within 0.01.
    m_service.GotoPrePoint(kPtzChannel, pList->GetGuard().nNumber);
    ASSERT_TRUE(WaitUntil([&] { return Position()["tilt"].asDouble() < dTiltKept - 1.0; }));
    const int nGoto = m_service.GotoPrePoint(kPtzChannel, nNumber);
    const auto pReached = m_recorder.WaitFor(Mekan::CPtzParam::Event_PrePointResult, nGoto);
    ASSERT_TRUE(pReached);
    EXPECT_EQ(pReached->GetEventResult(), 0);
    EXPECT_NEAR(Position()["tilt"].asDouble(), dTiltKept, 0.01);

    // Preset 200 is unknown and answered with 1404. Presets on the fixed camera are answered with
    // 1403 and an empty list.
    const int nUnknown = m_service.GotoPrePoint(kPtzChannel, 200);
    const auto pUnknown = m_recorder.WaitFor(Mekan::CPtzParam::Event_PrePointResult, nUnknown);
    ASSERT_TRUE(pUnknown);
    EXPECT_EQ(pUnknown->GetEventResult(), 1404);
    const int nFixed = m_service.QueryPrePoints(1, kFixedChannel);
    const auto pFixed = m_recorder.WaitFor(Mekan::CPtzParam::Event_PrePointList, nFixed);
    ASSERT_TRUE(pFixed);
    EXPECT_EQ(pFixed->GetEventResult(), 1403);
    EXPECT_TRUE(pFixed->GetPrePoints().empty());
}

// A platform that takes the login and then never answers a PTZ request.
TEST(PtzServiceSilentPlatform, RequestsTimeOutAndAStormKeepsOnlyTheLatestWish)
{
    // The server grants the login with a token but holds every PTZ answer for 120000 ms, so PTZ
    // requests can only end by the client giving up.
    CHostileHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetAnswer("/videoService/accounts/authorize",
                     CHostileHttpServer::Json(CHostileHttpServer::LoginBody("silent-token")));
    CHostileHttpServer::Answer silence = CHostileHttpServer::Json(CHostileHttpServer::Envelope(1000, "success"));
    silence.nHoldMs = 120000;
    server.SetAnswer("/videoService/ptz", silence);
    QTemporaryDir work;
    {
        std::ofstream ini(work.path().toStdString() + "/Localcfg.ini");
        ini << "[Https]\nenable=0\n";
    }
    Orvex::CPlatformSession::Options options;
    options.strWorkDir = work.path().toStdString();
    auto pSession = Orvex::CPlatformSession::Create(server.Address(), options);
    ASSERT_EQ(pSession->Login("admin", "admin123"), Orvex::Platform_Ok);

    Mekan::CPtzService service;
    service.SetSessionProvider([pSession] { return pSession; });
    CPtzRecorder recorder;
    service.RegisterObserver(&recorder);
    const int nFirst = service.PtzControl(kPtzChannel, Mekan::Ptz_Operator_ZoomIn, false, 4, std::string());
    // Two requests means the login plus the first zoom. Polling runs up to 3000 × 10 ms = 30 s.
    ASSERT_TRUE([&] { // the first request is on the wire, held by the platform
        for (int i = 0; i < 3000 && server.RequestCount() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return server.RequestCount() == 2;
    }());
    int nLast = 0;
    // Fifty more zooms are sent while the first is held, and only the last (i == 49) is a stop.
    // All of them collapse into one queued entry for the channel.
    for (int i = 0; i < 50; ++i)
        nLast = service.PtzControl(kPtzChannel, Mekan::Ptz_Operator_ZoomIn, i == 49, 4, std::string());
    EXPECT_EQ(service.PendingCount(), 1u) << "queued movements of one channel replace each other";

    const auto pTimedOut = recorder.WaitFor(Mekan::CPtzParam::Event_PtzSiteFail, nFirst);
    ASSERT_TRUE(pTimedOut);
    // The held request fails with the negated Platform_NoAnswer as its result.
    EXPECT_EQ(pTimedOut->GetEventResult(), -Orvex::Platform_NoAnswer);
    ASSERT_TRUE(recorder.WaitFor(Mekan::CPtzParam::Event_PtzSiteFail, nLast));
    const std::vector<CHostileHttpServer::Request> requests = server.Requests();
    // Exactly three requests reached the server: the login, the first zoom, and the single queued
    // request, which must be the final stop.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests.back().strBody.find("\"stop\":true"), std::string::npos) << "the stop went out";
    service.UnRegisterObserver(&recorder);
    server.Stop();
}

} // namespace
