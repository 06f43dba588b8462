// H.264 and H.265 cameras over RTSP: the URL request, the tickets, what a player reads, and how sessions end.
#include "CRtspExchange.h"
#include "CRtspReader.h"
#include "CSimDeviceCatalog.h"
#include "CSimRtspTickets.h"
#include "CSimTestHarness.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

extern "C" {
#include <libavutil/error.h>
}

using PyrandelSim::CSimRtspTickets;
using PyrandelSimTest::CRtspExchange;
using PyrandelSimTest::CRtspReader;
using PyrandelSimTest::CSimTestHarness;

namespace {

// Channels of the built-in catalog, named for their role in these tests: H.264, H.264 without a
// sub-stream right, H.265, offline H.264, and an MJPEG channel.
constexpr const char* kH264 = "1000009$1$0$0";
constexpr const char* kH264MainOnly = "1000009$1$0$1";
constexpr const char* kH265 = "1000009$1$0$2";
constexpr const char* kH264Offline = "1000009$1$0$3";
constexpr const char* kMjpeg = "1000001$1$0$0";
// Bounds every Read call. It is longer than the reader's 20 s socket time-out.
constexpr auto kLimit = std::chrono::seconds(90);

// Each test gets a fresh harness, so sessions, locks and spent tickets never carry over between
// tests.
class RtspTest : public testing::Test
{
protected:
    // The ticket lifetime is set in the constructor, before SetUp calls Start.
    explicit RtspTest(int nTicketSec = 30) { m_sim.Options().m_nRtspTicketSec = nTicketSec; }

    void SetUp() override
    {
        ASSERT_TRUE(m_sim.Start()) << m_sim.LastError();
        m_strToken = m_sim.Login();
        ASSERT_FALSE(m_strToken.empty());
    }

    // The answer to POST /videoService/media/url.
    httplib::Result AskUrl(const Json::Value& body, const std::string& strToken) const
    {
        return m_sim.Post("/videoService/media/url", CSimTestHarness::Compact(body), strToken);
    }

    // The URL for a live stream of a channel; empty (with a test failure) when refused.
    std::string LiveUrl(const std::string& strChannel, int nStream = 1)
    {
        Json::Value body(Json::objectValue);
        body["channel"] = strChannel;
        body["stream"] = nStream;
        return UrlOf(body);
    }

    std::string UrlOf(const Json::Value& body)
    {
        // A refusal adds a non-fatal failure and returns an empty URL, so the caller can still
        // continue. On success, expires must equal the configured ticket lifetime.
        const auto res = AskUrl(body, m_strToken);
        EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
        if (!res || res->status != 200)
            return std::string();
        const Json::Value data = CSimTestHarness::ParseJson(res->body)["data"];
        EXPECT_EQ(data["expires"].asInt(), m_sim.Options().m_nRtspTicketSec);
        return data["url"].asString();
    }

    int RtspPort() { return m_sim.Server().RtspPort(); }

    int LiveSessions()
    {
        // Called without a token. It returns -1 when there is no answer, which keeps that case
        // apart from zero sessions.
        const auto res = m_sim.Get("/sim/rtsp", std::string());
        return res ? static_cast<int>(CSimTestHarness::ParseJson(res->body)["sessions"].size()) : -1;
    }

    CSimTestHarness m_sim{false};
    std::string m_strToken;
};

class RtspShortTicketTest : public RtspTest
{
protected:
    // Tickets good for no time at all: any DESCRIBE comes too late.
    RtspShortTicketTest()
        : RtspTest(0)
    {
    }
};

std::string WithoutTicket(const std::string& strUrl)
{
    // Cuts the URL at '?'. A URL without a query is returned whole.
    return strUrl.substr(0, strUrl.find('?'));
}

std::string TicketOf(const std::string& strUrl)
{
    // Assumes "?ticket=" is present; 8 is the length of that marker.
    return strUrl.substr(strUrl.find("?ticket=") + 8);
}

} // namespace

