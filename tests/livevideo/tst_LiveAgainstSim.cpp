// The live window with the host's real player and services, logged in to the platform simulator over
// verified HTTPS: a channel plays into its cell, and each way a stream can go wrong ends in its cell text.
#include <gtest/gtest.h>

#include <memory>
#include <cstdlib>
#include <ostream>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "WaitFor.h"
#include "CLiveSimFixture.h"
#include "TestTimeScale.h"
#include "livevideo/CDigitalZoomMgr.h"
#include "livevideo/QRealMonitorWnd.h"
#include "lumora/CPreviewExternal.h"
#include "lumora/CPreviewManager.h"
#include "composition/CHostServices.h"
#include "orvex/CInterfaceSetManager.h"
#include "rurav/KvSingleton.h"
#include "velmo/CErrorCode.h"
#include "velmo/CGlobalInfo.h"
#include "velmo/CFrameSink.h"
#include "velmo/CGlobalPlayInfo.h"
#include "velmo/CSmartVideoWnd.h"
#include "velmo/CVideoSurface.h"
#include "velmo/CVideoWndToolBar.h"

inline void PrintTo(const QString& strText, std::ostream* pOut)
{
    *pOut << '"' << strText.toStdString() << '"';
}

namespace {

// One device with a channel for each live behaviour of the simulator; the drop comes early.
const char* const kDevices = R"({
  "devices": [
    {
      "code": "8000001", "name": "Live bench", "type": 1, "kind": 1026, "online": 1,
      "channels": [
        {"code": "8000001$1$0$0", "name": "Normal", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 3},
        {"code": "8000001$1$0$1", "name": "Offline", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 3,
         "liveBehaviour": "offline"},
        {"code": "8000001$1$0$2", "name": "Refused", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 3,
         "liveBehaviour": "refuses"},
        {"code": "8000001$1$0$3", "name": "Never answers", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 3,
         "liveBehaviour": "neverAnswers"},
        {"code": "8000001$1$0$4", "name": "Drops", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 3,
         "liveBehaviour": "dropsAfter", "dropAfterSeconds": 1.5}
      ]
    }
  ],
  "plans": []
})";

using PyrandelTest::WaitFor;

class LiveAgainstSimTest : public PyrandelTest::CLiveSimFixture
{
protected:
    void SetUp() override
    {
        LiveOptions options;
        options.szDevices = kDevices;
        options.nSplit = 9;
        ASSERT_NO_FATAL_FAILURE(StartPlatform(options));
        // A request the platform never answers gives up after two seconds here.
        m_pPreviewManager = dynamic_cast<Lumora::CPreviewManager*>(
            m_platform.Services()->GetServices().pPreviewManager);
        ASSERT_NE(m_pPreviewManager, nullptr);
        Lumora::CPreviewContext::Settings settings = m_pPreviewManager->GetSettings();
        settings.nRequestTimeoutMs = PyrandelTest::ScaledMs(2000);
        m_pPreviewManager->SetSettings(settings);
        ASSERT_NO_FATAL_FAILURE(MakeWindow(options));
    }

    QString Text(int nWnd) const { return m_pGrid->GetWndVideoText(nWnd); }
    int State(int nWnd) const { return m_pGrid->GetPlayState(nWnd); }
    static Velmo::CGlobalPlayInfo& PlayInfo() { return RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance(); }

    Lumora::CPreviewManager* m_pPreviewManager = nullptr;
};

} // namespace

