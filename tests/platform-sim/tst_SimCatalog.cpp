// The device tree, alarm plans and the address answer the client builds its page from.
#include "CSimPlatform.h"
#include "CSimTestHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using PyrandelSimTest::CSimTestHarness;

namespace {

// Each catalog test gets its own server and token. Tree returns the devices array after checking
// status 200 and code 1000, or a null value when no answer came.
class CatalogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_harness.Start()) << m_harness.LastError();
        m_strToken = m_harness.Login();
        ASSERT_FALSE(m_strToken.empty());
    }

    Json::Value Tree()
    {
        const auto res = m_harness.Get("/videoService/devices/tree", m_strToken);
        EXPECT_TRUE(res);
        if (!res)
            return Json::Value();
        EXPECT_EQ(res->status, 200);
        const Json::Value body = CSimTestHarness::ParseJson(res->body);
        EXPECT_EQ(body["code"].asInt(), 1000);
        return body["data"]["devices"];
    }

    CSimTestHarness m_harness;
    std::string m_strToken;
};

TEST_F(CatalogTest, TreeHasTheDocumentedShape)
{
    const Json::Value devices = Tree();
    ASSERT_TRUE(devices.isArray());
    // At least six devices: the six named ones checked below.
    ASSERT_GE(devices.size(), 6u);

    std::map<std::string, Json::Value> mapByName;
    // Device and channel codes go into one set, so a code must be unique across both kinds.
    std::set<std::string> setCodes;
    // Each flag is set when at least one channel shows that feature: flags bit 0, a kind other
    // than 1026, or splitTrace 1.
    bool bFisheye = false;
    bool bNonThermal = false;
    bool bPanorama = false;
    for (const Json::Value& device : devices) {
        SCOPED_TRACE(device["name"].asString());
        // Every device needs string code and name, integer type, kind and online, and a channels
        // array.
        for (const char* szMember : {"code", "name"})
            EXPECT_TRUE(device[szMember].isString()) << szMember;
        for (const char* szMember : {"type", "kind", "online"})
            EXPECT_TRUE(device[szMember].isInt()) << szMember;
        ASSERT_TRUE(device["channels"].isArray());
        EXPECT_TRUE(setCodes.insert(device["code"].asString()).second) << "device codes are unique";
        for (const Json::Value& channel : device["channels"]) {
            for (const char* szMember : {"code", "name"})
                EXPECT_TRUE(channel[szMember].isString()) << szMember;
            for (const char* szMember : {"online", "kind", "type", "flags", "subStreamRight", "ptz"})
                EXPECT_TRUE(channel[szMember].isInt()) << szMember;
            bPanorama = bPanorama || channel["splitTrace"].asInt() == 1;
            EXPECT_EQ(channel["type"].asInt(), 1);
            // rfind with position 0 is a starts-with test. For example, channel "1000004$1$0$0"
            // starts with device code "1000004" followed by "$".
            EXPECT_EQ(channel["code"].asString().rfind(device["code"].asString() + "$", 0), 0u)
                << "a channel code starts with its device code";
            EXPECT_TRUE(setCodes.insert(channel["code"].asString()).second) << "channel codes are unique";
            // Bit 0 of flags is tested alone; other bits may be set too.
            bFisheye = bFisheye || (channel["flags"].asInt() & 1) != 0;
            bNonThermal = bNonThermal || channel["kind"].asInt() != 1026;
            // Only this direction is checked: an offline device has no online channel, but an
            // online device may have offline channels, as Hall C shows below.
            if (device["online"].asInt() == 0) {
                EXPECT_EQ(channel["online"].asInt(), 0) << "an offline device has no online channel";
            }
        }
        mapByName[device["name"].asString()] = device;
    }
    EXPECT_TRUE(bFisheye);
    EXPECT_TRUE(bNonThermal);
    EXPECT_TRUE(bPanorama) << "a panoramic camera for split trace";
    // ptz must be present as an integer on both devices, 1 on one and 0 on the other.
    EXPECT_EQ(mapByName["Gate A thermal"]["channels"][0]["ptz"].asInt(), 1);
    EXPECT_EQ(mapByName["Entrance B thermal"]["channels"][0]["ptz"].asInt(), 0) << "said either way";

    const Json::Value& dual = mapByName["Lobby thermal dual"];
    // The dual device has exactly three channels, all online and of kind 1026.
    ASSERT_EQ(dual["channels"].size(), 3u);
    for (const Json::Value& channel : dual["channels"]) {
        EXPECT_EQ(channel["online"].asInt(), 1);
        EXPECT_EQ(channel["kind"].asInt(), 1026);
    }
    EXPECT_EQ(mapByName["Dock thermal"]["online"].asInt(), 0);
    // Hall C is online, yet its second channel is offline.
    const Json::Value& hall = mapByName["Hall C thermal"];
    EXPECT_EQ(hall["online"].asInt(), 1);
    ASSERT_EQ(hall["channels"].size(), 2u);
    EXPECT_EQ(hall["channels"][0]["online"].asInt(), 1);
    EXPECT_EQ(hall["channels"][1]["online"].asInt(), 0);
}

