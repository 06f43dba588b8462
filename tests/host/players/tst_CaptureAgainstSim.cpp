// The host's snapshots, local recordings, instant playback and share dialog against the platform
// simulator, logged in as the client is: a live channel recorded for five seconds is an MJPEG Matroska
// file of about five seconds, and the last thirty seconds of a channel play in a cell with their own
// snapshots and recording.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QPushButton>
#include <QTemporaryDir>

#include "../player/CFfprobe.h"
#include "composition/CHostServices.h"
#include "CSimServices.h"
#include "WaitFor.h"
#include "idrel/CUserManagerExternal.h"
#include "lumora/CFrameTap.h"
#include "lumora/CPreviewExternal.h"
#include "lumora/CPreviewManagerExternal.h"
#include "lumora/CPreviewParam.h"
#include "orvex/CInterfaceSetManager.h"
#include "orvex/CPlatformSession.h"
#include "orvex/IObserver.h"
#include "revana/CPlaybackExternal.h"
#include "revana/CPlaybackManagerExternal.h"
#include "revana/CPlaybackParam.h"
#include "velmo/CVideoShareDlg.h"
#include "velmo/CVideoSurface.h"

using Lumora::CPreviewParam;
using PlayerTest::Ffprobe;
using PlayerTest::ProbeResult;
using PyrandelTest::WaitFor;
using Revana::CPlaybackParam;

namespace {

const char* const kGateA = "1000001$1$0$0"; // "Gate A thermal" of the simulator's catalog

// Keeps every result of one business.
template <class TParam>
class CResultLog : public Orvex::IObserver
{
public:
    // Results of other parameter types are ignored; the mutex lets notifications and the test's
    // queries run on different threads.
    void NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam) override
    {
        if (auto pTyped = std::dynamic_pointer_cast<TParam>(pParam)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_vecParam.push_back(pTyped);
        }
    }
    // Returns a copy filtered by event type, in arrival order, so callers can keep it while more
    // results arrive.
    std::vector<std::shared_ptr<TParam>> Of(int nType) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::shared_ptr<TParam>> vecOf;
        for (const auto& pParam : m_vecParam) {
            if (pParam->GetEventType() == nType)
                vecOf.push_back(pParam);
        }
        return vecOf;
    }
    // Used with CPlaybackParam, whose Event_Stream results carry a stream event code; each call
    // takes a fresh snapshot through Of.
    bool HasStreamEvent(int nStreamEvent) const
    {
        for (const auto& pParam : Of(CPlaybackParam::Event_Stream)) {
            if (pParam->GetStreamEvent() == nStreamEvent)
                return true;
        }
        return false;
    }

private:
    // Mutable so the const queries can lock it.
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<TParam>> m_vecParam;
};

} // namespace

// One simulator is shared by the whole suite; each test gets its own interface registry and
// temporary directory.
class CaptureAgainstSim : public ::testing::Test
{
protected:
    // A start failure is stored rather than asserted, so every test then fails in SetUp with the
    // reason.
    static void SetUpTestSuite()
    {
        s_pSim = new PyrandelTest::CSimServices;
        QString strError;
        s_bStarted = s_pSim->Start(&strError);
        s_strError = strError.toStdString();
    }
    // Frees the simulator after the last test of the suite.
    static void TearDownTestSuite()
    {
        delete s_pSim;
        s_pSim = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_bStarted) << s_strError; }
    void TearDown() override
    {
        // s_pSim is checked because the output is read through it.
        if (HasFailure() && s_pSim)
            std::cerr << "--- simulator output ---\n" << s_pSim->Sim().Output().toStdString() << std::endl;
    }
    std::string Path(const char* pName) const { return m_dir.path().toStdString() + "/" + pName; }

    static PyrandelTest::CSimServices* s_pSim;
    static bool s_bStarted;
    static std::string s_strError;
    // Supplies the preview, playback and user managers used below, fresh for each test.
    Orvex::CInterfaceSetManager m_registry;
    QTemporaryDir m_dir;
};

// The static members are defined once outside the class.
PyrandelTest::CSimServices* CaptureAgainstSim::s_pSim = nullptr;
bool CaptureAgainstSim::s_bStarted = false;
std::string CaptureAgainstSim::s_strError;

