// Live video, recordings and snapshots as MJPEG, and what each channel behaviour does to them.
#include "CMjpegPartReader.h"
#include "CSimDeviceCatalog.h"
#include "CSimMjpegStream.h"
#include "CSimStreamHub.h"
#include "CSimTestHarness.h"
#include "CSimVideoApi.h"
#include "CSimVideoScene.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <set>
#include <thread>

using PyrandelSim::CSimVideoScene;
using PyrandelSimTest::CMjpegPartReader;
using PyrandelSimTest::CSimTestHarness;

namespace {

using Clock = std::chrono::steady_clock;

// These codes match the channels written to kCatalog below. Each T1 channel's last field picks its
// behaviour, and T2 is the offline device.
constexpr const char* kNormal = "T1$1$0$0";
constexpr const char* kNoSubStream = "T1$1$0$1";
constexpr const char* kOfflineByBehaviour = "T1$1$0$2";
constexpr const char* kDrops = "T1$1$0$3";
constexpr const char* kHangs = "T1$1$0$4";
constexpr const char* kRefuses = "T1$1$0$5";
constexpr const char* kOfflineDevice = "T2$1$0$0";
// Must equal the dropAfterSeconds of the dropping channel in kCatalog. The drop test requires at
// least 90% of it to pass before the cut.
constexpr double kDropAfterSec = 1.0;

// A small catalog with one channel of each behaviour; the drop comes after one second.
const char* const kCatalog = R"({
  "devices": [
    {"code": "T1", "name": "Bench", "type": 1, "kind": 1026, "online": 1, "channels": [
      {"code": "T1$1$0$0", "name": "Normal", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 3},
      {"code": "T1$1$0$1", "name": "Main only", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 1},
      {"code": "T1$1$0$2", "name": "Unplugged", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 3,
       "liveBehaviour": "offline"},
      {"code": "T1$1$0$3", "name": "Drops", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 3,
       "liveBehaviour": "dropsAfter", "dropAfterSeconds": 1},
      {"code": "T1$1$0$4", "name": "Hangs", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 3,
       "liveBehaviour": "neverAnswers"},
      {"code": "T1$1$0$5", "name": "Refuses", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 3,
       "liveBehaviour": "refuses"}
    ]},
    {"code": "T2", "name": "Dark", "type": 1, "kind": 1026, "online": 0, "channels": [
      {"code": "T2$1$0$0", "name": "Dark", "online": 0, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 3}
    ]}
  ]
})";

// Replaces the file's contents with strText.
void WriteFile(const std::string& strPath, const std::string& strText)
{
    std::ofstream file(strPath);
    file << strText;
}

// Percent-encodes the text, so the '$' in channel codes travels as %24 in the query.
std::string Encoded(const std::string& strText)
{
    return QUrl::toPercentEncoding(QString::fromStdString(strText)).toStdString();
}

// Stream 1 is the default; the server answers with the stream it serves in X-Stream.
std::string LivePath(const std::string& strChannel, int nStream = 1)
{
    return "/videoService/media/live?channel=" + Encoded(strChannel) + "&stream=" + std::to_string(nStream);
}

// The window text is appended as given, so callers build start, end, speed and stream themselves.
std::string PlaybackPath(const std::string& strChannel, const std::string& strWindow)
{
    return "/videoService/media/playback?channel=" + Encoded(strChannel) + "&" + strWindow;
}

