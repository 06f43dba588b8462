// The event center's long poll: numbering, holding, paging, time-outs and message text.
#include "CSimEventCenter.h"
#include "CSimPlatform.h"
#include "CSimTestHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using PyrandelSim::CSimEventCenter;
using PyrandelSimTest::CSimTestHarness;

namespace {

// The outcome of one poll. The defaults survive only when no HTTP answer came; otherwise every
// member is overwritten from the body.
struct SPoll
{
    bool m_bAnswered = false;
    int m_nStatus = 0;
    long long m_nNextMsgId = -100;
    int m_nTotalCount = -1;
    std::vector<Json::Value> m_vecMessages;
};

// Builds the subscribe query from the arguments and parses the answer. Each result is JSON text
// inside a string and is parsed again. totalCount must equal the number of results.
SPoll Poll(const CSimTestHarness& harness, const std::string& strToken, long long nMsgId, int nWaitSec, int nMsgNum)
{
    const auto res = harness.Get("/videoService/eventCenter/messages/subscribe?type=1&msgId=" + std::to_string(nMsgId)
                                     + "&userCode=1&waitSec=" + std::to_string(nWaitSec)
                                     + "&msgNum=" + std::to_string(nMsgNum),
                                 strToken);
    SPoll poll;
    if (!res)
        return poll;
    poll.m_bAnswered = true;
    poll.m_nStatus = res->status;
    const Json::Value body = CSimTestHarness::ParseJson(res->body);
    poll.m_nNextMsgId = body["nextMsgId"].asInt64();
    poll.m_nTotalCount = body["totalCount"].asInt();
    for (const Json::Value& text : body["results"]) {
        EXPECT_TRUE(text.isString()) << "each result is a JSON string";
        poll.m_vecMessages.push_back(CSimTestHarness::ParseJson(text.asString()));
    }
    EXPECT_EQ(static_cast<size_t>(poll.m_nTotalCount), poll.m_vecMessages.size());
    return poll;
}

// A fixed date keeps these alarms comparable field by field, as the round-trip test does.
Json::Value Alarm(const std::string& strCode)
{
    Json::Value alarm(Json::objectValue);
    alarm["alarmCode"] = strCode;
    alarm["alarmType"] = "15771";
    alarm["alarmDate"] = "1700000000";
    return alarm;
}

// Waits (polling, generous limit) until the server holds nCount polls.
bool WaitForHeldPolls(CSimTestHarness& harness, int nCount)
{
    // Checks every 5 ms and gives up after 60 s, returning false so the caller's ASSERT fails
    // instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (harness.Server().Platform().Events().WaitingPolls() < nCount) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The bool parameter goes to the harness's first argument; the instantiation below names true
// Https and false Http.
class LongPollTest : public ::testing::TestWithParam<bool>
{
protected:
    LongPollTest()
        : m_harness(GetParam())
    {
    }
    void SetUp() override
    {
        ASSERT_TRUE(m_harness.Start()) << m_harness.LastError();
        m_strToken = m_harness.Login();
        ASSERT_FALSE(m_strToken.empty());
    }

    CSimTestHarness m_harness;
    std::string m_strToken;
};

// A poll from -1 must receive only what is published after it is held. "old" takes id 0 and the
// batch takes ids 1 and 2, so Publish returns 1 and nextMsgId is 3.
TEST_P(LongPollTest, HeldPollIsAnsweredByPublication)
{
    ASSERT_EQ(m_harness.Publish(Alarm("old")), 0);
    // Run on its own thread so the poll can be held while this thread publishes. The captured
    // fixture outlives pending.get().
    auto pending = std::async(std::launch::async, [&] { return Poll(m_harness, m_strToken, -1, 50, 10); });
    // Publishing only once the server is holding the poll. Otherwise the batch could land before
    // the poll began, and "from now" would skip it.
    ASSERT_TRUE(WaitForHeldPolls(m_harness, 1));
    Json::Value batch(Json::arrayValue);
    batch.append(Alarm("new-1"));
    batch.append(Alarm("new-2"));
    ASSERT_EQ(m_harness.Publish(batch), 1);

    const SPoll poll = pending.get();
    ASSERT_TRUE(poll.m_bAnswered);
    EXPECT_EQ(poll.m_nStatus, 200);
    // Not the time-out's empty answer, and nothing from before the poll.
    ASSERT_EQ(poll.m_nTotalCount, 2);
    EXPECT_EQ(poll.m_vecMessages[0]["alarmCode"].asString(), "new-1");
    EXPECT_EQ(poll.m_vecMessages[1]["alarmCode"].asString(), "new-2");
    EXPECT_EQ(poll.m_nNextMsgId, 3);
}

// a and b take ids 0 and 1. A poll from -1 with waitSec=1 gets nothing published later, so it
// times out with 0 results and nextMsgId 2.
TEST_P(LongPollTest, FromNowSkipsEarlierAndTimesOutEmpty)
{
    Json::Value batch(Json::arrayValue);
    batch.append(Alarm("a"));
    batch.append(Alarm("b"));
    ASSERT_EQ(m_harness.Publish(batch), 0);

    const SPoll fromNow = Poll(m_harness, m_strToken, -1, 1, 10);
    EXPECT_EQ(fromNow.m_nStatus, 200);
    EXPECT_EQ(fromNow.m_nTotalCount, 0);
    EXPECT_EQ(fromNow.m_nNextMsgId, 2);

    // Asking at the next id with waitSec=0 returns at once, empty, and keeps the same next id.
    const SPoll caughtUp = Poll(m_harness, m_strToken, 2, 0, 10);
    EXPECT_EQ(caughtUp.m_nTotalCount, 0);
    EXPECT_EQ(caughtUp.m_nNextMsgId, 2);
}

INSTANTIATE_TEST_SUITE_P(Schemes, LongPollTest, ::testing::Values(true, false),
                         [](const auto& paramInfo) { return paramInfo.param ? "Https" : "Http"; });

// A subclass so the tests below run only over HTTPS, instantiated with just true.
class LongPollHttpsTest : public LongPollTest
{};

TEST_P(LongPollHttpsTest, MsgNumLimitsAndNextMsgIdPages)
{
    Json::Value batch(Json::arrayValue);
    for (int i = 0; i < 5; ++i)
        batch.append(Alarm("p" + std::to_string(i)));
    ASSERT_EQ(m_harness.Publish(batch), 0);

    std::vector<std::string> vecCodes;
    long long nNext = 0;
    // Five messages read two at a time: pages of 2, 2 and 1, with nextMsgId going 2, 4, 5, and
    // each page starting at the previous next id.
    for (const size_t nExpected : {2u, 2u, 1u}) {
        const SPoll page = Poll(m_harness, m_strToken, nNext, 0, 2);
        ASSERT_EQ(page.m_vecMessages.size(), nExpected);
        EXPECT_EQ(page.m_nNextMsgId, nNext + static_cast<long long>(nExpected));
        for (const auto& message : page.m_vecMessages)
            vecCodes.push_back(message["alarmCode"].asString());
        nNext = page.m_nNextMsgId;
    }
    EXPECT_EQ(vecCodes, (std::vector<std::string>{"p0", "p1", "p2", "p3", "p4"}));

    // Starting at id 3 returns p3 and p4 with next id 5, even though msgNum allows 100.
    const SPoll middle = Poll(m_harness, m_strToken, 3, 0, 100);
    ASSERT_EQ(middle.m_vecMessages.size(), 2u);
    EXPECT_EQ(middle.m_vecMessages[0]["alarmCode"].asString(), "p3");
    EXPECT_EQ(middle.m_nNextMsgId, 5);
}

// Quotes, backslashes, Chinese text, a degree sign, a newline, a tab and control byte 0x01 must
// all come back equal after travelling as JSON text inside a JSON string.
TEST_P(LongPollHttpsTest, MessageTextRoundTrips)
{
    Json::Value alarm = Alarm("RT-1");
    alarm["deviceName"] = "Gate \"A\" \\ thermal";
    alarm["channelName"] = "大门 测温 \"通道\" \\\\server\\share \u00b0C";
    alarm["info"]["highTemp"] = 38.2;
    alarm["alarmPicture"] = "/pictures/RT-1_1.jpg,/pictures/RT-1_2.jpg";
    alarm["planIds"].append(1);
    Json::Value link(Json::objectValue);
    link["channelId"] = "1000001$1$0$0";
    link["streamType"] = 1;
    alarm["linkVideoChannels"].append(link);
    // append returns a reference to the new element, so channelCode is set on it in place.
    alarm["linkRealMonitors"].append(Json::Value(Json::objectValue))["channelCode"] = "1000001$1$0$0";
    alarm["note"] = "line\nbreak\ttab \x01 control";
    ASSERT_EQ(m_harness.Publish(alarm), 0);

    const auto res = m_harness.Get("/videoService/eventCenter/messages/subscribe?type=1&msgId=0&waitSec=0&msgNum=1",
                                   m_strToken);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json;charset=UTF-8");
    const Json::Value body = CSimTestHarness::ParseJson(res->body);
    ASSERT_TRUE(body["results"][0].isString());
    // Json::Value equality compares the whole tree, so any lost or changed member fails.
    EXPECT_EQ(CSimTestHarness::ParseJson(body["results"][0].asString()), alarm);
    // Chinese text travels as UTF-8, not as \u escapes the module would have to undo twice.
    EXPECT_NE(res->body.find("大门"), std::string::npos);
}

TEST_P(LongPollHttpsTest, BadQueryIsRefused)
{
    // Each query is refused with 400/1400: a non-numeric id, -2 (only -1 is accepted as negative),
    // trailing junk, a zero count, and a negative or fractional wait.
    for (const char* szQuery : {"msgId=abc", "msgId=-2", "msgId=1x", "msgNum=0", "waitSec=-1", "waitSec=1.5"}) {
        SCOPED_TRACE(szQuery);
        const auto res = m_harness.Get(std::string("/videoService/eventCenter/messages/subscribe?type=1&") + szQuery,
                                       m_strToken);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        EXPECT_EQ(CSimTestHarness::ParseJson(res->body)["code"].asInt(), 1400);
    }
}

// Stop must end a poll that asked to be held for 60 s well within 30 s.
TEST_P(LongPollHttpsTest, StopReleasesHeldPolls)
{
    auto pending = std::async(std::launch::async, [&] { return Poll(m_harness, m_strToken, -1, 60, 10); });
    ASSERT_TRUE(WaitForHeldPolls(m_harness, 1));
    const auto stopped = std::chrono::steady_clock::now();
    m_harness.Stop();
    // A poll held through Stop would keep the server alive for the whole minute it asked to wait.
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the held poll outlived Stop";
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(30)) << "Stop waited for the held poll";
    const SPoll poll = pending.get();
    // The poll may end without an answer or with an empty one; an answer with messages would fail.
    if (poll.m_bAnswered) {
        EXPECT_EQ(poll.m_nTotalCount, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Https, LongPollHttpsTest, ::testing::Values(true));

// The log itself, without HTTP: the cases the server hardly reaches.
TEST(EventCenterTest, NumbersBeyondTheLogAndTrimmedMessages)
{
    // Built with 3 and, as the results below show, keeping only the last three messages.
    CSimEventCenter events(3);
    // Publish returns the id of the first message: m0 to m4 get ids 0 to 4, and only m2, m3 and m4
    // are kept.
    EXPECT_EQ(events.Publish({"m0", "m1", "m2", "m3", "m4"}), 0);

    // Asked for trimmed numbers, the answer starts at the oldest kept.
    auto result = events.Poll(0, 10, std::chrono::milliseconds(0));
    EXPECT_EQ(result.m_vecMessages, (std::vector<std::string>{"m2", "m3", "m4"}));
    EXPECT_EQ(result.m_nNextMsgId, 5);

    // A number past the next one (a client that outlived a restart, which numbers anew) gets everything
    // kept, oldest first, and the number to go on with.
    result = events.Poll(42, 2, std::chrono::milliseconds(0));
    EXPECT_EQ(result.m_vecMessages, (std::vector<std::string>{"m2", "m3"}));
    EXPECT_EQ(result.m_nNextMsgId, 4);
    // -1 still means "from now on".
    result = events.Poll(-1, 10, std::chrono::milliseconds(0));
    EXPECT_TRUE(result.m_vecMessages.empty());
    EXPECT_EQ(result.m_nNextMsgId, 5);

    // An empty publish returns 5, the id the next message would take.
    EXPECT_EQ(events.Publish({}), 5);
    events.Shutdown();
    const auto start = std::chrono::steady_clock::now();
    // After Shutdown, even a 60 s wait returns at once with nothing.
    result = events.Poll(-1, 10, std::chrono::seconds(60));
    EXPECT_TRUE(result.m_vecMessages.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "no hold after Shutdown";
}

} // namespace