TEST_F(LiveAgainstSimTest, ChannelsPlayOrShowWhyTheyDoNot)
{
    const char* const szNormal = "8000001$1$0$0";
    for (int i = 0; i < 5; ++i) {
        const std::string strChannel = "8000001$1$0$" + std::to_string(i);
        ASSERT_EQ(Open(strChannel.c_str(), i), 0) << strChannel;
    }

    // The normal channel plays: frames reach the cell's surface.
    Velmo::CVideoSurface* pSurface = Velmo::CVideoSurface::FromHandle(m_pWnd->GetWndHwnd(0));
    ASSERT_NE(pSurface, nullptr);
    ASSERT_TRUE(WaitFor([&] { return State(0) == Velmo::CSmartVideoWnd::PlayPlaying; })) << Text(0).toStdString();
    EXPECT_TRUE(WaitFor([&] { return pSurface->GetFrameSink()->GetFrameCount() >= 3; }));
    int nWidth = 0, nHeight = 0;
    EXPECT_TRUE(m_pWnd->GetLiveWndInfo(0)->pPreview->GetPictureSize(nWidth, nHeight));
    EXPECT_GT(nWidth, 0);
    EXPECT_GT(nHeight, 0);
    EXPECT_EQ(Text(0), "");
    EXPECT_EQ(PlayInfo().GetPreviewCount(szNormal, 0), 1);

    // The offline camera: the platform has no stream and says why with its own code.
    ASSERT_TRUE(WaitFor([&] { return State(1) == Velmo::CSmartVideoWnd::PlayFailed; }));
    EXPECT_TRUE(Text(1).startsWith("Failed to open video")) << Text(1).toStdString();
    // The refusing one: no right, the cell lets go of its stream.
    ASSERT_TRUE(WaitFor([&] { return Text(2) == "No device right"; })) << Text(2).toStdString();
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(2)->pPreview, nullptr);
    // The one that never answers.
    ASSERT_TRUE(WaitFor([&] { return State(3) == Velmo::CSmartVideoWnd::PlayTimeout; })) << Text(3).toStdString();
    EXPECT_EQ(Text(3), "Request Timeout");
    // The one that drops its stream after a while: it played, then it is lost.
    ASSERT_TRUE(WaitFor([&] { return Text(4) == "Session has been removed"; })) << Text(4).toStdString();
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(4)->nStreamState, 2);
    EXPECT_EQ(PlayInfo().GetPreviewCount("8000001$1$0$4", 0), 0);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(PlayInfo().GetPreviewCount(QString("8000001$1$0$%1").arg(i), 0), 0) << i;

    EXPECT_EQ(m_pWnd->CloseAllVideo(0), 0);
    EXPECT_EQ(PlayInfo().GetPreviewCount(szNormal, 0), 0);
    EXPECT_EQ(m_pPreviewManager->PreviewCount(), 0u);
    EXPECT_EQ(State(0), Velmo::CSmartVideoWnd::PlayClosed);
}

namespace {

QImage SinkPicture(Velmo::CVideoSurface* pSurface)
{
    QImage image;
    QRect rcRegion;
    pSurface->GetFrameSink()->GetPicture(image, rcRegion);
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// Mean absolute difference of two pictures brought to one small size: small for the same scene.
double Difference(const QImage& imageA, const QImage& imageB)
{
    const QSize size(64, 36);
    const QImage a =
        imageA.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_Grayscale8);
    const QImage b =
        imageB.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_Grayscale8);
    double dSum = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            dSum += std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
    return dSum / (size.width() * size.height());
}

} // namespace

