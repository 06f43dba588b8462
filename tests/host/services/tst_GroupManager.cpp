/*
 * Tests for CGroupManager, which fetches the device tree through a platform session, holds it as a
 * directory, answers lookups by code or id, and tells registered observers when the directory
 * changes. One fixture runs against the simulator: it logs in, creates the manager and registers
 * an observer before the first Refresh, so the first announcement is recorded. The other runs
 * against a fake platform whose tree answer (status and body) a test can set at any time and which
 * counts tree requests. The tests cover several behaviours: one announcement per real change,
 * delivered on a thread other than the caller's; unusable answers keep the previous directory; a
 * background refresh picks up changes; and lookups stay whole while refreshes run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include <QTemporaryDir>

#include "CFakeTreePlatform.h"
#include "CPlatformFixture.h"
#include "CRecordingObserver.h"
#include "quorin/CGroupManager.h"
#include "quorin/CGroupParam.h"

namespace {

using PyrandelTest::CPlatformFixture;
using PyrandelTest::CRecordingObserver;

// The event code that the tests wait for under Orvex::Business_GroupDirectory.
constexpr int kDirectoryChanged = Quorin::CGroupParam::Event_DirectoryChanged;

class GroupManagerOnSimulator : public CPlatformFixture
{
protected:
    void SetUp() override
    {
        CPlatformFixture::SetUp();
        StartSim();
        TrustSimCertificate();
        m_pSession = LoggedInSession();
        m_pManager.reset(new Quorin::CGroupManager(m_pSession));
        // The observer is registered before the first Refresh so that announcement is not missed.
        ASSERT_TRUE(m_pManager->RegisterObserver(&m_observer));
        ASSERT_EQ(m_pManager->Refresh(), Orvex::Platform_Ok);
    }
    void TearDown() override
    {
        // The observer is unregistered before the manager is destroyed. m_pManager is declared
        // after m_observer, so it is destroyed first and the observer outlives it.
        if (m_pManager)
            m_pManager->UnRegisterObserver(&m_observer);
        m_pManager.reset();
        CPlatformFixture::TearDown();
    }

    std::shared_ptr<Orvex::CPlatformSession> m_pSession;
    CRecordingObserver m_observer;
    std::unique_ptr<Quorin::CGroupManager> m_pManager;
};

TEST_F(GroupManagerOnSimulator, FirstRefreshIsAnnouncedOnTheManagersThread)
{
    // The first successful Refresh is announced even though it fills an empty directory. WaitFor
    // blocks until the event has been recorded.
    ASSERT_TRUE(m_observer.WaitFor(Orvex::Business_GroupDirectory, kDirectoryChanged));
    const auto vecEvent = m_observer.Events(Orvex::Business_GroupDirectory, kDirectoryChanged);
    ASSERT_EQ(vecEvent.size(), 1u);
    EXPECT_EQ(vecEvent[0].nResult, 0);
    // The thread id recorded with the event must differ from the test's thread.
    EXPECT_NE(vecEvent[0].idThread, std::this_thread::get_id());

    // The same tree again changes nothing and announces nothing.
    ASSERT_EQ(m_pManager->Refresh(), Orvex::Platform_Ok);
    // Neither another Refresh nor RequestRefresh followed by Refresh may add an event while the
    // tree is unchanged: the total stays at one.
    m_pManager->RequestRefresh();
    ASSERT_EQ(m_pManager->Refresh(), Orvex::Platform_Ok);
    EXPECT_EQ(m_observer.Events().size(), 1u);
}

TEST_F(GroupManagerOnSimulator, ThreeChannelDeviceKeepsItsChannelOrder)
{
    Quorin::DeviceInfoAll device;
    ASSERT_TRUE(m_pManager->GetDevInfoAllByCode("1000003", device));
    EXPECT_EQ(device.info.strName, "Lobby thermal dual");
    EXPECT_EQ(device.vecChannelCode, (std::vector<std::string>{"1000003$1$0$0", "1000003$1$0$1", "1000003$1$0$2"}));
    for (size_t n = 0; n < device.vecChannelCode.size(); ++n) {
        Quorin::ChannelInfo channel;
        ASSERT_TRUE(m_pManager->GetChannelInfoByCode(device.vecChannelCode[n], channel));
        // nIndex equals the channel's position in the device's code list: 0, 1, 2.
        EXPECT_EQ(channel.nIndex, static_cast<int>(n));
        EXPECT_EQ(channel.strDevCode, "1000003");
        EXPECT_EQ(channel.strChannelId, device.vecChannelCode[n]);
    }
}

TEST_F(GroupManagerOnSimulator, LookupsFindRecordsAndLeaveThemUntouchedWhenMissing)
{
    Quorin::ChannelInfo channel;
    ASSERT_TRUE(m_pManager->GetChannelInfoByCode("1000002$1$0$0", channel));
    EXPECT_EQ(channel.strName, "Entrance B thermal");
    EXPECT_EQ(channel.nKind, 1026);
    EXPECT_EQ(channel.nType, 1);
    EXPECT_EQ(channel.nFlags, 1u);
    EXPECT_EQ(channel.nOnline, 1);
    EXPECT_EQ(channel.nSubStreamRight, 3);
    // The ChannelID form returns 0 on success, unlike the bool ByCode form. An offline channel is
    // still found, with nOnline 0.
    EXPECT_EQ(m_pManager->GetChannelInfoByChannelID("1000004$1$0$0", channel), 0);
    EXPECT_EQ(channel.nOnline, 0);

    Quorin::ChannelInfo untouched;
    untouched.strName = "sentinel";
    untouched.nOnline = 7;
    // A failed lookup leaves the output untouched, which the sentinel values prove.
    EXPECT_FALSE(m_pManager->GetChannelInfoByCode("no-such-channel", untouched));
    EXPECT_NE(m_pManager->GetChannelInfoByChannelID("no-such-channel", untouched), 0);
    EXPECT_EQ(untouched.strName, "sentinel");
    EXPECT_EQ(untouched.nOnline, 7);

    // The list form: the records found, in the order asked; -1 unless every id was found.
    std::vector<Quorin::ChannelInfo> vecFound(1);
    // Of three ids, the middle one is missing. The two found replace the vector's single default
    // element, keeping the order asked, and the result is non-zero.
    EXPECT_NE(m_pManager->GetChannelInfoByChannelID({"1000003$1$0$2", "no-such-channel", "1000001$1$0$0"}, vecFound),
              0);
    ASSERT_EQ(vecFound.size(), 2u);
    EXPECT_EQ(vecFound[0].strName, "Lobby thermal dual 3");
    EXPECT_EQ(vecFound[1].strName, "Gate A thermal");
    // A repeated id yields one record per request, so two records and result 0.
    EXPECT_EQ(m_pManager->GetChannelInfoByChannelID({"1000001$1$0$0", "1000001$1$0$0"}, vecFound), 0);
    EXPECT_EQ(vecFound.size(), 2u);

    Quorin::DeviceInfo device;
    // Finds the owning device from one of its channel ids. Both the code and the id of the device
    // are "1000005".
    ASSERT_TRUE(m_pManager->GetDevInfoByChnID("1000005$1$0$1", device));
    EXPECT_EQ(device.strCode, "1000005");
    EXPECT_EQ(device.strDeviceId, "1000005");
    EXPECT_EQ(device.nParam, 0);
    // What the tree says a channel can do: PTZ is the extra information's kind 1, sound, and a panoramic
    // picture that makes its device's record pass 1 when a cell opens it.
    struct CapabilityRow
    {
        const char* szChannel;
        int nExtraKind, nAudio, nSplitTrace, nDeviceParam;
    };
    // Each row gives, for one channel, the extra kind, sound and split-trace values expected, and
    // then the nParam expected on its owning device. Only 1000020's row sets the last two.
    const CapabilityRow aCapability[] = {{"1000001$1$0$0", 1, 1, 0, 0},
                                         {"1000003$1$0$1", 0, 0, 0, 0},
                                         {"1000006$1$0$0", 0, 0, 0, 0},
                                         {"1000020$1$0$0", 0, 0, 1, 1}};
    for (const CapabilityRow& row : aCapability) {
        Quorin::ChannelInfo read;
        ASSERT_TRUE(m_pManager->GetChannelInfoByCode(row.szChannel, read)) << row.szChannel;
        EXPECT_EQ(read.nExtraKind, row.nExtraKind) << row.szChannel;
        EXPECT_EQ(read.nAudio, row.nAudio) << row.szChannel;
        EXPECT_EQ(read.nSplitTrace, row.nSplitTrace) << row.szChannel;
        Quorin::DeviceInfo owner;
        ASSERT_TRUE(m_pManager->GetDevInfoByChnID(row.szChannel, owner)) << row.szChannel;
        EXPECT_EQ(owner.nParam, row.nDeviceParam) << row.szChannel;
    }
    // Like the ChannelID form, the DeviceID lookup returns 0 when found.
    EXPECT_EQ(m_pManager->GetDeviceInfoByDeviceID("1000006", device), 0);
    EXPECT_EQ(device.strName, "Parking visible");
    EXPECT_EQ(device.nKind, 1);
    ASSERT_TRUE(m_pManager->GetDevInfoByCode("1000004", device));
    EXPECT_EQ(device.nOnline, 0);

    Quorin::DeviceInfo deviceUntouched;
    deviceUntouched.strName = "sentinel";
    EXPECT_FALSE(m_pManager->GetDevInfoByCode("1000003$1$0$0", deviceUntouched)); // a channel, not a device
    EXPECT_FALSE(m_pManager->GetDevInfoByChnID("1000003", deviceUntouched));      // a device, not a channel
    // An empty id is not found and gives a non-zero result.
    EXPECT_NE(m_pManager->GetDeviceInfoByDeviceID("", deviceUntouched), 0);
    Quorin::DeviceInfoAll allUntouched;
    allUntouched.vecChannelCode = {"x"};
    // A failed full-record lookup also keeps the caller's channel list, checked below.
    EXPECT_FALSE(m_pManager->GetDevInfoAllByCode("nope", allUntouched));
    EXPECT_EQ(deviceUntouched.strName, "sentinel");
    EXPECT_EQ(allUntouched.vecChannelCode, std::vector<std::string>{"x"});

    // The list form: one record per id found, in the order asked; non-zero when any is missing.
    std::vector<Quorin::ChannelInfo> vecInfo(5);
    EXPECT_EQ(m_pManager->GetChannelInfoByChannelID({"1000003$1$0$2", "1000001$1$0$0"}, vecInfo), 0);
    ASSERT_EQ(vecInfo.size(), 2u);
    EXPECT_EQ(vecInfo[0].strCode, "1000003$1$0$2");
    EXPECT_EQ(vecInfo[1].strCode, "1000001$1$0$0");
    // "gone" is missing, so the result is non-zero. The vector is cut from two records to the one
    // found.
    EXPECT_NE(m_pManager->GetChannelInfoByChannelID({"gone", "1000006$1$0$0"}, vecInfo), 0);
    ASSERT_EQ(vecInfo.size(), 1u);
    EXPECT_EQ(vecInfo[0].strCode, "1000006$1$0$0");

    const auto vecDevice = m_pManager->GetAllDevices();
    // The simulator tree holds ten devices, listed from 1000001 to 1000020.
    ASSERT_EQ(vecDevice.size(), 10u);
    EXPECT_EQ(vecDevice.front().info.strCode, "1000001");
    EXPECT_EQ(vecDevice.back().info.strCode, "1000020");
}

class GroupManagerOnFakePlatform : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The configuration file is written into the temporary directory before the session is
        // created with that directory as its work dir.
        std::ofstream(m_dir.filePath("Localcfg.ini").toStdString()) << "[Https]\nenable=0\n";
        ASSERT_TRUE(m_platform.Start());
        Orvex::CPlatformSession::Options options;
        options.strWorkDir = m_dir.path().toStdString();
        // The session targets the fake platform's server, and login must succeed before any
        // manager uses it.
        m_pSession = Orvex::CPlatformSession::Create(m_platform.Server(), options);
        ASSERT_EQ(m_pSession->Login("admin", "x"), Orvex::Platform_Ok);
    }

    QTemporaryDir m_dir;
    PyrandelTest::CFakeTreePlatform m_platform;
    std::shared_ptr<Orvex::CPlatformSession> m_pSession;
};

// The two answers differ only in the device's name, A or B. Both wrap the tree in an envelope with
// code 1000 and desc "ok".
const char* const kOneDevice =
    R"({"code":1000,"desc":"ok","data":{"devices":[{"code":"D1","name":"A","online":1,"channels":[{"code":"C1"}]}]}})";
const char* const kRenamedDevice =
    R"({"code":1000,"desc":"ok","data":{"devices":[{"code":"D1","name":"B","online":1,"channels":[{"code":"C1"}]}]}})";

TEST_F(GroupManagerOnFakePlatform, EveryChangeIsAnnouncedOnceAndBadAnswersKeepTheDirectory)
{
    Quorin::CGroupManager manager(m_pSession);
    CRecordingObserver observer;
    manager.RegisterObserver(&observer);

    m_platform.SetTree(200, kOneDevice);
    ASSERT_EQ(manager.Refresh(), Orvex::Platform_Ok);
    // The third argument is the number of matching events to wait for: here the first load.
    ASSERT_TRUE(observer.WaitFor(Orvex::Business_GroupDirectory, kDirectoryChanged, 1));

    // Answers that cannot be used: the previous directory stays and nobody is told.
    const std::pair<int, const char*> bad[] = {
        {200, "not json at all"},
        {200, R"({"code":1000,"desc":"ok","data":{"devices":"x"}})"},
        {200, R"({"code":1000,"desc":"ok"})"},
        {200, R"({"code":1005,"desc":"busy","data":{"devices":[]}})"},
        {500, R"({"code":1000,"desc":"ok","data":{"devices":[]}})"},
        {200, "[1,2,3]"},
    };
    for (const auto& answer : bad) {
        m_platform.SetTree(answer.first, answer.second);
        EXPECT_NE(manager.Refresh(), Orvex::Platform_Ok) << answer.second;
        Quorin::DeviceInfo device;
        EXPECT_TRUE(manager.GetDevInfoByCode("D1", device)) << answer.second;
    }

    m_platform.SetTree(200, kRenamedDevice);
    ASSERT_EQ(manager.Refresh(), Orvex::Platform_Ok);
    // The rename is a real change, so a second event is awaited.
    ASSERT_TRUE(observer.WaitFor(Orvex::Business_GroupDirectory, kDirectoryChanged, 2));
    Quorin::DeviceInfo device;
    ASSERT_TRUE(manager.GetDevInfoByCode("D1", device));
    EXPECT_EQ(device.strName, "B");

    // Extra members change nothing the directory holds.
    m_platform.SetTree(200,
                       R"({"code":1000,"desc":"ok","extra":1,"data":{"more":[],"devices":[{"code":"D1","name":"B",)"
                       R"("online":1,"x":{"y":2},"channels":[{"code":"C1","z":null}]}]}})");
    ASSERT_EQ(manager.Refresh(), Orvex::Platform_Ok);
    // The extra members leave the held data equal, so the event count stays at two.
    EXPECT_EQ(observer.Events().size(), 2u);
    // observer is declared after manager and is destroyed first, so it is unregistered here
    // beforehand.
    manager.UnRegisterObserver(&observer);
}

TEST_F(GroupManagerOnFakePlatform, BackgroundRefreshPicksUpChanges)
{
    m_platform.SetTree(200, kOneDevice);
    Quorin::CGroupManager manager(m_pSession);
    CRecordingObserver observer;
    manager.RegisterObserver(&observer);
    ASSERT_EQ(manager.Refresh(), Orvex::Platform_Ok);
    ASSERT_TRUE(observer.WaitFor(Orvex::Business_GroupDirectory, kDirectoryChanged, 1));

    // No Refresh is called after this. The second event must come from the manager's own refresh
    // loop once the tree is renamed.
    manager.SetAutoRefreshInterval(50);
    m_platform.SetTree(200, kRenamedDevice);
    ASSERT_TRUE(observer.WaitFor(Orvex::Business_GroupDirectory, kDirectoryChanged, 2));
    const auto vecEvent = observer.Events();
    // The background announcement also arrives off the test's thread.
    EXPECT_NE(vecEvent.back().idThread, std::this_thread::get_id());
    manager.UnRegisterObserver(&observer);
}

TEST_F(GroupManagerOnFakePlatform, LookupsRaceWithRefreshesSafely)
{
    // No Refresh is called and no observer is registered. The request count checked at the end
    // shows that the manager fetches the tree on its own.
    Quorin::CGroupManager manager(m_pSession, 1);
    std::atomic<bool> bStop{false};
    std::thread flipper([&] {
        for (int n = 0; !bStop; ++n) {
            // Alternates every 2 ms: even turns serve the renamed tree (B) and odd turns the
            // original (A).
            m_platform.SetTree(200, n % 2 ? kOneDevice : kRenamedDevice);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const auto tpEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < tpEnd) {
        Quorin::DeviceInfoAll device;
        // A lookup may fail before the first fetch completes. When it succeeds, the record must
        // come whole from one tree: one channel and a name of A or B.
        if (manager.GetDevInfoAllByCode("D1", device)) {
            ASSERT_EQ(device.vecChannelCode.size(), 1u);
            ASSERT_TRUE(device.info.strName == "A" || device.info.strName == "B");
        }
    }
    bStop = true;
    flipper.join();
    // More than one request proves that refreshes ran during the lookup loop.
    EXPECT_GT(m_platform.TreeRequests(), 1);
}

} // namespace
