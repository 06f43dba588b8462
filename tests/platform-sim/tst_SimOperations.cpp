// Account rights, the operation log and device recording of the simulated platform.
#include "CSimTestHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using PyrandelSimTest::CSimTestHarness;

namespace {

// Fixture that shares one simulator across every test in this suite. State therefore carries over
// between tests, including log entries, recordings and the rights answers. Tests check what they
// added relative to what is already there, and clean up anything that could trip a later test.
class SimOperationsTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        // The harness is built here rather than per test, so all tests in this file talk to the
        // same running server.
        s_pHarness = std::make_unique<CSimTestHarness>();
        // LastError is streamed into the failure message, so a failed start shows its reason.
        ASSERT_TRUE(s_pHarness->Start()) << s_pHarness->LastError();
    }
    // Resetting the pointer destroys the harness once the last test of the suite has run.
    static void TearDownTestSuite() { s_pHarness.reset(); }

protected:
    // A request that got no response yields a null value, so chained lookups read as null or zero
    // instead of touching an empty result. For example, Body(res)["code"].asInt() then gives 0.
    static Json::Value Body(const httplib::Result& res)
    {
        return res ? CSimTestHarness::ParseJson(res->body) : Json::Value();
    }
    // The codes of the menu rights listed under strSubService.
    static std::string Codes(const Json::Value& data, const char* szSubService)
    {
        // Each code gets a trailing comma: rights "002002" and "002005" give "002002,002005,". A
        // sub-service that is absent iterates over nothing and gives an empty string.
        std::string strCodes;
        for (const Json::Value& entry : data["menuRights"][szSubService])
            strCodes += entry["code"].asString() + ",";
        return strCodes;
    }
    // Duration is a Json::Value so callers can send it as text ("60") or as a number (60). A null
    // duration leaves the key out, which is how stop requests and the "no duration" case are
    // built.
    static std::string RecordBody(const std::string& strChannel, int nStream, const Json::Value& duration)
    {
        Json::Value body(Json::objectValue);
        body["channel"] = strChannel;
        body["streamType"] = nStream;
        if (!duration.isNull())
            body["duration"] = duration;
        return CSimTestHarness::Compact(body);
    }
    // Logs in as the default account on each call and returns the code of the first channel of the
    // first device in the tree. It returns an empty string if the tree has no channel.
    static std::string FirstChannel()
    {
        const Json::Value tree = Body(s_pHarness->Get("/videoService/devices/tree", s_pHarness->Login()));
        return tree["data"]["devices"][0]["channels"][0]["code"].asString();
    }

    static std::unique_ptr<CSimTestHarness> s_pHarness;
};
// Out-of-class definition that gives the static member its storage.
std::unique_ptr<CSimTestHarness> SimOperationsTest::s_pHarness;

// Expected strings include the trailing comma added by Codes and depend on the order in which the
// server lists the rights.
TEST_F(SimOperationsTest, OperatorLacksLocalRecordRightAdminHoldsIt)
{
    const Json::Value admin = Body(s_pHarness->Get("/videoService/accounts/rights", s_pHarness->Login()));
    ASSERT_EQ(admin["code"].asInt(), 1000) << admin.toStyledString();
    EXPECT_EQ(Codes(admin["data"], "vsl"), "002002,002005,");
    EXPECT_EQ(Codes(admin["data"], "videoex"), "003001,003008,");

    // Explicit credentials give a token for the operator account instead of the default one.
    const Json::Value oper = Body(
        s_pHarness->Get("/videoService/accounts/rights", s_pHarness->Login("operator", "operator123")));
    ASSERT_EQ(oper["code"].asInt(), 1000) << oper.toStyledString();
    EXPECT_EQ(Codes(oper["data"], "vsl"), "002002,");
    // The sub-service stays listed: only the one right is withheld.
    EXPECT_NE(CSimTestHarness::Compact(oper["data"]["subServices"]).find("\"vsl\""), std::string::npos);

    // The control view shows the same answer without a login.
    const Json::Value view = Body(s_pHarness->Get("/sim/rights?user=operator", std::string()));
    // /sim/rights is read with an empty token, and the two answers are compared as compact JSON
    // text so any differing field fails the check.
    EXPECT_EQ(CSimTestHarness::Compact(view), CSimTestHarness::Compact(oper["data"]));
}

