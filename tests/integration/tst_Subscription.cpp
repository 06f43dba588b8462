// The page's long poll against a scripted event center: the exact poll request, message-id bookkeeping, and
// recovery from bad answers.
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

#include "WaitFor.h"
#include "kvl/Json.h"
#include "orvex/CHostServices.h"
#include "orvex/CInterfaceSetManager.h"
#include "ui/QPyrandelCtrl.h"

namespace {

using PyrandelTest::WaitFor;

const char kToken[] = "tok/+= x";
const char kUserId[] = "u 1&2";

// A platform that logs in anyone and answers polls from a script (or "nothing new" when the script is empty).
class CScriptedPlatform
{
public:
    struct Poll
    {
        std::string strTarget;
        std::string strMsgId;
        std::string strUserCode;
        std::string strToken;
        std::string strContentType;
    };

    CScriptedPlatform()
    {
        m_server.Post("/videoService/accounts/authorize", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(R"({"code":1000,"desc":"ok","data":{"token":")") + kToken +
                                R"(","userId":")" + kUserId + R"(","userName":"admin"}})",
                            "application/json;charset=UTF-8");
        });
        m_server.Get("/videoService/devices/tree", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"code":1000,"desc":"ok","data":{"devices":[]}})", "application/json");
        });
        m_server.Get("/videoService/eventCenter/messages/subscribeAddress",
                     [this](const httplib::Request&, httplib::Response& res) {
                         const std::string strAddress = "127.0.0.1:" + std::to_string(m_nPort);
                         res.set_content(R"({"code":1000,"desc":"ok","data":{"subscribeAddress":")" + strAddress +
                                             R"(","imageAddress":"http://)" + strAddress + R"("}})",
                                         "application/json");
                     });
        m_server.Get("/videoService/eventCenter/messages/subscribe", [this](const httplib::Request& req, httplib::Response& res) {
            const int nInFlight = ++m_nInFlight;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_nMaxInFlight = std::max(m_nMaxInFlight, nInFlight);
            }
            Poll poll{req.target, req.get_param_value("msgId"), req.get_param_value("userCode"),
                      req.get_header_value("X-Subject-Token"), req.get_header_value("Content-Type")};
            std::string strBody;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_vecPoll.push_back(poll);
                if (!m_listScript.empty()) {
                    strBody = m_listScript.front();
                    m_listScript.pop_front();
                }
            }
            if (strBody.empty()) {
                // Nothing new: hold briefly like a real event center, then echo the message id.
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                const std::string strNext = poll.strMsgId.empty() || poll.strMsgId == "-1" ? "0" : poll.strMsgId;
                strBody = R"({"nextMsgId":)" + strNext + R"(,"totalCount":0,"results":[]})";
            }
            res.set_content(strBody, "application/json");
            --m_nInFlight;
        });
        m_nPort = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~CScriptedPlatform()
    {
        m_server.stop();
        m_thread.join();
    }

    void Script(const std::string& strBody)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_listScript.push_back(strBody);
    }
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
    httplib::Server m_server;
    std::thread m_thread;
    int m_nPort = 0;
    std::mutex m_mutex;
    std::deque<std::string> m_listScript;
    std::vector<Poll> m_vecPoll;
    std::atomic<int> m_nInFlight{0};
    int m_nMaxInFlight = 0;
};

std::string Results(const std::vector<std::string>& vecAlarm, int nNext)
{
    Json::Value root;
    root["nextMsgId"] = nNext;
    root["totalCount"] = static_cast<int>(vecAlarm.size());
    root["results"] = Json::Value(Json::arrayValue);
    for (const std::string& strAlarm : vecAlarm)
        root["results"].append(strAlarm);
    Json::StreamWriterBuilder builder;
    return Json::writeString(builder, root);
}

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

class SubscriptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_strOldDir = QDir::currentPath();
        QDir::setCurrent(m_work.path());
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

    CScriptedPlatform m_platform;
    QTemporaryDir m_work;
    QString m_strOldDir;
    std::unique_ptr<Orvex::CHostServices> m_pServices;
    Orvex::CInterfaceSetManager m_registry;
    PyrandelUI::QPyrandelCtrl* m_pPage = nullptr;
};

} // namespace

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
    m_platform.Script(Results({}, 5));
    m_platform.Script("{{{ not json");
    m_platform.Script(R"({"totalCount":0,"results":[]})");
    m_platform.Script(Results({AlarmText("A-1", "15771", "Gate \"N\" \\ 1"), AlarmText("A-2", "5130", "x"),
                               AlarmText("A-3", "5129", "y")},
                              8));
    StartPage();
    ASSERT_TRUE(WaitFor([&] { return m_pPage->GetMsgId() == 8; }));
    ASSERT_TRUE(WaitFor([&] { return m_platform.Polls().size() >= 6; }));

    std::vector<std::string> vecMsgId;
    for (const auto& poll : m_platform.Polls())
        vecMsgId.push_back(poll.strMsgId);
    vecMsgId.resize(6);
    // -1, then 5 until a good answer moves it on (the malformed and the incomplete answers change nothing).
    EXPECT_EQ(vecMsgId, std::vector<std::string>({"-1", "5", "5", "5", "8", "8"}));
    ASSERT_NE(m_pPage->FindAlarm("A-1"), nullptr);
    EXPECT_EQ(m_pPage->FindAlarm("A-1")->strDeviceName, "Gate \"N\" \\ 1");
    EXPECT_NE(m_pPage->FindAlarm("A-3"), nullptr);
    EXPECT_EQ(m_pPage->FindAlarm("A-2"), nullptr);
}

TEST_F(SubscriptionTest, OnePollAtATime)
{
    StartPage();
    ASSERT_TRUE(WaitFor([&] { return m_platform.Polls().size() >= 8; }));
    // The 500 ms tick keeps firing while a poll is held; it must never start a second one.
    EXPECT_EQ(m_platform.MaxInFlight(), 1);
    // Each poll carries the id the previous answer gave: with "nothing new" answers, 0 after the first.
    const auto polls = m_platform.Polls();
    for (size_t i = 1; i < polls.size(); ++i)
        EXPECT_EQ(polls[i].strMsgId, "0") << i;
}