TEST(RtspTicketsTest, TicketsAreGoodOnceForTheirPathWithinTheirLifetime)
{
    using namespace std::chrono;
    CSimRtspTickets tickets(seconds(30));
    CSimRtspTickets::SGrant grant;
    grant.m_strChannel = "7$1$0$0";
    grant.m_nStream = 2;
    const std::string strPath = CSimRtspTickets::DecodedPath(grant);
    EXPECT_EQ(strPath, "/h264/live/7$1$0$0/2");
    // The percent-encoded path turns each '$' into %24, while the decoded form keeps '$' as it is.
    EXPECT_EQ(CSimRtspTickets::UrlPath(grant), "/h264/live/7%241%240%240/2");

    const auto t0 = CSimRtspTickets::Clock::now();
    struct SCase
    {
        const char* m_szName;
        seconds m_after;
        std::string m_strPath;
        CSimRtspTickets::ETake m_eFirst;
    };
    // With a 30 s lifetime, 29 s is still granted and 30 s is expired, so a ticket is good only
    // strictly before t0 + 30 s.
    const SCase aCases[] = {
        {"fresh", seconds(0), strPath, CSimRtspTickets::ETake::Granted},
        {"just in time", seconds(29), strPath, CSimRtspTickets::ETake::Granted},
        {"at its lifetime", seconds(30), strPath, CSimRtspTickets::ETake::Expired},
        {"another stream", seconds(1), "/h264/live/7$1$0$0/1", CSimRtspTickets::ETake::Foreign},
        {"playback path", seconds(1), "/h264/playback/7$1$0$0/2", CSimRtspTickets::ETake::Foreign},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.m_szName);
        // A fresh ticket is issued for each case, because every Take spends the ticket it uses.
        const std::string strTicket = tickets.Issue(grant, t0);
        EXPECT_EQ(strTicket.size(), 64u);
        CSimRtspTickets::SGrant taken;
        EXPECT_EQ(tickets.Take(strTicket, c.m_strPath, t0 + c.m_after, taken), c.m_eFirst);
        if (c.m_eFirst == CSimRtspTickets::ETake::Granted) {
            EXPECT_EQ(taken.m_strChannel, grant.m_strChannel);
        }
        // Any use spends it, good or not.
        EXPECT_EQ(tickets.Take(strTicket, strPath, t0 + c.m_after, taken), CSimRtspTickets::ETake::Unknown);
    }
    CSimRtspTickets::SGrant none;
    EXPECT_EQ(tickets.Take("", strPath, t0, none), CSimRtspTickets::ETake::Unknown);
    // Two tickets issued for the same grant at the same instant must still differ.
    EXPECT_NE(tickets.Issue(grant, t0), tickets.Issue(grant, t0));
}

