// The page's long poll against a scripted event center: the exact poll request, message-id bookkeeping,
// recovery from bad, slow, huge and lying answers, back-off, the kept cursor, and plan requests that never
// hold up the poll.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <httplib.h>

#include "CLogReader.h"
#include "composition/CHostServices.h"
#include "WaitFor.h"
#include "idrel/CLoginParam.h"
#include "kvl/DPrintLog.h"
#include "kvl/Json.h"
#include "orvex/CInterfaceSetManager.h"
#include "ui/CAlarmStore.h"
#include "ui/CAlarmSubscription.h"
#include "ui/QPyrandelCtrl.h"

namespace {

using PyrandelTest::WaitFor;
using Clock = std::chrono::steady_clock;

// The token and the user id contain spaces and URL-reserved characters. The first-poll test
// expects the user id percent-encoded in the query (u%201%262) and the token unchanged in the
// X-Subject-Token header.
const char kToken[] = "tok/+= x";
const char kUserId[] = "u 1&2";

// A platform that logs in anyone and answers polls from a script (or "nothing new" when the script is empty).
class CScriptedPlatform
{
public:
    // One poll as the server received it: the raw target with its query, the decoded msgId and
    // userCode, the token and content-type headers, and the arrival time used to measure the waits
    // between polls.
    struct Poll
    {
        std::string strTarget;
        std::string strMsgId;
        std::string strUserCode;
        std::string strToken;
        std::string strContentType;
        Clock::time_point arrived;
    };
    // How a scripted poll is answered: a body with a status, a body dripped a byte a second, or an endless
    // body larger than any poll answer should be.
    enum Kind
    {
        Answer,
        // Answered exactly like an empty script: held for m_nHoldMs, then the msgId is echoed.
        Hold,
        Trickle,
        Huge
    };
    // A default Step is a 200 Answer with an empty body.
    struct Step
    {
        Kind kind = Answer;
        int nStatus = 200;
        std::string strBody;
    };