// A token the server never issued is refused with 401 on both the rights read and the log post.
// ASSERT_TRUE first checks that a response arrived at all.
TEST_F(SimOperationsTest, RightsAndLogNeedToken)
{
    const auto rights = s_pHarness->Get("/videoService/accounts/rights", "not-a-token");
    ASSERT_TRUE(rights);
    EXPECT_EQ(rights->status, 401);
    const auto log = s_pHarness->Post("/videoService/logs/operations", R"({"type":1,"text":"x","module":"m"})",
                                      "not-a-token");
    ASSERT_TRUE(log);
    EXPECT_EQ(log->status, 401);
}

// Only the last two log entries are checked, because the shared server may already hold entries
// from other tests.
TEST_F(SimOperationsTest, OperationLogKeepsEntriesInOrderWithTheirUser)
{
    const std::string strToken = s_pHarness->Login("operator", "operator123");
    // The text mixes non-ASCII characters, escaped quotes, a slash and a comma. Equality below
    // shows the log keeps it byte for byte through JSON encoding.
    const std::string strText = u8"local record(Gate A/北门 \"1\"),Start Time:20240101 10:00:00";
    Json::Value body(Json::objectValue);
    body["type"] = 17;
    body["text"] = strText;
    body["module"] = "PyrandelUI";
    // Compact serializes the body, so the quotes inside the text are escaped correctly in the
    // request.
    const auto first = s_pHarness->Post("/videoService/logs/operations", CSimTestHarness::Compact(body), strToken);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200) << first->body;
    const auto second = s_pHarness->Post("/videoService/logs/operations",
                                         R"({"type":2,"text":"Add view node","module":"PyrandelUI"})", strToken);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 200) << second->body;

    const Json::Value entries = Body(s_pHarness->Get("/sim/operationLog", std::string()))["entries"];
    ASSERT_GE(entries.size(), 2u);
    const Json::Value& last = entries[entries.size() - 1];
    const Json::Value& before = entries[entries.size() - 2];
    EXPECT_EQ(before["type"].asInt(), 17);
    EXPECT_EQ(before["text"].asString(), strText);
    EXPECT_EQ(before["userName"].asString(), "operator");
    EXPECT_EQ(last["type"].asInt(), 2);
}

// Each malformed body must be answered with 400 and code 1400. The log length must be unchanged
// afterwards, so a refused request never adds an entry.
TEST_F(SimOperationsTest, OperationLogRefusesMalformedEntries)
{
    const std::string strToken = s_pHarness->Login();
    struct SCase
    {
        const char* m_szName;
        std::string m_strBody;
    };
    // The last body is built at run time with 5000 characters of text, which is why m_strBody is a
    // std::string rather than a literal pointer.
    const SCase cases[] = {
        {"not JSON", "{type: 1"},
        {"not an object", "[1,2]"},
        {"type as text", R"({"type":"17","text":"x","module":"m"})"},
        {"no text", R"({"type":17,"module":"m"})"},
        {"text too long", R"({"type":17,"module":"m","text":")" + std::string(5000, 'x') + "\"}"},
    };
    // The count is taken before any post, so the final comparison does not depend on entries left
    // by other tests.
    const Json::ArrayIndex nBefore = Body(s_pHarness->Get("/sim/operationLog", std::string()))["entries"].size();
    for (const SCase& row : cases) {
        const auto res = s_pHarness->Post("/videoService/logs/operations", row.m_strBody, strToken);
        ASSERT_TRUE(res) << row.m_szName;
        EXPECT_EQ(res->status, 400) << row.m_szName;
        EXPECT_EQ(Body(res)["code"].asInt(), 1400) << row.m_szName;
    }
    EXPECT_EQ(Body(s_pHarness->Get("/sim/operationLog", std::string()))["entries"].size(), nBefore);
}

