// The host's platform session against a platform that misbehaves on purpose: every exchange keeps a
// deadline, a stopping watchdog is never held by a stuck exchange, and no platform value with a line break
// reaches a request header.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "CHostileHttpServer.h"
#include "CPlatformFixture.h"
#include "CRecordingObserver.h"
#include "idrel/CLoginManager.h"
#include "idrel/CLoginParam.h"
#include "orvex/CHttpTransport.h"
#include "orvex/CPlatformSession.h"

namespace {

using PyrandelTest::CHostileHttpServer;
using Clock = std::chrono::steady_clock;

const char* const kAuthorizePath = "/videoService/accounts/authorize";
const char* const kTreePath = "/videoService/devices/tree";
// Far below the time the misbehaving answers take (a minute and more), far above the deadlines under test
// even on a loaded machine.
const long long kMustEndWithinMs = 20000;

long long MsSince(Clock::time_point tpStart)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - tpStart).count();
}

// Trickled a byte every 100 ms: the headers alone take half a minute.
CHostileHttpServer::Answer Trickled(const std::string& strBody)
{
    CHostileHttpServer::Answer answer = CHostileHttpServer::Json(strBody);
    answer.headers.emplace_back("X-Padding", std::string(300, 'p'));
    return CHostileHttpServer::Trickled(answer, 100);
}

class HostilePlatform : public PyrandelTest::CPlatformFixture
{
protected:
    void SetUp() override
    {
        CPlatformFixture::SetUp();
        ASSERT_TRUE(m_server.Start());
        WriteLocalcfg("[Https]\nenable=0\n");
    }
    void TearDown() override
    {
        m_server.Stop();
        CPlatformFixture::TearDown();
    }

    std::shared_ptr<Orvex::CPlatformSession> Session(int nConnectMs, int nReadMs) const
    {
        Orvex::CPlatformSession::Options options = SessionOptions();
        options.nConnectTimeoutMs = nConnectMs;
        options.nReadTimeoutMs = nReadMs;
        return Orvex::CPlatformSession::Create(m_server.Address(), options);
    }

    CHostileHttpServer m_server;
};