    // Registers the login, device tree, subscribe address, subscribe and plan handlers, binds a
    // free loopback port, and blocks until the listener thread runs. Once construction returns,
    // Port() is valid and requests are served.
    explicit CScriptedPlatform(const std::string& strUserId = kUserId)
        : m_strUserId(strUserId)
    {
        // Any credentials succeed with code 1000, the fixed token and the user id given to the
        // constructor.
        m_server.Post("/videoService/accounts/authorize", [this](const httplib::Request&, httplib::Response& res) {
            Json::Value data;
            data["token"] = kToken;
            data["userId"] = m_strUserId;
            data["userName"] = "admin";
            Json::Value root;
            root["code"] = 1000;
            root["desc"] = "ok";
            root["data"] = data;
            res.set_content(Json::writeString(Json::StreamWriterBuilder(), root), "application/json;charset=UTF-8");
        });
        m_server.Get("/videoService/devices/tree", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"code":1000,"desc":"ok","data":{"devices":[]}})", "application/json");
        });
        // Counts address requests. The answer points both the subscribe and the image address back
        // at this server, so the page's polls and picture downloads arrive here.
        m_server.Get("/videoService/eventCenter/messages/subscribeAddress",
                     [this](const httplib::Request&, httplib::Response& res) {
                         ++m_nAddressRequests;
                         const std::string strAddress = "127.0.0.1:" + std::to_string(m_nPort);
                         res.set_content(R"({"code":1000,"desc":"ok","data":{"subscribeAddress":")" + strAddress
                                             + R"(","imageAddress":"http://)" + strAddress + R"("}})",
                                         "application/json");
                     });
        // Runs on the server's worker threads. m_nInFlight counts concurrent polls and the peak is
        // stored under the mutex; OnePollAtATime uses that peak to catch a second poll sent beside
        // a held one.
        m_server.Get("/videoService/eventCenter/messages/subscribe", [this](const httplib::Request& req,
                                                                            httplib::Response& res) {
            const int nInFlight = ++m_nInFlight;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_nMaxInFlight = std::max(m_nMaxInFlight, nInFlight);
            }
            // The poll is recorded before the script is read, so failing and abandoned polls also
            // appear in Polls() with the msgId they carried.
            Poll poll{req.target,
                      req.get_param_value("msgId"),
                      req.get_param_value("userCode"),
                      req.get_header_value("X-Subject-Token"),
                      req.get_header_value("Content-Type"),
                      Clock::now()};
            Step step;
            bool bScripted = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_vecPoll.push_back(poll);
                // Each poll consumes one scripted step, in order. With the script empty, every
                // poll is treated as having nothing new.
                if (!m_listScript.empty()) {
                    step = m_listScript.front();
                    m_listScript.pop_front();
                    bScripted = true;
                }
            }
            if (!bScripted || step.kind == Hold) {
                // Nothing new: hold like a real event center, then echo the message id.
                std::this_thread::sleep_for(std::chrono::milliseconds(m_nHoldMs));
                // An empty or "-1" msgId is answered with 0; any other id is echoed. For example,
                // a poll with msgId=5 gets nextMsgId 5, so the page's cursor stays where it was.
                const std::string strNext = poll.strMsgId.empty() || poll.strMsgId == "-1" ? "0" : poll.strMsgId;
                step.strBody = R"({"nextMsgId":)" + strNext + R"(,"totalCount":0,"results":[]})";
            }
            Respond(step, res);
            --m_nInFlight;
        });
        // The plan id is taken from the path, and every request sleeps m_nPlanDelayMs before
        // answering. Id 404 gets HTTP 404. Any other id gets one linked record for channel CH-1
        // with preRecordTime 5 and recordTime 10, which is why PL-1 expects a start of 1700000000
        // - 5.
        m_server.Get(R"(/eventManage/alarm/plans/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            ++m_nPlanRequests;
            std::this_thread::sleep_for(std::chrono::milliseconds(m_nPlanDelayMs));
            if (req.matches[1] == "404") {
                res.status = 404;
                res.set_content(R"({"code":1404,"desc":"no such plan"})", "application/json");
                return;
            }
            res.set_content(
                R"({"alarmLinkedRecord":[{"code":"CH-1","vedioStream":1,"recordTime":10,"preRecordTime":5}]})",
                "application/json");
        });
        // Port 0 is never asked for: bind_to_any_port picks a free port, and the handlers above
        // read it through m_nPort.
        m_nPort = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // m_bStopping is raised before stop, so content providers still writing a trickled or huge
    // body return false and their server threads can end before the join.
    ~CScriptedPlatform()
    {
        m_bStopping = true;
        m_server.stop();
        m_thread.join();
    }

    // Shorthand for a 200 Answer with the given body.
    void Script(const std::string& strBody) { Script(Step{Answer, 200, strBody}); }
    void Script(const Step& step)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_listScript.push_back(step);
    }
    // How long a poll with nothing new is held, and how long a plan request takes.
    void SetHoldMs(int nMs) { m_nHoldMs = nMs; }
    void SetPlanDelayMs(int nMs) { m_nPlanDelayMs = nMs; }
    int AddressRequests() const { return m_nAddressRequests; }
    int PlanRequests() const { return m_nPlanRequests; }
    // Returns a copy taken under the mutex, so a test can inspect it while server threads keep
    // appending.
    std::vector<Poll> Polls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vecPoll;
    }
    int Port() const { return m_nPort; }
    int MaxInFlight()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nMaxInFlight;
    }

