/*
 * Checks that the composed host services, once started against a platform, make every service
 * manager reachable through a separately constructed interface registry, and that stopping or a
 * refused login leaves that registry empty. The first two cases use the fixture's simulator. The
 * last case uses a fake tree platform that is stopped and started again on the same port. With
 * periodic directory refresh off, only the reconnect can bring in the changed device name.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <QTemporaryDir>

#include "CFakeTreePlatform.h"
#include "composition/CHostServices.h"
#include "CPlatformFixture.h"
#include "CRecordingObserver.h"
#include "idrel/CLoginManagerExternal.h"
#include "idrel/CLoginParam.h"
#include "idrel/CUserManagerExternal.h"
#include "orvex/CInterfaceSetManager.h"
#include "quorin/CGroupManagerExternal.h"
#include "quorin/CGroupParam.h"
#include "setrix/CBaseConfigExternal.h"
#include "setrix/CLocalConfigManagerExternal.h"

namespace {

using PyrandelTest::CPlatformFixture;

class HostServices : public CPlatformFixture
{
protected:
    // Session settings come from the fixture; the short watchdog interval lets a lost platform be
    // noticed well within the waits the tests allow.
    Orvex::CHostServices::Options Options() const
    {
        Orvex::CHostServices::Options options;
        options.session = SessionOptions();
        options.nWatchdogIntervalMs = 100;
        options.nDirectoryRefreshMs = 0;
        return options;
    }
};

TEST_F(HostServices, StartAnnouncesEveryServiceAndStopWithdrawsThem)
{
    StartSim();
    TrustSimCertificate();
    // The simulator runs and its certificate is trusted before Start, because Start logs in with
    // the given user and password at once.
    Orvex::CHostServices services(Options());
    Orvex::CInterfaceSetManager registry;
    // The registry is empty before Start, so whatever it returns later was announced by this Start
    // and not left by an earlier case.
    EXPECT_EQ(registry.GetUserManagerExternal(), nullptr);

    std::string strMessage;
    // ASSERT rather than EXPECT, because the checks below dereference registry pointers that are
    // only set after a successful start; strMessage explains a failure.
    ASSERT_EQ(services.Start(m_sim.Server().toStdString(), kUser, kPassword, strMessage), Orvex::Platform_Ok)
        << strMessage;
    EXPECT_TRUE(services.IsStarted());
    ASSERT_NE(registry.GetUserManagerExternal(), nullptr);
    ASSERT_NE(registry.GetUserManagerExternal()->GetLoginManager(), nullptr);
    ASSERT_NE(registry.GetGroupManagerExternal(), nullptr);
    ASSERT_NE(registry.GetLocalConfigManagerExternal(), nullptr);
    EXPECT_NE(registry.GetLocalConfigManagerExternal()->GetBaseConfig(), nullptr);
    EXPECT_NE(registry.GetPreviewManagerExternal(), nullptr);
    EXPECT_NE(registry.GetPlaybackManagerExternal(), nullptr);
    EXPECT_NE(registry.GetAudioTalkManagerExternal(), nullptr);
    EXPECT_NE(registry.GetDeviceFunctionManagerExternal(), nullptr);
    EXPECT_NE(registry.GetLocalDBManagerExternal(), nullptr);

    // The directory was fetched at start.
    Quorin::DeviceInfoAll device;
    // A device from the simulator's directory is already known with its three channels, without
    // any explicit refresh call.
    EXPECT_TRUE(registry.GetGroupManagerExternal()->GetDevInfoAllByCode("1000003", device));
    EXPECT_EQ(device.vecChannelCode.size(), 3u);
    // The user manager's session id resolves through the static lookup to the very session object
    // the services hold.
    EXPECT_EQ(Orvex::CPlatformSession::Find(registry.GetUserManagerExternal()->GetUserSessionId()),
              services.GetSession());

    // Stop withdraws the announced managers, so the same registry now returns null again.
    services.Stop();
    EXPECT_FALSE(services.IsStarted());
    EXPECT_EQ(registry.GetUserManagerExternal(), nullptr);
    EXPECT_EQ(registry.GetGroupManagerExternal(), nullptr);
    EXPECT_EQ(registry.GetDeviceFunctionManagerExternal(), nullptr);
}

TEST_F(HostServices, FailedLoginAnnouncesNothing)
{
    StartSim();
    TrustSimCertificate();
    Orvex::CHostServices services(Options());
    std::string strMessage;
    // A wrong password yields Platform_BadCredentials with a message for the user, and no manager
    // is announced.
    EXPECT_EQ(services.Start(m_sim.Server().toStdString(), kUser, "wrong", strMessage), Orvex::Platform_BadCredentials);
    EXPECT_FALSE(strMessage.empty());
    EXPECT_FALSE(services.IsStarted());
    Orvex::CInterfaceSetManager registry;
    EXPECT_EQ(registry.GetUserManagerExternal(), nullptr);
    EXPECT_EQ(registry.GetDeviceFunctionManagerExternal(), nullptr);
}

TEST(HostServicesOnFakePlatform, ReconnectRefreshesTheDirectory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // enable=0 in [Https] makes the session use plain http, which the fake platform serves.
    std::ofstream(dir.filePath("Localcfg.ini").toStdString()) << "[Https]\nenable=0\n";
    PyrandelTest::CFakeTreePlatform platform;
    platform.SetTree(200, R"({"code":1000,"desc":"ok","data":{"devices":[{"code":"D1","name":"before"}]}})");
    ASSERT_TRUE(platform.Start());

    Orvex::CHostServices::Options options;
    options.session.strWorkDir = dir.path().toStdString();
    options.nWatchdogIntervalMs = 100;
    options.nDirectoryRefreshMs = 0; // only the reconnect may refresh
    Orvex::CHostServices services(options);
    std::string strMessage;
    ASSERT_EQ(services.Start(platform.Server(), "admin", "x", strMessage), Orvex::Platform_Ok) << strMessage;
    Orvex::CInterfaceSetManager registry;
    // Observers are registered only after Start, so they see the disconnect and reconnect but not
    // the login.
    Idrel::CLoginManagerExternal* pLogin = registry.GetUserManagerExternal()->GetLoginManager();
    Quorin::CGroupManagerExternal* pGroup = registry.GetGroupManagerExternal();
    PyrandelTest::CRecordingObserver loginObserver;
    PyrandelTest::CRecordingObserver groupObserver;
    pLogin->RegisterObserver(&loginObserver);
    pGroup->RegisterObserver(&groupObserver);

    // The port is kept so the platform returns at the same address the session already uses.
    const int nPort = platform.Port();
    platform.Stop();
    // Changing the tree only after the disconnect is seen ensures the new name can arrive only
    // through the reconnect.
    ASSERT_TRUE(loginObserver.WaitFor(Orvex::Business_Login, Idrel::CLoginParam::Event_Disconnect));
    platform.SetTree(200, R"({"code":1000,"desc":"ok","data":{"devices":[{"code":"D1","name":"after"}]}})");
    groupObserver.Clear(); // the announcement of the first fetch may arrive late; only what follows counts
    ASSERT_TRUE(platform.Start(nPort));
    ASSERT_TRUE(loginObserver.WaitFor(Orvex::Business_Login, Idrel::CLoginParam::Event_Reconnect));
    Quorin::DeviceInfo device;
    const auto tpDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The refresh after a reconnect happens off this thread, so the name is polled for up to 60 s.
    while ((!pGroup->GetDevInfoByCode("D1", device) || device.strName != "after")
           && std::chrono::steady_clock::now() < tpDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(device.strName, "after");
    EXPECT_TRUE(groupObserver.WaitFor(Orvex::Business_GroupDirectory, Quorin::CGroupParam::Event_DirectoryChanged));

    // Observers are unregistered before Stop and before they leave scope, so no manager keeps a
    // pointer to them.
    pLogin->UnRegisterObserver(&loginObserver);
    pGroup->UnRegisterObserver(&groupObserver);
    services.Stop();
}

} // namespace
