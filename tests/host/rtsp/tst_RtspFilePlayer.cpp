// The RTSP player's path from demuxing to the surface, fed from clip files (the same libavformat reading,
// decoding, converting and recording as a session): pictures painted and moving, the title's values,
// snapshots, recordings by stream copy, and broken input.
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "CRtspPlayerFixture.h"
#include "CFfprobe.h"
#include "CTestMedia.h"
#include "CTestSurfaces.h"
#include "lumora/CLivePreview.h"
#include "lumora/CPreviewParam.h"

using Lumora::CPreviewParam;
using PlayerTest::CCountingSink;

namespace RtspTest {

namespace {

struct CodecRow
{
    const char* szCodec;
    int nDemuxType;
    const char* szProbeName;
};

class RtspFilePlayer : public CRtspPlayerFixture, public testing::WithParamInterface<CodecRow>
{};

// Pictures differ when the clip moves: the share of pixels that changed between two pictures.
double ChangedShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    int nChanged = 0;
    int nAll = 0;
    for (int y = 0; y < a.height(); y += 4) {
        for (int x = 0; x < a.width(); x += 4) {
            ++nAll;
            if (a.pixel(x, y) != b.pixel(x, y))
                ++nChanged;
        }
    }
    return nAll == 0 ? 0.0 : static_cast<double>(nChanged) / nAll;
}

} // namespace

TEST_P(RtspFilePlayer, PicturesArePaintedAndMoveAndTheTitleNamesCodecSizeAndRate)
{
    const CodecRow row = GetParam();
    m_mapCodec["cam"] = row.szCodec;
    m_mapSource["cam"] = Clip(row.szCodec).toStdString();
    CCountingSink surface;
    Lumora::CPreviewExternal* pPreview = Open("cam", &surface);
    const int nHandle = pPreview->GetObjectHandle();

    ASSERT_TRUE(WaitUntil([&] { return surface.Frames() >= 3; }));
    const QImage first = surface.LastImage();
    const int nFramesThen = surface.Frames();
    ASSERT_TRUE(WaitUntil([&] { return surface.Frames() >= nFramesThen + 12; }));
    EXPECT_GT(ChangedShare(first, surface.LastImage()), 0.001) << "the pictures do not move";
    EXPECT_EQ(surface.CallsOffGuiThread(), 0);

    EXPECT_TRUE(m_log.Has(nHandle, CPreviewParam::Event_GetStreamResult));
    EXPECT_EQ(m_log.First(nHandle, CPreviewParam::Event_GetStreamResult).nResult, 0);
    EXPECT_TRUE(m_log.Has(nHandle, CPreviewParam::Event_FirstStreamOccur));
    EXPECT_EQ(pPreview->GetVideoState(), Lumora::VideoState_Playing);
    // What the toolbar title is made of: "H.264, 640*360, NNNkbps".
    EXPECT_EQ(pPreview->GetDemuxDecType(), row.nDemuxType);
    int nWidth = 0;
    int nHeight = 0;
    ASSERT_TRUE(pPreview->GetPictureSize(nWidth, nHeight));
    EXPECT_EQ(nWidth, 640);
    EXPECT_EQ(nHeight, 360);
    ASSERT_TRUE(WaitUntil([&] { return pPreview->GetRealFrameBitRate() > 0; }, 10000));
    const qint64 nClipBits = QFileInfo(QString::fromStdString(m_mapSource["cam"])).size() * 8;
    const double dClipKbps = static_cast<double>(nClipBits) / 6.0 / 1000.0;
    EXPECT_GT(pPreview->GetRealFrameBitRate(), dClipKbps / 4) << "clip " << dClipKbps << " kbps";
    EXPECT_LT(pPreview->GetRealFrameBitRate(), dClipKbps * 4) << "clip " << dClipKbps << " kbps";
    Destroy(pPreview);
}

