// Play bookkeeping, plugin events, picture channel names, jumps and the client type option.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <thread>

#include "CClientOptions.h"
#include "CFakeGroupManager.h"
#include "WaitFor.h"
#include "orvex/CServiceDirectory.h"
#include "velmo/CGlobalInfo.h"
#include "velmo/CGlobalPlayInfo.h"
#include "velmo/CUIPluginMessage.h"
#include "velmo/PluginJump_Param.h"

namespace {

using Velmo::CGlobalPlayInfo;

// The remote-record marks of a channel as the live window moves them: a start asked (99), its result,
// a stop asked (100), its result. Each row is one step and the marks after it.
struct SRemoteStep
{
    const char* m_szStep;
    // True calls IncreaseRemoteRecord with m_nType, false calls DecreaseRemoteRecord with it.
    bool m_bIncrease;
    int m_nType;
    // The three marks are the expected answers of IsRemoteRecord after the step, for the
    // start-pending type, the stop-pending type and stream type 1, in that order.
    bool m_bStartPending;
    bool m_bStopPending;
    bool m_bRecordingMain;
};

TEST(GlobalPlayInfo, RemoteRecordMarksFollowStartAndStop)
{
    CGlobalPlayInfo info;
    const QString strChannel = "ch-remote";
    // Trace: "start asked" sets only start-pending, and its result clears it again. The increase
    // with type 1 makes the main stream recording. "stop asked" sets stop-pending while recording
    // stays true, and only the decrease with type 1 turns recording off. The last row decreases
    // type 1 once more and must still leave every mark false.
    const SRemoteStep steps[] = {
        {"start asked", true, CGlobalPlayInfo::kRemoteRecordStartPending, true, false, false},
        {"start result clears the pending start", false, CGlobalPlayInfo::kRemoteRecordStartPending, false, false,
         false},
        {"start succeeded on the main stream", true, 1, false, false, true},
        {"stop asked", true, CGlobalPlayInfo::kRemoteRecordStopPending, false, true, true},
        {"stop result clears the pending stop", false, CGlobalPlayInfo::kRemoteRecordStopPending, false, false, true},
        {"stopped (or 101850: not recording)", false, 1, false, false, false},
        {"a second report of the same stop changes nothing", false, 1, false, false, false},
    };
    for (const SRemoteStep& step : steps) {
        if (step.m_bIncrease)
            info.IncreaseRemoteRecord(strChannel, step.m_nType);
        else
            info.DecreaseRemoteRecord(strChannel, step.m_nType);
        EXPECT_EQ(info.IsRemoteRecord(strChannel, CGlobalPlayInfo::kRemoteRecordStartPending), step.m_bStartPending)
            << step.m_szStep;
        EXPECT_EQ(info.IsRemoteRecord(strChannel, CGlobalPlayInfo::kRemoteRecordStopPending), step.m_bStopPending)
            << step.m_szStep;
        EXPECT_EQ(info.IsRemoteRecord(strChannel, 1), step.m_bRecordingMain) << step.m_szStep;
        EXPECT_FALSE(info.IsRemoteRecord(strChannel, 2)) << step.m_szStep; // other streams are apart
        EXPECT_FALSE(info.IsRemoteRecord("other", 1)) << step.m_szStep;
    }
    // A stop counted before any start must not hide the next start.
    info.IncreaseRemoteRecord(strChannel, 1);
    EXPECT_TRUE(info.IsRemoteRecord(strChannel, 1));
}

TEST(UIPluginMessage, EventsCarryTwoValuesAndAreKept)
{
    // The message object is a process-wide singleton, so history left by other tests is cleared
    // first and cleared again at the end.
    Velmo::CUIPluginMessage& message = RuRAV::KvSingleton<Velmo::CUIPluginMessage>::Instance();
    message.ClearPostedEvents();
    QList<Velmo::PluginMsg_Param> listReceived;
    const QMetaObject::Connection connection = QObject::connect(
        &message, &Velmo::CUIPluginMessage::SignalPluginEvent,
        [&listReceived](const Velmo::PluginMsg_Param& param) { listReceived << param; });

    Velmo::PluginMsg_Param param;
    param.nMsgType = 157;
    // value carries a raw pointer to show that a pointer comes back out of the QVariant unchanged;
    // the second event leaves value unset, which the isValid check on it relies on.
    param.value = QVariant::fromValue<void*>(&message);
    param.value2 = QString("/pic/20240101/Gate.jpg");
    message.PostEvent(param);
    // A second thread posts to show that PostEvent works off the main thread; join makes sure both
    // events are posted before the history is read.
    std::thread worker([&message] {
        Velmo::PluginMsg_Param other;
        other.nMsgType = 115;
        other.value2 = QString("/pic/a.jpg");
        message.PostEvent(other);
    });
    worker.join();

    // The history is read straight after posting, while signal deliveries are checked separately
    // below.
    const QList<Velmo::PluginMsg_Param> listPosted = message.GetPostedEvents();
    ASSERT_EQ(listPosted.size(), 2);
    EXPECT_EQ(listPosted[0].nMsgType, 157);
    EXPECT_EQ(listPosted[0].value.value<void*>(), &message);
    EXPECT_EQ(listPosted[0].value2.toString(), "/pic/20240101/Gate.jpg");
    EXPECT_FALSE(listPosted[1].value.isValid());
    EXPECT_EQ(listPosted[1].value2.toString(), "/pic/a.jpg");

    // Deliveries may arrive after PostEvent returns, so listReceived is polled through WaitFor
    // instead of being read at once.
    ASSERT_TRUE(PyrandelTest::WaitFor([&] { return listReceived.size() == 2; }));
    EXPECT_EQ(listReceived[0].value2.toString(), "/pic/20240101/Gate.jpg");
    QObject::disconnect(connection);

    // Only the newest events are kept.
    for (int i = 0; i < Velmo::CUIPluginMessage::kHistorySize + 10; ++i) {
        Velmo::PluginMsg_Param many;
        many.nMsgType = i;
        message.PostEvent(many);
    }
    const QList<Velmo::PluginMsg_Param> listKept = message.GetPostedEvents();
    ASSERT_EQ(listKept.size(), Velmo::CUIPluginMessage::kHistorySize);
    EXPECT_EQ(listKept.last().nMsgType, Velmo::CUIPluginMessage::kHistorySize + 9);
    message.ClearPostedEvents();
    // Drains the deliveries still queued from the flood while nothing is connected, leaving the
    // event queue empty for the next test.
    QCoreApplication::processEvents();
}

// One naming case: the channel code asked for, the rule number, the fallback name, and the name
// GetPicChannelName must return.
struct SPicNameCase
{
    const char* m_szName;
    QString m_strChannel;
    int m_nRule;
    QString m_strFallback;
    QString m_strExpected;
};

class PicChannelNameTest : public testing::TestWithParam<SPicNameCase>
{
protected:
    // Three channels on one device whose name holds a slash; ch-2 and ch-3 have names that are not
    // plain file names. GetPicChannelName finds them through the fake group manager announced in
    // the service directory.
    void SetUp() override
    {
        m_group.AddDevice("dev-1", "East/Gate", 1, 1);
        m_group.AddChannel("dev-1", "ch-1", "Lobby", 1, 1026, 1);
        m_group.AddChannel("dev-1", "ch-2", "../../etc", 1, 1026, 1);
        m_group.AddChannel("dev-1", "ch-3", "CON", 1, 1026, 1);
        Orvex::CServiceDirectory::Services services;
        services.pGroupManager = &m_group;
        Orvex::CServiceDirectory::Instance().Announce(services);
    }
    // Withdrawn so the directory no longer points at m_group once the fixture is destroyed.
    void TearDown() override { Orvex::CServiceDirectory::Instance().Withdraw(); }