// Uses wall-clock epoch milliseconds, because frame times in X-Frame-Time are compared against it.
// The steady clock could not be used for that.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Polls until bDone holds or a generous minute has passed.
bool Eventually(const std::function<bool()>& bDone)
{
    const auto tEnd = Clock::now() + std::chrono::seconds(60);
    while (!bDone()) {
        if (Clock::now() > tEnd)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// What a client saw of one media answer.
struct SAnswer
{
    // Stays false when the server never sent a status line, as with a held request.
    bool m_bHeaders = false;
    int m_nStatus = 0;
    httplib::Headers m_headers;
    // Canceled when this client stopped the body itself, and Success only when the server ended
    // it.
    httplib::Error m_error = httplib::Error::Unknown;
    std::string m_strErrorBody; // the body of an answer that is not 200
    std::vector<CMjpegPartReader::SPart> m_vecParts;
    // True only when the multipart closing delimiter was seen.
    bool m_bClosed = false;
    std::string m_strProblem; // set when the multipart body was malformed
};

// Reads a media answer until it ends, or hangs up after nMaxParts parts.
SAnswer Read(httplib::ClientImpl& client, const std::string& strPath, const std::string& strToken,
             size_t nMaxParts = std::numeric_limits<size_t>::max())
{
    SAnswer answer;
    std::unique_ptr<CMjpegPartReader> pReader;
    httplib::Headers headers;
    if (!strToken.empty())
        headers.emplace("X-Subject-Token", strToken);
    const auto result = client.Get(
        strPath, headers,
        [&](const httplib::Response& res) {
            answer.m_bHeaders = true;
            answer.m_nStatus = res.status;
            answer.m_headers = res.headers;
            pReader = std::make_unique<CMjpegPartReader>(
                CMjpegPartReader::BoundaryOf(res.get_header_value("Content-Type")));
            return true;
        },
        [&](const char* pData, size_t nSize) {
            if (answer.m_nStatus != 200) {
                answer.m_strErrorBody.append(pData, nSize);
                return true;
            }
            if (!pReader->Feed(pData, nSize))
                return false;
            return pReader->Parts().size() < nMaxParts;
        });
    answer.m_error = result.error();
    if (pReader) {
        answer.m_vecParts = pReader->Parts();
        answer.m_bClosed = pReader->Closed();
        answer.m_strProblem = pReader->Problem();
    }
    return answer;
}

// Returns an empty string when the answer has no such header.
std::string Header(const SAnswer& answer, const char* szName)
{
    const auto it = answer.m_headers.find(szName);
    return it == answer.m_headers.end() ? std::string() : it->second;
}

// Every part a JPEG of that size with a frame time; the times strictly increase.
void ExpectFrames(const SAnswer& answer, QSize size, int64_t nEarliestMs, int64_t nLatestMs)
{
    EXPECT_TRUE(answer.m_strProblem.empty()) << answer.m_strProblem;
    int64_t nPrevious = std::numeric_limits<int64_t>::min();
    for (size_t i = 0; i < answer.m_vecParts.size(); ++i) {
        SCOPED_TRACE("part " + std::to_string(i));
        const auto& part = answer.m_vecParts[i];
        const auto& mapHeaders = part.m_mapHeaders;
        EXPECT_EQ(mapHeaders.count("content-type") ? mapHeaders.at("content-type") : "", "image/jpeg");
        const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(part.m_strBody.data()),
                                              static_cast<int>(part.m_strBody.size()), "JPEG");
        EXPECT_EQ(image.size(), size);
        ASSERT_EQ(mapHeaders.count("x-frame-time"), 1u);
        const int64_t nTime = std::stoll(mapHeaders.at("x-frame-time"));
        EXPECT_GT(nTime, nPrevious);
        EXPECT_GE(nTime, nEarliestMs);
        EXPECT_LE(nTime, nLatestMs);
        nPrevious = nTime;
    }
}

// Serves over HTTPS unless told otherwise; VideoHoldTest passes its parameter here to run over
// plain HTTP as well.
class VideoTest : public ::testing::Test
{
protected:
    explicit VideoTest(bool bHttps = true)
        : m_harness(bHttps)
    {
    }

    // The catalog must be written and named in the options before Start, because the server reads
    // its devices when it starts.
    void SetUp() override
    {
        WriteFile(m_harness.DataDir() + "/devices.json", kCatalog);
        m_harness.Options().m_strDevicesFile = m_harness.DataDir() + "/devices.json";
        ASSERT_TRUE(m_harness.Start()) << m_harness.LastError();
        m_strToken = m_harness.Login();
        ASSERT_FALSE(m_strToken.empty());
    }

    // Counts the streams the server's stream hub holds. The tests expect it to reach zero once the
    // clients are gone.
    size_t Active() { return m_harness.Server().Streams().ActiveCount(); }

    CSimTestHarness m_harness;
    std::string m_strToken;
};

struct SSizeCase
{
    const char* m_szChannel;
    int m_nStream;
    QSize m_size;
    // The stream number the server reports in X-Stream for this request.
    int m_nServed; // the X-Stream answer
};

// Each case reads three frames and then hangs up, so the error is Canceled. Frame times must fall
// between one second before the request and one second after it. Both sub streams of the normal
// channel are 640x360.
TEST_F(VideoTest, LiveStreamsDeliverTimedJpegFramesOfTheirStreamSize)
{
    const SSizeCase aCases[] = {
        {kNormal, 1, QSize(1280, 720), 1},
        {kNormal, 2, QSize(640, 360), 2},
        {kNormal, 3, QSize(640, 360), 3},
        {kDrops, 2, QSize(640, 360), 2}, // streams normally until its drop time
    };
    for (const auto& test : aCases) {
        SCOPED_TRACE(std::string(test.m_szChannel) + " stream " + std::to_string(test.m_nStream));
        const int64_t nBefore = NowMs();
        const SAnswer answer = Read(*m_harness.Client(), LivePath(test.m_szChannel, test.m_nStream), m_strToken, 3);
        ASSERT_EQ(answer.m_nStatus, 200) << answer.m_strErrorBody;
        EXPECT_EQ(CMjpegPartReader::BoundaryOf(Header(answer, "Content-Type")),
                  PyrandelSim::CSimMjpegStream::kBoundary);
        EXPECT_EQ(Header(answer, "Content-Type").rfind("multipart/x-mixed-replace;", 0), 0u);
        EXPECT_EQ(Header(answer, "X-Stream"), std::to_string(test.m_nServed));
        EXPECT_EQ(answer.m_error, httplib::Error::Canceled) << "we hung up; the stream had not ended";
        ASSERT_EQ(answer.m_vecParts.size(), 3u);
        ExpectFrames(answer, test.m_size, nBefore - 1000, NowMs() + 1000);
    }
    // After every case has hung up, the hub must drop back to zero streams.
    EXPECT_TRUE(Eventually([&] { return Active() == 0; })) << "a client that hangs up frees its stream";
}

TEST_F(VideoTest, LiveRefusalsCarryStatusAndCode)
{
    struct SCase
    {
        std::string m_strPath;
        bool m_bToken;
        int m_nStatus;
        int m_nCode;
        // An empty description is not checked, which the loop tests with *m_szDesc.
        const char* m_szDesc; // empty: not checked
    };
    const SCase aCases[] = {
        {LivePath(kNormal), false, 401, 1004, ""},
        {LivePath(kOfflineDevice), true, 404, 1404, "channel offline"},
        {LivePath(kOfflineByBehaviour), true, 404, 1404, "channel offline"},
        {LivePath(kRefuses), true, 403, 1403, "stream refused"},
        {LivePath(kNoSubStream, 2), true, 403, 1403, "the channel has no right to this sub stream"},
        {LivePath(kNoSubStream, 3), true, 403, 1403, "the channel has no right to this sub stream"},
        {LivePath("T9$1$0$0"), true, 404, 1404, "unknown channel"},
        {"/videoService/media/live?stream=1", true, 400, 1400, ""},
        {LivePath(kNormal, 0), true, 400, 1400, ""},
        {LivePath(kNormal, 4), true, 400, 1400, ""},
        {"/videoService/media/live?channel=" + Encoded(kNormal) + "&stream=main", true, 400, 1400, ""},
    };
    for (const auto& test : aCases) {
        SCOPED_TRACE(test.m_strPath);
        const auto res = m_harness.Get(test.m_strPath, test.m_bToken ? m_strToken : std::string());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, test.m_nStatus);
        const Json::Value body = CSimTestHarness::ParseJson(res->body);
        EXPECT_EQ(body["code"].asInt(), test.m_nCode);
        if (*test.m_szDesc) {
            EXPECT_EQ(body["desc"].asString(), test.m_szDesc);
        }
    }
    // A well-formed token the server never issued is still refused with 401.
    const auto res = m_harness.Get(LivePath(kNormal), "0123456789abcdef");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401) << "a token nobody was given";
}