// Both refusals answer 409 but carry different codes: 1409 for a second start and 101850 for a
// stop with nothing running. After the final start, exactly one recording is active, holding the
// last duration of 60.
TEST_F(SimOperationsTest, DeviceRecordingStartsOnceAndStopsOnce)
{
    const std::string strToken = s_pHarness->Login();
    const std::string strChannel = FirstChannel();
    ASSERT_FALSE(strChannel.empty());

    struct SStep
    {
        const char* m_szPath;
        Json::Value m_duration;
        int m_nStatus;
        int m_nCode;
    };
    const SStep steps[] = {
        {"/videoService/record/device/start", Json::Value("43200"), 200, 1000},
        {"/videoService/record/device/start", Json::Value("43200"), 409, 1409}, // already recording
        {"/videoService/record/device/stop", Json::Value(), 200, 1000},
        {"/videoService/record/device/stop", Json::Value(), 409, 101850},  // nothing to stop
        {"/videoService/record/device/start", Json::Value(60), 200, 1000}, // a number is taken too
    };
    for (const SStep& step : steps) {
        const auto res = s_pHarness->Post(step.m_szPath, RecordBody(strChannel, 2, step.m_duration), strToken);
        ASSERT_TRUE(res) << step.m_szPath;
        EXPECT_EQ(res->status, step.m_nStatus) << step.m_szPath << " " << res->body;
        EXPECT_EQ(Body(res)["code"].asInt(), step.m_nCode) << step.m_szPath;
    }

    // recordings lists what is running now, while history also keeps the refused attempts with a
    // result text.
    const Json::Value records = Body(s_pHarness->Get("/sim/deviceRecords", std::string()));
    ASSERT_EQ(records["recordings"].size(), 1u) << records.toStyledString();
    EXPECT_EQ(records["recordings"][0]["channel"].asString(), strChannel);
    EXPECT_EQ(records["recordings"][0]["streamType"].asInt(), 2);
    EXPECT_EQ(records["recordings"][0]["durationSec"].asInt(), 60);
    const Json::Value& history = records["history"];
    // If each of the five steps appends one history entry, size-4 is the second step (the refused
    // start) and size-2 is the fourth step (the refused stop).
    ASSERT_GE(history.size(), 5u);
    EXPECT_EQ(history[history.size() - 4]["result"].asString(), "alreadyRecording");
    EXPECT_EQ(history[history.size() - 2]["result"].asString(), "notRecording");

    // Stops the recording left running by the last step, so no later test on the shared server
    // finds this channel already recording.
    const auto stop = s_pHarness->Post("/videoService/record/device/stop", RecordBody(strChannel, 2, Json::Value()),
                                       strToken);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->status, 200);
}

// An unknown channel gets 404 with 1404, and every other bad request gets 400 with 1400. Stream
// type 4, a missing or zero duration and the text "12h" are refused.
TEST_F(SimOperationsTest, DeviceRecordingRefusesBadRequests)
{
    const std::string strToken = s_pHarness->Login();
    const std::string strChannel = FirstChannel();
    struct SCase
    {
        const char* m_szName;
        std::string m_strBody;
        int m_nStatus;
        int m_nCode;
    };
    // The "channel missing" body is written by hand because RecordBody always includes a channel
    // key.
    const SCase cases[] = {
        {"unknown channel", RecordBody("no-such-channel", 1, Json::Value("60")), 404, 1404},
        {"stream 4", RecordBody(strChannel, 4, Json::Value("60")), 400, 1400},
        {"no duration", RecordBody(strChannel, 1, Json::Value()), 400, 1400},
        {"zero duration", RecordBody(strChannel, 1, Json::Value("0")), 400, 1400},
        {"duration not a number", RecordBody(strChannel, 1, Json::Value("12h")), 400, 1400},
        {"channel missing", R"({"streamType":1,"duration":"60"})", 400, 1400},
    };
    for (const SCase& row : cases) {
        const auto res = s_pHarness->Post("/videoService/record/device/start", row.m_strBody, strToken);
        ASSERT_TRUE(res) << row.m_szName;
        EXPECT_EQ(res->status, row.m_nStatus) << row.m_szName << " " << res->body;
        EXPECT_EQ(Body(res)["code"].asInt(), row.m_nCode) << row.m_szName;
    }
}

} // namespace