// The wheel magnifies a playing cell without asking the platform for anything: the player is told which
// part of the picture to show and the cell's surface shows that part; stepping back shows it all again.
TEST_F(LiveAgainstSimTest, WheelMagnifiesAPlayingCell)
{
    ASSERT_EQ(Open("8000001$1$0$0", 0), 0);
    ASSERT_TRUE(WaitFor([&] { return State(0) == Velmo::CSmartVideoWnd::PlayPlaying; })) << Text(0).toStdString();
    Velmo::CVideoSurface* pSurface = Velmo::CVideoSurface::FromHandle(m_pWnd->GetWndHwnd(0));
    ASSERT_NE(pSurface, nullptr);
    ASSERT_TRUE(WaitFor([&] { return pSurface->GetFrameSink()->GetFrameCount() >= 1; }));
    QWidget* pCell = m_pWnd->GetWndHwnd(0);
    Lvw::CDigitalZoomMgr* pZoom = m_pWnd->GetDigitalZoom();
    pZoom->SetCursorSource([pCell] { return pCell->mapToGlobal(pCell->rect().center()); });
    const QImage imageWhole = SinkPicture(pSurface);
    Lumora::CPreviewExternal* pPreview = m_pWnd->GetLiveWndInfo(0)->pPreview;
    const int nHandle = pPreview->GetObjectHandle();

    EXPECT_EQ(m_pWnd->OnWndWheel(0, 120), 0);
    EXPECT_EQ(m_pWnd->OnWndWheel(0, 120), 0);
    EXPECT_TRUE(m_pGrid->GetZoomFlag(0));
    const QRect rcShown = pZoom->GetCurrentRect(pCell);
    int nWidth = 0, nHeight = 0;
    ASSERT_TRUE(m_pWnd->GetLiveWndInfo(0)->pPreview->GetPictureSize(nWidth, nHeight));
    EXPECT_EQ(rcShown.right() - rcShown.left(), nWidth * 8 / 10);
    // The pictures that reach the cell now look like the magnified part of the whole picture before.
    const auto nFramesZoomed = pSurface->GetFrameSink()->GetFrameCount();
    ASSERT_TRUE(WaitFor([&] { return pSurface->GetFrameSink()->GetFrameCount() >= nFramesZoomed + 2; }));
    const QImage imageZoomed = SinkPicture(pSurface);
    const QRect rcPart(rcShown.left() * imageWhole.width() / nWidth, rcShown.top() * imageWhole.height() / nHeight,
                       imageWhole.width() * 8 / 10, imageWhole.height() * 8 / 10);
    EXPECT_LT(Difference(imageZoomed, imageWhole.copy(rcPart)), Difference(imageZoomed, imageWhole))
        << "the cell shows the magnified part";
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->pPreview, pPreview) << "zooming keeps the stream it has";
    EXPECT_EQ(pPreview->GetObjectHandle(), nHandle);

    EXPECT_EQ(m_pWnd->OnWndWheel(0, -120), 0);
    EXPECT_EQ(m_pWnd->OnWndWheel(0, -120), 0);
    EXPECT_FALSE(m_pGrid->GetZoomFlag(0));
    EXPECT_EQ(pZoom->GetCurrentRect(pCell), QRect(0, 0, nWidth + 1, nHeight + 1)) << "the whole picture again";
    EXPECT_EQ(m_pWnd->OnWndWheel(5, 120), 0);
    EXPECT_FALSE(m_pGrid->GetZoomFlag(5)) << "a cell without a stream has nothing to zoom";
}

TEST_F(LiveAgainstSimTest, TheSnapshotButtonWritesThePictureIntoThePictureFolder)
{
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    QFile config(QDir(m_platform.WorkDir()).filePath("Localcfg.ini"));
    ASSERT_TRUE(config.open(QIODevice::Append));
    config.write(QString("\n[Picture]\npath=%1\n").arg(pictures.path()).toUtf8());
    config.close();
    m_pWnd->SetUseType(1);
    ASSERT_EQ(Open("8000001$1$0$0", 0), 0);
    Velmo::CVideoSurface* pSurface = Velmo::CVideoSurface::FromHandle(m_pWnd->GetWndHwnd(0));
    ASSERT_NE(pSurface, nullptr);
    ASSERT_TRUE(WaitFor([&] { return pSurface->GetFrameSink()->GetFrameCount() >= 1; })) << Text(0).toStdString();

    m_pGrid->UpdateToolBar(0);
    Velmo::CVideoWndToolBar* pBar = m_pGrid->GetToolBar(0);
    ASSERT_NE(pBar, nullptr);
    ASSERT_NE(pBar->GetButton(5), nullptr);
    QSignalSpy spyPicture(m_pWnd, SIGNAL(sgnShowPictureNotify(QString, QString)));
    pBar->GetButton(5)->click();

    ASSERT_TRUE(WaitFor([&] { return spyPicture.count() == 1; }));
    const QString strPath = spyPicture.at(0).at(1).toString();
    const QFileInfo file(strPath);
    EXPECT_TRUE(file.exists()) << strPath.toStdString();
    // The picture folder, a folder of the day, the channel's safe name.
    EXPECT_EQ(file.dir().dirName().size(), 8) << strPath.toStdString();
    EXPECT_EQ(QDir(file.dir().filePath("..")).canonicalPath(), QDir(pictures.path()).canonicalPath());
    EXPECT_TRUE(file.fileName().startsWith(Velmo::CGlobalInfo::GetPicChannelName("8000001$1$0$0", 0, QString())))
        << strPath.toStdString();
    QFile picture(strPath);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_TRUE(picture.read(2) == QByteArray("\xFF\xD8", 2)) << "a JPEG picture";
    EXPECT_EQ(m_pWnd->CloseAllVideo(0), 0);
}