TEST(RtspCatalogTest, CodecIsReadKeptInTheTreeAndCheckedAtStart)
{
    using PyrandelSim::CSimDeviceCatalog;
    // A minimal catalog with one device and one channel. Each case's extra text is inserted into
    // the channel object just before it closes.
    const std::string strHead = R"({"devices":[{"code":"D","name":"D","type":1,"kind":1026,"online":1,"channels":[)"
                                R"({"code":"D$1$0$0","name":"C","online":1,"kind":1026,"type":1,"flags":0,)"
                                R"("subStreamRight":1)";
    const std::string strTail = "}]}]}";
    struct SCase
    {
        const char* m_szExtra;
        bool m_bLoads;
        CSimDeviceCatalog::ECodec m_eCodec;
    };
    // An absent codec defaults to MJPEG. Only lower-case names are accepted, and a number is
    // refused.
    const SCase aCases[] = {
        {"", true, CSimDeviceCatalog::ECodec::Mjpeg},
        {R"(,"codec":"mjpeg")", true, CSimDeviceCatalog::ECodec::Mjpeg},
        {R"(,"codec":"h264")", true, CSimDeviceCatalog::ECodec::H264},
        {R"(,"codec":"h265")", true, CSimDeviceCatalog::ECodec::H265},
        {R"(,"codec":"H264")", false, CSimDeviceCatalog::ECodec::Mjpeg},
        {R"(,"codec":264)", false, CSimDeviceCatalog::ECodec::Mjpeg},
    };
    QTemporaryDir dir;
    const std::string strPath = dir.path().toStdString() + "/devices.json";
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.m_szExtra);
        // The temporary ofstream is flushed and closed at the end of this statement, before Load
        // opens the file.
        std::ofstream(strPath) << strHead + c.m_szExtra + strTail;
        CSimDeviceCatalog catalog;
        std::string strError;
        ASSERT_EQ(catalog.Load(strPath, strError), c.m_bLoads) << strError;
        if (!c.m_bLoads) {
            // A refused codec must name its channel in the error text.
            EXPECT_NE(strError.find("D$1$0$0"), std::string::npos) << strError;
            continue;
        }
        EXPECT_EQ(catalog.FindChannel("D$1$0$0")->m_eCodec, c.m_eCodec);
        const Json::Value& channel = catalog.Tree()["devices"][0]["channels"][0];
        // The tree either keeps the codec or leaves it out; a missing codec reads as "mjpeg",
        // which must match CodecName.
        EXPECT_EQ(channel.get("codec", "mjpeg").asString(), CSimDeviceCatalog::CodecName(c.m_eCodec));
    }
    // The built-in catalog: the RTSP channels are no demo alarm's source.
    CSimDeviceCatalog builtIn;
    std::string strError;
    // An empty path loads the built-in catalog.
    ASSERT_TRUE(builtIn.Load("", strError)) << strError;
    EXPECT_EQ(builtIn.FindChannel(kH265)->m_eCodec, CSimDeviceCatalog::ECodec::H265);
    for (const auto& source : builtIn.AlarmSources())
        EXPECT_EQ(source.m_eCodec, CSimDeviceCatalog::ECodec::Mjpeg) << source.m_strCode;
}

TEST_F(RtspTest, LiveUrlsPlayTheirCodecAtTheirStreamSize)
{
    struct SCase
    {
        const char* m_szChannel;
        int m_nStream;
        const char* m_szCodec;
        int m_nWidth;
        int m_nHeight;
    };
    // Stream 1 is 1920x1080, while streams 2 and 3 are 640x360 for both codecs.
    const SCase aCases[] = {
        {kH264, 1, "h264", 1920, 1080},
        {kH264, 2, "h264", 640, 360},
        {kH265, 1, "hevc", 1920, 1080},
        {kH265, 3, "hevc", 640, 360},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(std::string(c.m_szChannel) + " stream " + std::to_string(c.m_nStream));
        const std::string strUrl = LiveUrl(c.m_szChannel, c.m_nStream);
        EXPECT_EQ(strUrl.rfind("rtsp://127.0.0.1:" + std::to_string(RtspPort()) + "/", 0), 0u) << strUrl;
        // Two seconds of video: two key frames at least, the first packet one of them.
        const auto result = CRtspReader::Read(strUrl, 50, kLimit);
        ASSERT_EQ(result.m_nOpenError, 0);
        EXPECT_EQ(result.m_strCodec, c.m_szCodec);
        EXPECT_EQ(result.m_nWidth, c.m_nWidth);
        EXPECT_EQ(result.m_nHeight, c.m_nHeight);
        EXPECT_EQ(result.m_nPackets, 50);
        EXPECT_TRUE(result.m_bFirstIsKey);
        EXPECT_GE(result.m_nKeyPackets, 2);
    }
}