private:
    void Respond(const Step& step, httplib::Response& res)
    {
        // The status is set for every kind, so Trickle and Huge bodies go out with the step's
        // status, 200 by default.
        res.status = step.nStatus;
        switch (step.kind) {
        case Answer:
        case Hold: res.set_content(step.strBody, "application/json"); break;
        case Trickle:
            // One byte a second, each well inside any stall time-out, for at most a minute.
            res.set_chunked_content_provider("application/json", [this](size_t nOffset, httplib::DataSink& sink) {
                for (int i = 0; i < 10 && !m_bStopping; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (m_bStopping || nOffset >= 60)
                    return false;
                return sink.write(" ", 1);
            });
            break;
        case Huge:
            // 1 GB of whitespace, generated as it is written: a client reading it whole would fill its memory.
            res.set_content_provider(size_t(1) << 30, "application/json",
                                     [this](size_t, size_t nLength, httplib::DataSink& sink) {
                                         static const std::string strChunk(64 * 1024, ' ');
                                         if (m_bStopping)
                                             return false;
                                         return sink.write(strChunk.data(), std::min(nLength, strChunk.size()));
                                     });
            break;
        }
    }

    std::string m_strUserId;
    std::atomic<bool> m_bStopping{false};
    // A 150 ms hold keeps unscripted polls cycling quickly, and a 300 ms plan delay leaves plans
    // pending long enough to be seen.
    std::atomic<int> m_nHoldMs{150};
    std::atomic<int> m_nPlanDelayMs{300};
    std::atomic<int> m_nAddressRequests{0};
    std::atomic<int> m_nPlanRequests{0};
    httplib::Server m_server;
    std::thread m_thread;
    int m_nPort = 0;
    std::mutex m_mutex;
    std::deque<Step> m_listScript;
    std::vector<Poll> m_vecPoll;
    std::atomic<int> m_nInFlight{0};
    // Guarded by m_mutex, unlike the atomic counters above.
    int m_nMaxInFlight = 0;
};

// Builds one poll answer. The sentinel -100 means totalCount equals the number of results, so a
// test can pass a deliberately wrong count, such as 1 for 3 results, or a negative one.
std::string Results(const std::vector<std::string>& vecAlarm, int nNext, int nTotalCount = -100)
{
    Json::Value root;
    root["nextMsgId"] = nNext;
    root["totalCount"] = nTotalCount == -100 ? static_cast<int>(vecAlarm.size()) : nTotalCount;
    root["results"] = Json::Value(Json::arrayValue);
    for (const std::string& strAlarm : vecAlarm)
        root["results"].append(strAlarm);
    Json::StreamWriterBuilder builder;
    return Json::writeString(builder, root);
}

// One alarm serialised as compact JSON text, without indentation, with the same fixed date used in
// the other helpers.
std::string AlarmText(const std::string& strCode, const std::string& strType, const std::string& strDevice)
{
    Json::Value alarm;
    alarm["alarmCode"] = strCode;
    alarm["alarmType"] = strType;
    alarm["alarmDate"] = "1700000000";
    alarm["deviceName"] = strDevice;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, alarm);
}

// An alarm with plans and one linked video channel "CH-1".
std::string AlarmWithPlans(const std::string& strCode, const std::vector<int>& vecPlan)
{
    Json::Value alarm;
    alarm["alarmCode"] = strCode;
    alarm["alarmType"] = "15771";
    alarm["alarmDate"] = "1700000000";
    for (int nPlan : vecPlan)
        alarm["planIds"].append(nPlan);
    Json::Value video;
    video["channelId"] = "CH-1";
    video["streamType"] = 1;
    alarm["linkVideoChannels"].append(video);
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, alarm);
}

// The msgIds of the first nCount polls, or fewer when fewer polls arrived, so comparing vectors
// fails instead of indexing past the end.
std::vector<std::string> MsgIds(const std::vector<CScriptedPlatform::Poll>& vecPoll, size_t nCount)
{
    std::vector<std::string> vecMsgId;
    for (size_t i = 0; i < vecPoll.size() && i < nCount; ++i)
        vecMsgId.push_back(vecPoll[i].strMsgId);
    return vecMsgId;
}

// Milliseconds from the first poll's arrival to the second's; negative if the order is reversed.
long long MsBetween(const CScriptedPlatform::Poll& first, const CScriptedPlatform::Poll& second)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(second.arrived - first.arrived).count();
}

