// Rights, operation log and remote recording of the host services against the simulated platform.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <httplib.h>
#include <json/json.h>

#include "CPlatformFixture.h"
#include "WaitFor.h"
#include "idrel/CUserManager.h"
#include "mekan/CDeviceFunctionManager.h"
#include "mekan/CDeviceFunctionParam.h"
#include "orvex/IObserver.h"
#include "orvex/PlatformReply.h"

namespace {

using Mekan::CDeviceFunctionParam;

// Keeps every device-function result with the thread it came on.
class CDeviceFunctionObserver : public Orvex::IObserver
{
public:
    // One device-function result as the observer saw it; idThread records the thread
    // NotifyObserver ran on, which the tests compare with the test thread.
    struct Result
    {
        int nEvent = 0;
        int nResult = 0;
        std::string strChannel;
        int nStream = 0;
        std::thread::id idThread;
    };

    void NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam) override
    {
        // Parameters of another kind or another business are ignored, so the vector holds only
        // device-function results.
        auto pResult = std::dynamic_pointer_cast<CDeviceFunctionParam>(pParam);
        if (!pResult || pParam->GetBusiness() != Orvex::Business_DeviceFunction)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecResult.push_back({pResult->GetEventType(), pResult->GetEventResult(), pResult->GetChannelId(),
                               pResult->GetStreamType(), std::this_thread::get_id()});
        // Wakes WaitFor, which checks the count again under the same mutex.
        m_cv.notify_all();
    }
    // The first nCount results; fewer when they did not come within a minute.
    std::vector<Result> WaitFor(size_t nCount)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate form returns as soon as the count is reached, or after 60 seconds; the
        // whole vector is returned, so it may hold more than nCount results as well as fewer.
        m_cv.wait_for(lock, std::chrono::seconds(60), [&] { return m_vecResult.size() >= nCount; });
        return m_vecResult;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Result> m_vecResult;
};

class CellServicesPlatformTest : public PyrandelTest::CPlatformFixture
{
protected:
    // Every test here talks HTTP to the simulator, and Localcfg.ini has HTTPS switched off to
    // match, so no certificate is involved.
    void SetUp() override
    {
        CPlatformFixture::SetUp();
        StartSim(true);
        WriteLocalcfg("[Https]\nenable=0\n");
    }

    std::shared_ptr<Orvex::CPlatformSession> SessionOf(const char* szUser, const char* szPassword)
    {
        auto pSession = NewSession();
        std::string strMessage;
        // A failed login is reported without ending the test, and the session is returned anyway.
        EXPECT_EQ(pSession->Login(szUser, szPassword, &strMessage), Orvex::Platform_Ok) << strMessage;
        return pSession;
    }
    // GET on the simulator's control endpoints.
    Json::Value Sim(const std::string& strPath)
    {
        httplib::Client client("127.0.0.1", m_sim.Port());
        const auto res = client.Get(strPath.c_str());
        Json::Value value;
        if (res) {
            Json::CharReaderBuilder builder;
            std::istringstream stream(res->body);
            Json::parseFromStream(builder, stream, &value, nullptr);
        }
        return value;
    }
    std::string FirstChannel()
    {
        // A session of its own is logged in only to read the device tree; an empty tree gives an
        // empty string, which the caller asserts against.
        const Orvex::PlatformReply reply = SessionOf(kUser, kPassword)->Request("GET", "/videoService/devices/tree");
        return reply.GetData()["devices"][0]["channels"][0]["code"].asString();
    }
};

