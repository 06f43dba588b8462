/*
 * Drives CPlatformSession logins against the simulator that CPlatformFixture starts, and checks
 * the error code and message for each way a login can go wrong: wrong credentials, no listener, an
 * untrusted, unreadable or misissued certificate, and an HTTPS client against plain HTTP. Each
 * test chooses whether and how to start the simulator and writes its Localcfg.ini settings before
 * creating the session. Successful paths also check that the token opens REST paths, that
 * CUserManager and its login manager mirror the session, that neither secret reaches the log, and
 * that concurrent requests on one session each get their own answer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "CPlatformFixture.h"
#include "idrel/CUserManager.h"

namespace {

using PyrandelTest::CPlatformFixture;

// Adds nothing to the fixture; it only names the suite.
class PlatformLogin : public CPlatformFixture
{};

TEST_F(PlatformLogin, HttpsWithTheSimulatorCertificateAsCaFile)
{
    StartSim();
    TrustSimCertificate();
    auto pSession = NewSession();
    ASSERT_TRUE(pSession->IsHttps());
    std::string strMessage;
    // strMessage is streamed on failure, so a broken login shows the session's own explanation.
    ASSERT_EQ(pSession->Login(kUser, kPassword, &strMessage), Orvex::Platform_Ok) << strMessage;
    EXPECT_TRUE(pSession->IsLoggedIn());
    EXPECT_FALSE(pSession->GetToken().empty());
    EXPECT_FALSE(pSession->GetUserId().empty());
    EXPECT_EQ(pSession->GetUserName(), kUser);

    // The token opens the platform's REST paths.
    const Orvex::PlatformReply reply = pSession->Request("GET", "/videoService/devices/tree");
    ASSERT_TRUE(reply.HasAnswer()) << reply.strMessage;
    EXPECT_TRUE(reply.IsSuccess()) << reply.strBody;
    // GetData is the envelope's data member; the device tree must come back as an array.
    EXPECT_TRUE(reply.GetData()["devices"].isArray());

    // The user manager shows the session as the module reads it.
    Idrel::CUserManager userManager(pSession);
    EXPECT_EQ(userManager.GetUserSessionId(), pSession->GetSessionId());
    // Find maps the session id back to the very same shared session object, compared by pointer.
    EXPECT_EQ(Orvex::CPlatformSession::Find(userManager.GetUserSessionId()), pSession);
    EXPECT_EQ(userManager.GetRestToken(), pSession->GetToken());
    EXPECT_EQ(userManager.GetUserID(), pSession->GetUserId());
    EXPECT_EQ(userManager.GetUserName(), kUser);
    Idrel::CLoginManagerExternal* pLogin = userManager.GetLoginManager();
    ASSERT_NE(pLogin, nullptr);
    EXPECT_TRUE(pLogin->IsConnected());
    Idrel::LoginInfo info;
    ASSERT_EQ(pLogin->GetLoginInfo(info), 0);
    // The login manager reports the session's host and port split apart: loopback and the
    // simulator's port, with bHttps set for this HTTPS login.
    EXPECT_EQ(info.strServerIp, "127.0.0.1");
    EXPECT_EQ(info.nServerPort, m_sim.Port());
    EXPECT_EQ(info.strUserName, kUser);
    EXPECT_EQ(info.strUserId, pSession->GetUserId());
    EXPECT_TRUE(info.bHttps);
    EXPECT_EQ(pLogin->GetPictureUrl(), m_sim.BaseUrl().toStdString());

    // Neither secret reaches the log.
    const std::string strLog = LogText();
    EXPECT_NE(strLog.find("logged in"), std::string::npos);
    EXPECT_EQ(strLog.find(pSession->GetToken()), std::string::npos);
    EXPECT_EQ(strLog.find(kPassword), std::string::npos);

    // After Logout, GetLoginInfo fails with a nonzero result, the picture URL turns empty, and
    // requests are refused before sending with Platform_NotLoggedIn.
    pSession->Logout();
    EXPECT_FALSE(pSession->IsLoggedIn());
    EXPECT_NE(pLogin->GetLoginInfo(info), 0);
    EXPECT_EQ(pLogin->GetPictureUrl(), "");
    EXPECT_EQ(pSession->Request("GET", "/videoService/devices/tree").nError, Orvex::Platform_NotLoggedIn);
}

TEST_F(PlatformLogin, WrongPasswordIsReportedAsWrongCredentials)
{
    StartSim();
    TrustSimCertificate();
    auto pSession = NewSession();
    std::string strMessage;
    // A wrong password and an unknown user both map to Platform_BadCredentials; the rejected
    // password must not show up in the log.
    EXPECT_EQ(pSession->Login(kUser, "not-the-password", &strMessage), Orvex::Platform_BadCredentials);
    EXPECT_NE(strMessage.find("wrong user name or password"), std::string::npos) << strMessage;
    EXPECT_FALSE(pSession->IsLoggedIn());
    EXPECT_EQ(pSession->Login("nobody", kPassword, &strMessage), Orvex::Platform_BadCredentials);
    EXPECT_EQ(LogText().find("not-the-password"), std::string::npos);
}

TEST_F(PlatformLogin, NothingListeningIsReportedAsUnreachable)
{
    // UnusedPort gives a port with nothing listening; a result of 0 or less would make the test
    // meaningless, so it stops there.
    const int nPort = UnusedPort();
    ASSERT_GT(nPort, 0);
    WriteLocalcfg("[Https]\nenable=1\n");
    // Created with an explicit address rather than NewSession, so the session points at the dead
    // port; the message must name that address.
    auto pSession = Orvex::CPlatformSession::Create("127.0.0.1:" + std::to_string(nPort), SessionOptions());
    std::string strMessage;
    EXPECT_EQ(pSession->Login(kUser, kPassword, &strMessage), Orvex::Platform_Unreachable);
    EXPECT_NE(strMessage.find("127.0.0.1:" + std::to_string(nPort)), std::string::npos) << strMessage;
}

TEST_F(PlatformLogin, UntrustedCertificateIsRefused)
{
    StartSim();
    WriteLocalcfg("[Https]\nenable=1\n"); // no caFile: only the system CAs, which do not know the simulator
    auto pSession = NewSession();
    std::string strMessage;
    EXPECT_EQ(pSession->Login(kUser, kPassword, &strMessage), Orvex::Platform_TlsUntrusted);
    EXPECT_NE(strMessage.find("not trusted"), std::string::npos) << strMessage;
    EXPECT_FALSE(pSession->IsLoggedIn());
}

TEST_F(PlatformLogin, UnreadableCaFileIsNamedInTheRefusal)
{
    StartSim();
    // There is no enable line here, yet the expected outcome is still a TLS refusal, and its
    // message names the configured path.
    WriteLocalcfg("[Https]\ncaFile=missing/ca.pem\n");
    auto pSession = NewSession();
    std::string strMessage;
    EXPECT_EQ(pSession->Login(kUser, kPassword, &strMessage), Orvex::Platform_TlsUntrusted);
    EXPECT_NE(strMessage.find("missing/ca.pem"), std::string::npos) << strMessage;
}

TEST_F(PlatformLogin, CertificateOfAnotherIssuerIsRefused)
{
    // A PEM file that parses but holds a different CA than the one that signed the platform's certificate.
    StartSim();
    // A second simulator is started only for its certificate file. The path is used after Stop, so
    // the file must outlive the process.
    PyrandelTest::CSimProcess other;
    QString strError;
    ASSERT_TRUE(other.Start(&strError)) << strError.toStdString();
    const QString strOtherCert = other.CertPath();
    other.Stop();
    WriteLocalcfg("[Https]\nenable=1\ncaFile=" + strOtherCert.toStdString() + "\n");
    auto pSession = NewSession();
    std::string strMessage;
    EXPECT_EQ(pSession->Login(kUser, kPassword, &strMessage), Orvex::Platform_TlsUntrusted) << strMessage;
}

TEST_F(PlatformLogin, CertificateForAnotherAddressIsRefused)
{
    // A trusted certificate that names 127.0.0.1 and localhost, served on 127.0.0.2: the name check must fail.
    PyrandelTest::CSimProcess::Options options;
    options.extraArgs << "--bind"
                      << "127.0.0.2"
                      << "--public-host"
                      << "127.0.0.1";
    QString strError;
    ASSERT_TRUE(m_sim.Start(options, &strError)) << strError.toStdString();
    TrustSimCertificate();
    auto pSession = Orvex::CPlatformSession::Create("127.0.0.2:" + std::to_string(m_sim.Port()), SessionOptions());
    std::string strMessage;
    EXPECT_EQ(pSession->Login(kUser, kPassword, &strMessage), Orvex::Platform_TlsUntrusted);
    EXPECT_NE(strMessage.find("not issued for 127.0.0.2"), std::string::npos) << strMessage;
}

TEST_F(PlatformLogin, HttpsClientAgainstPlainHttpPlatformFailsTheHandshake)
{
    // With StartSim(true) the simulator speaks plain HTTP, as the next test's successful plain
    // login shows. The message must point the user to Localcfg.ini.
    StartSim(true);
    WriteLocalcfg("[Https]\nenable=1\n");
    auto pSession = NewSession();
    std::string strMessage;
    EXPECT_EQ(pSession->Login(kUser, kPassword, &strMessage), Orvex::Platform_TlsHandshake);
    EXPECT_NE(strMessage.find("Localcfg.ini"), std::string::npos) << strMessage;
}

TEST_F(PlatformLogin, PlainHttpWhenLocalcfgSwitchesHttpsOff)
{
    StartSim(true);
    WriteLocalcfg("[Https]\nenable=0\n");
    auto pSession = NewSession();
    // With enable=0 the session is plain before any login, and its base URL equals the
    // simulator's.
    ASSERT_FALSE(pSession->IsHttps());
    std::string strMessage;
    ASSERT_EQ(pSession->Login(kUser, kPassword, &strMessage), Orvex::Platform_Ok) << strMessage;
    EXPECT_EQ(pSession->GetBaseUrl(), m_sim.BaseUrl().toStdString());
}

TEST_F(PlatformLogin, RequestsSendQueryAndBodyAndReturnTheEnvelope)
{
    StartSim();
    TrustSimCertificate();
    auto pSession = LoggedInSession();

    // Unknown alarm: the platform's 404 envelope comes back untouched, with the query delivered.
    Orvex::PlatformReply reply = pSession->Request("GET",
                                                   "/videoService/eventCenter/alarm/messages/getAlarmMessage/alarmCode",
                                                   {{"alarmCode", "no such & alarm"}});
    ASSERT_TRUE(reply.HasAnswer()) << reply.strMessage;
    EXPECT_EQ(reply.nHttpStatus, 404);
    EXPECT_TRUE(reply.bJson);
    EXPECT_EQ(reply.GetApiCode(), 1404);
    EXPECT_FALSE(reply.IsSuccess());

    // A wrong handling state is refused by the platform with its own code.
    Json::Value body(Json::objectValue);
    body["handleUser"] = pSession->GetUserId();
    body["handleMessage"] = "checked";
    body["handleStat"] = 9;
    // Either 400 or 404 is accepted; the point is that the platform answered and the reply carries
    // it.
    reply = pSession->RequestJson("PUT", "/videoService/eventCenter/alarm/messages/A1", {}, body);
    ASSERT_TRUE(reply.HasAnswer()) << reply.strMessage;
    EXPECT_TRUE(reply.nHttpStatus == 400 || reply.nHttpStatus == 404) << reply.nHttpStatus;

    // Requests from many threads at once each get their own answer.
    std::vector<std::thread> vecThread;
    std::atomic<int> nSuccess{0};
    for (int n = 0; n < 6; ++n) {
        vecThread.emplace_back([&] {
            for (int k = 0; k < 3; ++k) {
                if (pSession->Request("GET", "/videoService/devices/tree").IsSuccess())
                    ++nSuccess;
            }
        });
    }
    for (auto& thread : vecThread)
        thread.join();
    EXPECT_EQ(nSuccess, 18);
}

TEST_F(PlatformLogin, RejectedTokenIsAnsweredWith401)
{
    StartSim();
    TrustSimCertificate();
    auto pSession = LoggedInSession();
    // pOther is never logged in, so it has no token to send.
    auto pOther = NewSession();
    // Without a login there is no token to send at all.
    EXPECT_EQ(pOther->Request("GET", "/videoService/devices/tree").nError, Orvex::Platform_NotLoggedIn);
    // Without the token header the platform answers for itself.
    const Orvex::PlatformReply reply = pSession->Request("GET", "/videoService/devices/tree", {}, "", false);
    ASSERT_TRUE(reply.HasAnswer());
    EXPECT_EQ(reply.nHttpStatus, 401);
    EXPECT_EQ(reply.GetApiCode(), 1004);
}

} // namespace