// The first device in the tree is T1. Its six channels must not show the catalog's behaviour
// fields. The channel whose behaviour is "offline" must report online 0 even though the catalog
// lists it as online.
TEST_F(VideoTest, ChannelBehavioursStayOutOfTheTree)
{
    const auto res = m_harness.Get("/videoService/devices/tree", m_strToken);
    ASSERT_TRUE(res);
    const Json::Value channels = CSimTestHarness::ParseJson(res->body)["data"]["devices"][0]["channels"];
    ASSERT_EQ(channels.size(), 6u);
    for (const Json::Value& channel : channels) {
        SCOPED_TRACE(channel["code"].asString());
        EXPECT_FALSE(channel.isMember("liveBehaviour"));
        EXPECT_FALSE(channel.isMember("dropAfterSeconds"));
        EXPECT_EQ(channel["online"].asInt(), channel["code"].asString() == kOfflineByBehaviour ? 0 : 1);
    }
}

// No part limit is given, so Read returns only when the server cuts the stream. A cut is told
// apart from a clean end by a non-Success error and a missing closing delimiter. With a drop after
// 1.0 s, at least 0.9 s must have passed.
TEST_F(VideoTest, DroppingChannelCutsTheAnswerOffAfterItsTime)
{
    const auto tStart = Clock::now();
    const SAnswer answer = Read(*m_harness.Client(), LivePath(kDrops, 2), m_strToken);
    const double dElapsed = std::chrono::duration<double>(Clock::now() - tStart).count();
    ASSERT_EQ(answer.m_nStatus, 200);
    EXPECT_NE(answer.m_error, httplib::Error::Success) << "cut off, not ended";
    EXPECT_FALSE(answer.m_bClosed) << "no closing delimiter";
    EXPECT_GE(answer.m_vecParts.size(), 1u);
    EXPECT_GE(dElapsed, kDropAfterSec * 0.9);
    ExpectFrames(answer, QSize(640, 360), 0, NowMs() + 1000);
    // The cut stream must also be released from the hub.
    EXPECT_TRUE(Eventually([&] { return Active() == 0; }));
}

