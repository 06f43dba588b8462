// Snapshots and local recordings of the host's live player against the tests' own MJPEG platform: the
// pictures are the platform's bytes, recordings are Matroska files ffprobe reads, and every fault ends in
// a failure result and a log line.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QThread>

#include "CFfprobe.h"
#include "CLogReader.h"
#include "CPlayerFixture.h"
#include "lumora/CFrameTap.h"
#include "lumora/CMatroskaJpegWriter.h"
#include "lumora/CPreviewParam.h"
#include "lumora/CRecordClock.h"
#include "lumora/CSnapshotFile.h"

using Lumora::CPreviewExternal;
using Lumora::CPreviewParam;
using namespace PlayerTest;

namespace {

// Keeps the snapshot and record results (events 8 to 12) with the thread they came on.
class CCaptureLog : public Orvex::IObserver
{
public:
    void NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam) override
    {
        // The shared param itself is kept, so later queries can read its picture and record info.
        // Non-preview params and types outside Event_RecordStart to Event_CapturePicture, both
        // ends included, are dropped before the lock is taken.
        auto pPreview = std::dynamic_pointer_cast<CPreviewParam>(pParam);
        if (!pPreview || pPreview->GetEventType() < CPreviewParam::Event_RecordStart
            || pPreview->GetEventType() > CPreviewParam::Event_CapturePicture)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecParam.push_back(pPreview);
        // m_vecOnGui stays aligned by index with m_vecParam because both are pushed under the same
        // lock.
        m_vecOnGui.push_back(QThread::currentThread() == qApp->thread());
    }
    // Keeps arrival order, so front() is the earliest result of that type.
    std::vector<std::shared_ptr<CPreviewParam>> Of(int nType) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::shared_ptr<CPreviewParam>> vecOf;
        for (const auto& pParam : m_vecParam) {
            if (pParam->GetEventType() == nType)
                vecOf.push_back(pParam);
        }
        return vecOf;
    }
    std::vector<int> Types() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int> vecType;
        for (const auto& pParam : m_vecParam)
            vecType.push_back(pParam->GetEventType());
        return vecType;
    }
    bool AnyOnGuiThread() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (bool bOnGui : m_vecOnGui) {
            if (bOnGui)
                return true;
        }
        return false;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<CPreviewParam>> m_vecParam;
    std::vector<bool> m_vecOnGui;
};

