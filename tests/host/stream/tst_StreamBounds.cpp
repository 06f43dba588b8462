// The host's media readers against a platform that answers with hostile streams: an answer head, a chunk-size
// line or an error body that never ends is cut at its byte bound (not at a time limit that never fires while
// bytes keep coming), the memory comes back, and a read cut in the middle of TLS is a failed request, never a
// SIGPIPE that ends the process.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>

#include "CHostileHttpServer.h"
#include "ProcessMemory.h"
#include "lumora/CMjpegStreamReader.h"
#include "lumora/CStreamWatchdog.h"
#include "orvex/CHttpTransport.h"
#include "vocel/CAudioHttpStream.h"

namespace {

using PyrandelTest::CHostileHttpServer;
using Reader = Lumora::CMjpegStreamReader;

const char* const kLivePath = "/videoService/media/live";
const char* const kAudioPath = "/videoService/media/audio";
// Endless for any test: the peer would send for hours.
const unsigned long long kEndless = 1ULL << 40;
// Growth of the process's memory the hostile cases may cost at most (they cost gigabytes unbounded).
const unsigned long long kMaxGrowthBytes = 64ULL * 1024 * 1024;

// What a hostile media answer looks like, one per class of fault.
CHostileHttpServer::Answer EndlessHeaders(int nStatus = 200)
{
    CHostileHttpServer::Answer answer;
    answer.nStatus = nStatus;
    answer.headers.emplace_back("Content-Type", "multipart/x-mixed-replace; boundary=frame");
    answer.strHeadFillLine = "X-Pad: 0123456789\r\n";
    answer.nHeadFillLines = kEndless;
    return answer;
}

CHostileHttpServer::Answer EndlessHeaderLine()
{
    CHostileHttpServer::Answer answer = EndlessHeaders();
    answer.strHeadFillLine = std::string(4096, 'h'); // no line end, ever
    return answer;
}

CHostileHttpServer::Answer EndlessChunkSizeLine(const std::string& strType)
{
    CHostileHttpServer::Answer answer;
    answer.headers.emplace_back("Content-Type", strType);
    answer.headers.emplace_back("Transfer-Encoding", "chunked");
    answer.nContentLength = -2;
    answer.nFillBytes = kEndless;
    answer.cFill = '1';
    return answer;
}

CHostileHttpServer::Answer NotFound(const std::string& strBody, unsigned long long nPadding = 0)
{
    CHostileHttpServer::Answer answer = CHostileHttpServer::Json(strBody, 404);
    answer.nFillBytes = nPadding;
    return answer;
}

class StreamBounds : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        CHostileHttpServer::Options options;
        options.bTls = GetParam();
        ASSERT_TRUE(m_server.Start(options));
    }
    void TearDown() override { m_server.Stop(); }

    Reader::Result RunLive()
    {
        Reader::Request request;
        request.strHost = "127.0.0.1";
        request.nPort = m_server.Port();
        request.bHttps = GetParam();
        request.strCaFile = m_server.CertPath();
        request.strToken = "token";
        request.strTarget = std::string(kLivePath) + "?channel=bad";
        // Far beyond the test's life: only a byte bound can end these answers.
        request.nRequestTimeoutMs = 600000;
        request.nStallTimeoutMs = 600000;
        Reader reader(request, m_watchdog);
        return reader.Run(m_listener);
    }

    Vocel::CAudioHttpStream::Endpoint Endpoint() const
    {
        Vocel::CAudioHttpStream::Endpoint endpoint;
        endpoint.strHost = "127.0.0.1";
        endpoint.nPort = m_server.Port();
        endpoint.bHttps = GetParam();
        endpoint.strCaFile = m_server.CertPath();
        endpoint.strToken = "token";
        return endpoint;
    }

    struct CListener : Reader::IListener
    {
        void OnStreamStarted(int) override { ++nStarted; }
        bool OnPart(const Lumora::CMultipartParser::Part&, bool) override { return true; }
        int nStarted = 0;
    };

    CHostileHttpServer m_server;
    Lumora::CStreamWatchdog m_watchdog;
    CListener m_listener;
};

