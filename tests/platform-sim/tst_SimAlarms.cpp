// Publishing alarms, looking them up, handling them, and their pictures.
#include "CSimPlatform.h"
#include "CSimTestHarness.h"

#include <gtest/gtest.h>

#include <QImage>

#include <set>

using PyrandelSimTest::CSimTestHarness;

namespace {

// Prefix for handling PUTs; the alarm code goes after it, already percent-encoded where it needs
// to be.
constexpr const char* kAlarmPath = "/videoService/eventCenter/alarm/messages/";
// The code is passed as a query value, and callers append it already encoded.
constexpr const char* kLookupPath = "/videoService/eventCenter/alarm/messages/getAlarmMessage/alarmCode?alarmCode=";

// Each alarm test gets its own server and a logged-in token, so published alarms and the handled
// log start empty.
class AlarmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_harness.Start()) << m_harness.LastError();
        m_strToken = m_harness.Login();
        ASSERT_FALSE(m_strToken.empty());
    }

    // All messages from nFirst on that are already published.
    std::vector<Json::Value> Messages(long long nFirst)
    {
        // waitSec=0 makes the server answer at once instead of holding the poll. msgNum=1000 is
        // well above anything these tests publish.
        const auto res = m_harness.Get("/videoService/eventCenter/messages/subscribe?type=1&msgId="
                                           + std::to_string(nFirst) + "&waitSec=0&msgNum=1000",
                                       m_strToken);
        std::vector<Json::Value> vecMessages;
        // When no answer came, the result is empty, so callers fail on the size check instead of
        // reading missing data.
        if (!res)
            return vecMessages;
        const Json::Value body = CSimTestHarness::ParseJson(res->body);
        // Each result is JSON text inside a JSON string, so it is parsed a second time.
        for (const Json::Value& text : body["results"])
            vecMessages.push_back(CSimTestHarness::ParseJson(text.asString()));
        return vecMessages;
    }

    // Looks one alarm up by an already-encoded code and checks the status the caller expects, 200
    // by default. It returns the parsed body, or a null value when no answer came.
    Json::Value Lookup(const std::string& strCode, int nStatus = 200)
    {
        const auto res = m_harness.Get(kLookupPath + strCode, m_strToken);
        // EXPECT rather than ASSERT, because ASSERT can only return from a function returning
        // void.
        EXPECT_TRUE(res);
        if (!res)
            return Json::Value();
        EXPECT_EQ(res->status, nStatus);
        return CSimTestHarness::ParseJson(res->body);
    }

    CSimTestHarness m_harness;
    std::string m_strToken;
};

// Three alarms are published: empty, one with code ALM-2 and a date, and empty again. The server
// must give the two empty ones distinct codes that also differ from ALM-2, and must fill in their
// dates. If generated codes were numbered ALM-1, ALM-2 and so on, the set below would catch the
// collision.
TEST_F(AlarmTest, PublishFillsMissingCodeAndDate)
{
    Json::Value alarms(Json::arrayValue);
    alarms.append(Json::Value(Json::objectValue));
    Json::Value named(Json::objectValue);
    named["alarmCode"] = "ALM-2"; // taken by hand: generated codes must step around it
    named["alarmDate"] = "1700000000";
    alarms.append(named);
    alarms.append(Json::Value(Json::objectValue));
    const auto res = m_harness.Post("/sim/alarms", CSimTestHarness::Compact(alarms));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const Json::Value answer = CSimTestHarness::ParseJson(res->body);
    // The answer counts the messages published and gives the id of the first one, which is 0 on a
    // fresh server.
    EXPECT_EQ(answer["published"].asInt(), 3);
    EXPECT_EQ(answer["firstMsgId"].asInt64(), 0);

    const auto vecMessages = Messages(0);
    ASSERT_EQ(vecMessages.size(), 3u);
    std::set<std::string> setCodes;
    for (const Json::Value& message : vecMessages) {
        const std::string strCode = message["alarmCode"].asString();
        // insert's second is false for a code already seen, which flags a duplicate.
        EXPECT_TRUE(setCodes.insert(strCode).second) << "duplicate " << strCode;
        ASSERT_TRUE(message["alarmDate"].isString());
        // A filled-in date is a decimal string of seconds greater than 1600000000; stoll would
        // throw on anything that is not a number.
        EXPECT_GT(std::stoll(message["alarmDate"].asString()), 1600000000LL);
        // Every freshly published alarm can be looked up and starts with handleStatus 1.
        EXPECT_EQ(Lookup(strCode)["data"]["handleStatus"].asInt(), 1);
    }
    // A date that was given is kept verbatim. Messages keep their publication order, so the named
    // alarm is second.
    EXPECT_EQ(vecMessages[1]["alarmDate"].asString(), "1700000000");
}

