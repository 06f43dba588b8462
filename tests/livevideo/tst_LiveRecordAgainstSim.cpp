// Local recording, device recording and quick playback of a live cell with the host's real player and
// services against the platform simulator: the file a recording leaves (read back by ffprobe), its record
// catalogue row and the platform's operation-log entry; the right that a user without it cannot get round;
// the device recording's marks; a cell playing its recent recordings back and returning to live.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <json/json.h>

#include "CLiveSimFixture.h"
#include "composition/CHostServices.h"
#include "WaitFor.h"
#include "arkiv/CLocalDBManagerExternal.h"
#include "arkiv/CLocalRecordDBExternal.h"
#include "livevideo/QRealMonitorWnd.h"
#include "lumora/CPreviewExternal.h"
#include "orvex/CInterfaceSetManager.h"
#include "revana/CPlaybackExternal.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvSingleton.h"
#include "velmo/CGlobalPlayInfo.h"
#include "velmo/CSmartVideoWnd.h"
#include "velmo/CVideoWndToolBar.h"

namespace {

const char* const kChannel = "8100001$1$0$0";
// A channel name with a separator and a climb: the file name must stay one safe component.
const char* const kDevices = R"({
  "devices": [
    {
      "code": "8100001", "name": "Gate device", "type": 1, "kind": 1026, "online": 1,
      "channels": [
        {"code": "8100001$1$0$0", "name": "Gate/../East", "online": 1, "kind": 1026, "type": 1, "flags": 0,
         "subStreamRight": 1}
      ]
    }
  ],
  "plans": []
})";

using PyrandelTest::WaitFor;

class LiveRecordAgainstSimTest : public PyrandelTest::CLiveSimFixture
{
protected:
    void StartAs(const std::string& strUser, const std::string& strPassword)
    {
        LiveOptions options;
        options.szDevices = kDevices;
        options.strUser = strUser;
        options.strPassword = strPassword;
        options.nUseType = 1;
        ASSERT_NO_FATAL_FAILURE(Start(options));
    }

    Lumora::CPreviewExternal* Preview(int nWnd) const { return m_pWnd->GetLiveWndInfo(nWnd)->pPreview; }

    // The record catalogue's rows of the channel.
    void CatalogueRows(std::vector<Arkiv::LocalRecordInfo_t>& vecRecord) const
    {
        Arkiv::CLocalDBManagerExternal* pDBManager = m_platform.Services()->GetServices().pLocalDBManager;
        ASSERT_NE(pDBManager, nullptr);
        Arkiv::CLocalRecordDBExternal* pDB = pDBManager->CreateLocalRecordDB();
        ASSERT_NE(pDB, nullptr);
        EXPECT_EQ(pDB->QueryRecords(kChannel, vecRecord), 0);
        pDBManager->DestroyLocalRecordDB(pDB);
    }

    // Waits (the event loop running) for nMs of stream time.
    static void Let(int nMs)
    {
        QElapsedTimer timer;
        timer.start();
        WaitFor([&] { return timer.elapsed() >= nMs; }, nMs + 60000);
    }

    // ffprobe's view of a file: "format_name=...", "duration=...", "codec_name=..." lines.
    static QMap<QString, QString> Probe(const QString& strPath)
    {
        QProcess probe;
        probe.start("ffprobe", {"-v", "error", "-show_entries", "format=format_name,duration:stream=codec_name", "-of",
                                "default=noprint_wrappers=1", strPath});
        QMap<QString, QString> mapValue;
        if (!probe.waitForFinished(60000))
            return mapValue;
        for (const QString& strLine : QString::fromUtf8(probe.readAllStandardOutput()).split('\n')) {
            const int nEqual = strLine.indexOf('=');
            if (nEqual > 0)
                mapValue[strLine.left(nEqual)] = strLine.mid(nEqual + 1).trimmed();
        }
        return mapValue;
    }
};

} // namespace

