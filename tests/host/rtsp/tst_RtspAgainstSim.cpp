// The player of H.264 and H.265 channels against the platform simulator, as the client runs it: the
// channel's codec from the device tree, a one-time URL from POST /videoService/media/url, RTSP over TCP.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "CFfprobe.h"
#include "CPreviewEventLog.h"
#include "CRtspPlayerFixture.h"
#include "CSimServices.h"
#include "CTestSurfaces.h"
#include "kvl/DPrintLog.h"
#include "lumora/CLivePreview.h"
#include "lumora/CPreviewManager.h"
#include "lumora/CPreviewParam.h"
#include "composition/CHostServices.h"
#include "orvex/CPlatformSession.h"
#include "orvex/CSessionLookup.h"

using Lumora::CPreviewParam;
using PlayerTest::CCountingSink;

namespace RtspTest {

namespace {

const char* const kH264 = "1000009$1$0$0";      // main 1920x1080, sub streams 640x360
const char* const kH264NoSub = "1000009$1$0$1"; // no right to the sub streams
const char* const kH265 = "1000009$1$0$2";

double ChangedShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    int nChanged = 0;
    int nAll = 0;
    for (int y = 0; y < a.height(); y += 4) {
        for (int x = 0; x < a.width(); x += 4) {
            ++nAll;
            nChanged += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return nAll == 0 ? 0.0 : static_cast<double>(nChanged) / nAll;
}

} // namespace

class RtspAgainstSim : public testing::Test
{
protected:
    virtual QStringList SimArgs() const { return {"--rtsp-port", "0"}; }
    void SetUp() override
    {
        m_strOldLogFile = kvl::DPrintLog::instance()->GetLogFile();
        PyrandelTest::CSimServices::Options options;
        options.simArgs = SimArgs();
        QString strError;
        ASSERT_TRUE(m_sim.Start(options, &strError)) << strError.toStdString();
        kvl::DPrintLog::instance()->SetLogFile(m_sim.WorkDir().toStdString() + "/pyrandel.log");
        m_pManager = dynamic_cast<Lumora::CPreviewManager*>(m_sim.Services()->GetServices().pPreviewManager);
        ASSERT_NE(m_pManager, nullptr);
        ASSERT_TRUE(m_pManager->RegisterObserver(&m_log));
    }
    void TearDown() override
    {
        if (m_pManager != nullptr)
            m_pManager->UnRegisterObserver(&m_log);
        m_sim.Stop();
        kvl::DPrintLog::instance()->SetLogFile(m_strOldLogFile);
    }
    Lumora::CPreviewExternal* Open(const char* szChannel, QWidget* pSurface, int nStreamType = 1)
    {
        Lumora::CPreviewExternal* pPreview = m_pManager->CreatePreview();
        Lumora::VideoParam param;
        param.strChannelId = szChannel;
        param.nStreamType = nStreamType;
        param.hWnd = pSurface;
        EXPECT_EQ(pPreview->SetVideoParam(param), 0);
        EXPECT_EQ(pPreview->OpenVideo(), 0);
        return pPreview;
    }
    void Destroy(Lumora::CPreviewExternal*& pPreview)
    {
        pPreview->CloseVideo();
        m_pManager->DestroyPreview(pPreview);
        pPreview = nullptr;
    }

    PyrandelTest::CSimServices m_sim;
    Lumora::CPreviewManager* m_pManager = nullptr;
    PlayerTest::CPreviewEventLog m_log;
    std::string m_strOldLogFile;
};

TEST_F(RtspAgainstSim, H264AndH265CellsPaintMovingPicturesAndTheTitleNamesTheRealStream)
{
    const struct
    {
        const char* szChannel;
        int nStream;
        int nDemuxType;
        int nWidth;
        int nHeight;
    } rows[] = {
        {kH264, 2, Lumora::DemuxDecType_H264, 640, 360},
        {kH265, 2, Lumora::DemuxDecType_H265, 640, 360},
        {kH264, 1, Lumora::DemuxDecType_H264, 1920, 1080},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.szChannel) + " stream " + std::to_string(row.nStream));
        CCountingSink surface;
        Lumora::CPreviewExternal* pPreview = Open(row.szChannel, &surface, row.nStream);
        const int nHandle = pPreview->GetObjectHandle();
        ASSERT_TRUE(WaitUntil([&] { return surface.Frames() >= 3; }, 60000)) << "events " << m_log.Of(nHandle).size();
        const QImage first = surface.LastImage();
        const int nThen = surface.Frames();
        ASSERT_TRUE(WaitUntil([&] { return surface.Frames() >= nThen + 10; }, 60000));
        EXPECT_GT(ChangedShare(first, surface.LastImage()), 0.001) << "the pictures do not move";
        EXPECT_EQ(m_log.First(nHandle, CPreviewParam::Event_GetStreamResult).nResult, 0);
        EXPECT_EQ(pPreview->GetDemuxDecType(), row.nDemuxType);
        int nWidth = 0;
        int nHeight = 0;
        ASSERT_TRUE(pPreview->GetPictureSize(nWidth, nHeight));
        EXPECT_EQ(nWidth, row.nWidth);
        EXPECT_EQ(nHeight, row.nHeight);
        EXPECT_TRUE(WaitUntil([&] { return pPreview->GetRealFrameBitRate() > 10; }, 10000));
        Destroy(pPreview);
    }
}