TEST_F(HostilePlatform, LoginRefusesAnswersWithoutAUsableToken)
{
    struct Case
    {
        const char* szName;
        std::string strBody;
        int nExpected;
        const char* szMessage; // part of the sentence for the user
    };
    const Case cases[] = {
        {"plainToken", CHostileHttpServer::LoginBody("tok-1.a_b"), Orvex::Platform_Ok, "Logged in"},
        {"lineFeed", CHostileHttpServer::LoginBody("tok\nX-Injected: 1"), Orvex::Platform_UnsafeToken, "line break"},
        {"carriageReturnLineFeed", CHostileHttpServer::LoginBody("tok\r\n\r\nGET /evil HTTP/1.1"),
         Orvex::Platform_UnsafeToken, "line break"},
        {"carriageReturnAlone", CHostileHttpServer::LoginBody("tok\rX"), Orvex::Platform_UnsafeToken, "line break"},
        {"nul", CHostileHttpServer::LoginBody(std::string("tok\0X", 5)), Orvex::Platform_UnsafeToken, "line break"},
        {"emptyToken", CHostileHttpServer::LoginBody(""), Orvex::Platform_NoToken, "sent no token"},
        {"noTokenMember", CHostileHttpServer::Envelope(1000, "ok", "{\"userId\":\"1\"}"), Orvex::Platform_NoToken,
         "sent no token"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        m_server.SetAnswer(kAuthorizePath, CHostileHttpServer::Json(c.strBody));
        m_server.SetAnswer(kTreePath, CHostileHttpServer::Json(CHostileHttpServer::Envelope(1000, "ok", "{}")));
        m_server.ClearRequests();
        auto pSession = Session(5000, 15000);
        std::string strMessage;
        EXPECT_EQ(pSession->Login("admin", "admin123", &strMessage), c.nExpected);
        EXPECT_NE(strMessage.find(c.szMessage), std::string::npos) << strMessage;
        EXPECT_EQ(pSession->IsLoggedIn(), c.nExpected == Orvex::Platform_Ok);

        // A refused token is never sent: later requests go out without one or not at all.
        pSession->Request("GET", kTreePath);
        for (const CHostileHttpServer::Request& request : m_server.Requests()) {
            EXPECT_EQ(request.strRaw.find("X-Injected"), std::string::npos);
            EXPECT_EQ(request.strRaw.find("/evil"), std::string::npos);
        }
        if (c.nExpected != Orvex::Platform_Ok) {
            EXPECT_EQ(m_server.RequestCount(), 1u);
            EXPECT_NE(LogText().find(strMessage), std::string::npos);
        } else {
            ASSERT_EQ(m_server.RequestCount(), 2u);
            EXPECT_EQ(m_server.Requests()[1].Header("X-Subject-Token"), "tok-1.a_b");
        }
    }
}

TEST_F(HostilePlatform, EveryExchangeEndsAtItsDeadlineWhenTheAnswerTrickles)
{
    m_server.SetAnswer(kAuthorizePath, Trickled(CHostileHttpServer::LoginBody("tok")));
    m_server.SetAnswer(kTreePath, Trickled(CHostileHttpServer::Envelope(1000, "ok", "{\"devices\":[]}")));
    // Each wait for data may last 3 s: the trickled bytes all come in time, only the deadline can end them.
    auto pSession = Session(2000, 3000);

    const Clock::time_point tpLogin = Clock::now();
    std::string strMessage;
    EXPECT_EQ(pSession->Login("admin", "admin123", &strMessage), Orvex::Platform_NoAnswer);
    EXPECT_LT(MsSince(tpLogin), kMustEndWithinMs);
    EXPECT_NE(strMessage.find("did not answer completely"), std::string::npos) << strMessage;

    // A request with a time-out of its own ends at that time-out.
    m_server.SetAnswer(kAuthorizePath, CHostileHttpServer::Json(CHostileHttpServer::LoginBody("tok")));
    ASSERT_EQ(pSession->Login("admin", "admin123"), Orvex::Platform_Ok);
    const Clock::time_point tpRequest = Clock::now();
    const Orvex::PlatformReply reply = pSession->Request("GET", kTreePath, {}, std::string(), true, 1500);
    EXPECT_EQ(reply.nError, Orvex::Platform_NoAnswer);
    EXPECT_GE(MsSince(tpRequest), 1400);
    EXPECT_LT(MsSince(tpRequest), kMustEndWithinMs);
}

TEST_F(HostilePlatform, StoppingTheWatchdogIsNotHeldByAStuckProbe)
{
    m_server.SetAnswer(kAuthorizePath, CHostileHttpServer::Json(CHostileHttpServer::LoginBody("tok")));
    CHostileHttpServer::Answer held = CHostileHttpServer::Json(CHostileHttpServer::Envelope(1000, "ok", "{}"));
    held.nHoldMs = 600000;
    m_server.SetAnswer(kTreePath, held);
    // Long time-outs, as a slow site may need: without a way to cut the probe, stopping would wait them out.
    auto pSession = Session(5000, 90000);
    ASSERT_EQ(pSession->Login("admin", "admin123"), Orvex::Platform_Ok);
    PyrandelTest::CRecordingObserver observer;
    auto pLogin = std::make_unique<Idrel::CLoginManager>(pSession, 50);
    ASSERT_TRUE(pLogin->RegisterObserver(&observer));
    pLogin->StartWatchdog();
    const Clock::time_point tpGiveUp = Clock::now() + std::chrono::seconds(60);
    while (m_server.RequestCount() < 2 && Clock::now() < tpGiveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(m_server.RequestCount(), 2u); // the login and the probe now held

    const Clock::time_point tpStop = Clock::now();
    pLogin->StopWatchdog();
    EXPECT_LT(MsSince(tpStop), kMustEndWithinMs);
    // A probe cut by the stop says nothing about the platform.
    EXPECT_TRUE(pLogin->IsConnected());
    EXPECT_TRUE(observer.Events(Orvex::Business_Login, Idrel::CLoginParam::Event_Disconnect).empty());
    pLogin->UnRegisterObserver(&observer);
}

TEST_F(HostilePlatform, HeaderValuesWithLineBreaksAreNeverWritten)
{
    Orvex::CHttpTransport::Settings settings;
    settings.strHost = "127.0.0.1";
    settings.nPort = m_server.Port();
    settings.bHttps = false;
    Orvex::CHttpTransport transport(settings);
    const char* const values[] = {"a\r\nX-Injected: 1", "a\nX-Injected: 1", "a\rX", "a\0b"};
    for (const char* szValue : values) {
        const std::string strValue = szValue == values[3] ? std::string("a\0b", 3) : std::string(szValue);
        const Orvex::PlatformReply reply = transport.Send("GET", kTreePath, {{"X-Subject-Token", strValue}},
                                                          std::string(), "application/json");
        EXPECT_EQ(reply.nError, Orvex::Platform_Failed);
        EXPECT_NE(reply.strMessage.find("line break"), std::string::npos) << reply.strMessage;
    }
    EXPECT_EQ(m_server.RequestCount(), 0u);
    EXPECT_TRUE(
        transport.Send("GET", kTreePath, {{"X-Subject-Token", "fine"}}, std::string(), "application/json").HasAnswer());
    EXPECT_EQ(m_server.RequestCount(), 1u);
}

} // namespace

namespace {

struct ClientRun
{
    int nExit = -1;
    std::string strOutput;
};

// The client program logging in to strServer from strWorkDir; it ends on its own after a refused login.
ClientRun RunClient(const std::string& strServer, const std::string& strWorkDir)
{
    const char* szBin = std::getenv("PYRANDEL_BIN_DIR");
    const std::string strCommand = "QT_QPA_PLATFORM=offscreen PYRANDEL_PASSWORD=admin123 timeout 120 '"
                                   + std::string(szBin != nullptr ? szBin : ".") + "/pyrandel-client' --server "
                                   + strServer + " --user admin --workdir '" + strWorkDir + "' --quit-after 1 2>&1";
    ClientRun run;
    FILE* pPipe = ::popen(strCommand.c_str(), "r");
    if (pPipe == nullptr)
        return run;
    char buffer[4096];
    size_t nRead = 0;
    while ((nRead = std::fread(buffer, 1, sizeof(buffer), pPipe)) > 0)
        run.strOutput.append(buffer, nRead);
    const int nStatus = ::pclose(pPipe);
    run.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    return run;
}

} // namespace

TEST_F(HostilePlatform, ClientExitsWithItsOwnCodeWhenTheLoginAnswerHasNoUsableToken)
{
    struct Case
    {
        const char* szName;
        std::string strBody;
        int nExit;
        const char* szMessage;
    };
    const Case cases[] = {
        {"noToken", CHostileHttpServer::Envelope(1000, "ok", "{\"userId\":\"1\"}"), 6, "sent no token"},
        {"tokenWithLineBreak", CHostileHttpServer::LoginBody("tok\r\nX-Injected: 1"), 7, "line break"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        m_server.SetAnswer(kAuthorizePath, CHostileHttpServer::Json(c.strBody));
        const ClientRun run = RunClient(m_server.Address(), WorkDir());
        EXPECT_EQ(run.nExit, c.nExit) << run.strOutput;
        EXPECT_NE(run.strOutput.find(c.szMessage), std::string::npos) << run.strOutput;
    }
}