// The window starts an hour ago and lasts 2 seconds, played at speed 8. Frames must run from
// exactly start to exactly end; with nStart of 1000 the first part is stamped 1000000 and the last
// 1002000, with at least 3 parts in all.
TEST_F(VideoTest, PlaybackShowsTheWindowAndEnds)
{
    const long long nStart = NowMs() / 1000 - 3600;
    const long long nEnd = nStart + 2;
    const std::string strWindow = "start=" + std::to_string(nStart) + "&end=" + std::to_string(nEnd)
                                  + "&speed=8&stream=2";
    // Recordings play whatever the camera does live, an offline one included.
    for (const char* szChannel : {kNormal, kOfflineDevice, kRefuses}) {
        SCOPED_TRACE(szChannel);
        const SAnswer answer = Read(*m_harness.Client(), PlaybackPath(szChannel, strWindow), m_strToken);
        ASSERT_EQ(answer.m_nStatus, 200) << answer.m_strErrorBody;
        EXPECT_EQ(answer.m_error, httplib::Error::Success);
        EXPECT_TRUE(answer.m_bClosed) << "the multipart body is closed at the end";
        ASSERT_GE(answer.m_vecParts.size(), 3u);
        ExpectFrames(answer, QSize(640, 360), nStart * 1000, nEnd * 1000);
        EXPECT_EQ(answer.m_vecParts.front().m_mapHeaders.at("x-frame-time"), std::to_string(nStart * 1000));
        EXPECT_EQ(answer.m_vecParts.back().m_mapHeaders.at("x-frame-time"), std::to_string(nEnd * 1000));
    }

    // The first frame is the scene at the window's start, stamped as a recording.
    const SAnswer answer = Read(*m_harness.Client(), PlaybackPath(kNormal, strWindow), m_strToken, 1);
    ASSERT_EQ(answer.m_vecParts.size(), 1u);
    CSimVideoScene scene(kNormal, QStringLiteral("Normal"), QSize(640, 360));
    const QString strStamp = QStringLiteral("REC ")
                             + QDateTime::fromSecsSinceEpoch(nStart).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QByteArray expected = scene.Jpeg(nStart * 1000, strStamp, PyrandelSim::CSimMjpegStream::kJpegQuality);
    EXPECT_TRUE(answer.m_vecParts[0].m_strBody == expected.toStdString()) << "not the scene at the start";
}

