// Rules of RTSP playing without a stream: which URLs a platform may hand out, what of them may be logged,
// the URL request's body, when a late picture is dropped, and the converter's sizes and region.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include "lumora/CAvLogBridge.h"
#include "lumora/CFrameConverter.h"
#include "lumora/CRtspStreamRun.h"
#include "lumora/CVideoDecoder.h"
#include "orvex/CMediaUrlRequest.h"

using Lumora::CFrameConverter;
using Lumora::CRtspStreamRun;
using Orvex::CMediaUrlRequest;

TEST(MediaUrl, OnlyRtspUrlsWithAHostAreOpened)
{
    const struct
    {
        const char* szUrl;
        bool bAccepted;
    } rows[] = {
        {"rtsp://127.0.0.1:8554/live/ch1?ticket=abc", true},
        {"rtsps://cam.example:322/x?ticket=1", true},
        {"rtsp://host/", true},
        {"file:///etc/passwd", false},
        {"/etc/passwd", false},
        {"http://127.0.0.1/x", false},
        {"RTSP://host/x", false},
        {"rtsp://", false},
        {"rtsp:///path", false},
        {"rtsp://:554/path", false},
        {"rtsp://host/a b", false},
        {"rtsp://host/a\r\nX-Injected: 1", false},
        {"concat:rtsp://a|file:/etc/passwd", false},
        {"", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CMediaUrlRequest::IsAcceptableUrl(row.szUrl), row.bAccepted) << row.szUrl;
    EXPECT_FALSE(CMediaUrlRequest::IsAcceptableUrl("rtsp://h/" + std::string(5000, 'a')));
}

TEST(MediaUrl, TheLoggedUrlHoldsNoTicketOrCredentials)
{
    const struct
    {
        const char* szUrl;
        const char* szLogged;
    } rows[] = {
        {"rtsp://127.0.0.1:8554/live/ch1?ticket=SECRET", "rtsp://127.0.0.1:8554/live/ch1"},
        {"rtsp://user:SECRET@cam:554/s?ticket=SECRET#frag", "rtsp://cam:554/s"},
        {"rtsps://cam/path#SECRET", "rtsps://cam/path"},
        {"rtsp://cam/p@th?x=SECRET", "rtsp://cam/p@th"},
        {"rtsp://cam/a\nb", "rtsp://cam/a?b"},
    };
    for (const auto& row : rows) {
        const std::string strLogged = CMediaUrlRequest::LoggableUrl(row.szUrl);
        EXPECT_EQ(strLogged, row.szLogged) << row.szUrl;
        EXPECT_EQ(strLogged.find("SECRET"), std::string::npos) << row.szUrl;
    }
}

TEST(MediaUrl, FfmpegsLinesLoseTicketsAndCredentials)
{
    const struct
    {
        const char* szLine;
        const char* szLogged;
    } rows[] = {
        {"method DESCRIBE failed: 401 Unauthorized\n", "method DESCRIBE failed: 401 Unauthorized"},
        {"Opening rtsp://127.0.0.1:554/ch?ticket=SECRET for reading", "Opening rtsp://127.0.0.1:554/ch for reading"},
        {"url 'rtsps://u:SECRET@h/p?x=1' failed", "url 'rtsps://h/p' failed"},
        {"Session ticket=SECRET&x=1 refused", "Session ticket=...&x=1 refused"},
        {"ends with ://", "ends with ://"},
    };
    for (const auto& row : rows) {
        const std::string strLogged = Lumora::CAvLogBridge::Scrub(row.szLine);
        EXPECT_EQ(strLogged, row.szLogged);
        EXPECT_EQ(strLogged.find("SECRET"), std::string::npos);
    }
    EXPECT_EQ(Lumora::CAvLogBridge::Scrub(std::string(1000, 'x')).size(), 300u);
}

TEST(MediaUrl, TheBodyAsksForTheStreamAndModeAndPlaybackWindow)
{
    CMediaUrlRequest::Query live;
    live.strChannelId = "dev\"1$0";
    live.nStreamType = 2;
    EXPECT_EQ(CMediaUrlRequest::BodyOf(live), "{\"channel\":\"dev\\\"1$0\",\"stream\":2,\"mode\":\"live\"}");

    CMediaUrlRequest::Query playback = live;
    playback.strChannelId = "c";
    playback.bPlayback = true;
    playback.nStartTime = 1700000000;
    playback.nEndTime = 1700000060;
    playback.dSpeed = 0.0625;
    EXPECT_EQ(CMediaUrlRequest::BodyOf(playback), "{\"channel\":\"c\",\"stream\":2,\"mode\":\"playback\",\"start\":"
                                                  "1700000000,\"end\":1700000060,\"speed\":0.0625}");
}

TEST(RtspPace, LatePicturesAreDroppedAndFarBehindOnlyKeyFramesDecoded)
{
    const struct
    {
        long long nLagMs;
        bool bKeyOnlyNow;
        CRtspStreamRun::Pace ePace;
    } rows[] = {
        {0, false, CRtspStreamRun::Pace_Show},       {250, false, CRtspStreamRun::Pace_Show},
        {251, false, CRtspStreamRun::Pace_Drop},     {1500, false, CRtspStreamRun::Pace_Drop},
        {1501, false, CRtspStreamRun::Pace_KeyOnly}, {600, true, CRtspStreamRun::Pace_KeyOnly},
        {200, true, CRtspStreamRun::Pace_Show},      {5000, true, CRtspStreamRun::Pace_KeyOnly},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CRtspStreamRun::PaceOf(row.nLagMs, row.bKeyOnlyNow), row.ePace)
            << row.nLagMs << " " << row.bKeyOnlyNow;
}

TEST(RtspDecoder, FrameThreadsForLargePicturesBoundedByTheCores)
{
    EXPECT_EQ(Lumora::CVideoDecoder::ThreadsFor(1920, 1080, 8), 4);
    EXPECT_EQ(Lumora::CVideoDecoder::ThreadsFor(1920, 1080, 2), 2);
    EXPECT_EQ(Lumora::CVideoDecoder::ThreadsFor(640, 360, 8), 2);
    EXPECT_EQ(Lumora::CVideoDecoder::ThreadsFor(640, 360, 0), 1);
    EXPECT_EQ(Lumora::CVideoDecoder::ThreadsFor(0, 0, 3), 3); // unknown size: as a large one
}

namespace {

// A YUV 4:2:0 picture whose left half is black and right half white.
AVFrame* HalfWhiteFrame(int nWidth, int nHeight)
{
    AVFrame* pFrame = av_frame_alloc();
    pFrame->width = nWidth;
    pFrame->height = nHeight;
    pFrame->format = AV_PIX_FMT_YUV420P;
    if (av_frame_get_buffer(pFrame, 0) < 0)
        return pFrame;
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x)
            pFrame->data[0][y * pFrame->linesize[0] + x] = x < nWidth / 2 ? 16 : 235;
    }
    for (int y = 0; y < nHeight / 2; ++y) {
        for (int x = 0; x < nWidth / 2; ++x) {
            pFrame->data[1][y * pFrame->linesize[1] + x] = 128;
            pFrame->data[2][y * pFrame->linesize[2] + x] = 128;
        }
    }
    return pFrame;
}

} // namespace

