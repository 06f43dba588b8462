// The live window's cell features used together, with the host's real player, fisheye drawing object and
// playback against the platform simulator: fisheye correction across a main/sub stream switch, split-trace
// frames dragged and then the cell exchanged, frames that follow the cell's size (also at a device pixel
// ratio of 2, in a test entry of its own), edited layouts that outlive the cell, and the sound of a cell in
// quick playback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "CLiveSimFixture.h"
#include "WaitFor.h"
#include "livevideo/CSplitInfoFile.h"
#include "livevideo/CSplitTraceLayout.h"
#include "livevideo/QRealMonitorWnd.h"
#include "lumora/CPreviewExternal.h"
#include "revana/CPlaybackExternal.h"
#include "rurav/KvSingleton.h"
#include "velmo/CFisheyeCorrector.h"
#include "velmo/CFisheyeRealizer.h"
#include "velmo/CGlobalPlayInfo.h"
#include "velmo/CSmartVideoWnd.h"
#include "velmo/CVideoSurface.h"
#include "vocel/CAudioEndpoints.h"

namespace {

using Lvw::CSplitTraceLayout;
using Lvw::SplitTraceLayout;
using Lvw::SplitTraceRegion;
using PyrandelTest::WaitFor;

constexpr const char* kFisheye = "1000002$1$0$0"; // Entrance B thermal: a ceiling fisheye, both sub streams
constexpr const char* kGate = "1000001$1$0$0";    // Gate A thermal: sound, both sub streams
constexpr const char* kLobby = "1000003$1$0$0";   // Lobby thermal dual 1
constexpr int kQuickPlaybackButton = 8;

class CellFeaturesComposeTest : public PyrandelTest::CLiveSimFixture
{
protected:
    void SetUp() override
    {
        LiveOptions options;
        options.nUseType = 1;
        ASSERT_NO_FATAL_FAILURE(Start(options));
        // The test entry run at a device pixel ratio of 2 says so, so that it cannot pass at 1 unnoticed.
        if (const char* szRatio = std::getenv("PYRANDEL_TEST_EXPECT_DPR")) {
            ASSERT_EQ(m_pWnd->devicePixelRatioF(), std::atof(szRatio));
        }
    }

    Lvw::WndChannel_Info_t* Info(int nWnd) const { return m_pWnd->GetLiveWndInfo(nWnd); }
    static Velmo::CFisheyeRealizer* Realizer() { return Velmo::CFisheyeRealizer::Instance(); }
    // The show mode the drawing object corrects the handle's stream with; -1 when it does not correct it.
    static int CorrectedShowMode(int nHandle)
    {
        const std::shared_ptr<Velmo::CFisheyeCorrector> pCorrector = Realizer()->GetCorrector(nHandle);
        return pCorrector && Realizer()->GetFisheyeState(nHandle) ? pCorrector->GetShowMode() : -1;
    }
    QSize PictureSize(int nWnd) const
    {
        int nWidth = 0, nHeight = 0;
        const Lvw::WndChannel_Info_t* pInfo = Info(nWnd);
        if (pInfo == nullptr || pInfo->pPreview == nullptr || !pInfo->pPreview->GetPictureSize(nWidth, nHeight))
            return QSize();
        return QSize(nWidth, nHeight);
    }
    QString WorkFile(const char* szName) const { return QDir(m_platform.WorkDir()).filePath(szName); }