// Each bad window must give the status listed here, with a code of 1000 plus that status, for
// example 400 and 1400. The cases are: an empty or reversed window, 86401 s, a missing end, a
// non-numeric or negative start, speeds of 0, "fast" and 1000, stream 9, an unknown channel (404)
// and a missing channel.
TEST_F(VideoTest, PlaybackRefusesBadWindows)
{
    const std::string strStart = std::to_string(NowMs() / 1000 - 3600);
    const long long nStart = std::stoll(strStart);
    struct SCase
    {
        std::string m_strPath;
        int m_nStatus;
    };
    const SCase aCases[] = {
        {PlaybackPath(kNormal, "start=" + strStart + "&end=" + strStart), 400},
        {PlaybackPath(kNormal, "start=" + strStart + "&end=" + std::to_string(nStart - 10)), 400},
        {PlaybackPath(kNormal, "start=" + strStart + "&end=" + std::to_string(nStart + 86401)), 400},
        {PlaybackPath(kNormal, "start=" + strStart), 400},
        {PlaybackPath(kNormal, "start=soon&end=" + strStart), 400},
        {PlaybackPath(kNormal, "start=-5&end=" + strStart), 400},
        {PlaybackPath(kNormal, "start=" + strStart + "&end=" + std::to_string(nStart + 5) + "&speed=0"), 400},
        {PlaybackPath(kNormal, "start=" + strStart + "&end=" + std::to_string(nStart + 5) + "&speed=fast"), 400},
        {PlaybackPath(kNormal, "start=" + strStart + "&end=" + std::to_string(nStart + 5) + "&speed=1000"), 400},
        {PlaybackPath(kNormal, "start=" + strStart + "&end=" + std::to_string(nStart + 5) + "&stream=9"), 400},
        {PlaybackPath("T9$1$0$0", "start=" + strStart + "&end=" + std::to_string(nStart + 5)), 404},
        {"/videoService/media/playback?start=" + strStart + "&end=" + std::to_string(nStart + 5), 400},
    };
    for (const auto& test : aCases) {
        SCOPED_TRACE(test.m_strPath);
        const auto res = m_harness.Get(test.m_strPath, m_strToken);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, test.m_nStatus);
        EXPECT_EQ(CSimTestHarness::ParseJson(res->body)["code"].asInt(), 1000 + test.m_nStatus);
    }
    // A request with no token is refused with 401, here with a window of exactly 86400 s.
    const auto res = m_harness.Get(
        PlaybackPath(kNormal, "start=" + strStart + "&end=" + std::to_string(nStart + 86400)), std::string());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);
}

TEST_F(VideoTest, SnapshotIsOneJpegOfNow)
{
    // Stream 1 gives 1280x720 and stream 2 gives 640x360. Each snapshot carries a frame time
    // within a second of the request.
    for (const auto& test : {std::make_pair(1, QSize(1280, 720)), std::make_pair(2, QSize(640, 360))}) {
        SCOPED_TRACE(test.first);
        const int64_t nBefore = NowMs();
        const auto res = m_harness.Get("/videoService/media/snapshot?channel=" + Encoded(kNormal)
                                           + "&stream=" + std::to_string(test.first),
                                       m_strToken);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
        const QImage image = QImage::fromData(QByteArray::fromStdString(res->body), "JPEG");
        EXPECT_EQ(image.size(), test.second);
        const int64_t nTime = std::stoll(res->get_header_value("X-Frame-Time"));
        EXPECT_GE(nTime, nBefore - 1000);
        EXPECT_LE(nTime, NowMs() + 1000);
    }
    // These two requests give no stream parameter. The offline device answers 404 and a request
    // without a token answers 401.
    const auto offline = m_harness.Get("/videoService/media/snapshot?channel=" + Encoded(kOfflineDevice), m_strToken);
    ASSERT_TRUE(offline);
    EXPECT_EQ(offline->status, 404);
    const auto anonymous = m_harness.Get("/videoService/media/snapshot?channel=" + Encoded(kNormal), std::string());
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 401);
}

// Held requests find their socket differently over TLS and plain HTTP: both are run.
class VideoHoldTest : public VideoTest, public ::testing::WithParamInterface<bool>
{
protected:
    VideoHoldTest()
        : VideoTest(GetParam())
    {
    }
};