TEST_F(CellServicesPlatformTest, RightsPerAccount)
{
    struct SCase
    {
        const char* m_szUser;
        const char* m_szPassword;
        bool m_bLocalRecord;
    };
    // Both accounts have vsl_002002 and the videoex sub-service; only admin has vsl_002005.
    for (const SCase& row : {SCase{"admin", "admin123", true}, SCase{"operator", "operator123", false}}) {
        Idrel::CUserManager user(SessionOf(row.m_szUser, row.m_szPassword), 60000);
        Idrel::CLoginManager* pLogin = user.GetLoginManagerImpl();
        pLogin->StartRights();
        // StartRights fetches in the background, so the checks wait until the rights are known.
        ASSERT_TRUE(PyrandelTest::WaitFor([&] { return pLogin->AreRightsKnown(); })) << row.m_szUser;
        EXPECT_EQ(pLogin->GetMenuRightExist("vsl_002005"), row.m_bLocalRecord) << row.m_szUser;
        EXPECT_TRUE(pLogin->GetMenuRightExist("vsl_002002")) << row.m_szUser;
        // QuerySubServiceExist answers 0 for a known sub-service and -1 for an unknown one.
        EXPECT_EQ(pLogin->QuerySubServiceExist("videoex"), 0) << row.m_szUser;
        EXPECT_EQ(pLogin->QuerySubServiceExist("no-such-service"), -1) << row.m_szUser;
        std::vector<Idrel::MenuRight_t> vecRight;
        // GetMenuRight returns the rights of videoex in a fixed order; the second entry's id and
        // code are checked.
        ASSERT_EQ(pLogin->GetMenuRight("videoex", vecRight), 0) << row.m_szUser;
        ASSERT_EQ(vecRight.size(), 2u);
        EXPECT_EQ(vecRight[1].llId, 154003008);
        EXPECT_EQ(vecRight[1].strCode, "003008");
    }
}

TEST_F(CellServicesPlatformTest, RightsOfAnUnreachablePlatformAreNotHeldAndNotAskedEveryTime)
{
    auto pSession = SessionOf(kUser, kPassword);
    Idrel::CUserManager user(pSession, 60000);
    // The login succeeds first and only then does the platform go away, so it is the rights
    // request that fails, not the login.
    m_sim.Stop();
    Idrel::CLoginManager* pLogin = user.GetLoginManagerImpl();
    pLogin->StartRights();
    ASSERT_TRUE(PyrandelTest::WaitFor(
        [&] { return LogText().find("the user's rights could not be read") != std::string::npos; }));
    // A snapshot of the log after the first failure; the final comparison checks that the
    // questions below added no line, so they made no new request.
    const std::string strAfterFirst = LogText();
    EXPECT_FALSE(pLogin->GetMenuRightExist("vsl_002005"));
    EXPECT_FALSE(pLogin->AreRightsKnown());
    // Within the retry pause the questions answer from what is known, without another request.
    EXPECT_EQ(pLogin->QuerySubServiceExist("vsl"), -1);
    std::vector<Idrel::MenuRight_t> vecRight;
    EXPECT_EQ(pLogin->GetMenuRight("vsl", vecRight), -1);
    EXPECT_EQ(LogText(), strAfterFirst);
}

TEST_F(CellServicesPlatformTest, OperationLogReachesThePlatformInOrder)
{
    {
        Idrel::CUserManager user(SessionOf("operator", "operator123"), 60000);
        EXPECT_EQ(user.UpdateExternalLog(u8"local record(Gate/北门),Start Time:20240101 10:00:00", 17, "PyrandelUI"),
                  0);
        EXPECT_EQ(user.UpdateExternalLog("Add view node", 2, "PyrandelUI"), 0);
        // An invalid UTF-8 byte still returns 0; the text of entries[2] shows it arrives with
        // U+FFFD in its place.
        EXPECT_EQ(user.UpdateExternalLog("bad \xff byte", 3, "PyrandelUI"), 0);
        // A null or empty text returns -1 and is not sent, which is why the platform holds three
        // entries and not five.
        EXPECT_EQ(user.UpdateExternalLog(nullptr, 4, "PyrandelUI"), -1);
        EXPECT_EQ(user.UpdateExternalLog("", 5, "PyrandelUI"), -1);
        // Entries go in the background: wait until the platform holds all three.
        EXPECT_TRUE(PyrandelTest::WaitFor([&] { return Sim("/sim/operationLog")["entries"].size() >= 3; }));
    }
    const Json::Value entries = Sim("/sim/operationLog")["entries"];
    // Exactly three, even after the wait: a fourth would mean a refused entry was sent after all.
    ASSERT_EQ(entries.size(), 3u) << entries.toStyledString();
    EXPECT_EQ(entries[0]["type"].asInt(), 17);
    EXPECT_EQ(entries[0]["text"].asString(), u8"local record(Gate/北门),Start Time:20240101 10:00:00");
    EXPECT_EQ(entries[0]["module"].asString(), "PyrandelUI");
    // userName is not passed to UpdateExternalLog; it is the operator account the session logged
    // in with.
    EXPECT_EQ(entries[0]["userName"].asString(), "operator");
    EXPECT_EQ(entries[1]["type"].asInt(), 2);
    EXPECT_EQ(entries[2]["text"].asString(), u8"bad \uFFFD byte"); // repaired, still sent
    const std::string strLog = LogText();
    // The null text of type 4 leaves a log line naming its type.
    EXPECT_NE(strLog.find("operation log entry of type 4 not written"), std::string::npos) << strLog;
}

