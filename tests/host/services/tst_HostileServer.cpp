/*
 * Checks the scripted misbehaving HTTP server that the other tests rely on, each case run once
 * over plain TCP and once over TLS through the bool parameter. Answers are chosen by the longest
 * path prefix set with SetAnswer: "/a/c" gets the "/a" answer and an unmatched path gets 404.
 * Every request is recorded raw. An answer can carry megabytes of generated fill, claim a length
 * it never sends, or be held until Stop ends it. A JPEG helper writes a frame header claiming any
 * size.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <httplib.h>

#include "CHostileHttpServer.h"

// The misbehaving server itself: what other tests rely on it to do.
namespace {

using PyrandelTest::CHostileHttpServer;

// Returns a plain client when the server has no certificate path, else a TLS client that verifies
// against that certificate; the 10 s read time-out makes a broken server fail the case instead of
// hanging it.
std::unique_ptr<httplib::ClientImpl> ClientFor(const CHostileHttpServer& server)
{
    std::unique_ptr<httplib::ClientImpl> pClient;
    if (server.CertPath().empty()) {
        pClient.reset(new httplib::ClientImpl("127.0.0.1", server.Port()));
    } else {
        auto* pTls = new httplib::SSLClient("127.0.0.1", server.Port());
        pTls->set_ca_cert_path(server.CertPath().c_str());
        pTls->enable_server_certificate_verification(true);
        pClient.reset(pTls);
    }
    pClient->set_read_timeout(10, 0);
    return pClient;
}

class HostileServer : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        CHostileHttpServer::Options options;
        options.bTls = GetParam();
        ASSERT_TRUE(m_server.Start(options));
    }
    CHostileHttpServer m_server;
};

TEST_P(HostileServer, AnswersAsScriptedAndRecordsTheRawRequest)
{
    m_server.SetAnswer("/a", CHostileHttpServer::Json(CHostileHttpServer::Envelope(1000, "ok", "{\"x\":1}")));
    m_server.SetAnswer("/a/b", CHostileHttpServer::Trickled(CHostileHttpServer::Json("{\"deep\":true}"), 1, 3));
    auto pClient = ClientFor(m_server);

    httplib::Headers headers{{"X-Subject-Token", "tok"}};
    auto result = pClient->Get("/a/b?q=1", headers);
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->body, "{\"deep\":true}");
    result = pClient->Get("/a/c");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body, "{\"code\":1000,\"desc\":\"ok\",\"data\":{\"x\":1}}");
    result = pClient->Get("/elsewhere");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 404);

    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].strMethod, "GET");
    EXPECT_EQ(requests[0].strTarget, "/a/b?q=1");
    // Header lookup ignores case: the header was sent as "X-Subject-Token".
    EXPECT_EQ(requests[0].Header("x-subject-token"), "tok");
    // Each request is recorded with its own headers, so the token sent with the first does not
    // show on the second.
    EXPECT_FALSE(requests[1].HasHeader("X-Subject-Token"));
    EXPECT_EQ(requests[0].bTls, GetParam());
}

TEST_P(HostileServer, LiesAboutTheLengthAndBombsWithoutHoldingTheBody)
{
    // The bomb body is this head, then 8 MiB of 'x', then the tail; the client must receive
    // exactly BodySize() bytes.
    CHostileHttpServer::Answer bomb = CHostileHttpServer::Json("{\"code\":1000,\"desc\":\"");
    bomb.nFillBytes = 8 * 1024 * 1024;
    bomb.cFill = 'x';
    bomb.strBodyTail = "\"}";
    m_server.SetAnswer("/bomb", bomb);
    CHostileHttpServer::Answer lie = CHostileHttpServer::Json("{}");
    // The header promises 100 bytes for a 2-byte body.
    lie.nContentLength = 100;
    m_server.SetAnswer("/lie", lie);
    auto pClient = ClientFor(m_server);

    auto result = pClient->Get("/bomb");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body.size(), bomb.BodySize());
    // One second is enough to see the short body fail, without waiting out the 10 s default.
    pClient->set_read_timeout(1, 0);
    result = pClient->Get("/lie");
    EXPECT_FALSE(result); // the connection closes before the promised bytes
}

TEST_P(HostileServer, StopEndsAHeldAnswerPromptly)
{
    CHostileHttpServer::Answer held = CHostileHttpServer::Json("{}");
    // The answer is held for ten minutes, far longer than the test may take.
    held.nHoldMs = 600000;
    m_server.SetAnswer("/held", held);
    std::thread client([this] {
        auto pClient = ClientFor(m_server);
        pClient->set_read_timeout(600, 0);
        pClient->Get("/held");
    });
    const auto tpGiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Stop must come while the answer is held, so the loop waits until the server has recorded the
    // request.
    while (m_server.RequestCount() == 0 && std::chrono::steady_clock::now() < tpGiveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(m_server.RequestCount(), 1u);
    m_server.Stop(); // would hold the test for ten minutes if the hold ignored the stop
    client.join();
    // After Stop no connection remains open, including the held one.
    EXPECT_EQ(m_server.OpenConnections(), 0);
}

// Case names end in Plain or Tls according to the parameter.
INSTANTIATE_TEST_SUITE_P(PlainAndTls, HostileServer, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& caseInfo) { return caseInfo.param ? "Tls" : "Plain"; });

TEST(HostileServerJpeg, ClaimsTheSizeItIsAskedFor)
{
    const std::string strJpeg = CHostileHttpServer::JpegClaiming(60000, 60000);
    ASSERT_GT(strJpeg.size(), 100u);
    const size_t nSof = strJpeg.find("\xFF\xC0");
    ASSERT_NE(nSof, std::string::npos);
    // Bytes five and six after the start-of-frame marker are the frame header's big-endian height;
    // 60000 is 234 * 256 + 96.
    EXPECT_EQ(static_cast<unsigned char>(strJpeg[nSof + 5]) * 256 + static_cast<unsigned char>(strJpeg[nSof + 6]),
              60000);
}

} // namespace