TEST_F(RtspAgainstSim, EveryOpenAsksForANewUrlAndARefusedSubStreamPlaysTheMainOne)
{
    CCountingSink surface;
    for (int nRound = 0; nRound < 2; ++nRound) {
        Lumora::CPreviewExternal* pPreview = Open(kH264NoSub, &surface, 2);
        const int nHandle = pPreview->GetObjectHandle();
        ASSERT_TRUE(WaitUntil([&] { return m_log.Has(nHandle, CPreviewParam::Event_FirstStreamOccur); }, 60000));
        EXPECT_TRUE(m_log.First(nHandle, CPreviewParam::Event_GetStreamResult).bForceMain);
        int nWidth = 0;
        int nHeight = 0;
        ASSERT_TRUE(pPreview->GetPictureSize(nWidth, nHeight));
        EXPECT_EQ(nWidth, 1920);
        Destroy(pPreview);
    }
}

TEST_F(RtspAgainstSim, ARecordingIsTheStreamsH264InMatroskaOfTheRightLength)
{
    CCountingSink surface;
    Lumora::CPreviewExternal* pPreview = Open(kH264, &surface, 2);
    ASSERT_TRUE(WaitUntil([&] { return surface.Frames() >= 5; }, 60000));
    auto* pLive = dynamic_cast<Lumora::CLivePreview*>(pPreview);
    ASSERT_NE(pLive, nullptr);
    std::mutex mutex;
    CPreviewParam::RecordInfo_t finished;
    Lumora::LocalRecordInfo info;
    info.strFilePath = m_sim.WorkDir().toStdString() + "/Record/rec-h264";
    ASSERT_EQ(pLive->StartRecording(info,
                                    [&](int nType, int, const CPreviewParam::RecordInfo_t& record) {
                                        std::lock_guard<std::mutex> lock(mutex);
                                        if (nType == CPreviewParam::Event_RecordInfo)
                                            finished = record;
                                    }),
              0);
    const int nThen = surface.Frames();
    ASSERT_TRUE(WaitUntil([&] { return surface.Frames() >= nThen + 75; }, 60000)); // three seconds
    ASSERT_EQ(pPreview->StopRecord(), 0);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return !finished.strFilePath.empty();
    }));
    const PlayerTest::ProbeResult probe = PlayerTest::Ffprobe(QString::fromStdString(finished.strFilePath));
    ASSERT_TRUE(probe.bOk) << probe.strError.toStdString();
    EXPECT_TRUE(probe.strFormat.startsWith("matroska"));
    EXPECT_EQ(probe.strCodec, "h264");
    EXPECT_TRUE(probe.strError.isEmpty()) << probe.strError.toStdString();
    // Three seconds, and up to the two seconds back to the key frame it starts with.
    EXPECT_GE(probe.dDuration, 2.8);
    EXPECT_LE(probe.dDuration, 5.5);
    EXPECT_EQ(static_cast<unsigned>(probe.nPackets), finished.nFrameCount);
    Destroy(pPreview);
}

TEST_F(RtspAgainstSim, NeitherTheTokenNorATicketReachesTheLog)
{
    CCountingSink surface;
    Lumora::CPreviewExternal* pPreview = Open(kH265, &surface, 3);
    ASSERT_TRUE(WaitUntil([&] { return surface.Frames() >= 3; }, 60000));
    Destroy(pPreview);
    const std::shared_ptr<Orvex::CPlatformSession> pSession = Orvex::CSessionLookup::LoggedInUserSession();
    ASSERT_TRUE(pSession);
    const std::string strToken = pSession->GetToken();
    QFile log(m_sim.WorkDir() + "/pyrandel.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("rtsp://")) << "the URL opened is logged (without its query)";
    ASSERT_FALSE(strToken.empty());
    EXPECT_FALSE(text.contains(QByteArray::fromStdString(strToken)));
    EXPECT_FALSE(text.contains("ticket="));
}

// A platform handing out rtsps:// URLs: FFmpeg's RTSP reader cannot be told to check the server's
// certificate, so the session is refused rather than spoken unverified, with the cell's failure.
class RtspsAgainstSim : public RtspAgainstSim
{
protected:
    QStringList SimArgs() const override { return {"--rtsp-port", "0", "--rtsps"}; }
};

TEST_F(RtspsAgainstSim, AnUnverifiableRtspsSessionIsRefusedWithTheCellsFailure)
{
    CCountingSink surface;
    Lumora::CPreviewExternal* pPreview = Open(kH264, &surface, 2);
    const int nHandle = pPreview->GetObjectHandle();
    ASSERT_TRUE(WaitUntil([&] { return m_log.Has(nHandle, CPreviewParam::Event_GetStreamResult); }, 60000));
    EXPECT_EQ(m_log.First(nHandle, CPreviewParam::Event_GetStreamResult).nResult,
              CPreviewParam::StreamResult_PullFailed);
    EXPECT_EQ(surface.Frames(), 0);
    Destroy(pPreview);
    QFile log(m_sim.WorkDir() + "/pyrandel.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("rtsps:// cannot be verified"));
}

} // namespace RtspTest