TEST_F(CellServicesPlatformTest, RemoteRecordResultsComeAsEventsFromTheServiceThread)
{
    // The channel is taken from the simulator's tree, so the record calls address a channel the
    // platform knows.
    const std::string strChannel = FirstChannel();
    ASSERT_FALSE(strChannel.empty());
    Mekan::CDeviceFunctionManager manager(SessionOf(kUser, kPassword));
    CDeviceFunctionObserver observer;
    ASSERT_TRUE(manager.RegisterObserver(&observer));
    Mekan::CDeviceFunctionExternal* pFunction = manager.GetDeviceFunctionExternal();
    ASSERT_NE(pFunction, nullptr);

    // Each call returns straight away, and its outcome arrives later as an event through the
    // observer, in call order.
    EXPECT_EQ(pFunction->StartRecord(strChannel, 1, 43200, "", "PyrandelUI"), 0);
    EXPECT_EQ(pFunction->StartRecord(strChannel, 1, 43200, "", "PyrandelUI"), 0); // already recording
    EXPECT_EQ(pFunction->StopRecord(strChannel, 1, false, "PyrandelUI"), 0);
    EXPECT_EQ(pFunction->StopRecord("PyrandelUI", strChannel, 1, 0), 0); // nothing to stop any more
    EXPECT_EQ(pFunction->StartRecord("no-such-channel", 2, 60, "", "PyrandelUI"), 0);
    // Stream 7 and, below, an empty channel return -1 without reaching the platform, yet each
    // still produces an event.
    EXPECT_EQ(pFunction->StartRecord(strChannel, 7, 60, "", "PyrandelUI"), -1); // refused here, still answered
    EXPECT_EQ(pFunction->StopRecord("", 1, false, "PyrandelUI"), -1);

    struct SExpected
    {
        int nEvent;
        int nResult;
        int nStream;
    };
    // One entry for each of the seven calls above, in order: the repeated start gives 1409, the
    // second stop gives kResultNotRecording, the unknown channel gives 1404 from the platform, and
    // the two calls refused locally give 1400.
    const SExpected expected[] = {
        {CDeviceFunctionParam::kEventRecordStart, 0, 1},
        {CDeviceFunctionParam::kEventRecordStart, 1409, 1},
        {CDeviceFunctionParam::kEventRecordStop, 0, 1},
        {CDeviceFunctionParam::kEventRecordStop, CDeviceFunctionParam::kResultNotRecording, 1},
        {CDeviceFunctionParam::kEventRecordStart, 1404, 2},
        {CDeviceFunctionParam::kEventRecordStart, 1400, 7},
        {CDeviceFunctionParam::kEventRecordStop, 1400, 1},
    };
    const auto results = observer.WaitFor(std::size(expected));
    ASSERT_EQ(results.size(), std::size(expected));
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].nEvent, expected[i].nEvent) << i;
        EXPECT_EQ(results[i].nResult, expected[i].nResult) << i;
        EXPECT_EQ(results[i].nStream, expected[i].nStream) << i;
        // Every event must come from a thread other than the test thread.
        EXPECT_NE(results[i].idThread, std::this_thread::get_id()) << i;
    }
    EXPECT_EQ(results[0].strChannel, strChannel);
    EXPECT_EQ(results[4].strChannel, "no-such-channel");
    const Json::Value history = Sim("/sim/deviceRecords")["history"];
    // The device saw four: the unknown channel stopped at the platform, the two refused here never left.
    EXPECT_EQ(history.size(), 4u) << history.toStyledString();
    // The observer is declared after the manager and is destroyed first, so it is unregistered
    // before it goes out of scope.
    manager.UnRegisterObserver(&observer);
}