class SubscriptionTest : public ::testing::Test
{
protected:
    // Takes the user id so the parameterised test can supply odd ones. The scripted server starts
    // in the member initialiser, before SetUp.
    explicit SubscriptionTest(const std::string& strUserId = kUserId)
        : m_platform(strUserId)
    {
    }
    // Moves into the temporary folder, sends the log to a file there for CLogReader, and writes
    // Localcfg.ini with HTTPS off so the services talk plain HTTP to the scripted server. It then
    // logs in, and Start must return 0.
    void SetUp() override
    {
        m_strOldDir = QDir::currentPath();
        QDir::setCurrent(m_work.path());
        // The log of this test, in its own folder (the log reader reads it).
        kvl::DPrintLog::instance()->SetLogFile(m_work.filePath("pyrandel.log").toStdString());
        QFile ini(m_work.filePath("Localcfg.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Https]\nenable=0\n");
        ini.close();
        Orvex::CHostServices::Options options;
        options.session.strWorkDir = m_work.path().toStdString();
        m_pServices = std::make_unique<Orvex::CHostServices>(options);
        std::string strMessage;
        ASSERT_EQ(m_pServices->Start("127.0.0.1:" + std::to_string(m_platform.Port()), "admin", "pw", strMessage), 0)
            << strMessage;
    }
    // The page goes before the services stop, and the old working directory is restored last.
    void TearDown() override
    {
        if (m_pPage) {
            m_pPage->Uninit();
            delete m_pPage;
        }
        m_pServices->Stop();
        QDir::setCurrent(m_strOldDir);
    }
    void StartPage()
    {
        m_pPage = new PyrandelUI::QPyrandelCtrl(nullptr);
        m_pPage->Init(&m_registry);
    }
    // Removes the page while the services and the scripted server stay up, so a second StartPage
    // can check what survived.
    void StopPage()
    {
        m_pPage->Uninit();
        delete m_pPage;
        m_pPage = nullptr;
    }

    // Members are destroyed in reverse order, so the services go before the temporary folder and
    // the scripted server outlives both.
    CScriptedPlatform m_platform;
    QTemporaryDir m_work;
    QString m_strOldDir;
    std::unique_ptr<Orvex::CHostServices> m_pServices;
    Orvex::CInterfaceSetManager m_registry;
    PyrandelUI::QPyrandelCtrl* m_pPage = nullptr;
};

} // namespace

// Expected query: type=1, msgId=-1 for "from now on", the percent-encoded userCode, waitSec=3 and
// msgNum=64.
TEST_F(SubscriptionTest, FirstPollAsksFromNowOnWithTheSessionToken)
{
    StartPage();
    EXPECT_EQ(m_pPage->GetSubscribeIp(), "127.0.0.1");
    EXPECT_EQ(m_pPage->GetSubscribePort(), m_platform.Port());
    EXPECT_EQ(m_pPage->GetImageAddress(), QString("http://127.0.0.1:%1").arg(m_platform.Port()));
    ASSERT_TRUE(WaitFor([&] { return !m_platform.Polls().empty(); }));
    const CScriptedPlatform::Poll first = m_platform.Polls().front();
    EXPECT_EQ(first.strTarget, "/videoService/eventCenter/messages/subscribe?type=1&msgId=-1&userCode=u%201%262"
                               "&waitSec=3&msgNum=64");
    EXPECT_EQ(first.strUserCode, kUserId);
    EXPECT_EQ(first.strToken, kToken);
    EXPECT_EQ(first.strContentType, "application/json;charset=UTF-8");
}

