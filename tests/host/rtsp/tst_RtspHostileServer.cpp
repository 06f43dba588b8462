// The player against RTSP servers that misbehave: garbage, a refused ticket, a session without H.264 or
// H.265, a server that never answers, one that stops in the middle of the stream. Each ends with the
// cell's failure and no crash; a close never waits on the server.
#include <QElapsedTimer>

#include "CFakeRtspServer.h"
#include "CRtspPlayerFixture.h"
#include "CTestSurfaces.h"
#include "lumora/CPreviewParam.h"

using Lumora::CPreviewParam;
using PlayerTest::CCountingSink;

namespace RtspTest {

namespace {

struct RefusalRow
{
    const char* szName;
    CFakeRtspServer::Mode eMode;
    int nEvent;
    int nResult;
};

class RtspHostileServer : public CRtspPlayerFixture, public testing::WithParamInterface<RefusalRow>
{};

} // namespace

TEST_P(RtspHostileServer, TheRequestFailsWithTheCellsFailureText)
{
    const RefusalRow row = GetParam();
    CFakeRtspServer server;
    ASSERT_TRUE(server.Start(row.eMode));
    m_mapCodec["cam"] = "h264";
    m_mapSource["cam"] = server.Url();
    CCountingSink surface;
    Lumora::CPreviewExternal* pPreview = Open("cam", &surface);
    const int nHandle = pPreview->GetObjectHandle();
    ASSERT_TRUE(WaitUntil([&] { return m_log.Has(nHandle, row.nEvent); }));
    EXPECT_EQ(m_log.First(nHandle, row.nEvent).nResult, row.nResult);
    EXPECT_EQ(m_log.First(nHandle, row.nEvent).strIp, "127.0.0.1");
    EXPECT_EQ(surface.Frames(), 0);
    EXPECT_EQ(pPreview->GetVideoState(), Lumora::VideoState_Stopped);
    Destroy(pPreview);
    // What the server heard: RTSP only, the ticket in the URL, no token of the platform's session.
    for (const std::string& strRequest : server.Requests()) {
        EXPECT_EQ(strRequest.find("X-Subject-Token"), std::string::npos) << strRequest;
        EXPECT_EQ(strRequest.find("Authorization"), std::string::npos) << strRequest;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, RtspHostileServer,
    testing::Values(RefusalRow{"Garbage", CFakeRtspServer::Mode_Garbage, CPreviewParam::Event_GetStreamResult,
                               CPreviewParam::StreamResult_PullFailed},
                    RefusalRow{"TicketRefused", CFakeRtspServer::Mode_Unauthorized,
                               CPreviewParam::Event_GetStreamResult, 401},
                    RefusalRow{"NoVideoInSdp", CFakeRtspServer::Mode_WrongSdp, CPreviewParam::Event_GetStreamResult,
                               CPreviewParam::StreamResult_PullFailed},
                    RefusalRow{"NeverAnswers", CFakeRtspServer::Mode_Silent, CPreviewParam::Event_RequestTimeout,
                               CPreviewParam::StreamResult_TimedOut}),
    [](const testing::TestParamInfo<RefusalRow>& param) { return std::string(param.param.szName); });

TEST_F(CRtspPlayerFixture, AStreamStoppedMidwayIsReportedLostAfterItsPictures)
{
    CFakeRtspServer server;
    ASSERT_TRUE(server.Start(CFakeRtspServer::Mode_StopMidStream, Clip("h264").toStdString(), 40));
    m_mapCodec["cam"] = "h264";
    m_mapSource["cam"] = server.Url();
    CCountingSink surface;
    Lumora::CPreviewExternal* pPreview = Open("cam", &surface);
    const int nHandle = pPreview->GetObjectHandle();
    ASSERT_TRUE(WaitUntil([&] { return m_log.Has(nHandle, CPreviewParam::Event_StreamRunState); }));
    EXPECT_GT(surface.Frames(), 10);
    EXPECT_EQ(m_log.First(nHandle, CPreviewParam::Event_GetStreamResult).nResult, 0);
    EXPECT_EQ(pPreview->GetDemuxDecType(), Lumora::DemuxDecType_H264);
    EXPECT_EQ(pPreview->GetVideoState(), Lumora::VideoState_Stopped);
    const std::vector<std::string> vecRequests = server.Requests();
    ASSERT_GE(vecRequests.size(), 3u);
    bool bTcp = false;
    for (const std::string& strRequest : vecRequests)
        bTcp = bTcp || (strRequest.rfind("SETUP", 0) == 0 && strRequest.find("RTP/AVP/TCP") != std::string::npos);
    EXPECT_TRUE(bTcp) << "the session was not set up over TCP";
    Destroy(pPreview);
}

TEST_F(CRtspPlayerFixture, ACloseWhileTheServerHoldsTheAnswerReturnsAtOnce)
{
    CFakeRtspServer server;
    ASSERT_TRUE(server.Start(CFakeRtspServer::Mode_Silent));
    m_mapCodec["cam"] = "h264";
    m_mapSource["cam"] = server.Url();
    Lumora::CPreviewContext::Settings settings = m_pManager->GetSettings();
    // The server would hold the thread for ten minutes: only the close can end the wait.
    settings.nRequestTimeoutMs = 600000;
    settings.nStallTimeoutMs = 600000;
    m_pManager->SetSettings(settings);
    CCountingSink surface;
    Lumora::CPreviewExternal* pPreview = Open("cam", &surface);
    ASSERT_TRUE(WaitUntil([&] { return !server.Requests().empty(); }));
    QElapsedTimer timer;
    timer.start();
    pPreview->CloseVideo();
    EXPECT_LT(timer.elapsed(), 20000);
    m_pManager->DestroyPreview(pPreview);
}

} // namespace RtspTest
