// DataPassThroughJson against a platform that misbehaves on purpose: the caller's time-out is a deadline for
// the whole exchange, and answers too large to hold are refused.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "CHostileHttpServer.h"
#include "CLogReader.h"
#include "CPlainHttpSession.h"
#include "RawExchange.h"
#include "orvex/PlatformError.h"
#include "orvex/RestCodec.h"

using namespace Orvex;
using PyrandelTest::CHostileHttpServer;
using RestCodecTest::CPlainHttpSession;
using RestCodecTest::RawExchange;

namespace {

const char* const kPath = "/videoService/eventCenter/messages/subscribeAddress";
const int kCallerTimeoutSeconds = 2;
// Far below the time the misbehaving answers below would take to arrive whole (a minute and more), far
// above the caller's time-out even on a loaded machine.
const long long kMustEndWithinMs = 20000;

CHostileHttpServer::Answer TrickledEnvelope()
{
    // Each byte comes well inside any per-read time-out; the headers alone take half a minute, the whole
    // answer more than a minute.
    CHostileHttpServer::Answer answer = CHostileHttpServer::Json(CHostileHttpServer::Envelope(1000, "ok", "{}"));
    answer.headers.emplace_back("X-Padding", std::string(300, 'p'));
    answer.nFillBytes = 400; // JSON white space after the envelope
    return CHostileHttpServer::Trickled(answer, 100);
}

CHostileHttpServer::Answer HugeEnvelope()
{
    CHostileHttpServer::Answer answer = CHostileHttpServer::Json("{\"code\":1000,\"desc\":\"");
    answer.nFillBytes = 64ULL * 1024 * 1024;
    answer.cFill = 'x';
    answer.strBodyTail = "\"}";
    return answer;
}

CHostileHttpServer::Answer LyingLength()
{
    // Announces far more than any REST answer may have, then sends a small body and holds the connection.
    CHostileHttpServer::Answer answer = CHostileHttpServer::Json(CHostileHttpServer::Envelope(1000, "ok"));
    answer.nContentLength = 100LL * 1024 * 1024;
    return answer;
}

} // namespace

TEST(PassThroughHostile, EveryExchangeEndsInTimeAndWithinItsSizeBound)
{
    struct Case
    {
        const char* szName;
        CHostileHttpServer::Answer answer;
        int nExpected;
        const char* szLogged;
    };
    const Case cases[] = {
        {"trickledAnswerEndsAtTheDeadline", TrickledEnvelope(), Platform_NoAnswer, "did not answer completely within"},
        {"hugeAnswerIsRefused", HugeEnvelope(), Platform_BadReply, "is larger than"},
        {"lyingLengthIsRefusedAtOnce", LyingLength(), Platform_BadReply, "is larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CHostileHttpServer server;
        ASSERT_TRUE(server.Start());
        server.SetAnswer("/videoService/accounts/authorize",
                         CHostileHttpServer::Json(CHostileHttpServer::LoginBody("hostile-token")));
        server.SetAnswer(kPath, c.answer);
        CPlainHttpSession session(server.Address());
        ASSERT_EQ(session->Login("admin", "admin123"), Platform_Ok);
        PyrandelTest::CLogReader log;

        RawExchange exchange("GET", kPath);
        const auto tpStart = std::chrono::steady_clock::now();
        const int nResult = DataPassThroughJson(session.Id(), nullptr, &exchange.request, &exchange.response,
                                                kCallerTimeoutSeconds, 0);
        const auto nElapsedMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - tpStart).count();
        EXPECT_EQ(nResult, c.nExpected);
        EXPECT_LT(nElapsedMs, kMustEndWithinMs);
        EXPECT_GE(nElapsedMs, c.nExpected == Platform_NoAnswer ? kCallerTimeoutSeconds * 1000 - 100 : 0);
        EXPECT_EQ(exchange.response.strRawBody, nullptr);
        EXPECT_NE(log.Text().indexOf(c.szLogged), -1) << log.Text().toStdString();
    }
}