TEST_F(SubscriptionTest, MessageIdFollowsAnswersAndBadAnswersAreSurvived)
{
    // Four answers in order: nextMsgId 5, malformed text, an answer without nextMsgId, then three
    // alarms with nextMsgId 8. Later polls are unscripted and echo 8.
    m_platform.Script(Results({}, 5));
    m_platform.Script("{{{ not json");
    m_platform.Script(R"({"totalCount":0,"results":[]})");
    m_platform.Script(Results(
        {AlarmText("A-1", "15771", "Gate \"N\" \\ 1"), AlarmText("A-2", "5130", "x"), AlarmText("A-3", "5129", "y")},
        8));
    StartPage();
    ASSERT_TRUE(WaitFor([&] { return m_pPage->GetMsgId() == 8; }));
    ASSERT_TRUE(WaitFor([&] { return m_platform.Polls().size() >= 6; }));

    std::vector<std::string> vecMsgId;
    for (const auto& poll : m_platform.Polls())
        vecMsgId.push_back(poll.strMsgId);
    // Six polls: four answer the script, the fifth carries 8, and the sixth is sent after that
    // poll's unscripted hold.
    vecMsgId.resize(6);
    // -1, then 5 until a good answer moves it on (the malformed and the incomplete answers change nothing).
    EXPECT_EQ(vecMsgId, std::vector<std::string>({"-1", "5", "5", "5", "8", "8"}));
    ASSERT_NE(m_pPage->FindAlarm("A-1"), nullptr);
    EXPECT_EQ(m_pPage->FindAlarm("A-1")->strDeviceName, "Gate \"N\" \\ 1");
    EXPECT_NE(m_pPage->FindAlarm("A-3"), nullptr);
    // Type 5130 is dropped, while 15771 and 5129 are kept.
    EXPECT_EQ(m_pPage->FindAlarm("A-2"), nullptr);
}

TEST_F(SubscriptionTest, OnePollAtATime)
{
    // Each alarm answer is followed by a held poll, and the alarm's plans answer while that poll is held,
    // which ends the poll's wait: only the one-poll guard then keeps the following tick from sending a
    // second poll beside the held one.
    m_platform.SetHoldMs(2500);
    m_platform.SetPlanDelayMs(1000);
    for (int i = 0; i < 3; ++i) {
        m_platform.Script(Results({AlarmWithPlans("OP-" + std::to_string(i), {1, 2})}, i + 1));
        m_platform.Script(CScriptedPlatform::Step{CScriptedPlatform::Hold, 200, ""});
    }
    StartPage();
    // Seven polls (three alarm answers, three holds, one more) and six plan requests (three alarms
    // with two plans each) cover all three rounds.
    ASSERT_TRUE(WaitFor([&] { return m_platform.Polls().size() >= 7 && m_platform.PlanRequests() >= 6; }));
    EXPECT_EQ(m_platform.MaxInFlight(), 1);
}

TEST_F(SubscriptionTest, PlansAnswerLaterAndAFailedPlanChangesNothing)
{
    PyrandelTest::CLogReader log;
    // Plan 404 fails and leaves PL-404 without a recording window; plan 1 sets PL-1's start to the
    // date minus preRecordTime 5.
    m_platform.Script(Results({AlarmWithPlans("PL-404", {404}), AlarmWithPlans("PL-1", {1})}, 2));
    StartPage();
    ASSERT_TRUE(WaitFor([&] { return m_pPage->FindAlarm("PL-1") != nullptr; }));
    // Both alarms of the answer are kept before any plan has answered: nothing waited for the plans.
    ASSERT_NE(m_pPage->FindAlarm("PL-404"), nullptr);
    // Both plans are still pending when the alarms appear, because every plan request sleeps 300
    // ms before it answers.
    EXPECT_EQ(m_pPage->GetAlarmStore()->GetPendingPlans(), 2);
    ASSERT_TRUE(WaitFor([&] { return m_pPage->GetAlarmStore()->GetPendingPlans() == 0; }));

    EXPECT_TRUE(m_pPage->FindAlarm("PL-404")->vecLinkVideo.at(0).strStartTime.isEmpty());
    EXPECT_EQ(m_pPage->FindAlarm("PL-1")->vecLinkVideo.at(0).strStartTime, PyrandelUI::LocalTimeText(1700000000 - 5));
    EXPECT_TRUE(log.Text().contains("Get LinkRecordInfo Failed!"));
}