QByteArray ReadFile(const std::string& strPath)
{
    QFile file(QString::fromStdString(strPath));
    // A missing or unreadable file gives an empty array, which then just fails the byte
    // comparisons.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class CaptureAndRecord : public CPlayerFixture
{
protected:
    void SetUp() override
    {
        CPlayerFixture::SetUp();
        Lumora::CPreviewContext::Settings settings = m_pManager->GetSettings();
        // Default snapshot paths land inside the temporary work folder.
        settings.strPictureDir = WorkDir() + "/pictures";
        m_pManager->SetSettings(settings);
        m_pManager->RegisterObserver(&m_capture);
    }
    void TearDown() override
    {
        // Previews are destroyed before m_capture is unregistered, so their close results still
        // reach it, and before the fixture's TearDown resets the manager that DestroyPreview
        // needs.
        for (CPreviewExternal*& pPreview : m_vecOpen)
            Destroy(pPreview);
        m_pManager->UnRegisterObserver(&m_capture);
        CPlayerFixture::TearDown();
    }

    // A preview of the channel playing (its first picture decoded).
    CPreviewExternal* Playing(const std::string& strChannel)
    {
        // A null surface: the preview decodes without showing anything.
        CPreviewExternal* pPreview = Open(strChannel, nullptr);
        m_vecOpen.push_back(pPreview);
        const int nHandle = pPreview->GetObjectHandle();
        // Uses the default 30 s limit; a timeout only adds a failure, and the preview is still
        // returned.
        EXPECT_TRUE(WaitUntil([&] { return m_log.Has(nHandle, CPreviewParam::Event_FirstStreamOccur); }));
        return pPreview;
    }
    // Restarts the test platform at a slow frame rate, so a short stream lasts a few seconds.
    void SlowPlatform(int nFps)
    {
        m_server.Stop();
        CMjpegTestServer::Options options;
        options.nFps = nFps;
        ASSERT_TRUE(m_server.Start(options));
        // A new session is needed because the old one belonged to the stopped server; the
        // manager's provider picks up m_pSession on its next call.
        m_pSession = LogIn();
        ASSERT_TRUE(m_pSession);
    }
    std::string Path(const std::string& strName) const { return WorkDir() + "/" + strName; }

    CCaptureLog m_capture;
    std::vector<CPreviewExternal*> m_vecOpen;
};

TEST_F(CaptureAndRecord, SnapshotIsThePlatformsJpegWrittenUnchangedIntoTheDateFolder)
{
    CPreviewExternal* pPreview = Playing("cam1");
    // The empty path selects the date folder under strPictureDir. The six booleans come back
    // unchanged in the result as bFlag1 to bFlag6, as the check below expects.
    ASSERT_EQ(pPreview->CapturePicture(true, false, false, "cam1", "", false, true, true), 0);
    ASSERT_TRUE(WaitUntil([&] { return !m_capture.Of(CPreviewParam::Event_CapturePicture).empty(); }));

    const auto pResult = m_capture.Of(CPreviewParam::Event_CapturePicture).front();
    EXPECT_EQ(pResult->GetEventResult(), 0);
    EXPECT_EQ(pResult->GetObjectHandle(), pPreview->GetObjectHandle());
    EXPECT_EQ(pResult->GetCodeId(), "cam1");
    // No capture result may arrive on the application thread.
    EXPECT_FALSE(m_capture.AnyOnGuiThread());
    const CPreviewParam::PictureInfo_t& info = pResult->GetPictureInfo();
    EXPECT_FALSE(info.bContinuous);
    EXPECT_EQ(std::vector<bool>({info.bFlag1, info.bFlag2, info.bFlag3, info.bFlag4, info.bFlag5, info.bFlag6}),
              std::vector<bool>({true, false, false, false, true, true}));
    // The folder is today's date as yyyyMMdd below pictures; comparing only the prefix leaves the
    // file name free.
    const std::string strDateFolder = Path("pictures/") + QDate::currentDate().toString("yyyyMMdd").toStdString() + "/";
    EXPECT_EQ(info.strPicturePath.compare(0, strDateFolder.size(), strDateFolder), 0) << info.strPicturePath;
    // Byte for byte what the platform sent: nothing was decoded and encoded again.
    EXPECT_EQ(ReadFile(info.strPicturePath),
              CMjpegTestServer::QuadrantJpeg(QSize(CMjpegTestServer::kMainWidth, CMjpegTestServer::kMainHeight)));
}

TEST_F(CaptureAndRecord, BurstTakesItsPicturesApartIntoSeparateFiles)
{
    CPreviewExternal* pPreview = Playing("cam1");
    ASSERT_EQ(pPreview->MultiCapturePicture("cam1", Path("burst/")), 0);
    ASSERT_TRUE(WaitUntil([&] {
        return static_cast<int>(m_capture.Of(CPreviewParam::Event_CapturePicture).size())
               == CPreviewExternal::kBurstCount;
    }));
    std::vector<std::string> vecPath;
    std::vector<int> vecLeading;
    for (const auto& pParam : m_capture.Of(CPreviewParam::Event_CapturePicture)) {
        EXPECT_EQ(pParam->GetEventResult(), 0);
        EXPECT_TRUE(pParam->GetPictureInfo().bContinuous);
        vecLeading.push_back(pParam->GetPictureInfo().cLeading);
        vecPath.push_back(pParam->GetPictureInfo().strPicturePath);
        EXPECT_TRUE(Lumora::CFrameTap::IsJpeg(ReadFile(vecPath.back()))) << vecPath.back();
    }
    // Only the first picture of the burst has cLeading set; the literal expects five pictures.
    EXPECT_EQ(vecLeading, std::vector<int>({1, 0, 0, 0, 0}));
    // Counting the files shows that no picture of the burst overwrote another.
    EXPECT_EQ(QDir(QString::fromStdString(Path("burst"))).entryList(QDir::Files).size(), CPreviewExternal::kBurstCount);
}

TEST_F(CaptureAndRecord, SnapshotFailuresReportAndLog)
{
    // A folder that cannot be made: its parent is a file.
    QFile blocker(QString::fromStdString(Path("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CPreviewExternal* pPreview = Playing("cam1");
    PyrandelTest::CLogReader log;
    // The call still returns 0: the folder is made later, and its failure comes back as a result
    // and a log line.
    ASSERT_EQ(pPreview->CapturePicture(false, false, false, "cam1", Path("blocker/sub/"), false, false, false), 0);
    ASSERT_TRUE(WaitUntil([&] { return !m_capture.Of(CPreviewParam::Event_CapturePicture).empty(); }));
    EXPECT_NE(m_capture.Of(CPreviewParam::Event_CapturePicture).front()->GetEventResult(), 0);
    EXPECT_TRUE(log.Text().contains("cannot be made")) << log.Text().toStdString();

    // A stream that does not play takes no picture.
    CPreviewExternal* pIdle = m_pManager->CreatePreview();
    // A preview that was never opened rejects both capture calls at once with -1.
    EXPECT_EQ(pIdle->CapturePicture(false, false, false, "x", "", false, false, false), -1);
    EXPECT_EQ(pIdle->MultiCapturePicture("x", ""), -1);
    m_pManager->DestroyPreview(pIdle);
    pPreview->CloseVideo();
    // After CloseVideo, the formerly playing preview rejects capture the same way; TearDown still
    // destroys it through m_vecOpen.
    EXPECT_EQ(pPreview->CapturePicture(false, false, false, "cam1", "", false, false, false), -1);
}

TEST_F(CaptureAndRecord, SnapshotFileRules)
{
    // The time is taken as local time, and PathFor formats it as a yyyyMMdd folder and a
    // yyyyMMddHHmmsszzz stamp.
    const unsigned long long nTimeMs = static_cast<unsigned long long>(
        QDateTime(QDate(2024, 1, 1), QTime(10, 0, 0, 123)).toMSecsSinceEpoch());
    struct Case
    {
        const char* pGiven;
        const char* pChannel;
        int nIndex;
        const char* pExpected;
    };
    // Read from the table: an empty path gives root/date/channel_stamp.jpg, with _index added when
    // the index is above 0. Slash and colon in the channel become underscores, and a channel of ..
    // becomes channel. A given folder ending in / replaces both root and date. A given file name
    // is kept, and a non-zero index is put before the extension, or appended when there is no
    // extension.
    const Case cases[] = {
        {"", "1000001$1$0$0", 0, "/pics/20240101/1000001$1$0$0_20240101100000123.jpg"},
        {"", "a/../b:c", 2, "/pics/20240101/a_.._b_c_20240101100000123_2.jpg"},
        {"", "..", 0, "/pics/20240101/channel_20240101100000123.jpg"},
        {"/other/", "cam", 0, "/other/cam_20240101100000123.jpg"},
        {"/other/shot.jpg", "cam", 0, "/other/shot.jpg"},
        {"/other/shot.jpg", "cam", 3, "/other/shot_3.jpg"},
        {"/other/shot", "cam", 1, "/other/shot_1"},
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(Lumora::CSnapshotFile::PathFor(testCase.pGiven, "/pics", testCase.pChannel, nTimeMs, testCase.nIndex),
                  testCase.pExpected)
            << testCase.pGiven << " " << testCase.pChannel;

    std::string strError;
    // Bytes that are not a JPEG are refused with an error saying so, and no file is left behind.
    EXPECT_FALSE(Lumora::CSnapshotFile::Write(Path("text.jpg"), QByteArray("not a picture"), strError));
    EXPECT_NE(strError.find("no JPEG"), std::string::npos) << strError;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("text.jpg"))));
}

TEST_F(CaptureAndRecord, RecordingIsAnMjpegMatroskaFileOfTheFramesReceived)
{
    CPreviewExternal* pPreview = Playing("cam1");
    Lumora::LocalRecordInfo info;
    // The path has no extension, so the finished file is expected with .mkv appended.
    info.strFilePath = Path("records/20240101/2024_01_01_10_00_00_000_cam1");
    info.nRecordParam = 7;
    ASSERT_EQ(pPreview->StartRecord(info), 0);
    EXPECT_TRUE(pPreview->IsRecord());
    EXPECT_EQ(pPreview->StartRecord(info), -1); // one recording at a time
    // The value is only read back unchanged.
    pPreview->SetRecordStartTime(1704103200);
    EXPECT_EQ(pPreview->GetRecordStartTime(), 1704103200);
    ASSERT_TRUE(WaitUntil([&] { return !m_capture.Of(CPreviewParam::Event_RecordStart).empty(); }));
    const unsigned long long nStartMs = pPreview->GetFrameTime();
    // Waits until the preview's frame time has moved on by at least 1000 ms from where it was
    // after the start result, so the file holds at least a second of stream.
    ASSERT_TRUE(WaitUntil([&] { return pPreview->GetFrameTime() >= nStartMs + 1000; }));
    ASSERT_EQ(pPreview->StopRecord(), 0);
    ASSERT_TRUE(WaitUntil([&] { return !m_capture.Of(CPreviewParam::Event_RecordInfo).empty(); }));
    EXPECT_FALSE(pPreview->IsRecord());
    EXPECT_EQ(pPreview->StopRecord(), -1);

    // Exactly these three results in this order: no capture and no file failure came in between.
    EXPECT_EQ(m_capture.Types(), std::vector<int>({CPreviewParam::Event_RecordStart, CPreviewParam::Event_RecordStop,
                                                   CPreviewParam::Event_RecordInfo}));
    EXPECT_EQ(m_capture.Of(CPreviewParam::Event_RecordStop).front()->GetEventResult(), 0);
    const auto pInfo = m_capture.Of(CPreviewParam::Event_RecordInfo).front();
    const CPreviewParam::RecordInfo_t& record = pInfo->GetRecordInfo();
    EXPECT_EQ(pInfo->GetCodeId(), "cam1");
    EXPECT_EQ(record.strFilePath, info.strFilePath + ".mkv");
    EXPECT_EQ(record.nRecordParam, 7);
    EXPECT_GE(record.nEndTimeMs, record.nStartTimeMs + 1000);
    EXPECT_GE(record.nFrameCount, 20u);
    EXPECT_EQ(record.nFramesReceived, record.nFrameCount); // every picture the stream delivered

    const ProbeResult probe = Ffprobe(QString::fromStdString(record.strFilePath));
    ASSERT_TRUE(probe.bOk) << probe.strError.toStdString();
    EXPECT_TRUE(probe.strFormat.startsWith("matroska")) << probe.strFormat.toStdString();
    EXPECT_EQ(probe.strCodec, "mjpeg");
    // ffprobe must count exactly as many packets as the recorder reports writing.
    EXPECT_EQ(probe.nPackets, static_cast<int>(record.nFrameCount));
}

TEST_F(CaptureAndRecord, StreamEndingMidRecordingLeavesAFinishedFile)
{
    SlowPlatform(4); // "drop" cuts the connection after five pictures: over a second at this rate
    CPreviewExternal* pPreview = Playing("drop1");
    Lumora::LocalRecordInfo info;
    info.strFilePath = Path("cut.mkv");
    ASSERT_EQ(pPreview->StartRecord(info), 0);
    // There is no StopRecord: the info result must come from the stream ending by itself.
    ASSERT_TRUE(WaitUntil([&] { return !m_capture.Of(CPreviewParam::Event_RecordInfo).empty(); }));
    EXPECT_FALSE(pPreview->IsRecord());
    EXPECT_EQ(m_capture.Of(CPreviewParam::Event_RecordStop).front()->GetEventResult(), 0);
    const CPreviewParam::RecordInfo_t record = m_capture.Of(CPreviewParam::Event_RecordInfo).front()->GetRecordInfo();
    EXPECT_EQ(record.strFilePath, info.strFilePath); // ".mkv" is not added twice
    const ProbeResult probe = Ffprobe(QString::fromStdString(record.strFilePath));
    ASSERT_TRUE(probe.bOk) << probe.strError.toStdString();
    EXPECT_EQ(probe.strCodec, "mjpeg");
    EXPECT_EQ(probe.nPackets, static_cast<int>(record.nFrameCount));
    // At least one picture was written before the cut.
    EXPECT_GE(probe.nPackets, 1);
}

TEST_F(CaptureAndRecord, RecordingClosedWithTheCellIsFinishedBeforeTheCloseResult)
{
    CPreviewExternal* pPreview = Playing("cam1");
    Lumora::LocalRecordInfo info;
    info.strFilePath = Path("closed");
    ASSERT_EQ(pPreview->StartRecord(info), 0);
    ASSERT_TRUE(WaitUntil([&] { return !m_capture.Of(CPreviewParam::Event_RecordStart).empty(); }));
    // The handle is read before CloseVideo so the close result can be looked up afterwards.
    const int nHandle = pPreview->GetObjectHandle();
    pPreview->CloseVideo();
    // Everything is out when CloseVideo returns: no waiting.
    EXPECT_EQ(m_capture.Of(CPreviewParam::Event_RecordInfo).size(), 1u);
    EXPECT_TRUE(m_log.Has(nHandle, CPreviewParam::Event_CloseStreamResult));
    // The path had no extension, so the file is probed under closed.mkv.
    EXPECT_TRUE(Ffprobe(QString::fromStdString(Path("closed.mkv"))).bOk);
}

TEST_F(CaptureAndRecord, RecordFilesThatCannotBeMadeFailCleanly)
{
    QFile blocker(QString::fromStdString(Path("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A "disk" that takes nothing: every write fails as on a full disk.
    ASSERT_TRUE(QFile::link("/dev/full", QString::fromStdString(Path("full.mkv"))));
    struct Case
    {
        const char* pName;
        const char* pLogged;
    };
    const Case cases[] = {
        {"blocker/sub/rec", "cannot be made"},
        {"full", "cannot write the header"},
    };
    // Each case opens its own preview, which stays in m_vecOpen for teardown, and compares with
    // the failure count taken before, because results from earlier cases remain in m_capture.
    for (const Case& testCase : cases) {
        CPreviewExternal* pPreview = Playing("cam1");
        PyrandelTest::CLogReader log;
        const size_t nFailedBefore = m_capture.Of(CPreviewParam::Event_RecordFileFailed).size();
        Lumora::LocalRecordInfo info;
        info.strFilePath = Path(testCase.pName);
        ASSERT_EQ(pPreview->StartRecord(info), 0) << testCase.pName;
        ASSERT_TRUE(WaitUntil([&] {
            return m_capture.Of(CPreviewParam::Event_RecordFileFailed).size() > nFailedBefore;
        })) << testCase.pName;
        // Recording ends by itself after the failed file.
        EXPECT_TRUE(WaitUntil([&] { return !pPreview->IsRecord(); })) << testCase.pName;
        EXPECT_TRUE(log.Text().contains(testCase.pLogged)) << log.Text().toStdString();
    }
    // A file that failed never produces a start or info result.
    EXPECT_TRUE(m_capture.Of(CPreviewParam::Event_RecordStart).empty());
    EXPECT_TRUE(m_capture.Of(CPreviewParam::Event_RecordInfo).empty());

    CPreviewExternal* pIdle = m_pManager->CreatePreview();
    Lumora::LocalRecordInfo info;
    info.strFilePath = Path("idle");
    // A preview that was never opened refuses to record at all.
    EXPECT_EQ(pIdle->StartRecord(info), -1);
    m_pManager->DestroyPreview(pIdle);
}

TEST(RecordClock, TimesFollowTheFrameTimesAndNeverGoBack)
{
    struct Step
    {
        unsigned long long nFrameTimeMs;
        long long nArrivalMs;
        int64_t nExpectedPts;
    };
    // Read from the steps: the first picture is pts 0, and then the platform's frame-time gap is
    // added. A repeated, backward or leaping frame time uses the arrival gap instead, and a zero
    // gap becomes 1 ms, so pts always grows. Example: 1000140 after 1000140 has no frame gap, so
    // 140 plus the arrival gap 230 - 190 = 40 gives 180.
    const Step steps[] = {
        {1000000, 50, 0},                         // the first picture starts the recording
        {1000100, 150, 100},                      // the platform's gaps
        {1000140, 190, 140}, {1000140, 230, 180}, // a repeated time: the arrival gap
        {1000050, 260, 210},                      // going back: the arrival gap
        {5000000, 300, 250},                      // a leap of the platform's clock: the arrival gap
        {5000100, 300, 350},                      // and the platform's gaps again from there
        {5000100, 300, 351},                      // no gap at all: one millisecond
    };
    Lumora::CRecordClock clock;
    for (const Step& step : steps)
        EXPECT_EQ(clock.Next(step.nFrameTimeMs, step.nArrivalMs), step.nExpectedPts) << step.nFrameTimeMs;
}

TEST(MatroskaJpegWriter, FileOfAKilledWriterStillPlays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string strPath = dir.path().toStdString() + "/killed.mkv";
    const QByteArray jpeg = CMjpegTestServer::QuadrantJpeg(QSize(64, 48));
    const int kFrames = 40; // 4 s of pictures 100 ms apart
    // The writer runs in a forked child, so SIGKILL can end it without finishing the file while
    // the test process survives to inspect it.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child writes and dies without finishing the file, as a client that crashes would.
        Lumora::CMatroskaJpegWriter writer;
        std::string strError;
        if (!writer.Open(strPath, 64, 48, strError))
            _exit(2);
        for (int i = 0; i < kFrames; ++i) {
            // Pictures at 0, 100, … 3900 ms, each lasting 100 ms.
            if (!writer.Write(jpeg, i * 100, 100, strError))
                _exit(3);
        }
        raise(SIGKILL);
        // Reached only if the kill did not take effect.
        _exit(4);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    // A death by signal is required; an exit code of 2, 3 or 4 tells which step failed instead.
    ASSERT_TRUE(WIFSIGNALED(nStatus)) << "child exit " << WEXITSTATUS(nStatus);

    // Between 30 and 40 packets must be readable: kFrames - 10 allows losing only the last second
    // of pictures spaced 100 ms apart.
    const ProbeResult probe = Ffprobe(QString::fromStdString(strPath));
    ASSERT_TRUE(probe.bOk) << probe.strError.toStdString();
    EXPECT_EQ(probe.strCodec, "mjpeg");
    // Everything up to the last second's cluster is there.
    EXPECT_GE(probe.nPackets, kFrames - 10);
    EXPECT_LE(probe.nPackets, kFrames);
}