TEST_F(LiveRecordAgainstSimTest, FiveSecondsOfALiveCellBecomeAPlayableCataloguedLoggedFile)
{
    ASSERT_NO_FATAL_FAILURE(StartAs("admin", "admin123"));
    OpenAndPlay(kChannel, 0);
    QSignalSpy spySaved(m_pWnd, SIGNAL(sgnShowRecordNotify(QString, QString)));

    m_pWnd->OnVideoWndButtonClicked(0, 3); // the toolbar's record button
    ASSERT_TRUE(WaitFor([&] { return Preview(0)->IsRecord(); }));
    const qint64 nStarted = QDateTime::currentSecsSinceEpoch();
    Let(5000);
    ASSERT_EQ(m_pWnd->LocalRecord(0), 0);
    ASSERT_TRUE(WaitFor([&] { return spySaved.count() == 1; }, 30000));
    EXPECT_FALSE(Preview(0)->IsRecord());

    // The file: in today's (UTC) folder under the working folder's Record folder, named time_channel id.
    const QString strPath = spySaved.at(0).at(1).toString();
    EXPECT_EQ(spySaved.at(0).at(0).toString(), "Save Record Succeed");
    const QString strFolder =
        QDir(m_platform.WorkDir()).filePath("Record/" + QDateTime::currentDateTimeUtc().toString("yyyyMMdd"));
    EXPECT_EQ(QFileInfo(strPath).absolutePath(), QFileInfo(strFolder).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(strPath).fileName().endsWith(QString("_") + kChannel + ".mkv")) << strPath.toStdString();
    const QMap<QString, QString> mapProbe = Probe(strPath);
    EXPECT_EQ(mapProbe.value("codec_name"), "mjpeg");
    EXPECT_TRUE(mapProbe.value("format_name").contains("matroska")) << mapProbe.value("format_name").toStdString();
    const double dDuration = mapProbe.value("duration").toDouble();
    EXPECT_GT(dDuration, 4.0);
    EXPECT_LT(dDuration, 7.0);

    // The catalogue row.
    std::vector<Arkiv::LocalRecordInfo_t> vecRecord;
    ASSERT_NO_FATAL_FAILURE(CatalogueRows(vecRecord));
    ASSERT_EQ(vecRecord.size(), 1u);
    EXPECT_EQ(vecRecord[0].strChannelName, "Gate/../East");
    EXPECT_EQ(vecRecord[0].strDeviceCode, "8100001");
    EXPECT_EQ(vecRecord[0].strDeviceName, "Gate device");
    EXPECT_EQ(QString::fromStdString(vecRecord[0].strFileDir + "/" + vecRecord[0].strFileName), strPath);
    EXPECT_NEAR(vecRecord[0].llStartTime, nStarted, 3);
    EXPECT_NEAR(vecRecord[0].llEndTime - vecRecord[0].llStartTime, 5, 2);

    // The platform's operation log: type 17, the device and channel and both times.
    Json::Value entry;
    ASSERT_TRUE(WaitFor([&] {
        const Json::Value log = SimGet("/sim/operationLog");
        for (const Json::Value& item : log["entries"])
            if (item["type"].asInt() == 17)
                entry = item;
        return entry.isObject();
    }));
    const QString strText = QString::fromStdString(entry["text"].asString());
    EXPECT_TRUE(strText.startsWith("local record(Gate device/Gate/../East),Start Time:")) << strText.toStdString();
    EXPECT_TRUE(strText.contains(",End Time:")) << strText.toStdString();
    EXPECT_EQ(entry["module"].asString(), "002001");
    EXPECT_EQ(entry["userName"].asString(), "admin");
}

TEST_F(LiveRecordAgainstSimTest, AnOperatorWithoutTheRightCannotRecordLocally)
{
    ASSERT_NO_FATAL_FAILURE(StartAs("operator", "operator123"));
    OpenAndPlay(kChannel, 0);
    EXPECT_FALSE(m_pWnd->GetLiveWndInfo(0)->bRecordBtn);
    QSignalSpy spyNotice(&RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance(),
                         SIGNAL(SignalNotificationAdded(QString)));
    EXPECT_EQ(m_pWnd->LocalRecord(0), -1);
    EXPECT_FALSE(Preview(0)->IsRecord());
    ASSERT_EQ(spyNotice.count(), 1);
    EXPECT_EQ(spyNotice.at(0).at(0).toString(), "No local record right");
    EXPECT_FALSE(QDir(QDir(m_platform.WorkDir()).filePath("Record")).exists());
}