TEST_F(SubscriptionTest, FailingPollsKeepTheirIdBackOffAndFindTheEventCenterAgain)
{
    PyrandelTest::CLogReader log;
    // One good answer moves the cursor to 5, then five answers fail with HTTP 500.
    m_platform.Script(Results({}, 5));
    for (int i = 0; i < 5; ++i)
        m_platform.Script(CScriptedPlatform::Step{CScriptedPlatform::Answer, 500, R"({"code":1500,"desc":"down"})"});
    StartPage();
    std::vector<bool> vecFlow;
    // The stall notice is shortened to 2 s, and every sgnAlarmFlow value is recorded in order.
    m_pPage->GetSubscription()->SetStallNoticeMs(2000);
    QObject::connect(m_pPage->GetSubscription(), &PyrandelUI::CAlarmSubscription::sgnAlarmFlow,
                     [&](bool bArriving) { vecFlow.push_back(bArriving); });
    // A long budget: the back-off waits alone add up to 500 + 1000 + 2000 + 4000 + 8000 = 15.5 s.
    ASSERT_TRUE(
        WaitFor([&] { return m_platform.Polls().size() >= 7 && !m_pPage->GetSubscription()->IsFailing(); }, 120000));

    const auto polls = m_platform.Polls();
    EXPECT_EQ(MsgIds(polls, 7), std::vector<std::string>({"-1", "5", "5", "5", "5", "5", "5"}));
    // Polls 2 to 6 failed: the waits after them double from half a second.
    const long long nWait[] = {500, 1000, 2000, 4000, 8000};
    // polls[1] to polls[5] received the five 500s, so the gap after the i-th failure is measured
    // from polls[i+1] to polls[i+2], with 50 ms of timer tolerance.
    for (int i = 0; i < 5; ++i)
        EXPECT_GE(MsBetween(polls[i + 1], polls[i + 2]), nWait[i] - 50) << "after failed poll " << i + 2;
    // After five failures in a row the address was fetched again.
    EXPECT_EQ(m_platform.AddressRequests(), 2);
    const QString strLog = log.Text();
    EXPECT_EQ(strLog.count("Alarm subscription failing"), 1);
    EXPECT_EQ(strLog.count("Alarm subscription recovered after 5 failed polls"), 1);
    // Flow is reported stopped once while the polls fail and arriving once after recovery.
    EXPECT_EQ(vecFlow, std::vector<bool>({false, true}));
}

TEST_F(SubscriptionTest, EveryResultIsKeptWhateverTotalCountSaysAndANegativeNextIdIsNotSentBack)
{
    PyrandelTest::CLogReader log;
    m_platform.Script(
        Results({AlarmText("L-1", "15771", "a"), AlarmText("L-2", "5129", "b"), AlarmText("L-3", "15771", "c")}, 3, 1));
    m_platform.Script(Results({AlarmText("L-4", "15771", "d")}, -3, -1));
    StartPage();
    ASSERT_TRUE(WaitFor([&] { return m_platform.Polls().size() >= 4; }));
    for (const char* szCode : {"L-1", "L-2", "L-3", "L-4"})
        EXPECT_NE(m_pPage->FindAlarm(szCode), nullptr) << szCode;
    // The -3 is never sent back: the cursor stays at 3.
    EXPECT_EQ(MsgIds(m_platform.Polls(), 4), std::vector<std::string>({"-1", "3", "3", "3"}));
    EXPECT_TRUE(log.Text().contains("totalCount 1 differs from its 3 results"));
}

TEST_F(SubscriptionTest, TrickledAnswerIsAbandonedAndAskedForAgain)
{
    PyrandelTest::CLogReader log;
    m_platform.Script(Results({}, 5));
    // After the first answer, the second poll gets a body dripped one byte a second for about a
    // minute.
    m_platform.Script(CScriptedPlatform::Step{CScriptedPlatform::Trickle, 200, ""});
    StartPage();
    ASSERT_TRUE(WaitFor([&] { return m_platform.Polls().size() >= 3; }));
    const auto polls = m_platform.Polls();
    EXPECT_EQ(MsgIds(polls, 3), std::vector<std::string>({"-1", "5", "5"}));
    // Given up after its wait plus the margin, well before the server would have finished dripping.
    const long long nTaken = MsBetween(polls[1], polls[2]);
    // The lower bound is the poll wait plus the margin, in milliseconds, less 50. The upper bound
    // of 55 s is below the roughly 60 s the trickle would take to finish.
    EXPECT_GE(nTaken,
              (PyrandelUI::CAlarmSubscription::kPollWaitSeconds + PyrandelUI::CAlarmSubscription::kPollMarginSeconds)
                      * 1000
                  - 50);
    EXPECT_LT(nTaken, 55000);
    EXPECT_TRUE(log.Text().contains("Alarm poll abandoned")) << qPrintable(log.Text());
}