TEST_F(CaptureAgainstSim, FiveSecondsOfALiveChannelRecordIntoAnMjpegMatroskaFile)
{
    Lumora::CPreviewManagerExternal* pManager = m_registry.GetPreviewManagerExternal();
    ASSERT_NE(pManager, nullptr);
    CResultLog<CPreviewParam> log;
    pManager->RegisterObserver(&log);
    Lumora::CPreviewExternal* pPreview = pManager->CreatePreview();
    Lumora::VideoParam param;
    param.strChannelId = kGateA;
    param.nStreamType = 2;
    ASSERT_EQ(pPreview->SetVideoParam(param), 0);
    ASSERT_EQ(pPreview->OpenVideo(), 0);
    // Recording starts only after the first stream has arrived.
    ASSERT_TRUE(WaitFor([&] { return !log.Of(CPreviewParam::Event_FirstStreamOccur).empty(); }));

    Lumora::LocalRecordInfo info;
    // Given without extension; the record info reports it with ".mkv" added.
    info.strFilePath = Path("Record/gate-a");
    ASSERT_EQ(pPreview->StartRecord(info), 0);
    ASSERT_TRUE(WaitFor([&] { return !log.Of(CPreviewParam::Event_RecordStart).empty(); }));
    // Frame time at record start; the wait below lasts until five seconds of stream time have
    // passed, however long that takes by the wall clock.
    const unsigned long long nStartMs = pPreview->GetFrameTime();
    ASSERT_TRUE(WaitFor([&] { return pPreview->GetFrameTime() >= nStartMs + 5000; }));
    ASSERT_EQ(pPreview->StopRecord(), 0);
    // The RecordInfo event carries the final path and the frame count compared with the probe.
    ASSERT_TRUE(WaitFor([&] { return !log.Of(CPreviewParam::Event_RecordInfo).empty(); }));
    pPreview->CloseVideo();
    pManager->DestroyPreview(pPreview);
    pManager->UnRegisterObserver(&log);

    const CPreviewParam::RecordInfo_t record = log.Of(CPreviewParam::Event_RecordInfo).front()->GetRecordInfo();
    EXPECT_EQ(record.strFilePath, info.strFilePath + ".mkv");
    // ffprobe reads the file back for format, codec, packet count and duration.
    const ProbeResult probe = Ffprobe(QString::fromStdString(record.strFilePath));
    ASSERT_TRUE(probe.bOk) << probe.strError.toStdString();
    EXPECT_TRUE(probe.strFormat.startsWith("matroska")) << probe.strFormat.toStdString();
    EXPECT_EQ(probe.strCodec, "mjpeg");
    // One packet for each recorded frame.
    EXPECT_EQ(probe.nPackets, static_cast<int>(record.nFrameCount));
    // About five seconds: the frames' own times, however late they arrived.
    EXPECT_GE(probe.dDuration, 4.8);
    EXPECT_LE(probe.dDuration, 6.5);
}