// With a 1 s read timeout, the client gives up before any headers arrive, which gives Error::Read.
// Dropping the client closes its socket, after which the server must free the held worker and
// still answer a login.
TEST_P(VideoHoldTest, NeverAnsweringChannelSendsNothingAndLetsGoOfAClientThatGaveUp)
{
    auto pClient = m_harness.Client();
    pClient->set_read_timeout(std::chrono::seconds(1));
    const SAnswer answer = Read(*pClient, LivePath(kHangs), m_strToken);
    EXPECT_FALSE(answer.m_bHeaders) << "status " << answer.m_nStatus;
    EXPECT_EQ(answer.m_error, httplib::Error::Read);
    pClient.reset();
    EXPECT_TRUE(Eventually([&] { return Active() == 0; })) << "the worker is freed once the client has gone";
    EXPECT_FALSE(m_harness.Login().empty()) << "the server still answers";
}

// A live stream and a held request run on their own threads until the hub counts both, so the held
// request counts too. Stop then runs on a third thread, and each future gets 45 s.
TEST_P(VideoHoldTest, StopEndsRunningStreamsAndHeldRequests)
{
    std::atomic<size_t> nParts{0};
    // Returns only the transport error, which must not be Success once Stop cuts the stream.
    auto live = std::async(std::launch::async, [&] {
        auto pClient = m_harness.Client();
        CMjpegPartReader reader(PyrandelSim::CSimMjpegStream::kBoundary);
        httplib::Headers headers{{"X-Subject-Token", m_strToken}};
        return pClient
            ->Get(LivePath(kNormal, 2), headers,
                  [&](const char* pData, size_t nSize) {
                      reader.Feed(pData, nSize);
                      nParts = reader.Parts().size();
                      return true;
                  })
            .error();
    });
    auto held = std::async(std::launch::async, [&] { return Read(*m_harness.Client(), LivePath(kHangs), m_strToken); });
    ASSERT_TRUE(Eventually([&] { return nParts > 0 && Active() == 2; }));

    auto stop = std::async(std::launch::async, [&] { m_harness.Stop(); });
    // Generous: a hang would take the clients' 90 s read time-out or the 120 s hold.
    ASSERT_EQ(stop.wait_for(std::chrono::seconds(45)), std::future_status::ready) << "Stop hangs";
    ASSERT_EQ(live.wait_for(std::chrono::seconds(45)), std::future_status::ready);
    ASSERT_EQ(held.wait_for(std::chrono::seconds(45)), std::future_status::ready);
    EXPECT_NE(live.get(), httplib::Error::Success);
    const SAnswer answer = held.get();
    EXPECT_FALSE(answer.m_bHeaders) << "the held request never got an answer";
    EXPECT_NE(answer.m_error, httplib::Error::Success);
}

// Names the two runs Https and Http after the transport parameter.
INSTANTIATE_TEST_SUITE_P(Transport, VideoHoldTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& paramInfo) {
                             return paramInfo.param ? "Https" : "Http";
                         });

TEST(VideoCatalogTest, BadBehavioursRefuseTheCatalogNamingTheChannel)
{
    // strHead leaves the channel object open, so each extra either adds a member or closes it and
    // starts a second channel with the same code. strTail closes the channel, the arrays and the
    // root.
    const std::string strHead =
        R"({"devices":[{"code":"D","name":"D","type":1,"kind":1026,"online":1,"channels":[)"
        R"({"code":"D$1$0$0","name":"C","online":1,"kind":1026,"type":1,"flags":0,"subStreamRight":1)";
    const std::string strTail = "}]}]}";
    const char* const aExtras[] = {
        R"(,"liveBehaviour":"sometimes")",
        R"(,"liveBehaviour":3)",
        R"(,"dropAfterSeconds":0)",
        R"(,"dropAfterSeconds":-1)",
        R"(,"dropAfterSeconds":"8")",
        R"(,"dropAfterSeconds":100000)",
        R"(},{"code":"D$1$0$0","name":"again","online":1,"kind":1026,"type":1,"flags":0,"subStreamRight":1)",
    };
    QTemporaryDir dir;
    const std::string strPath = dir.path().toStdString() + "/devices.json";
    // Every bad extra must make Load fail, with an error naming the channel's code.
    for (const char* szExtra : aExtras) {
        SCOPED_TRACE(szExtra);
        WriteFile(strPath, strHead + szExtra + strTail);
        PyrandelSim::CSimDeviceCatalog catalog;
        std::string strError;
        EXPECT_FALSE(catalog.Load(strPath, strError));
        EXPECT_NE(strError.find("D$1$0$0"), std::string::npos) << strError;
    }
    // A dropsAfter channel with a fractional 2.5 s must load, and keep both its behaviour and the
    // exact value.
    WriteFile(strPath, strHead + R"(,"liveBehaviour":"dropsAfter","dropAfterSeconds":2.5)" + strTail);
    PyrandelSim::CSimDeviceCatalog catalog;
    std::string strError;
    ASSERT_TRUE(catalog.Load(strPath, strError)) << strError;
    ASSERT_NE(catalog.FindChannel("D$1$0$0"), nullptr);
    EXPECT_EQ(catalog.FindChannel("D$1$0$0")->m_eLive, PyrandelSim::CSimDeviceCatalog::ELiveBehaviour::DropsAfter);
    EXPECT_DOUBLE_EQ(catalog.FindChannel("D$1$0$0")->m_dDropAfterSec, 2.5);

    // A plain-HTTP harness pointed at a file that does not exist must fail to start, naming that
    // file in its error.
    CSimTestHarness missing(false);
    missing.Options().m_strDevicesFile = missing.DataDir() + "/absent.json";
    EXPECT_FALSE(missing.Start()) << "a devices file that cannot be read stops the start";
    EXPECT_NE(missing.LastError().find("absent.json"), std::string::npos) << missing.LastError();
}