TEST_P(StreamBounds, LiveAnswersPastAByteBoundAreClosedAndTheirMemoryReturned)
{
    struct Case
    {
        const char* szName;
        CHostileHttpServer::Answer answer;
        Reader::Outcome eOutcome;
        const char* szDetail;
        int nPlatformCode;
    };
    const Case cases[] = {
        {"endlessHeaders", EndlessHeaders(), Reader::Outcome_NotAStream, "lines", 0},
        {"endlessHeadersOfAnError", EndlessHeaders(404), Reader::Outcome_NotAStream, "lines", 0},
        {"headerLineThatNeverEnds", EndlessHeaderLine(), Reader::Outcome_NotAStream, "longer than", 0},
        {"endlessChunkSizeLine", EndlessChunkSizeLine("multipart/x-mixed-replace; boundary=frame"),
         Reader::Outcome_BadData, "chunk framing", 0},
        {"errorBodyOfNestedBrackets", NotFound(std::string(1001, '[')), Reader::Outcome_HttpError, "HTTP 404", 0},
        {"endlessErrorBody", NotFound("{\"code\":1404}", kEndless), Reader::Outcome_HttpError, "code 1404", 1404},
    };
    const unsigned long long nBefore = PyrandelTest::ResidentBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        m_server.SetAnswer(kLivePath, c.answer);
        const Reader::Result result = RunLive();
        EXPECT_EQ(result.eOutcome, c.eOutcome) << result.strDetail;
        EXPECT_NE(result.strDetail.find(c.szDetail), std::string::npos) << result.strDetail;
        EXPECT_EQ(result.nPlatformCode, c.nPlatformCode);
        EXPECT_LT(PyrandelTest::ResidentBytes(), nBefore + kMaxGrowthBytes);
    }
}

TEST_P(StreamBounds, SoundAnswersPastAByteBoundAreClosed)
{
    struct Case
    {
        const char* szName;
        CHostileHttpServer::Answer answer;
        bool bOverBound;
        size_t nMaxErrorBody;
    };
    const Case cases[] = {
        {"endlessHeaders", EndlessHeaders(), true, 0},
        {"endlessChunkSizeLine", EndlessChunkSizeLine("audio/basic"), true, 0},
        {"endlessErrorBody", NotFound("{\"code\":1404}", kEndless), false, 4096},
    };
    const unsigned long long nBefore = PyrandelTest::ResidentBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        m_server.SetAnswer(kAudioPath, c.answer);
        // No read time-out can end these: the bytes keep coming.
        Vocel::CAudioHttpStream stream(Endpoint(), 600000);
        size_t nSoundBytes = 0;
        const Vocel::CAudioHttpStream::Result result = stream.Get(
            std::string(kAudioPath) + "?channel=bad", [](const std::string&) { return true; },
            [&](const char*, size_t nSize) {
                nSoundBytes += nSize;
                return true;
            });
        EXPECT_EQ(result.bOverBound, c.bOverBound) << result.strDetail;
        EXPECT_EQ(nSoundBytes, 0u);
        EXPECT_LE(result.strErrorBody.size(), c.nMaxErrorBody);
        if (c.nMaxErrorBody > 0) {
            EXPECT_EQ(result.strErrorBody.compare(0, 13, "{\"code\":1404}"), 0);
        }
        EXPECT_LT(PyrandelTest::ResidentBytes(), nBefore + kMaxGrowthBytes);
    }
}

// The test main ignores SIGPIPE; these cases put the default back, as a program that never heard of it has.
class DefaultSigPipe
{
public:
    DefaultSigPipe() { m_old = std::signal(SIGPIPE, SIG_DFL); }
    ~DefaultSigPipe() { std::signal(SIGPIPE, m_old); }

private:
    void (*m_old)(int) = nullptr;
};

TEST_P(StreamBounds, AnExchangeCutAtItsDeadlineFailsAndTheProcessLives)
{
    CHostileHttpServer::Answer silent = CHostileHttpServer::Json("{}");
    silent.nHoldMs = 120000; // the rights request a platform never answers
    m_server.SetDefaultAnswer(silent);
    Orvex::CHttpTransport::Settings settings;
    settings.strHost = "127.0.0.1";
    settings.nPort = m_server.Port();
    settings.bHttps = GetParam();
    settings.strCaFile = m_server.CertPath();
    const Orvex::CHttpTransport transport(settings);
    const DefaultSigPipe sigPipe;
    for (int i = 0; i < 3; ++i) {
        const Orvex::PlatformReply reply = transport.Send("GET", "/videoService/rights", {}, "", "", 300);
        EXPECT_EQ(reply.nError, Orvex::Platform_NoAnswer) << reply.strMessage;
    }
}

TEST_P(StreamBounds, ASoundStoppedMidReadEndsAsStoppedAndTheProcessLives)
{
    CHostileHttpServer::Answer silent = CHostileHttpServer::Json("{}");
    silent.nHoldMs = 120000;
    m_server.SetDefaultAnswer(silent);
    const DefaultSigPipe sigPipe;
    for (int i = 0; i < 3; ++i) {
        Vocel::CAudioHttpStream stream(Endpoint(), 600000);
        std::thread stopper([&] {
            // Stopped once the request is out and the read waits (or earlier: the outcome is the same).
            for (int nWait = 0; nWait < 200 && m_server.RequestCount() <= static_cast<size_t>(i); ++nWait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            stream.Stop();
        });
        const Vocel::CAudioHttpStream::Result result = stream.Get(kAudioPath, nullptr,
                                                                  [](const char*, size_t) { return true; });
        stopper.join();
        EXPECT_TRUE(result.bStopped);
        EXPECT_FALSE(result.bAnswered);
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndTls, StreamBounds, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) { return param.param ? "Tls" : "Plain"; });

} // namespace