TEST_F(CaptureAgainstSim, InstantPlaybackPlaysTheLastThirtySecondsWithSnapshotsAndRecording)
{
    Revana::CPlaybackManagerExternal* pManager = m_registry.GetPlaybackManagerExternal();
    ASSERT_NE(pManager, nullptr);
    CResultLog<CPlaybackParam> log;
    pManager->RegisterObserver(&log);
    Revana::CPlaybackExternal* pPlayback = pManager->CreatePlayback();
    ASSERT_NE(pPlayback, nullptr);
    // 0 means idle before any playback.
    EXPECT_EQ(pPlayback->GetPlaybackState(), 0);
    // Capturing with nothing playing returns -1.
    EXPECT_EQ(pPlayback->CapturePicture("", "", 0, false, false, false, false, false, false), -1);
    // An empty channel is refused, and so is a span whose start (200) comes after its end (100).
    EXPECT_EQ(pPlayback->StartPlayback(nullptr, "", 1, 100, 200, 1.0), -1);
    EXPECT_EQ(pPlayback->StartPlayback(nullptr, kGateA, 1, 200, 100, 1.0), -1);

    Velmo::CVideoSurface surface;
    surface.resize(320, 180);
    surface.show();
    // Wall-clock seconds at the request, the reference for the thirty-second window.
    const int64_t nAsked = QDateTime::currentSecsSinceEpoch();
    ASSERT_EQ(pPlayback->PlayRecent(&surface, kGateA), 0);
    // 1 means playing as soon as PlayRecent returns.
    EXPECT_EQ(pPlayback->GetPlaybackState(), 1);
    EXPECT_FALSE(pPlayback->IsReversePlayback());
    EXPECT_EQ(pPlayback->GetChannelId(), kGateA);
    // The playback's stream events use the preview's first-stream code.
    ASSERT_TRUE(WaitFor([&] { return log.HasStreamEvent(CPreviewParam::Event_FirstStreamOccur); }));
    // The recorded instants shown are those of the last thirty seconds.
    const int64_t nShownSec = static_cast<int64_t>(pPlayback->GetFrameTime() / 1000);
    // The shown instant must lie from one second before to ten seconds after the request minus
    // kRecentSeconds; e.g. asked at 1000 with 30 gives 969 to 980.
    EXPECT_GE(nShownSec, nAsked - Revana::CPlaybackExternal::kRecentSeconds - 1);
    EXPECT_LE(nShownSec, nAsked - Revana::CPlaybackExternal::kRecentSeconds + 10);

    // The arguments come back in the picture info: date folder, channel name, 3 as nParam, the
    // first bool as bFlag and the sixth as bFlags[5].
    ASSERT_EQ(pPlayback->CapturePicture("20240101/", "Gate A", 3, true, false, false, false, false, true), 0);
    ASSERT_TRUE(WaitFor([&] { return !log.Of(CPlaybackParam::Event_CapturePicture).empty(); }));
    const auto pPicture = log.Of(CPlaybackParam::Event_CapturePicture).front();
    EXPECT_EQ(pPicture->GetEventResult(), 0);
    EXPECT_EQ(pPicture->GetObjectHandle(), pPlayback->GetObjectHandle());
    const CPlaybackParam::PictureInfo_t& picture = pPicture->GetPictureInfo();
    // The captured bytes must be JPEG, with nSize equal to their length.
    EXPECT_TRUE(Lumora::CFrameTap::IsJpeg(QByteArray::fromStdString(picture.strPicture)));
    EXPECT_EQ(picture.nSize, static_cast<int>(picture.strPicture.size()));
    EXPECT_EQ(picture.nFormat, CPlaybackParam::PictureFormat_Jpeg);
    EXPECT_EQ(picture.strDateFolder, "20240101/");
    EXPECT_EQ(picture.strChannelName, "Gate A");
    EXPECT_EQ(picture.nParam, 3);
    EXPECT_TRUE(picture.bFlag);
    EXPECT_TRUE(picture.bFlags[5]);
    // The picture's time, in milliseconds, must be before the request, since it shows the recorded
    // past.
    EXPECT_LT(picture.nTime / 1000, static_cast<unsigned long long>(nAsked));

    Revana::LocalRecordInfo info;
    info.strFilePath = Path("playback-record");
    ASSERT_EQ(pPlayback->StartRecord(info), 0);
    EXPECT_TRUE(pPlayback->IsRecord());
    ASSERT_TRUE(WaitFor([&] { return !log.Of(CPlaybackParam::Event_RecordStart).empty(); }));
    const unsigned long long nStartMs = pPlayback->GetFrameTime();
    // Records one second of stream time.
    ASSERT_TRUE(WaitFor([&] { return pPlayback->GetFrameTime() >= nStartMs + 1000; }));
    ASSERT_EQ(pPlayback->StopRecord(), 0);
    // RecordFinish is awaited; by then a RecordStop with result 0 must be in the log as well.
    ASSERT_TRUE(WaitFor([&] { return !log.Of(CPlaybackParam::Event_RecordFinish).empty(); }));
    EXPECT_FALSE(pPlayback->IsRecord());
    EXPECT_EQ(log.Of(CPlaybackParam::Event_RecordStop).front()->GetEventResult(), 0);
    const auto pFinish = log.Of(CPlaybackParam::Event_RecordFinish).front();
    EXPECT_EQ(pFinish->GetChannelId(), kGateA);
    // The finished file's path is taken from the finish event.
    const ProbeResult probe = Ffprobe(QString::fromStdString(pFinish->GetRecordInfo().strFilePath));
    ASSERT_TRUE(probe.bOk) << probe.strError.toStdString();
    EXPECT_EQ(probe.strCodec, "mjpeg");

    EXPECT_EQ(pPlayback->StopPlayback(), 0);
    EXPECT_EQ(pPlayback->GetPlaybackState(), 0);
    // A second stop with nothing playing returns -1.
    EXPECT_EQ(pPlayback->StopPlayback(), -1);
    pManager->DestroyPlayback(pPlayback);
    pManager->UnRegisterObserver(&log);
}