// Each body is wrong in its own way: empty, cut off, an array holding a non-object, a mixed array,
// a non-string code, null, and a bare number. Each must give 400/1400 with a non-empty desc.
TEST_F(AlarmTest, BadPublicationsPublishNothing)
{
    for (const char* szBody : {"", "{", "[1]", R"([{}, "x"])", R"({"alarmCode": 5})", "null", "12"}) {
        SCOPED_TRACE(szBody);
        const auto res = m_harness.Post("/sim/alarms", szBody);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        const Json::Value body = CSimTestHarness::ParseJson(res->body);
        EXPECT_EQ(body["code"].asInt(), 1400);
        EXPECT_FALSE(body["desc"].asString().empty());
    }
    // The next id is still 0: nothing was numbered. So the mixed array [{}, "x"] was refused
    // whole, not just its bad element.
    EXPECT_EQ(m_harness.Server().Platform().Events().NextMsgId(), 0);
    // The server is still fine afterwards.
    EXPECT_EQ(m_harness.Publish(Json::Value(Json::objectValue)), 0);
}

// The code holds a slash, a space and Chinese text, so it must be percent-encoded in the path. The
// server must decode it to find the alarm. Handling must then show in the lookup and in the
// handled log.
TEST_F(AlarmTest, HandlingUpdatesAlarmAndLog)
{
    Json::Value alarm(Json::objectValue);
    alarm["alarmCode"] = "A/1 体温"; // needs percent-encoding in the path
    alarm["alarmType"] = "15771";
    alarm["channelName"] = "Gate A thermal";
    alarm["info"]["highTemp"] = 38.6;
    ASSERT_GE(m_harness.Publish(alarm), 0);

    // "A/1 体温" encoded: / as %2F, the space as %20, and each Chinese character as its three UTF-8
    // bytes.
    const Json::Value before = Lookup("A%2F1%20%E4%BD%93%E6%B8%A9")["data"];
    EXPECT_EQ(before["alarmCode"].asString(), "A/1 体温");
    EXPECT_EQ(before["handleStatus"].asInt(), 1);
    EXPECT_EQ(before["handleMessage"].asString(), "");
    // The published alarm carried no alarmDescribe. For this type and temperature, the description
    // the server gives must mention Over-temperature.
    EXPECT_NE(before["alarmDescribe"].asString().find("Over-temperature"), std::string::npos);

    // The handling message mixes Chinese text with escaped quotes, so both UTF-8 and JSON escaping
    // must survive.
    const auto res = m_harness.Put(std::string(kAlarmPath) + "A%2F1%20%E4%BD%93%E6%B8%A9",
                                   R"({"handleUser":"admin","handleMessage":"已复测 \"ok\"","handleStat":3})",
                                   m_strToken);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(CSimTestHarness::ParseJson(res->body)["code"].asInt(), 1000);

    const Json::Value after = Lookup("A%2F1%20%E4%BD%93%E6%B8%A9")["data"];
    // The body's handleStat shows up in the lookup as handleStatus.
    EXPECT_EQ(after["handleStatus"].asInt(), 3);
    EXPECT_EQ(after["handleMessage"].asString(), "已复测 \"ok\"");

    // Sent with an empty token; only the body of this simulator-only log is checked.
    const auto log = m_harness.Get("/sim/handled", std::string());
    ASSERT_TRUE(log);
    const Json::Value handled = CSimTestHarness::ParseJson(log->body)["alarms"];
    // One entry for the one handling request. It carries the decoded code and the fields as they
    // were sent.
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0]["alarmCode"].asString(), "A/1 体温");
    EXPECT_EQ(handled[0]["handleStat"].asInt(), 3);
    EXPECT_EQ(handled[0]["handleMessage"].asString(), "已复测 \"ok\"");
    EXPECT_EQ(handled[0]["handleUser"].asString(), "admin");
}