    // ---- split trace ----
    QWidget* Surface(int nWnd) const { return Velmo::CVideoSurface::FromHandle(m_pGrid->GetWindowHwnd(nWnd)); }
    SplitTraceLayout Layout(const char* szChannel) { return m_pWnd->SplitInfo().Mine().value(szChannel); }
    // The frame drawn for region nRegion (its colour, five points), in the surface's pixels.
    QRect DrawnFrame(int nWnd, int nRegion) const
    {
        for (const Lvw::WndLine_t& line : m_pWnd->GetWndLines(nWnd))
            if (line.color == CSplitTraceLayout::RegionColor(nRegion) && line.vecPoint.size() == 5)
                return QRect(line.vecPoint[0], line.vecPoint[2]).normalized();
        return QRect();
    }
    // The frames the cell must show now: the channel's layout over its play rectangle as it is now.
    void ExpectFramesFitTheCell(int nWnd, const char* szChannel, const char* szWhen)
    {
        QRect rcPlay;
        ASSERT_EQ(m_pWnd->GetVideoPlayRect(nWnd, rcPlay), 0);
        const QSize sizePicture = PictureSize(nWnd);
        const int nMode = Info(nWnd)->nSplitTraceMode;
        auto expected = [&] {
            return CSplitTraceLayout::Frames(nMode, Layout(szChannel).vecRegion, sizePicture.width(),
                                             sizePicture.height(), rcPlay.width(), rcPlay.height(), -1);
        };
        // The cell's size reaches the window queued.
        EXPECT_TRUE(WaitFor(
            [&] {
                m_pWnd->GetVideoPlayRect(nWnd, rcPlay);
                const QList<Lvw::WndLine_t> listNow = m_pWnd->GetWndLines(nWnd);
                const QList<Lvw::WndLine_t> listWanted = expected();
                if (listNow.size() != listWanted.size())
                    return false;
                for (int i = 0; i < listNow.size(); ++i)
                    if (listNow[i].vecPoint != listWanted[i].vecPoint)
                        return false;
                return true;
            },
            10000))
            << szWhen << ": play rectangle " << rcPlay.width() << "x" << rcPlay.height() << ", region 0 drawn at "
            << DrawnFrame(nWnd, 0).x() << "," << DrawnFrame(nWnd, 0).y() << " " << DrawnFrame(nWnd, 0).width() << "x"
            << DrawnFrame(nWnd, 0).height();
        // Region 0 of mode 1 lies in the panorama, the cell's top left quarter.
        const QRect rcFrame = DrawnFrame(nWnd, 0);
        EXPECT_LE(rcFrame.right(), rcPlay.width() / 2) << szWhen;
        EXPECT_LE(rcFrame.bottom(), rcPlay.height() / 2) << szWhen;
    }
    // A left-button drag over the cell's surface, as the pointer makes it: press, moves, release.
    void Drag(int nWnd, const QPoint& ptFrom, const QPoint& ptTo)
    {
        QWidget* pSurface = Surface(nWnd);
        ASSERT_NE(pSurface, nullptr);
        QTest::mousePress(pSurface, Qt::LeftButton, Qt::NoModifier, ptFrom);
        for (int nStep = 1; nStep <= 4; ++nStep) {
            const QPoint pt = ptFrom + (ptTo - ptFrom) * nStep / 4;
            QMouseEvent move(QEvent::MouseMove, pt, pSurface->mapToGlobal(pt), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(pSurface, &move);
        }
        QTest::mouseRelease(pSurface, Qt::LeftButton, Qt::NoModifier, ptTo);
    }
    // A drag from a point of cell nFrom onto the middle of cell nTo, in the grid's pixels.
    void DragOnto(int nFrom, int nTo)
    {
        QRect rcFrom, rcTo;
        QPoint ptGlobal;
        ASSERT_EQ(m_pGrid->GetWndMgrSize(nFrom, rcFrom, ptGlobal), 0);
        ASSERT_EQ(m_pGrid->GetWndMgrSize(nTo, rcTo, ptGlobal), 0);
        const QPoint ptFrom = rcFrom.center();
        const QPoint ptTo = rcTo.center();
        QTest::mousePress(m_pGrid, Qt::LeftButton, Qt::NoModifier, ptFrom);
        for (int nStep = 1; nStep <= 4; ++nStep) {
            const QPoint pt = ptFrom + (ptTo - ptFrom) * nStep / 4;
            QMouseEvent move(QEvent::MouseMove, pt, m_pGrid->mapToGlobal(pt), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(m_pGrid, &move);
        }
        QTest::mouseRelease(m_pGrid, Qt::LeftButton, Qt::NoModifier, ptTo);
    }
};

// ---- fisheye ----

TEST_F(CellFeaturesComposeTest, FisheyeCorrectionReturnsFromItsSavedModeAfterEachStreamSwitch)
{
    // The operator left this camera corrected: ceiling mount, panorama over three views.
    {
        QFile file(WorkFile("fisheye.dat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1000002$1$0$0-1-7");
    }
    OpenAndPlay(kFisheye, 0);
    const int nMainHandle = Info(0)->nObjectHandle;
    ASSERT_TRUE(WaitFor([&] { return CorrectedShowMode(nMainHandle) == 7; })) << "the cell opens corrected";

    m_pWnd->SwitchToSubStream1(0);
    const int nSubHandle = Info(0)->nObjectHandle;
    ASSERT_NE(nSubHandle, nMainHandle);
    EXPECT_FALSE(Realizer()->GetCorrector(nMainHandle)) << "the old stream's entry goes with its handle";
    // The correction starts on the new stream's description; its layout follows on a timer, so the GUI
    // thread, which saw the start, has not waited for it.
    ASSERT_TRUE(WaitFor([&] { return Realizer()->GetFisheyeState(nSubHandle); })) << "corrected again";
    EXPECT_EQ(Realizer()->GetCorrector(nSubHandle)->GetShowMode(), 0) << "the layout waits on a timer";
    ASSERT_TRUE(WaitFor([&] { return CorrectedShowMode(nSubHandle) == 7 && PictureSize(0) == QSize(640, 360); }));
    EXPECT_EQ(Realizer()->GetCorrector(nSubHandle)->GetMount(), 1);
    EXPECT_TRUE(m_pGrid->GetWndFishModeOpen(0));
    EXPECT_EQ(Info(0)->nFishShowMode, 7);

    // And back to the main stream.
    m_pWnd->SwitchToMainStream(0);
    const int nBackHandle = Info(0)->nObjectHandle;
    EXPECT_FALSE(Realizer()->GetCorrector(nSubHandle));
    ASSERT_TRUE(WaitFor([&] { return CorrectedShowMode(nBackHandle) == 7 && PictureSize(0) == QSize(1280, 720); }));

    ASSERT_EQ(m_pWnd->CloseVideoByWId(0, 0), 0);
    EXPECT_FALSE(Realizer()->GetCorrector(nBackHandle)) << "nothing is left behind";
    QFile file(WorkFile("fisheye.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "1000002$1$0$0-1-7");
}

// ---- split trace ----

TEST_F(CellFeaturesComposeTest, SplitTraceFramesAreDraggedAndAfterwardsTheCellIsExchanged)
{
    OpenAndPlay(kGate, 0);
    OpenAndPlay(kLobby, 1);
    ASSERT_TRUE(WaitFor([&] { return PictureSize(0) == QSize(1280, 720); }));
    ASSERT_EQ(m_pWnd->SetSplitTraceMode(1, 0), 0);
    const SplitTraceRegion before = Layout(kGate).vecRegion.at(0);
    const QRect rcFrame = DrawnFrame(0, 0);
    ASSERT_FALSE(rcFrame.isEmpty());

    // The frame, dragged where it is drawn, takes its region along: right and down.
    Drag(0, rcFrame.center(), rcFrame.center() + QPoint(20, 10));
    const SplitTraceRegion after = Layout(kGate).vecRegion.at(0);
    EXPECT_GT(after.nLeft, before.nLeft);
    EXPECT_GT(after.nTop, before.nTop);
    EXPECT_EQ(after.nRight - after.nLeft, before.nRight - before.nLeft);
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->strChannelId, kGate) << "the drag stayed in the cell";

    // Out of split trace, a drag carries the cell onto another.
    ASSERT_EQ(m_pWnd->SetSplitTraceMode(0, 0), 0);
    QSignalSpy spyOrder(m_pGrid, SIGNAL(sgnChangeWndOrder(int, int, void*)));
    DragOnto(0, 1);
    ASSERT_EQ(spyOrder.count(), 1);
    EXPECT_EQ(spyOrder.at(0).at(0).toInt(), 0);
    EXPECT_EQ(spyOrder.at(0).at(1).toInt(), 1);
}

TEST_F(CellFeaturesComposeTest, SplitTraceFramesFollowResizeDivisionAndTheCellAlone)
{
    OpenAndPlay(kGate, 0);
    ASSERT_TRUE(WaitFor([&] { return PictureSize(0) == QSize(1280, 720); }));
    ASSERT_EQ(m_pWnd->SetSplitTraceMode(1, 0), 0);
    ExpectFramesFitTheCell(0, kGate, "entered");

    m_pWnd->resize(1000, 760);
    ExpectFramesFitTheCell(0, kGate, "window resized");

    ASSERT_EQ(m_pWnd->SetSplit(1), 0);
    ExpectFramesFitTheCell(0, kGate, "one cell");

    ASSERT_EQ(m_pWnd->SetSplit(9), 0);
    ExpectFramesFitTheCell(0, kGate, "nine cells");

    QTest::mouseDClick(Surface(0), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(m_pGrid->GetWndAlone(), 0);
    ExpectFramesFitTheCell(0, kGate, "the cell alone over the grid");

    QTest::mouseDClick(Surface(0), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(m_pGrid->GetWndAlone(), -1);
    ExpectFramesFitTheCell(0, kGate, "back in the grid");

    // Where the frame is drawn is where the pointer finds it.
    const SplitTraceRegion before = Layout(kGate).vecRegion.at(0);
    const QRect rcFrame = DrawnFrame(0, 0);
    Drag(0, rcFrame.center(), rcFrame.center() + QPoint(8, 6));
    EXPECT_GT(Layout(kGate).vecRegion.at(0).nLeft, before.nLeft);
}

TEST_F(CellFeaturesComposeTest, SplitTraceEditedLayoutOutlivesItsCellAndAnotherChannelsSave)
{
    QString strLoginA, strLoginB;
    ASSERT_TRUE(m_pWnd->GetSplitTrace().LoginTexts(strLoginA, strLoginB));
    OpenAndPlay(kGate, 0);
    ASSERT_TRUE(WaitFor([&] { return PictureSize(0) == QSize(1280, 720); }));
    ASSERT_EQ(m_pWnd->SetSplitTraceMode(1, 0), 0);
    const QRect rcFrame = DrawnFrame(0, 0);
    Drag(0, rcFrame.center(), rcFrame.center() + QPoint(24, 12));
    const SplitTraceRegion edited = Layout(kGate).vecRegion.at(0);
    ASSERT_NE(edited, CSplitTraceLayout::DefaultRegions(1, 1280, 720).at(0));

    // The cell closes; another channel's layout is made and written.
    ASSERT_EQ(m_pWnd->CloseVideoByWId(0, 0), 0);
    OpenAndPlay(kLobby, 1);
    ASSERT_TRUE(WaitFor([&] { return PictureSize(1).isValid(); }));
    ASSERT_EQ(m_pWnd->SetSplitTraceMode(1, 1), 0);

    Lvw::CSplitInfoFile file(WorkFile("SplitInfo.xml"));
    ASSERT_TRUE(file.Read(strLoginA, strLoginB));
    ASSERT_TRUE(file.Mine().contains(kGate)) << "the closed channel's layout is in the file";
    EXPECT_EQ(file.Mine().value(kGate).nMode, 1);
    EXPECT_EQ(file.Mine().value(kGate).vecRegion.at(0), edited);
    EXPECT_TRUE(file.Mine().contains(kLobby));

    // Opened again, the channel shows the edited layout.
    OpenAndPlay(kGate, 0);
    ASSERT_TRUE(WaitFor([&] { return PictureSize(0) == QSize(1280, 720); }));
    ASSERT_EQ(m_pWnd->SetSplitTraceMode(1, 0), 0);
    EXPECT_EQ(Layout(kGate).vecRegion.at(0), edited);
}

// ---- sound ----

class CellSoundComposeTest : public CellFeaturesComposeTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_files.isValid());
        Vocel::CAudioEndpoints::Instance().SetSpeakerFile(m_files.filePath("speaker.wav").toStdString());
        CellFeaturesComposeTest::SetUp();
    }
    void TearDown() override
    {
        CellFeaturesComposeTest::TearDown();
        Vocel::CAudioEndpoints::Instance().SetSpeakerFile(std::string());
    }
    static unsigned long long Heard() { return Vocel::CAudioEndpoints::Instance().GetSpeakerSampleCount(); }
    static void* SoundOwner() { return RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance().GetOpenSoundInstance(); }

    QTemporaryDir m_files;
};

TEST_F(CellSoundComposeTest, QuickPlaybackSilencesTheLiveSoundAndLiveBringsItBack)
{
    OpenAndPlay(kGate, 0);
    ASSERT_EQ(m_pWnd->ToggleCellSound(0), 0);
    const unsigned long long nStart = Heard();
    ASSERT_TRUE(WaitFor([&] { return Heard() >= nStart + 4000; })) << "half a second of live sound";

    m_pWnd->OnVideoWndButtonClicked(0, kQuickPlaybackButton);
    ASSERT_TRUE(WaitFor([&] { return Info(0)->IsPlayingBack(); }));
    Revana::CPlaybackExternal* pPlayback = Info(0)->pPlayback;
    ASSERT_NE(pPlayback, nullptr);
    EXPECT_TRUE(Info(0)->bAudio) << "the cell's sound stays on, for what it shows";
    EXPECT_NE(SoundOwner(), static_cast<void*>(Info(0)->pPreview));
    // A second and a half of the recording, during which the live sound is not heard (a few samples on their
    // way when the playback began may still arrive).
    ASSERT_TRUE(WaitFor([&] { return pPlayback->GetFrameTime() > 0; }));
    const unsigned long long nDuring = Heard();
    const unsigned long long nFrameTime = pPlayback->GetFrameTime();
    ASSERT_TRUE(WaitFor([&] { return pPlayback->GetFrameTime() >= nFrameTime + 1500; }));
    EXPECT_LT(Heard() - nDuring, 1600u) << "live sound played over the recording";

    // The operator turns the sound off and on again while the recording plays: still not the live sound.
    ASSERT_EQ(m_pWnd->ToggleCellSound(0), 0);
    EXPECT_FALSE(Info(0)->bAudio);
    ASSERT_EQ(m_pWnd->ToggleCellSound(0), 0);
    EXPECT_TRUE(Info(0)->bAudio);
    EXPECT_EQ(SoundOwner(), static_cast<void*>(pPlayback));
    const unsigned long long nToggled = Heard();
    const unsigned long long nToggledTime = pPlayback->GetFrameTime();
    ASSERT_TRUE(WaitFor([&] { return pPlayback->GetFrameTime() >= nToggledTime + 1500; }));
    EXPECT_LT(Heard() - nToggled, 1600u) << "the toggle opened the live sound";

    // Back to live: the live sound returns.
    m_pWnd->OnVideoWndButtonClicked(0, kQuickPlaybackButton);
    ASSERT_TRUE(WaitFor([&] { return !Info(0)->IsPlayingBack(); }));
    const unsigned long long nBack = Heard();
    ASSERT_TRUE(WaitFor([&] { return Heard() >= nBack + 4000; })) << "the live sound did not return";
    EXPECT_EQ(SoundOwner(), static_cast<void*>(Info(0)->pPreview));
    EXPECT_TRUE(Info(0)->bAudio);

    // A cell closed while it plays back opens no sound on its way out.
    m_pWnd->OnVideoWndButtonClicked(0, kQuickPlaybackButton);
    ASSERT_TRUE(WaitFor([&] { return Info(0)->IsPlayingBack(); }));
    m_pWnd->OnVideoWndCloseClicked(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QApplication::processEvents();
    EXPECT_EQ(SoundOwner(), nullptr);
}

} // namespace