TEST(RtspConverter, ConvertsOnlyTheRegionScaledDownToCoverTheSurface)
{
    AVFrame* pFrame = HalfWhiteFrame(640, 360);
    CFrameConverter converter;

    const QImage whole = converter.Convert(pFrame, QRect(), QSize());
    ASSERT_EQ(whole.size(), QSize(640, 360));
    EXPECT_LT(qGray(whole.pixel(10, 180)), 30);
    EXPECT_GT(qGray(whole.pixel(630, 180)), 225);

    // The cell is smaller: the picture is converted at the smallest size that covers it, aspect kept.
    EXPECT_EQ(converter.Convert(pFrame, QRect(), QSize(320, 120)).size(), QSize(320, 180));
    // Never up: a picture smaller than the cell keeps its size.
    EXPECT_EQ(converter.Convert(pFrame, QRect(), QSize(1280, 720)).size(), QSize(640, 360));

    // The zoomed region (the right half) only: all of it white.
    const QImage region = converter.Convert(pFrame, QRect(320, 0, 320, 360), QSize());
    ASSERT_EQ(region.size(), QSize(320, 360));
    EXPECT_GT(qGray(region.pixel(0, 0)), 225);
    EXPECT_GT(qGray(region.pixel(319, 359)), 225);
    // A region beyond the picture is cut to it; one wholly outside shows the whole picture.
    EXPECT_EQ(converter.Convert(pFrame, QRect(600, 300, 400, 400), QSize()).size(), QSize(40, 60));
    EXPECT_EQ(converter.Convert(pFrame, QRect(2000, 2000, 10, 10), QSize()).size(), QSize(640, 360));

    EXPECT_TRUE(converter.Convert(nullptr, QRect(), QSize()).isNull());
    av_frame_free(&pFrame);
}