TEST_F(RtspTest, UrlRequestsAnswerTheApisErrors)
{
    struct SCase
    {
        const char* m_szName;
        std::string m_strBody;
        bool m_bToken;
        int m_nStatus;
        int m_nCode;
    };
    const std::string strH264 = std::string("\"channel\": \"") + kH264 + "\"";
    // Each case yields one HTTP status and one body code. Only the no-token case answers 1004.
    const SCase aCases[] = {
        {"no token", "{" + strH264 + "}", false, 401, 1004},
        {"malformed body", "{\"channel\": ", true, 400, 1400},
        {"no channel", "{\"stream\": 1}", true, 400, 1400},
        {"an MJPEG channel", std::string("{\"channel\": \"") + kMjpeg + "\"}", true, 400, 1400},
        {"stream 4", "{" + strH264 + ", \"stream\": 4}", true, 400, 1400},
        {"stream as text", "{" + strH264 + ", \"stream\": \"1\"}", true, 400, 1400},
        {"unknown mode", "{" + strH264 + ", \"mode\": \"rewind\"}", true, 400, 1400},
        {"playback without window", "{" + strH264 + ", \"mode\": \"playback\"}", true, 400, 1400},
        {"playback ending first", "{" + strH264 + ", \"mode\": \"playback\", \"start\": 100, \"end\": 50}", true, 400,
         1400},
        {"speed too high", "{" + strH264 + ", \"mode\": \"playback\", \"start\": 100, \"end\": 150, \"speed\": 128}",
         true, 400, 1400},
        {"sub stream without right", std::string("{\"channel\": \"") + kH264MainOnly + "\", \"stream\": 2}", true, 403,
         1403},
        {"unknown channel", "{\"channel\": \"nope\"}", true, 404, 1404},
        {"offline channel", std::string("{\"channel\": \"") + kH264Offline + "\"}", true, 404, 1404},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.m_szName);
        // An empty token string sends the request without credentials.
        const auto res = m_sim.Post("/videoService/media/url", c.m_strBody, c.m_bToken ? m_strToken : "");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.m_nStatus);
        EXPECT_EQ(CSimTestHarness::ParseJson(res->body)["code"].asInt(), c.m_nCode) << res->body;
    }
    // The main stream of the same channel and a recording of the offline one are fine.
    Json::Value body(Json::objectValue);
    body["channel"] = kH264Offline;
    body["mode"] = "playback";
    // A ten-second playback window.
    body["start"] = 1700000000;
    body["end"] = 1700000010;
    EXPECT_FALSE(UrlOf(body).empty());
    EXPECT_FALSE(LiveUrl(kH264MainOnly).empty());
}

TEST_F(RtspTest, MjpegEndpointsRefuseAnRtspChannel)
{
    // Every character is percent-encoded, so the '$' signs survive in the query.
    const std::string strChannel = CSimTestHarness::PercentEncodeAll(kH264);
    for (const std::string& strPath : {"/videoService/media/live?channel=" + strChannel,
                                       "/videoService/media/playback?channel=" + strChannel + "&start=100&end=200"}) {
        SCOPED_TRACE(strPath);
        const auto res = m_sim.Get(strPath, m_strToken);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 403);
        EXPECT_EQ(CSimTestHarness::ParseJson(res->body)["code"].asInt(), 1403);
    }
}