TEST_F(CaptureAgainstSim, ShareDialogShowsTheChannelAndSpanAsACopyableLinkWithoutTheToken)
{
    // Instance returns the same dialog on every call.
    Velmo::CVideoShareDlg* pDialog = Velmo::CVideoShareDlg::Instance();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(pDialog, Velmo::CVideoShareDlg::Instance());
    // An empty channel gives -1 and leaves the dialog hidden.
    EXPECT_EQ(pDialog->ShowShareVideoInfoDlg(1, "", QDateTime(), QDateTime(), "PyrandelUI", 3), -1);
    EXPECT_FALSE(pDialog->isVisible());

    // Null start and end times mean live.
    ASSERT_EQ(pDialog->ShowShareVideoInfoDlg(1, kGateA, QDateTime(), QDateTime(), "PyrandelUI", 3), 0);
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_EQ(pDialog->GetChannelText(), QString(kGateA));
    EXPECT_EQ(pDialog->GetTimeSpanText(), QString("Live"));
    // Each "$" of the channel code is percent-encoded as %24, and the session token must not
    // appear in the link.
    const QString strExpected = s_pSim->Sim().BaseUrl() + "/videoService/media/live?channel=1000001%241%240%240";
    EXPECT_EQ(pDialog->GetShareText(), strExpected);
    const std::shared_ptr<Orvex::CPlatformSession> pSession = Orvex::CPlatformSession::Find(
        m_registry.GetUserManagerExternal()->GetUserSessionId());
    ASSERT_TRUE(pSession);
    EXPECT_FALSE(pDialog->GetShareText().contains(QString::fromStdString(pSession->GetToken())));

    // The copy button is found by object name; clicking it must put the link on the clipboard.
    auto* pCopy = pDialog->findChild<QPushButton*>("m_btnCopy");
    ASSERT_NE(pCopy, nullptr);
    // Cleared first, so the text compared below can only come from the click.
    QApplication::clipboard()->clear();
    pCopy->click();
    EXPECT_EQ(QApplication::clipboard()->text(), strExpected);
    pDialog->close();

    const QDateTime start(QDate(2024, 1, 1), QTime(10, 0, 0));
    struct Case
    {
        QDateTime start;
        QDateTime end;
        QString strQuery;
    };
    // BuildShareLink on its own: "/" in the channel becomes %2F, and a span adds start and end as
    // epoch seconds.
    const Case cases[] = {
        {QDateTime(), QDateTime(), "/videoService/media/live?channel=c%2F1"},
        {start, start.addSecs(30),
         "/videoService/media/playback?channel=c%2F1&start=" + QString::number(start.toSecsSinceEpoch())
             + "&end=" + QString::number(start.toSecsSinceEpoch() + 30)},
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(
            Velmo::CVideoShareDlg::BuildShareLink("https://p:1", "c/1", testCase.start, testCase.end).toStdString(),
            ("https://p:1" + testCase.strQuery).toStdString());
    // An end before the start gives -1.
    EXPECT_EQ(pDialog->ShowShareVideoInfoDlg(1, kGateA, start, start.addSecs(-1), "PyrandelUI", 3), -1);
    ASSERT_EQ(pDialog->ShowShareVideoInfoDlg(1, kGateA, start, start.addSecs(30), "PyrandelUI", 3), 0);
    // A span is shown as start and end date-times joined by " - ".
    EXPECT_EQ(pDialog->GetTimeSpanText(), QString("2024-01-01 10:00:00 - 2024-01-01 10:00:30"));
    pDialog->close();
}