TEST_F(CellServicesPlatformTest, RemoteRecordOfAnUnreachablePlatformEndsWithNoAnswer)
{
    Mekan::CDeviceFunctionManager manager(SessionOf(kUser, kPassword));
    CDeviceFunctionObserver observer;
    ASSERT_TRUE(manager.RegisterObserver(&observer));
    // Stopping the simulator after login makes the record request itself fail.
    m_sim.Stop();
    EXPECT_EQ(manager.GetDeviceFunctionExternal()->StartRecord("ch", 1, 60, "", "PyrandelUI"), 0);
    const auto results = observer.WaitFor(1);
    ASSERT_EQ(results.size(), 1u);
    // The start still returned 0; its one event carries kResultNoAnswer.
    EXPECT_EQ(results[0].nResult, CDeviceFunctionParam::kResultNoAnswer);
    manager.UnRegisterObserver(&observer);
}

TEST(DeviceFunctionManager, WithoutSessionThereIsNoDeviceFunction)
{
    // A manager built without a session hands out no device-function interface.
    Mekan::CDeviceFunctionManager manager;
    EXPECT_EQ(manager.GetDeviceFunctionExternal(), nullptr);
}

// A platform reply as ResultOf receives it (transport error, HTTP status, body), with the expected
// result.
struct SReplyCase
{
    const char* m_szName;
    int nError;
    int nStatus;
    const char* m_szBody;
    int nResult;
};

class RemoteRecordResultTest : public testing::TestWithParam<SReplyCase>
{};

TEST_P(RemoteRecordResultTest, ResultOfReply)
{
    const SReplyCase& row = GetParam();
    Orvex::PlatformReply reply;
    reply.nError = row.nError;
    reply.nHttpStatus = row.nStatus;
    reply.strBody = row.m_szBody;
    Json::CharReaderBuilder builder;
    std::istringstream stream(reply.strBody);
    // bJson is true only for a non-empty body that parses as JSON, which matches what a received
    // reply would carry.
    reply.bJson = !reply.strBody.empty() && Json::parseFromStream(builder, stream, &reply.jsonBody, nullptr);
    EXPECT_EQ(Mekan::CRemoteRecordService::ResultOf(reply), row.nResult);
}

// With a JSON envelope the code decides: 1000 gives 0, and any other code is returned as it is,
// whatever the status. Without an envelope, a non-200 status is returned as it is (502), and a 200
// gives -1. An unreachable or unanswered platform gives -1.
INSTANTIATE_TEST_SUITE_P(
    Replies, RemoteRecordResultTest,
    testing::Values(SReplyCase{"success", Orvex::Platform_Ok, 200, R"({"code":1000,"desc":"ok"})", 0},
                    SReplyCase{"not_recording", Orvex::Platform_Ok, 409, R"({"code":101850,"desc":"no"})", 101850},
                    SReplyCase{"already", Orvex::Platform_Ok, 409, R"({"code":1409,"desc":"busy"})", 1409},
                    SReplyCase{"no_envelope", Orvex::Platform_Ok, 502, "Bad Gateway", 502},
                    SReplyCase{"ok_status_bad_code", Orvex::Platform_Ok, 200, R"({"code":1500})", 1500},
                    SReplyCase{"ok_status_no_envelope", Orvex::Platform_Ok, 200, "<html>", -1},
                    SReplyCase{"unreachable", Orvex::Platform_Unreachable, 0, "", -1},
                    SReplyCase{"no_answer", Orvex::Platform_NoAnswer, 0, "", -1}),
    [](const testing::TestParamInfo<SReplyCase>& param) { return std::string(param.param.m_szName); });

} // namespace