TEST_P(RtspFilePlayer, ASnapshotIsTheDecodedPictureAsAJpegOfTheFullSize)
{
    const CodecRow row = GetParam();
    m_mapCodec["cam"] = row.szCodec;
    m_mapSource["cam"] = Clip(row.szCodec).toStdString();
    CCountingSink surface; // 320x240: the cell's pictures are smaller than the stream's
    Lumora::CPreviewExternal* pPreview = Open("cam", &surface);
    ASSERT_TRUE(WaitUntil([&] { return surface.Frames() >= 2; }));
    auto* pLive = dynamic_cast<Lumora::CLivePreview*>(pPreview);
    ASSERT_NE(pLive, nullptr);
    std::atomic<bool> bDone{false};
    QByteArray jpeg;
    ASSERT_EQ(pLive->TakePictures(1, 0,
                                  [&](int, const Lumora::CFrameTap::FramePtr& pFrame) {
                                      if (pFrame)
                                          jpeg = pFrame->bytes;
                                      bDone = true;
                                  }),
              0);
    ASSERT_TRUE(WaitUntil([&] { return bDone.load(); }));
    const QImage image = QImage::fromData(jpeg, "JPEG");
    EXPECT_EQ(image.size(), QSize(640, 360));
    Destroy(pPreview);
}

TEST_P(RtspFilePlayer, ARecordingCopiesThePacketsIntoMatroskaFromAKeyFrame)
{
    const CodecRow row = GetParam();
    const QString strClip = Clip(row.szCodec);
    m_mapCodec["cam"] = row.szCodec;
    m_mapSource["cam"] = strClip.toStdString();
    CCountingSink surface;
    Lumora::CPreviewExternal* pPreview = Open("cam", &surface);
    // Start past the first key frame, so that the recording starts from the one kept before it.
    ASSERT_TRUE(WaitUntil([&] { return surface.Frames() >= 30; }));
    auto* pLive = dynamic_cast<Lumora::CLivePreview*>(pPreview);
    ASSERT_NE(pLive, nullptr);
    std::mutex mutex;
    std::vector<int> vecEvents;
    CPreviewParam::RecordInfo_t finished;
    Lumora::LocalRecordInfo info;
    info.strFilePath = WorkDir() + "/Record/20260101/rec";
    ASSERT_EQ(pLive->StartRecording(info,
                                    [&](int nType, int nResult, const CPreviewParam::RecordInfo_t& record) {
                                        std::lock_guard<std::mutex> lock(mutex);
                                        vecEvents.push_back(nType * 1000 + nResult);
                                        if (nType == CPreviewParam::Event_RecordInfo)
                                            finished = record;
                                    }),
              0);
    EXPECT_TRUE(pPreview->IsRecord());
    const int nFramesThen = surface.Frames();
    ASSERT_TRUE(WaitUntil([&] { return surface.Frames() >= nFramesThen + 50; })); // two seconds
    ASSERT_EQ(pPreview->StopRecord(), 0);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return !finished.strFilePath.empty();
    }));
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(vecEvents.front(), CPreviewParam::Event_RecordStart * 1000);
        EXPECT_NE(std::find(vecEvents.begin(), vecEvents.end(), CPreviewParam::Event_RecordStop * 1000),
                  vecEvents.end());
    }
    const QString strFile = QString::fromStdString(finished.strFilePath);
    EXPECT_TRUE(strFile.endsWith("rec.mkv"));
    const PlayerTest::ProbeResult probe = PlayerTest::Ffprobe(strFile);
    ASSERT_TRUE(probe.bOk) << probe.strError.toStdString();
    EXPECT_TRUE(probe.strFormat.startsWith("matroska")) << probe.strFormat.toStdString();
    EXPECT_EQ(probe.strCodec, row.szProbeName);
    EXPECT_TRUE(probe.strError.isEmpty()) << probe.strError.toStdString();
    // Two seconds and what the key frame before the start added (at most one second, a key frame a second).
    EXPECT_GE(probe.dDuration, 1.9);
    EXPECT_LE(probe.dDuration, 3.6);
    EXPECT_EQ(static_cast<unsigned>(probe.nPackets), finished.nFrameCount);

    // Copied, not encoded again: the recording's packets are a run of the clip's, byte counts and all.
    const QList<int> clipSizes = CTestMedia::PacketSizes(strClip);
    const QList<int> recordSizes = CTestMedia::PacketSizes(strFile);
    ASSERT_GE(recordSizes.size(), 40);
    bool bFound = false;
    for (int nStart = 0; !bFound && nStart + recordSizes.size() <= clipSizes.size(); ++nStart)
        bFound = clipSizes.mid(nStart, recordSizes.size()) == recordSizes;
    EXPECT_TRUE(bFound) << "the recorded packets are not the clip's";
    // The file plays from its first packet: it is a key frame.
    QString strFirst;
    CTestMedia::Run("ffprobe",
                    {"-v", "error", "-select_streams", "v:0", "-read_intervals", "%+#1", "-show_entries",
                     "packet=flags", "-of", "csv=p=0", strFile},
                    &strFirst);
    EXPECT_TRUE(strFirst.trimmed().startsWith("K")) << strFirst.toStdString();
    Destroy(pPreview);
}

