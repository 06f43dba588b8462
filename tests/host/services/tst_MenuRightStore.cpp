// The user's rights fetched ahead and kept: the questions never wait on the platform, a platform that does not
// answer leaves every right not held until it does, and a change of the rights is announced once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "CHostileHttpServer.h"
#include "CPlatformFixture.h"
#include "WaitFor.h"
#include "idrel/CMenuRightStore.h"
#include "orvex/CPlatformSession.h"

namespace {

using Clock = std::chrono::steady_clock;
using PyrandelTest::CHostileHttpServer;
using PyrandelTest::WaitFor;

const char* const kAuthorizePath = "/videoService/accounts/authorize";
const char* const kRightsPath = "/videoService/accounts/rights";
const char* const kWithRecord = R"({"subServices": ["vsl"], "menuRights": {"vsl": [{"id": 2005, "code": "002005"}]}})";
const char* const kWithoutRecord =
    R"({"subServices": ["vsl"], "menuRights": {"vsl": [{"id": 2002, "code": "002002"}]}})";

class MenuRightStoreTest : public PyrandelTest::CPlatformFixture
{
protected:
    void SetUp() override
    {
        CPlatformFixture::SetUp();
        ASSERT_TRUE(m_server.Start());
        WriteLocalcfg("[Https]\nenable=0\n");
        m_server.SetAnswer(kAuthorizePath, CHostileHttpServer::Json(CHostileHttpServer::LoginBody("tok")));
        m_pSession = Orvex::CPlatformSession::Create(m_server.Address(), SessionOptions());
        ASSERT_EQ(m_pSession->Login(kUser, kPassword), Orvex::Platform_Ok);
    }
    void TearDown() override
    {
        m_pSession.reset();
        m_server.Stop();
        CPlatformFixture::TearDown();
    }

    void AnswerRights(const char* szRights, int nHoldMs = 0)
    {
        CHostileHttpServer::Answer answer = CHostileHttpServer::Json(
            CHostileHttpServer::Envelope(1000, "ok", szRights));
        answer.nHoldMs = nHoldMs;
        m_server.SetAnswer(kRightsPath, answer);
    }
    size_t RightsRequests() const
    {
        size_t nCount = 0;
        for (const CHostileHttpServer::Request& request : m_server.Requests())
            nCount += request.strTarget == kRightsPath ? 1 : 0;
        return nCount;
    }

    CHostileHttpServer m_server;
    std::shared_ptr<Orvex::CPlatformSession> m_pSession;
};

TEST_F(MenuRightStoreTest, QuestionsDoNotWaitForAPlatformThatHoldsTheRights)
{
    AnswerRights(kWithRecord, 60000);
    Idrel::CMenuRightStore store(m_pSession);
    std::atomic<int> nChanged{0};
    store.Start([&] { ++nChanged; });
    ASSERT_TRUE(WaitFor([&] { return RightsRequests() == 1; }));

    // The fetch is held by the platform; each question answers at once from what is known: nothing.
    const auto t0 = Clock::now();
    std::vector<Idrel::MenuRight_t> vecRight;
    EXPECT_FALSE(store.GetMenuRightExist("vsl_002005"));
    EXPECT_EQ(store.QuerySubServiceExist("vsl"), -1);
    EXPECT_EQ(store.GetMenuRight("vsl", vecRight), -1);
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(1)) << "a question waited for the platform";
    EXPECT_FALSE(store.IsKnown());
    EXPECT_EQ(nChanged, 0);
    EXPECT_EQ(RightsRequests(), 1u) << "questions do not fetch";

    // Stopping cuts the held fetch instead of waiting for it.
    const auto tStop = Clock::now();
    store.Stop();
    EXPECT_LT(Clock::now() - tStop, std::chrono::seconds(3));
}

TEST_F(MenuRightStoreTest, FetchedAheadAndAChangeIsAnnouncedOnce)
{
    AnswerRights(kWithRecord);
    Idrel::CMenuRightStore store(m_pSession);
    std::atomic<int> nChanged{0};
    store.Start([&] { ++nChanged; });
    ASSERT_TRUE(WaitFor([&] { return nChanged == 1; }));
    EXPECT_TRUE(store.IsKnown());
    EXPECT_TRUE(store.GetMenuRightExist("vsl_002005"));

    // The same rights again: no news.
    store.RefreshLater();
    ASSERT_TRUE(WaitFor([&] { return RightsRequests() == 2; }));
    store.RefreshLater(); // runs after the second fetch: its end is seen
    ASSERT_TRUE(WaitFor([&] { return RightsRequests() == 3; }));
    EXPECT_EQ(nChanged, 1);

    // Other rights: announced, and the questions follow.
    AnswerRights(kWithoutRecord);
    store.RefreshLater();
    ASSERT_TRUE(WaitFor([&] { return nChanged == 2; }));
    EXPECT_FALSE(store.GetMenuRightExist("vsl_002005"));
    EXPECT_TRUE(store.GetMenuRightExist("vsl_002002"));

    // A failed fetch keeps the rights known before.
    m_server.SetAnswer(kRightsPath, CHostileHttpServer::Json(CHostileHttpServer::Envelope(1500, "busy"), 500));
    const size_t nBefore = RightsRequests();
    store.RefreshLater();
    ASSERT_TRUE(WaitFor([&] { return LogText().find("the rights read before stay") != std::string::npos; }));
    EXPECT_GT(RightsRequests(), nBefore);
    EXPECT_TRUE(store.IsKnown());
    EXPECT_TRUE(store.GetMenuRightExist("vsl_002002"));
    EXPECT_EQ(nChanged, 2);
}

} // namespace
