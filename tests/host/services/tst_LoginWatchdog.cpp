#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "CPlatformFixture.h"
#include "CRecordingObserver.h"
#include "idrel/CLoginParam.h"
#include "idrel/CUserManager.h"

namespace {

using namespace std::chrono_literals;
using PyrandelTest::CPlatformFixture;
using PyrandelTest::CRecordingObserver;

constexpr int kIntervalMs = 100;

class LoginWatchdog : public CPlatformFixture
{
protected:
    void SetUp() override
    {
        CPlatformFixture::SetUp();
        StartSim();
        TrustSimCertificate();
        m_pSession = LoggedInSession();
        m_pUserManager.reset(new Idrel::CUserManager(m_pSession, kIntervalMs));
        m_pLogin = m_pUserManager->GetLoginManagerImpl();
        ASSERT_TRUE(m_pLogin->RegisterObserver(&m_observer));
    }
    void TearDown() override
    {
        if (m_pLogin)
            m_pLogin->UnRegisterObserver(&m_observer);
        m_pUserManager.reset();
        CPlatformFixture::TearDown();
    }

    // Lets the watchdog run several more checks, so a repeated notification would show.
    void LetSeveralChecksPass() { std::this_thread::sleep_for(std::chrono::milliseconds(kIntervalMs * 8)); }

    std::shared_ptr<Orvex::CPlatformSession> m_pSession;
    std::unique_ptr<Idrel::CUserManager> m_pUserManager;
    Idrel::CLoginManager* m_pLogin = nullptr;
    CRecordingObserver m_observer;
};

TEST_F(LoginWatchdog, LossAndReturnAreEachAnnouncedOnceFromTheWatchdogThread)
{
    m_pLogin->StartWatchdog();
    EXPECT_TRUE(m_pLogin->IsConnected());
    const std::string strOldToken = m_pSession->GetToken();

    m_sim.Kill();
    ASSERT_TRUE(m_observer.WaitFor(Orvex::Business_Login, Idrel::CLoginParam::Event_Disconnect));
    EXPECT_FALSE(m_pLogin->IsConnected());
    LetSeveralChecksPass();
    auto vecLost = m_observer.Events(Orvex::Business_Login, Idrel::CLoginParam::Event_Disconnect);
    ASSERT_EQ(vecLost.size(), 1u);
    EXPECT_NE(vecLost[0].idThread, std::this_thread::get_id());
    // A check that caught the killed platform mid-way (connected, then cut during the handshake or the
    // answer) reports that instead of a refused connection; each is a loss of the platform.
    const int nLost = vecLost[0].nResult;
    EXPECT_TRUE(nLost == Orvex::Platform_Unreachable || nLost == Orvex::Platform_TlsHandshake
                || nLost == Orvex::Platform_NoAnswer)
        << nLost;
    EXPECT_TRUE(m_observer.Events(Orvex::Business_Login, Idrel::CLoginParam::Event_Reconnect).empty());

    // The simulator comes back on the same port, having forgotten every token: the session renews its own.
    QString strError;
    ASSERT_TRUE(m_sim.Restart(&strError)) << strError.toStdString();
    ASSERT_TRUE(m_observer.WaitFor(Orvex::Business_Login, Idrel::CLoginParam::Event_Reconnect));
    EXPECT_TRUE(m_pLogin->IsConnected());
    LetSeveralChecksPass();
    const auto vecBack = m_observer.Events(Orvex::Business_Login, Idrel::CLoginParam::Event_Reconnect);
    ASSERT_EQ(vecBack.size(), 1u);
    EXPECT_EQ(vecBack[0].nResult, 0);
    EXPECT_NE(vecBack[0].idThread, std::this_thread::get_id());
    EXPECT_EQ(m_observer.Events(Orvex::Business_Login, Idrel::CLoginParam::Event_Disconnect).size(), 1u);

    EXPECT_NE(m_pSession->GetToken(), strOldToken);
    EXPECT_TRUE(m_pSession->Request("GET", "/videoService/devices/tree").IsSuccess());
    EXPECT_EQ(LogText().find(m_pSession->GetToken()), std::string::npos);
}

TEST_F(LoginWatchdog, ObserverLeavingInsideTheNotificationIsSafe)
{
    // One observer leaves during the loss notification; a second observer registered before it still
    // hears both transitions.
    class CLeavingObserver : public Orvex::IObserver
    {
    public:
        Idrel::CLoginManager* pLogin = nullptr;
        std::atomic<int> nCalls{0};
        void NotifyObserver(std::shared_ptr<Orvex::BaseParam>) override
        {
            ++nCalls;
            pLogin->UnRegisterObserver(this);
        }
    } leaving;
    leaving.pLogin = m_pLogin;
    m_pLogin->UnRegisterObserver(&m_observer);
    m_pLogin->RegisterObserver(&leaving);
    m_pLogin->RegisterObserver(&m_observer);
    m_pLogin->StartWatchdog();

    m_sim.Kill();
    ASSERT_TRUE(m_observer.WaitFor(Orvex::Business_Login, Idrel::CLoginParam::Event_Disconnect));
    QString strError;
    ASSERT_TRUE(m_sim.Restart(&strError)) << strError.toStdString();
    ASSERT_TRUE(m_observer.WaitFor(Orvex::Business_Login, Idrel::CLoginParam::Event_Reconnect));
    EXPECT_EQ(leaving.nCalls, 1);
    EXPECT_FALSE(m_pLogin->HasObserver(&leaving));
}

TEST_F(LoginWatchdog, StopsCleanlyWhileThePlatformIsDown)
{
    m_pLogin->StartWatchdog();
    m_sim.Kill();
    ASSERT_TRUE(m_observer.WaitFor(Orvex::Business_Login, Idrel::CLoginParam::Event_Disconnect));
    m_pLogin->UnRegisterObserver(&m_observer);
    m_pLogin = nullptr;
    // Joins the watchdog (a thread left running would touch freed memory), without waiting for a platform
    // that does not answer.
    const auto start = std::chrono::steady_clock::now();
    m_pUserManager.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(LoginWatchdog, CheckOnDemandReportsTheState)
{
    EXPECT_TRUE(m_pLogin->CheckConnection());
    m_sim.Kill();
    EXPECT_FALSE(m_pLogin->CheckConnection());
    EXPECT_FALSE(m_pLogin->CheckConnection());
    ASSERT_EQ(m_observer.Events().size(), 1u); // the second failed check is no new transition
    EXPECT_EQ(m_observer.Events()[0].nType, Idrel::CLoginParam::Event_Disconnect);
}

} // namespace