// Every refused handling request must leave both the alarm's status and the handled log as they
// were.
TEST_F(AlarmTest, HandlingErrors)
{
    Json::Value alarm(Json::objectValue);
    alarm["alarmCode"] = "ALM-X";
    ASSERT_GE(m_harness.Publish(alarm), 0);
    struct SCase
    {
        const char* m_szCode;
        const char* m_szBody;
        int m_nStatus;
        int m_nCode;
    };
    // An unknown code gives 404/1404. Every other row gives 400/1400: handleStat 0 or 6 (2 and 3
    // are accepted elsewhere), handleStat as a string, a fraction or missing, a non-string user,
    // cut-off JSON, or an array body.
    const SCase aCases[] = {
        {"NOPE", R"({"handleUser":"a","handleMessage":"b","handleStat":2})", 404, 1404},
        {"ALM-X", R"({"handleUser":"a","handleMessage":"b","handleStat":0})", 400, 1400},
        {"ALM-X", R"({"handleUser":"a","handleMessage":"b","handleStat":6})", 400, 1400},
        {"ALM-X", R"({"handleUser":"a","handleMessage":"b","handleStat":"3"})", 400, 1400},
        {"ALM-X", R"({"handleUser":"a","handleMessage":"b","handleStat":2.5})", 400, 1400},
        {"ALM-X", R"({"handleUser":"a","handleMessage":"b"})", 400, 1400},
        {"ALM-X", R"({"handleUser":1,"handleMessage":"b","handleStat":2})", 400, 1400},
        {"ALM-X", R"({"handleUser":"a",)", 400, 1400},
        {"ALM-X", R"([2])", 400, 1400},
    };
    for (const auto& row : aCases) {
        SCOPED_TRACE(std::string(row.m_szCode) + " " + row.m_szBody);
        const auto res = m_harness.Put(std::string(kAlarmPath) + row.m_szCode, row.m_szBody, m_strToken);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, row.m_nStatus);
        EXPECT_EQ(CSimTestHarness::ParseJson(res->body)["code"].asInt(), row.m_nCode);
    }
    EXPECT_EQ(Lookup("ALM-X")["data"]["handleStatus"].asInt(), 1) << "a refused request changes nothing";
    // The handled log is read straight from the platform object, bypassing HTTP.
    EXPECT_TRUE(m_harness.Server().Platform().Alarms().HandledLog()["alarms"].empty());

    // Looking up an unknown code gives 404/1404 as well.
    EXPECT_EQ(Lookup("NOPE", 404)["code"].asInt(), 1404);
    // A lookup without the alarmCode query parameter is a bad request, not a miss.
    const auto res = m_harness.Get("/videoService/eventCenter/alarm/messages/getAlarmMessage/alarmCode", m_strToken);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(CSimTestHarness::ParseJson(res->body)["code"].asInt(), 1400);
}

// Only the paths named in alarmPicture are served, each as a 320x180 JPEG. Different paths give
// different pictures, and the same path always gives the same bytes. Any other number under the
// same alarm is 404.
TEST_F(AlarmTest, PicturesAreJpegSnapshots)
{
    Json::Value alarm(Json::objectValue);
    alarm["alarmType"] = "5129";
    alarm["deviceName"] = "门口 \"B\"";
    alarm["info"]["highTemp"] = 34.1;
    // Comma-separated with a space after the comma; PicturePaths trims the space.
    alarm["alarmPicture"] = "/pictures/T-1_1.jpg, /pictures/T-1_2.jpg";
    ASSERT_GE(m_harness.Publish(alarm), 0);

    QByteArray first;
    for (const char* szPath : {"/pictures/T-1_1.jpg", "/pictures/T-1_2.jpg"}) {
        SCOPED_TRACE(szPath);
        const auto res = m_harness.Get(szPath, m_strToken);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
        QImage image;
        // Decoding with QImage proves the bytes really are a JPEG, not just labelled as one.
        ASSERT_TRUE(image.loadFromData(QByteArray::fromStdString(res->body), "JPEG"));
        EXPECT_EQ(image.size(), QSize(320, 180));
        // The first body is kept, to compare with the second picture and with the repeat request.
        if (first.isEmpty())
            first = QByteArray::fromStdString(res->body);
        else
            EXPECT_NE(first, QByteArray::fromStdString(res->body)) << "each snapshot is its own picture";
    }
    // Asked again, a picture is the same bytes.
    const auto again = m_harness.Get("/pictures/T-1_1.jpg", m_strToken);
    ASSERT_TRUE(again);
    EXPECT_EQ(QByteArray::fromStdString(again->body), first);

    // Only _1 and _2 were named, so _3 does not exist.
    const auto missing = m_harness.Get("/pictures/T-1_3.jpg", m_strToken);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);

    // A picture under the missing folder is named by its alarm and still never served.
    alarm["alarmCode"] = "T-2";
    // The alarm code is changed too, so this is a new alarm rather than a repeat of T-1.
    alarm["alarmPicture"] = "/pictures/missing/T-2_1.jpg";
    ASSERT_GE(m_harness.Publish(alarm), 0);
    const auto lost = m_harness.Get("/pictures/missing/T-2_1.jpg", m_strToken);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->status, 404);
}