TEST_F(CatalogTest, TestBenchAndOfflineChannelsBehaveAsNamed)
{
    Json::Value bench;
    for (const Json::Value& device : Tree()) {
        // Simulator-only channel settings never reach the tree a client sees.
        for (const Json::Value& channel : device["channels"])
            EXPECT_FALSE(channel.isMember("liveBehaviour") || channel.isMember("dropAfterSeconds"))
                << "the simulator's own members stay out of the tree";
        if (device["name"].asString() == "Test bench")
            bench = device;
    }
    ASSERT_TRUE(bench.isObject());
    EXPECT_EQ(bench["online"].asInt(), 1);
    EXPECT_EQ(bench["kind"].asInt(), 1026);
    ASSERT_EQ(bench["channels"].size(), 3u);
    // The bench channels come in this fixed order, each online and of kind 1026.
    const char* const aNames[] = {"Drop after 8 s", "Never answers", "Refused"};
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        const Json::Value& channel = bench["channels"][i];
        EXPECT_EQ(channel["name"].asString(), aNames[i]);
        EXPECT_EQ(channel["online"].asInt(), 1);
        EXPECT_EQ(channel["kind"].asInt(), 1026);
    }
    // No alarm source lies on the bench device, so demo alarms never come from it.
    for (const auto& source : m_harness.Server().Platform().Catalog().AlarmSources())
        EXPECT_NE(source.m_strCode.rfind(bench["code"].asString() + "$", 0), 0u) << "no demo alarms from the bench";

    // The answers that come at once; the drop and the hold are tested with a quicker catalog.
    struct SCase
    {
        std::string m_strChannel;
        int m_nStatus;
        const char* m_szDesc;
    };
    // These cases answer at once. The expected body code is 1000 plus the status, so 403 gives
    // 1403 and 404 gives 1404.
    const SCase aCases[] = {
        {bench["channels"][2]["code"].asString(), 403, "stream refused"},
        {"1000004$1$0$0", 404, "channel offline"}, // Dock thermal
        {"1000005$1$0$1", 404, "channel offline"}, // Hall C thermal 2
    };
    for (const auto& test : aCases) {
        SCOPED_TRACE(test.m_strChannel);
        // stream=1 with the channel code sent as is in the query.
        const auto res = m_harness.Get("/videoService/media/live?stream=1&channel=" + test.m_strChannel, m_strToken);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, test.m_nStatus);
        const Json::Value body = CSimTestHarness::ParseJson(res->body);
        EXPECT_EQ(body["code"].asInt(), 1000 + test.m_nStatus);
        EXPECT_EQ(body["desc"].asString(), test.m_szDesc);
    }
}

// Plans 1 to 3 exist and are not empty, and every linked record names a channel that is in the
// tree. Any other id is 404.
TEST_F(CatalogTest, PlansNameChannelsOfTheTree)
{
    std::set<std::string> setChannels;
    for (const Json::Value& device : Tree()) {
        for (const Json::Value& channel : device["channels"])
            setChannels.insert(channel["code"].asString());
    }
    for (int nPlan = 1; nPlan <= 3; ++nPlan) {
        SCOPED_TRACE(nPlan);
        const auto res = m_harness.Get("/eventManage/alarm/plans/" + std::to_string(nPlan), m_strToken);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
        const Json::Value records = CSimTestHarness::ParseJson(res->body)["alarmLinkedRecord"];
        ASSERT_TRUE(records.isArray());
        ASSERT_FALSE(records.empty());
        for (const Json::Value& record : records) {
            EXPECT_EQ(setChannels.count(record["code"].asString()), 1u) << record["code"].asString();
            // The member names are checked exactly as the server spells them.
            for (const char* szMember : {"vedioStream", "recordTime", "preRecordTime"})
                EXPECT_TRUE(record[szMember].isInt()) << szMember;
        }
    }
    // Zero, just past the last plan, a large number, text and a negative number all give 404
    // rather than 400.
    for (const char* szPlan : {"0", "4", "999999", "abc", "-1"}) {
        SCOPED_TRACE(szPlan);
        const auto res = m_harness.Get(std::string("/eventManage/alarm/plans/") + szPlan, m_strToken);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404);
    }
}

// The address answer is built from this server's listening port. The subscribe user is admin; the
// subscribe password is a string that differs from admin's login password.
TEST_F(CatalogTest, SubscribeAddressNamesThisServer)
{
    const auto res = m_harness.Get("/videoService/eventCenter/messages/subscribeAddress", m_strToken);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const Json::Value data = CSimTestHarness::ParseJson(res->body)["data"];
    const std::string strPort = std::to_string(m_harness.Server().Port());
    EXPECT_EQ(data["subscribeAddress"].asString(), "127.0.0.1:" + strPort);
    EXPECT_EQ(data["imageAddress"].asString(), "https://127.0.0.1:" + strPort);
    EXPECT_EQ(data["subscribeUser"].asString(), "admin");
    EXPECT_TRUE(data["subscribePassword"].isString());
    EXPECT_NE(data["subscribePassword"].asString(), "admin123");
    EXPECT_EQ(data["subscribeAddrType"].asInt(), 0);
}

// false goes to the harness's first argument, the case the long-poll suite names Http.
// subscribeAddress then uses the configured public host with the real port, and imageAddress is
// the option verbatim.
TEST(CatalogAddressTest, AddressesFollowOptions)
{
    CSimTestHarness harness(false);
    harness.Options().m_strPublicHost = "localhost";
    harness.Options().m_strImageAddress = "http://pictures.example:9000";
    ASSERT_TRUE(harness.Start()) << harness.LastError();
    const auto res = harness.Get("/videoService/eventCenter/messages/subscribeAddress", harness.Login());
    ASSERT_TRUE(res);
    const Json::Value data = CSimTestHarness::ParseJson(res->body)["data"];
    EXPECT_EQ(data["subscribeAddress"].asString(), "localhost:" + std::to_string(harness.Server().Port()));
    EXPECT_EQ(data["imageAddress"].asString(), "http://pictures.example:9000");
}

} // namespace