TEST_F(RtspTest, DescribeShowsTheParameterSetsAndEachTicketServesOnce)
{
    const std::string strUrl = LiveUrl(kH264);
    // This DESCRIBE spends the URL's ticket. Its SDP must show H.264 on payload type 96 together
    // with the parameter sets.
    CRtspExchange first("127.0.0.1", RtspPort());
    const auto describe = first.Send("DESCRIBE", strUrl, "Accept: application/sdp\r\n");
    ASSERT_EQ(describe.m_nStatus, 200);
    EXPECT_NE(describe.m_strBody.find("a=rtpmap:96 H264/90000"), std::string::npos) << describe.m_strBody;
    EXPECT_NE(describe.m_strBody.find("sprop-parameter-sets="), std::string::npos) << describe.m_strBody;

    // A refusal says nothing about credentials: none would help.
    const auto expectRefused = [](const CRtspExchange::SAnswer& answer) {
        EXPECT_EQ(answer.m_nStatus, 401);
        EXPECT_EQ(answer.m_mapHeaders.count("www-authenticate"), 0u);
    };
    {
        SCOPED_TRACE("the same ticket again");
        CRtspExchange again("127.0.0.1", RtspPort());
        expectRefused(again.Send("DESCRIBE", strUrl));
    }
    {
        SCOPED_TRACE("no ticket");
        CRtspExchange bare("127.0.0.1", RtspPort());
        expectRefused(bare.Send("DESCRIBE", WithoutTicket(strUrl)));
    }
    {
        SCOPED_TRACE("a ticket of another channel");
        // Trying this ticket on another channel's path spends it, just as the Foreign case does in
        // the ticket test.
        const std::string strOther = LiveUrl(kH265);
        CRtspExchange foreign("127.0.0.1", RtspPort());
        expectRefused(foreign.Send("DESCRIBE", WithoutTicket(strUrl) + "?ticket=" + TicketOf(strOther)));
        // ... which is spent by the try.
        CRtspExchange owner("127.0.0.1", RtspPort());
        expectRefused(owner.Send("DESCRIBE", strOther));
    }
    {
        SCOPED_TRACE("SETUP without DESCRIBE");
        const std::string strFresh = LiveUrl(kH264);
        CRtspExchange sneaky("127.0.0.1", RtspPort());
        // Its media is built before any check could answer 401: it fails at once, and no session starts.
        const auto answer = sneaky.Send("SETUP", WithoutTicket(strFresh) + "/stream=0?ticket=" + TicketOf(strFresh),
                                        "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n");
        EXPECT_GE(answer.m_nStatus, 400) << answer.m_nStatus;
        // The `first` connection is still open, so its session is the only one alive.
        EXPECT_EQ(LiveSessions(), 1); // the first DESCRIBE's
    }
}

TEST_F(RtspShortTicketTest, LateTicketIsRefused)
{
    const std::string strUrl = LiveUrl(kH264);
    CRtspExchange late("127.0.0.1", RtspPort());
    const auto answer = late.Send("DESCRIBE", strUrl);
    EXPECT_EQ(answer.m_nStatus, 401);
    EXPECT_EQ(answer.m_mapHeaders.count("www-authenticate"), 0u);
    // A second, freshly issued URL is also too late. libavformat reports the server's 401 as
    // AVERROR_HTTP_UNAUTHORIZED.
    EXPECT_EQ(CRtspReader::Read(LiveUrl(kH264), 1, kLimit).m_nOpenError, AVERROR_HTTP_UNAUTHORIZED);
}

TEST_F(RtspTest, UdpIsRefusedAndTcpInterleavedPlays)
{
    const std::string strUrl = LiveUrl(kH264, 2);
    CRtspExchange client("127.0.0.1", RtspPort());
    const auto describe = client.Send("DESCRIBE", strUrl, "Accept: application/sdp\r\n");
    ASSERT_EQ(describe.m_nStatus, 200);
    // Content-Base must be present and must not carry the API token. The track URL is built by
    // appending "stream=0" to it.
    const std::string strBase = describe.m_mapHeaders.count("content-base") ? describe.m_mapHeaders.at("content-base")
                                                                            : "";
    ASSERT_FALSE(strBase.empty());
    EXPECT_EQ(strBase.find(m_strToken), std::string::npos);
    const std::string strTrack = strBase + "stream=0";
    // 461 refuses UDP client ports. The next SETUP on the same connection then succeeds with TCP
    // interleaving, so the refusal leaves the connection usable.
    EXPECT_EQ(client.Send("SETUP", strTrack, "Transport: RTP/AVP;unicast;client_port=40000-40001\r\n").m_nStatus, 461);
    const auto setup = client.Send("SETUP", strTrack, "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n");
    EXPECT_EQ(setup.m_nStatus, 200);
}