// A scene depends only on the channel code and the instant. Two scenes of one channel paint alike,
// and repainting an earlier instant gives the same image again. The copy() keeps the reference
// pixels apart from later Paint calls.
TEST(VideoSceneTest, SameChannelAndInstantGiveTheSamePicture)
{
    const int64_t nTime = 1700000000000;
    CSimVideoScene first("1000001$1$0$0", QStringLiteral("Gate"), QSize(320, 180));
    CSimVideoScene second("1000001$1$0$0", QStringLiteral("Gate"), QSize(320, 180));
    CSimVideoScene other("1000002$1$0$0", QStringLiteral("Gate"), QSize(320, 180));
    const QImage image = first.Paint(nTime, QStringLiteral("stamp")).copy();
    EXPECT_EQ(second.Paint(nTime, QStringLiteral("stamp")), image);
    EXPECT_NE(first.Paint(nTime + 500, QStringLiteral("stamp")), image) << "the walkers move";
    EXPECT_EQ(first.Paint(nTime, QStringLiteral("stamp")), image) << "nothing left over from the last frame";
    EXPECT_NE(other.Paint(nTime, QStringLiteral("stamp")), image) << "another channel, another scene";
}

// 4 walkers over 1000 passes give 4000 temperatures. Each must be a whole number of tenths.
// Together they must span 36.1 to 38.9, which is 389 - 361 + 1 = 29 distinct values.
TEST(VideoSceneTest, TemperaturesAreTenthsFrom36_1To38_9WithSomeFevers)
{
    std::set<int> setTenths;
    for (size_t nWalker = 0; nWalker < 4; ++nWalker) {
        for (int64_t nPass = -500; nPass < 500; ++nPass) {
            const double dTemp = CSimVideoScene::Temperature(CSimVideoScene::Seed("T1$1$0$0"), nWalker, nPass);
            const int nTenths = static_cast<int>(std::lround(dTemp * 10));
            EXPECT_NEAR(dTemp * 10, nTenths, 1e-6);
            setTenths.insert(nTenths);
        }
    }
    EXPECT_EQ(*setTenths.begin(), 361);
    EXPECT_EQ(*setTenths.rbegin(), 389);
    EXPECT_EQ(setTenths.size(), 29u) << "every tenth in the range turns up";
}

} // namespace

TEST(SimStreamRight, SubStreamsFollowTheRightValue)
{
    // subStreamRight: 0 both sub streams, 1 none, 2 sub stream 1 only, 3 both.
    const bool aAllowed[4][3] = {{true, true, true}, {true, false, false}, {true, true, false}, {true, true, true}};
    for (int nRight = 0; nRight < 4; ++nRight)
        for (int nStream = 1; nStream <= 3; ++nStream)
            EXPECT_EQ(PyrandelSim::CSimVideoApi::HasStreamRight(nRight, nStream), aAllowed[nRight][nStream - 1])
                << "right " << nRight << ", stream " << nStream;
}