TEST_F(LiveRecordAgainstSimTest, DeviceRecordingStartsAndStopsThroughThePlatform)
{
    ASSERT_NO_FATAL_FAILURE(StartAs("admin", "admin123"));
    OpenAndPlay(kChannel, 0);
    Velmo::CGlobalPlayInfo& playInfo = RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance();

    ASSERT_EQ(m_pWnd->RemoteRecord(0, 43200, QString()), 0);
    EXPECT_TRUE(playInfo.IsRemoteRecord(kChannel, 99) || playInfo.IsRemoteRecord(kChannel, 1));
    ASSERT_TRUE(WaitFor([&] { return playInfo.IsRemoteRecord(kChannel, 1); }));
    EXPECT_FALSE(playInfo.IsRemoteRecord(kChannel, 99));
    const Json::Value recordings = SimGet("/sim/deviceRecords")["recordings"];
    ASSERT_EQ(recordings.size(), 1u);
    EXPECT_EQ(recordings[0]["channel"].asString(), kChannel);
    EXPECT_EQ(recordings[0]["durationSec"].asInt(), 43200);

    ASSERT_EQ(m_pWnd->RemoteRecord(0, 43200, QString()), 0);
    ASSERT_TRUE(WaitFor([&] { return !playInfo.IsRemoteRecord(kChannel, 1); }));
    EXPECT_FALSE(playInfo.IsRemoteRecord(kChannel, 100));
    EXPECT_EQ(SimGet("/sim/deviceRecords")["recordings"].size(), 0u);
}

TEST_F(LiveRecordAgainstSimTest, QuickPlaybackPlaysTheRecentPastAndItsSnapshotAndRecordingWork)
{
    ASSERT_NO_FATAL_FAILURE(StartAs("admin", "admin123"));
    OpenAndPlay(kChannel, 0);

    m_pWnd->OnVideoWndButtonClicked(0, 8);
    ASSERT_TRUE(WaitFor([&] { return m_pWnd->GetLiveWndInfo(0)->IsPlayingBack(); }));
    Revana::CPlaybackExternal* pPlayback = m_pWnd->GetLiveWndInfo(0)->pPlayback;
    ASSERT_NE(pPlayback, nullptr);
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->strPlaybackChannelId, kChannel);
    ASSERT_TRUE(WaitFor([&] { return pPlayback->GetFrameTime() > 0; }));
    EXPECT_EQ(pPlayback->GetPlaybackState(), 1);
    // What plays back lies in the last 30 seconds.
    const qint64 nNowMs = QDateTime::currentMSecsSinceEpoch();
    EXPECT_LE(static_cast<qint64>(pPlayback->GetFrameTime()), nNowMs);
    EXPECT_GE(static_cast<qint64>(pPlayback->GetFrameTime()), nNowMs - 60000);

    // The toolbar of a cell playing back: quick playback checked; close, snapshot and record offered.
    m_pGrid->UpdateToolBar(0);
    Velmo::CVideoWndToolBar* pBar = m_pGrid->GetToolBar(0);
    ASSERT_NE(pBar, nullptr);
    EXPECT_TRUE(pBar->IsButtonChecked(8));
    EXPECT_TRUE(pBar->IsButtonVisible(5));
    EXPECT_FALSE(pBar->IsButtonVisible(13));

    // A snapshot of what plays back is saved as a picture file.
    ASSERT_EQ(m_pWnd->CapturePicture(0, false, false, false, false, false), 0);
    QString strPicture;
    ASSERT_TRUE(WaitFor([&] {
        QDirIterator it(QDir(m_platform.WorkDir()).filePath("Picture"), {"*.jpg"}, QDir::Files,
                        QDirIterator::Subdirectories);
        strPicture = it.hasNext() ? it.next() : QString();
        return !strPicture.isEmpty();
    }));
    QFile picture(strPicture);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly)) << strPicture.toStdString();
    EXPECT_TRUE(picture.read(2).startsWith("\xFF\xD8"));

    // A recording of what plays back.
    QSignalSpy spySaved(m_pWnd, SIGNAL(sgnShowRecordNotify(QString, QString)));
    ASSERT_EQ(m_pWnd->LocalRecord(0), 0);
    ASSERT_TRUE(WaitFor([&] { return pPlayback->IsRecord(); }));
    Let(1500);
    ASSERT_EQ(m_pWnd->LocalRecord(0), 0);
    ASSERT_TRUE(WaitFor([&] { return spySaved.count() == 1; }, 30000));
    EXPECT_EQ(Probe(spySaved.at(0).at(1).toString()).value("codec_name"), "mjpeg");

    // The button again: back to live, the live stream still playing.
    m_pWnd->OnVideoWndButtonClicked(0, 8);
    ASSERT_TRUE(WaitFor([&] { return !m_pWnd->GetLiveWndInfo(0)->IsPlayingBack(); }));
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->pPlayback, nullptr);
    EXPECT_EQ(Preview(0)->GetVideoState(), Lumora::VideoState_Playing);

    // Playing back again, then closing the cell, ends the playback with the cell.
    ASSERT_EQ(m_pWnd->InstancePlayBack(0), 0);
    EXPECT_TRUE(m_pWnd->GetLiveWndInfo(0)->IsPlayingBack());
    m_pWnd->OnVideoWndCloseClicked(0);
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->pPlayback, nullptr);
    EXPECT_FALSE(m_pWnd->GetLiveWndInfo(0)->IsPlayingBack());
}