TEST_F(SubscriptionTest, HugeAnswerIsAFailedPoll)
{
    PyrandelTest::CLogReader log;
    m_platform.Script(Results({}, 5));
    m_platform.Script(CScriptedPlatform::Step{CScriptedPlatform::Huge, 200, ""});
    StartPage();
    // A longer budget, because the huge answer is streamed before the poll fails.
    ASSERT_TRUE(WaitFor([&] { return m_platform.Polls().size() >= 3; }, 120000));
    EXPECT_EQ(MsgIds(m_platform.Polls(), 3), std::vector<std::string>({"-1", "5", "5"}));
    // On failure, only the last 2000 characters of the log are printed.
    EXPECT_TRUE(log.Text().contains("answer larger than")) << qPrintable(log.Text().right(2000));
}

TEST_F(SubscriptionTest, RestartResumesFromTheKeptCursor)
{
    // After nextMsgId 8 has been held, the restarted page's first poll must carry 8, not -1.
    m_platform.Script(Results({}, 8));
    StartPage();
    ASSERT_TRUE(WaitFor([&] { return m_pPage->GetMsgId() == 8; }));
    StopPage();
    const size_t nBefore = m_platform.Polls().size();
    StartPage();
    ASSERT_TRUE(WaitFor([&] { return m_platform.Polls().size() > nBefore; }));
    EXPECT_EQ(m_platform.Polls()[nBefore].strMsgId, "8");
}

TEST_F(SubscriptionTest, ReconnectFetchesTheAddressAgain)
{
    StartPage();
    ASSERT_TRUE(WaitFor([&] { return !m_platform.Polls().empty(); }));
    const int nBefore = m_platform.AddressRequests();
    // After these two login notifications, the page must ask for the subscribe address again.
    m_pPage->NotifyObserver(std::make_shared<Idrel::CLoginParam>(3, 0));
    m_pPage->NotifyObserver(std::make_shared<Idrel::CLoginParam>(2, 0));
    EXPECT_TRUE(WaitFor([&] { return m_platform.AddressRequests() > nBefore; }));
}

// GetParam is read in the constructor, so the scripted server is created with the odd user id
// before SetUp logs in.
class OddUserIdTest : public SubscriptionTest, public ::testing::WithParamInterface<const char*>
{
protected:
    OddUserIdTest()
        : SubscriptionTest(GetParam())
    {
    }
};

TEST_P(OddUserIdTest, UserCodeReachesTheEventCenterIntact)
{
    StartPage();
    ASSERT_TRUE(WaitFor([&] { return !m_platform.Polls().empty(); }));
    const CScriptedPlatform::Poll first = m_platform.Polls().front();
    EXPECT_EQ(first.strUserCode, GetParam());
    EXPECT_EQ(first.strMsgId, "-1");
    // The fixed end of the query must still be intact, so the user id's '&', '?' or '#' neither
    // split nor cut the query.
    EXPECT_NE(first.strTarget.find("&waitSec=3&msgNum=64"), std::string::npos) << first.strTarget;
}

// The user ids contain plus signs, an already-encoded sequence, '=', '&', '/', '?', '#', ':', a
// space and non-ASCII text.
INSTANTIATE_TEST_SUITE_P(Ids, OddUserIdTest, ::testing::Values("ops+gate", "a%2Bb=c&d", "x/y?z#1:2", "门岗 测温"));