TEST_F(RtspTest, AnotherUsersLockEndsTheLiveSessionAndRefusesTheNextUrl)
{
    const std::string strUrl = LiveUrl(kH264, 2);
    std::atomic<int> nPackets{0};
    // Asks for a million packets, so only the server or the time limit ends the reading.
    auto reading = std::async(std::launch::async,
                              [&] { return CRtspReader::Read(strUrl, 1000000, kLimit, &nPackets); });
    // Playing first, then the lock.
    while (nPackets < 5 && reading.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    }
    ASSERT_GE(nPackets.load(), 5);
    Json::Value lock(Json::objectValue);
    lock["channel"] = kH264;
    lock["user"] = "night-guard";
    lock["lock"] = true;
    // Posted without a token as another user.
    ASSERT_EQ(m_sim.Post("/sim/locks", CSimTestHarness::Compact(lock))->status, 200);

    const auto result = reading.get();
    // The session must have been ended by the server, not by the deadline.
    EXPECT_FALSE(result.m_bTimedOut);
    EXPECT_LT(result.m_nEndError, 0);
    EXPECT_EQ(LiveSessions(), 0);
    // Once the lock is set, a new URL for the same channel is refused with 403.
    const auto res = AskUrl(CSimTestHarness::ParseJson(std::string("{\"channel\": \"") + kH264 + "\"}"), m_strToken);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
    EXPECT_EQ(CSimTestHarness::ParseJson(res->body)["code"].asInt(), 1403);
}

TEST_F(RtspTest, PlaybackRunsItsWindowAtItsSpeedAndEnds)
{
    struct SCase
    {
        int m_nSeconds;
        double m_dSpeed;
        int m_nFrames; // at 25 frames a second of the session
    };
    // Frames are window seconds × 25 / speed: for example, 8 s at speed 4 gives 8 × 25 / 4 = 50.
    const SCase aCases[] = {{2, 1.0, 50}, {8, 4.0, 50}, {1, 0.5, 50}};
    for (const SCase& c : aCases) {
        SCOPED_TRACE(std::to_string(c.m_nSeconds) + " s at " + std::to_string(c.m_dSpeed));
        Json::Value body(Json::objectValue);
        body["channel"] = kH265;
        body["stream"] = 2;
        body["mode"] = "playback";
        body["start"] = 1700000000;
        body["end"] = 1700000000 + c.m_nSeconds;
        body["speed"] = c.m_dSpeed;
        const auto result = CRtspReader::Read(UrlOf(body), 1000000, kLimit);
        ASSERT_EQ(result.m_nOpenError, 0);
        EXPECT_FALSE(result.m_bTimedOut);
        // AVERROR_EOF means the server closed the stream at the end of its window.
        EXPECT_EQ(result.m_nEndError, AVERROR_EOF);
        EXPECT_EQ(result.m_nPackets, c.m_nFrames);
        EXPECT_TRUE(result.m_bFirstIsKey);
    }
    // Every playback session must be gone once its stream has ended.
    EXPECT_EQ(LiveSessions(), 0);
}

TEST(RtspOverTlsTest, RtspsUrlsPlayOverTlsWithTheApisCertificate)
{
    CSimTestHarness sim(true);
    // RTSPS is switched on before Start.
    sim.Options().m_bRtsps = true;
    ASSERT_TRUE(sim.Start()) << sim.LastError();
    Json::Value body(Json::objectValue);
    body["channel"] = kH264;
    body["stream"] = 2;
    const auto res = sim.Post("/videoService/media/url", CSimTestHarness::Compact(body), sim.Login());
    ASSERT_TRUE(res && res->status == 200);
    const std::string strUrl = CSimTestHarness::ParseJson(res->body)["data"]["url"].asString();
    EXPECT_EQ(strUrl.rfind("rtsps://127.0.0.1:" + std::to_string(sim.Server().RtspPort()) + "/", 0), 0u) << strUrl;
    const auto result = CRtspReader::Read(strUrl, 25, kLimit);
    ASSERT_EQ(result.m_nOpenError, 0);
    EXPECT_EQ(result.m_strCodec, "h264");
    EXPECT_EQ(result.m_nWidth, 640);
    EXPECT_EQ(result.m_nPackets, 25);
    // Plain RTSP on the TLS port gets nowhere.
    CRtspExchange plain("127.0.0.1", sim.Server().RtspPort());
    EXPECT_EQ(plain.Send("DESCRIBE", "rtsp" + strUrl.substr(5)).m_nStatus, 0);
}