// Closing the page closes the window (Uninit) with whatever its cells were doing: a recording that runs then,
// of the live stream or of the cell's quick playback, must end as one the operator stopped: a completed file,
// its catalogue row, its operation-log entry and its notice.
class LiveRecordWindowClosedTest : public LiveRecordAgainstSimTest, public ::testing::WithParamInterface<bool>
{};

TEST_P(LiveRecordWindowClosedTest, ARecordingRunningWhenTheWindowClosesIsCataloguedLoggedAndAnnounced)
{
    const bool bQuickPlayback = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartAs("admin", "admin123"));
    OpenAndPlay(kChannel, 0);
    std::function<bool()> fnRecording = [&] { return Preview(0)->IsRecord(); };
    if (bQuickPlayback) {
        m_pWnd->OnVideoWndButtonClicked(0, 8);
        ASSERT_TRUE(WaitFor([&] { return m_pWnd->GetLiveWndInfo(0)->IsPlayingBack(); }));
        Revana::CPlaybackExternal* pPlayback = m_pWnd->GetLiveWndInfo(0)->pPlayback;
        ASSERT_NE(pPlayback, nullptr);
        ASSERT_TRUE(WaitFor([&] { return pPlayback->GetFrameTime() > 0; }));
        fnRecording = [pPlayback] { return pPlayback->IsRecord(); };
    }
    QSignalSpy spySaved(m_pWnd, SIGNAL(sgnShowRecordNotify(QString, QString)));
    ASSERT_EQ(m_pWnd->LocalRecord(0), 0);
    ASSERT_TRUE(WaitFor(fnRecording));
    Let(1500);

    m_pWnd->Uninit(); // what the page does as it closes

    // Announced while the window closed, not after its services were gone.
    ASSERT_EQ(spySaved.count(), 1);
    EXPECT_EQ(spySaved.at(0).at(0).toString(), "Save Record Succeed");
    const QString strPath = spySaved.at(0).at(1).toString();
    EXPECT_EQ(Probe(strPath).value("codec_name"), "mjpeg");

    std::vector<Arkiv::LocalRecordInfo_t> vecRecord;
    ASSERT_NO_FATAL_FAILURE(CatalogueRows(vecRecord));
    ASSERT_EQ(vecRecord.size(), 1u);
    EXPECT_EQ(QString::fromStdString(vecRecord[0].strFileDir + "/" + vecRecord[0].strFileName), strPath);

    ASSERT_TRUE(WaitFor([&] {
        const Json::Value log = SimGet("/sim/operationLog");
        for (const Json::Value& item : log["entries"])
            if (item["type"].asInt() == 17)
                return true;
        return false;
    }));
}

INSTANTIATE_TEST_SUITE_P(LiveAndQuickPlayback, LiveRecordWindowClosedTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& caseInfo) {
                             return std::string(caseInfo.param ? "QuickPlayback" : "Live");
                         });