    CFakeGroupManager m_group;
};

TEST_P(PicChannelNameTest, NamesAChannelSafely)
{
    const SPicNameCase& row = GetParam();
    EXPECT_EQ(Velmo::CGlobalInfo::GetPicChannelName(row.m_strChannel, row.m_nRule, row.m_strFallback).toStdString(),
              row.m_strExpected.toStdString());
}

// Rule 0 gives the code, rule 1 the channel name, and rule 2 the device name joined to the channel
// name by '_', with the slash in "East/Gate" turned into '_'. Unknown rules behave like rule 0.
// For an unknown channel the fallback is used, or the code when the fallback is empty. Slashes
// become '_', "CON" gets a leading '_', and ".." becomes a single '_'.
INSTANTIATE_TEST_SUITE_P(Rules, PicChannelNameTest,
                         testing::Values(SPicNameCase{"code", "ch-1", 0, "", "ch-1"},
                                         SPicNameCase{"name", "ch-1", 1, "", "Lobby"},
                                         SPicNameCase{"device_and_name", "ch-1", 2, "", "East_Gate_Lobby"},
                                         SPicNameCase{"unknown_rule_is_code", "ch-1", 9, "", "ch-1"},
                                         SPicNameCase{"climbing_name", "ch-2", 1, "", ".._.._etc"},
                                         SPicNameCase{"device_name", "ch-3", 1, "", "_CON"},
                                         SPicNameCase{"unknown_channel_fallback", "ch-9", 1, "Spare", "Spare"},
                                         SPicNameCase{"unknown_channel_id", "ch/9", 1, "", "ch_9"},
                                         SPicNameCase{"climbing_id", "..", 0, "", "_"}),
                         [](const testing::TestParamInfo<SPicNameCase>& param) {
                             // Each row's name becomes the test name, so it may contain only
                             // letters, digits and underscores.
                             return std::string(param.param.m_szName);
                         });

TEST(PicChannelName, WithoutDirectoryTheFallbackNamesIt)
{
    // With nothing announced, no channel can be looked up: rule 1 then gives the code, and rule 2
    // gives the fallback when one is passed.
    Orvex::CServiceDirectory::Instance().Withdraw();
    EXPECT_EQ(Velmo::CGlobalInfo::GetPicChannelName("ch-1", 1, ""), "ch-1");
    EXPECT_EQ(Velmo::CGlobalInfo::GetPicChannelName("ch-1", 2, "Gate"), "Gate");
}

TEST(PluginJumpParam, OnlyWhatTheClientAllows)
{
    // Neither table allows these names at first.
    EXPECT_FALSE(Velmo::PluginJump_Param::GetModuleJump("PelvaneToRekorda"));
    EXPECT_FALSE(Velmo::PluginJump_Param::GetLightModuleRight("Fetchora"));
    Velmo::PluginJump_Param::SetLightModuleRight("Fetchora", true);
    EXPECT_TRUE(Velmo::PluginJump_Param::GetLightModuleRight("Fetchora"));
    EXPECT_FALSE(Velmo::PluginJump_Param::GetModuleJump("Fetchora")); // the two tables are apart
    // Setting false again restores the starting state, because these tables are static and outlive
    // the test.
    Velmo::PluginJump_Param::SetLightModuleRight("Fetchora", false);
    EXPECT_FALSE(Velmo::PluginJump_Param::GetLightModuleRight("Fetchora"));
}

TEST(ClientOptions, ClientType)
{
    struct SCase
    {
        QStringList m_listArgs;
        bool m_bOk;
        int m_nType;
    };
    // Rows: no arguments keep type 1, and any value of 0 or above is taken. A non-number, a
    // negative value or a missing value makes Parse fail with an error text.
    const SCase cases[] = {
        {{}, true, 1},
        {{"--client-type", "3"}, true, 3},
        {{"--client-type", "0"}, true, 0},
        {{"--client-type", "light"}, false, 1},
        {{"--client-type", "-2"}, false, 1},
        {{"--client-type"}, false, 1},
    };
    for (const SCase& row : cases) {
        // A fresh options object per row, so one row's result cannot carry into the next.
        PyrandelClient::CClientOptions options;
        EXPECT_EQ(options.Parse(row.m_listArgs), row.m_bOk) << row.m_listArgs.join(' ').toStdString();
        // On failure only the error text is checked; nClientType is not compared.
        if (row.m_bOk) {
            EXPECT_EQ(options.nClientType, row.m_nType) << row.m_listArgs.join(' ').toStdString();
        } else {
            EXPECT_FALSE(options.strError.isEmpty());
        }
    }
}

} // namespace