// Only T1 is shown to the operator login as well as the first one. The lock changes what each of
// the two users can do with the normal channel.
TEST_F(VideoTest, AnotherUsersLockEndsTheStreamWithANoticeAndRefusesTheChannel)
{
    const std::string strOperator = m_harness.Login("operator", "operator123");
    ASSERT_FALSE(strOperator.empty());
    const std::string strLock = std::string(R"({"channel":")") + kNormal + R"(","lock":true})";
    const std::string strUnlock = std::string(R"({"channel":")") + kNormal + R"(","lock":false})";

    // admin watches; operator locks: the stream ends with the platform's notice and the closing delimiter.
    SAnswer answer;
    // Read is given no part limit, so the thread ends only when the server ends the stream.
    // Waiting for one active stream makes sure the lock lands on a running stream.
    std::thread reader([&] { answer = Read(*m_harness.Client(), LivePath(kNormal, 2), m_strToken); });
    ASSERT_TRUE(Eventually([&] { return Active() == 1; }));
    auto res = m_harness.Post("/videoService/media/lock", strLock, strOperator);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
    // Joining waits for the server to close the watcher's stream after the lock.
    reader.join();
    EXPECT_TRUE(answer.m_bClosed) << answer.m_strProblem;
    ASSERT_FALSE(answer.m_vecParts.empty());
    // The last part is the JSON notice naming the event and the user who locked.
    const CMjpegPartReader::SPart& last = answer.m_vecParts.back();
    EXPECT_EQ(last.m_mapHeaders.at("content-type"), "application/json");
    const Json::Value notice = CSimTestHarness::ParseJson(last.m_strBody);
    EXPECT_EQ(notice["event"].asString(), "locked");
    EXPECT_EQ(notice["by"].asString(), "operator");

    // While operator holds it: admin gets no stream and no lock; operator's own stream plays.
    res = m_harness.Get(LivePath(kNormal), m_strToken);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
    res = m_harness.Post("/videoService/media/lock", strUnlock, m_strToken);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 409);
    EXPECT_EQ(CSimTestHarness::ParseJson(res->body)["code"].asInt(), 1409);
    // The operator's own stream still plays; two parts are read.
    const SAnswer own = Read(*m_harness.Client(), LivePath(kNormal), strOperator, 2);
    EXPECT_EQ(own.m_nStatus, 200);
    // The control listing needs no token and shows the single lock with its channel and user.
    res = m_harness.Get("/sim/locks", std::string());
    ASSERT_TRUE(res);
    const Json::Value locks = CSimTestHarness::ParseJson(res->body)["locks"];
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks[0]["channel"].asString(), kNormal);
    EXPECT_EQ(locks[0]["user"].asString(), "operator");

    // The control endpoint locks as anyone, with the same answers; unlocking frees the channel.
    res = m_harness.Post("/sim/locks", std::string(R"({"channel":")") + kNormal + R"(","user":"guard","lock":true})");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 409);
    res = m_harness.Post("/videoService/media/lock", strUnlock, strOperator);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    res = m_harness.Get("/sim/locks", std::string());
    ASSERT_TRUE(res);
    EXPECT_EQ(CSimTestHarness::ParseJson(res->body)["locks"].size(), 0u);

    // These requests cover a missing token (401), malformed JSON (400), an unknown channel (404),
    // a lock value that is not boolean (400), and a control lock with no user (400).
    const struct
    {
        const char* szPath;
        std::string strBody;
        bool bToken;
        int nStatus;
    } aBad[] = {
        {"/videoService/media/lock", strLock, false, 401},
        {"/videoService/media/lock", "{", true, 400},
        {"/videoService/media/lock", R"({"channel":"T9$1$0$0","lock":true})", true, 404},
        {"/videoService/media/lock", std::string(R"({"channel":")") + kNormal + R"(","lock":1})", true, 400},
        {"/sim/locks", strLock, false, 400}, // no user to lock as
    };
    for (const auto& bad : aBad) {
        SCOPED_TRACE(bad.strBody);
        res = m_harness.Post(bad.szPath, bad.strBody, bad.bToken ? m_strToken : std::string());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, bad.nStatus);
    }
}