INSTANTIATE_TEST_SUITE_P(Codecs, RtspFilePlayer,
                         testing::Values(CodecRow{"h264", Lumora::DemuxDecType_H264, "h264"},
                                         CodecRow{"h265", Lumora::DemuxDecType_H265, "hevc"}),
                         [](const testing::TestParamInfo<CodecRow>& param) {
                             return std::string(param.param.szCodec);
                         });

TEST_F(CRtspPlayerFixture, BrokenInputEndsWithTheCellsFailureAndNoCrash)
{
    const QString strClip = Clip("h264");
    QFile clip(strClip);
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const QByteArray bytes = clip.readAll();

    // Garbage instead of a stream, and a clip cut in the middle of its pictures.
    QFile garbage(m_workDir.filePath("garbage.mkv"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    QByteArray noise(256 * 1024, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919 + (i >> 3) * 31) & 0xff);
    garbage.write(noise);
    garbage.close();
    QFile cut(m_workDir.filePath("cut.mkv"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 3));
    cut.close();

    m_mapCodec = {{"garbage", "h264"}, {"cut", "h264"}, {"missing", "h265"}};
    m_mapSource = {{"garbage", garbage.fileName().toStdString()},
                   {"cut", cut.fileName().toStdString()},
                   {"missing", m_workDir.filePath("none.mkv").toStdString()}};
    CCountingSink surfaceGarbage;
    CCountingSink surfaceCut;
    CCountingSink surfaceMissing;
    Lumora::CPreviewExternal* pGarbage = Open("garbage", &surfaceGarbage);
    Lumora::CPreviewExternal* pCut = Open("cut", &surfaceCut);
    Lumora::CPreviewExternal* pMissing = Open("missing", &surfaceMissing);
    const int nGarbage = pGarbage->GetObjectHandle();
    const int nCut = pCut->GetObjectHandle();
    const int nMissing = pMissing->GetObjectHandle();

    // Garbage: the request fails as a stream that cannot be pulled.
    ASSERT_TRUE(WaitUntil([&] { return m_log.Has(nGarbage, CPreviewParam::Event_GetStreamResult); }));
    EXPECT_EQ(m_log.First(nGarbage, CPreviewParam::Event_GetStreamResult).nResult,
              CPreviewParam::StreamResult_PullFailed);
    ASSERT_TRUE(WaitUntil([&] { return m_log.Has(nMissing, CPreviewParam::Event_GetStreamResult); }));
    EXPECT_NE(m_log.First(nMissing, CPreviewParam::Event_GetStreamResult).nResult, 0);
    // A stream that stops in the middle: it played, then its end is reported as the stream's loss.
    ASSERT_TRUE(WaitUntil([&] { return m_log.Has(nCut, CPreviewParam::Event_StreamRunState); }));
    EXPECT_GT(surfaceCut.Frames(), 0);
    EXPECT_EQ(pCut->GetVideoState(), Lumora::VideoState_Stopped);
    EXPECT_EQ(surfaceGarbage.Frames(), 0);
    Destroy(pGarbage);
    Destroy(pCut);
    Destroy(pMissing);
}

TEST_F(CRtspPlayerFixture, AClosePlayingOrOpeningReturnsPromptlyAndReportsNothingMore)
{
    m_mapCodec["cam"] = "h264";
    m_mapSource["cam"] = Clip("h264").toStdString();
    CCountingSink surface;
    for (int nRound = 0; nRound < 6; ++nRound) {
        Lumora::CPreviewExternal* pPreview = Open("cam", &surface);
        const int nHandle = pPreview->GetObjectHandle();
        if (nRound % 2 == 1) {
            ASSERT_TRUE(WaitUntil([&] { return m_log.Has(nHandle, CPreviewParam::Event_FirstStreamOccur); }));
        }
        pPreview->CloseVideo();
        const size_t nEvents = m_log.Of(nHandle).size();
        EXPECT_TRUE(m_log.Has(nHandle, CPreviewParam::Event_CloseStreamResult));
        WaitUntil([] { return false; }, 100);
        EXPECT_EQ(m_log.Of(nHandle).size(), nEvents);
        m_pManager->DestroyPreview(pPreview);
    }
}

} // namespace RtspTest