// PicturePaths splits on commas and trims spaces. It drops empty parts, gives a leading slash to a
// bare name ("b.jpg" becomes "/b.jpg"), and strips scheme, host and port from a full URL. Empty
// text gives no paths.
TEST(PicturePathTest, SplitsAlarmPictureText)
{
    using PyrandelSim::CSimPlatform;
    EXPECT_EQ(CSimPlatform::PicturePaths("/a.jpg,/b.jpg"), (std::vector<std::string>{"/a.jpg", "/b.jpg"}));
    EXPECT_EQ(CSimPlatform::PicturePaths(" /a.jpg , ,b.jpg,"), (std::vector<std::string>{"/a.jpg", "/b.jpg"}));
    EXPECT_EQ(CSimPlatform::PicturePaths("https://10.0.0.1:8443/p/c.jpg"), (std::vector<std::string>{"/p/c.jpg"}));
    EXPECT_TRUE(CSimPlatform::PicturePaths("").empty());
}

// The built-in scenario must publish a temperature alarm on a real alarm source channel. Its
// links, plan and pictures must all resolve on the same server.
TEST(ScenarioTest, PublishesThermalAlarmsOfRealChannels)
{
    CSimTestHarness harness;
    harness.Options().m_nScenarioSec = 3600; // the first alarm comes at once; no second one
    ASSERT_TRUE(harness.Start()) << harness.LastError();
    const std::string strToken = harness.Login();
    // waitSec=30 holds the poll until the scenario publishes, in case it has not done so yet.
    // msgId=0 reads from the start of the log.
    const auto res = harness.Get("/videoService/eventCenter/messages/subscribe?type=1&msgId=0&waitSec=30&msgNum=10",
                                 strToken);
    ASSERT_TRUE(res);
    const Json::Value answer = CSimTestHarness::ParseJson(res->body);
    ASSERT_EQ(answer["totalCount"].asInt(), 1);
    const Json::Value alarm = CSimTestHarness::ParseJson(answer["results"][0].asString());

    EXPECT_EQ(alarm["alarmType"].asString(), "15771");
    // The scenario's temperature is at least 37.3.
    EXPECT_GE(alarm["info"]["highTemp"].asDouble(), 37.3);
    std::set<std::string> setOnlineThermal;
    // AlarmSources lists the channels the scenario may raise alarms on; the linked monitor must be
    // one of them.
    for (const auto& channel : harness.Server().Platform().Catalog().AlarmSources())
        setOnlineThermal.insert(channel.m_strCode);
    const std::string strMonitor = alarm["linkRealMonitors"][0]["channelCode"].asString();
    EXPECT_EQ(setOnlineThermal.count(strMonitor), 1u) << strMonitor;
    ASSERT_FALSE(alarm["linkVideoChannels"].empty());
    for (const Json::Value& link : alarm["linkVideoChannels"])
        EXPECT_TRUE(link["channelId"].isString() && link["streamType"].isInt());
    ASSERT_EQ(alarm["planIds"].size(), 1u);
    // The alarm's only plan id must resolve through the plans endpoint.
    const auto plan = harness.Get("/eventManage/alarm/plans/" + std::to_string(alarm["planIds"][0].asInt()), strToken);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->status, 200);

    const auto vecPaths = PyrandelSim::CSimPlatform::PicturePaths(alarm["alarmPicture"].asString());
    // Two picture paths, both served with 200.
    ASSERT_EQ(vecPaths.size(), 2u);
    for (const auto& strPath : vecPaths) {
        const auto picture = harness.Get(strPath, strToken);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->status, 200) << strPath;
    }
}

} // namespace
