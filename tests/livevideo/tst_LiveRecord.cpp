// Local recording's plain rules (folder, file names, the dedicated-player message, path splitting) and the
// live window's answers to recorder and device-recording results over the recording services.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "LiveWndFixture.h"
#include "livevideo/CLocalRecordRules.h"
#include "mekan/CDeviceFunctionExternal.h"
#include "mekan/CDeviceFunctionParam.h"
#include "revana/CPlaybackExternal.h"
#include "rurav/KvMessageNotify.h"

namespace {

using LiveTest::Event;
using Lvw::CLocalRecordRules;

// ---- the folder ----

TEST(LocalRecordRules, FolderIsTheSettingsDirectoryWithASeparatorAndTheUtcDate)
{
    // The fixed date 2024-01-01 makes every expected folder end in the eight-digit "20240101" and
    // a forward slash, whatever separator the directory itself uses.
    const QDate date(2024, 1, 1);
    // Each case pairs a settings directory with the folder DateFolder must return for it, with
    // "/work" passed as the working folder that an empty directory falls back to.
    const struct
    {
        const char* szDirectory;
        const char* szFolder;
    } kCases[] = {
        {"/data/rec", "/data/rec/20240101/"},  // a separator is added before the date folder
        {"/data/rec/", "/data/rec/20240101/"}, // and not doubled
        {"D:\\rec\\", "D:\\rec\\20240101/"},   // a Windows folder keeps its own separator
        {"", "/work/Record/20240101/"},        // no directory: the working folder's Record folder
    };
    for (const auto& test : kCases)
        EXPECT_EQ(CLocalRecordRules::DateFolder(test.szDirectory, "/work", date), QString(test.szFolder))
            << test.szDirectory;
    // Eight digits even for one-digit months and days.
    EXPECT_EQ(CLocalRecordRules::DateFolder("/r", "/w", QDate(987, 3, 4)), "/r/09870304/");
}

// The folder is named after the UTC day, so a recording started just after local midnight east of
// UTC still lands in the previous day's folder.
TEST(LocalRecordRules, TheUtcDateNamesTheNeighbouringDayNearMidnight)
{
    // 00:30 local time at UTC+2 is 22:30 UTC the day before.
    const QDateTime local(QDate(2024, 1, 1), QTime(0, 30), Qt::OffsetFromUTC, 2 * 3600);
    // Traced: 2024-01-01 00:30 at +02:00 minus two hours is 2023-12-31 22:30 UTC, whose date gives
    // the folder "20231231".
    EXPECT_EQ(CLocalRecordRules::DateFolder("/r", "/w", local.toUTC().date()), "/r/20231231/");
}

// ---- the file name ----

TEST(LocalRecordRules, NamingRulesOrderTimeChannelIdAndName)
{
    // Zero milliseconds still appear as the three-digit "000" field, so the time part is year,
    // month, day, hour, minute, second and millisecond joined by underscores.
    const QDateTime time(QDate(2024, 1, 1), QTime(10, 0, 0, 0));
    // Rules 0 and 1 put the time first and then the channel id or name; rules 2 and 3 put the id
    // or name first; rule 4 and the out-of-range -1 give the same name as rule 0.
    const struct
    {
        int nRule;
        const char* szName;
    } kCases[] = {
        {0, "2024_01_01_10_00_00_000_C7"},   {1, "2024_01_01_10_00_00_000_Gate"}, {2, "C7_2024_01_01_10_00_00_000"},
        {3, "Gate_2024_01_01_10_00_00_000"}, {4, "2024_01_01_10_00_00_000_C7"},   {-1, "2024_01_01_10_00_00_000_C7"},
    };
    for (const auto& test : kCases)
        EXPECT_EQ(CLocalRecordRules::FileName(test.nRule, time, "C7", "Gate"), QString(test.szName)) << test.nRule;
}

// Every hostile id and name is run through rules 0 to 3, so each value is checked both leading and
// trailing the time.
TEST(LocalRecordRules, PlatformNamesStayOneComponentInsideTheFolder)
{
    const QDateTime time(QDate(2024, 1, 1), QTime(10, 0, 0, 0));
    const QString strFolder = "/data/rec/20240101/";
    // The cases cover parent-directory climbs, both separator kinds, a bare "..", a reserved
    // device name, an embedded newline and empty strings.
    const struct
    {
        const char* szChannelId;
        const char* szChannelName;
    } kCases[] = {{"../../etc", "../../etc/passwd"},
                  {"C7", "a/b\\c"},
                  {"C7", ".."},
                  {"C7", "CON"},
                  {"C7", "line\nbreak"},
                  {"", ""}};
    for (const auto& test : kCases)
        for (int nRule = 0; nRule <= 3; ++nRule) {
            const QString strName = CLocalRecordRules::FileName(nRule, time, test.szChannelId, test.szChannelName);
            // A name without slashes, backslashes or newlines stays one path component, whichever
            // rule placed the platform value in it.
            EXPECT_FALSE(strName.contains('/') || strName.contains('\\') || strName.contains('\n'))
                << strName.toStdString();
            // FilePath must return folder plus name unchanged for every sanitised name; a name
            // that failed the check above would not join this plainly.
            const QString strPath = CLocalRecordRules::FilePath(strFolder, strName);
            EXPECT_EQ(strPath, strFolder + strName) << strName.toStdString();
        }
    // The reserved name gains a leading underscore, so rule 3 gives "_CON_..." rather than a name
    // that is exactly or begins with CON.
    EXPECT_EQ(CLocalRecordRules::FileName(3, time, "C7", "CON"), "_CON_2024_01_01_10_00_00_000");
    // A name that would climb out is refused outright.
    EXPECT_EQ(CLocalRecordRules::FilePath(strFolder, "../x"), QString());
}

// ---- the player message, the split, the log time ----

TEST(LocalRecordRules, DedicatedPlayerByManufacturerCode)
{
    // Each case gives a manufacturer code, whether the dedicated-player message is wanted, and the
    // player name DedicatedPlayer must write back.
    const struct
    {
        int nCode;
        bool bMessage;
        const char* szPlayer;
    } kCases[] = {{0, false, ""}, {1, false, ""}, {2, true, "Hik"}, {3, true, ""}, {-1, true, ""}};
    for (const auto& test : kCases) {
        // Seeding "stale" shows the output is overwritten in every case, including the false
        // returns for codes 0 and 1, and left empty for every code but 2.
        QString strPlayer = "stale";
        EXPECT_EQ(CLocalRecordRules::DedicatedPlayer(test.nCode, strPlayer), test.bMessage) << test.nCode;
        EXPECT_EQ(strPlayer, QString(test.szPlayer)) << test.nCode;
    }
}

TEST(LocalRecordRules, SplitAtTheLastSeparatorOfEitherKind)
{
    // The split happens at whichever separator comes last: in "D:\a\b/c.mkv" that is the forward
    // slash, giving "D:\a\b" and "c.mkv"; a bare file name leaves the directory empty.
    const struct
    {
        const char* szPath;
        const char* szDir;
        const char* szFile;
    } kCases[] = {{"/a/b/c.mkv", "/a/b", "c.mkv"},
                  {"D:\\a\\b/c.mkv", "D:\\a\\b", "c.mkv"},
                  {"/a/b\\c.mkv", "/a/b", "c.mkv"},
                  {"c.mkv", "", "c.mkv"}};
    for (const auto& test : kCases) {
        QString strDir, strFile;
        CLocalRecordRules::SplitPath(test.szPath, strDir, strFile);
        EXPECT_EQ(strDir, QString(test.szDir)) << test.szPath;
        EXPECT_EQ(strFile, QString(test.szFile)) << test.szPath;
    }
    // The time is built in local time and passed as epoch seconds, so the expected text holds only
    // if LogTime formats back in the same local zone.
    const QDateTime time(QDate(2024, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(CLocalRecordRules::LogTime(time.toSecsSinceEpoch()), "20240102 03:04:05");
}

// ---- the window's answers ----

class LiveRecordTest : public LiveTest::LiveWndTest
{
protected:
    // Opens the channel, then delivers a successful stream result and the first stream frame, so
    // the cell is playing rather than still requesting.
    void PlayCell(int nWnd, const char* szChannel)
    {
        ASSERT_EQ(Open(szChannel, nWnd), 0);
        Play(nWnd, Event::Event_GetStreamResult, 0);
        Play(nWnd, Event::Event_FirstStreamOccur, 0);
    }
    // Collects the first argument of each captured signal, the notice text, in arrival order.
    static QStringList Shown(const QSignalSpy& spy)
    {
        QStringList list;
        for (const QList<QVariant>& args : spy)
            list << args.at(0).toString();
        return list;
    }
};

TEST_F(LiveRecordTest, RecorderResultsBecomeTheirNotices)
{
    PlayCell(0, "C1");
    const struct
    {
        int nManufacturer;
        int nEvent;
        int nResult;
        const char* szShown; // "" for nothing
    } kCases[] = {
        {0, Event::Event_RecordStart, 0, ""},
        {1, Event::Event_RecordStart, 0, ""},
        {2, Event::Event_RecordStart, 0, "Please use dedicated player of Hik to play!"},
        {5, Event::Event_RecordStart, 0, "Please use dedicated player of  to play!"},
        {0, Event::Event_RecordStart, 3, "Start Record Failed"},
        {0, Event::Event_RecordStop, 0, ""},
        {0, Event::Event_RecordStop, 7, "Stop Record Failed"},
        {0, Event::Event_RecordFileFailed, -1, "Create Record File Failed."},
    };
    // Each case first delivers a data-parse event carrying the manufacturer code, so the cell
    // knows the stream's maker before the recorder result arrives.
    for (const auto& test : kCases) {
        Play(0, Event::Event_FirstDataParse, 0,
             [&](Lumora::CPreviewParam& param) { param.SetStreamManufacture(test.nManufacturer); });
        // The spy starts after the data-parse event, so only notices caused by the recorder result
        // are counted.
        QSignalSpy spyShown(m_pWnd, SIGNAL(sgnshowNotify(QString)));
        Play(0, test.nEvent, test.nResult);
        const QStringList listShown = Shown(spyShown);
        // An empty expectation means no notice; otherwise exactly one must start with it, and
        // manufacturer 5 yields an empty player name, hence the double space.
        if (*test.szShown) {
            ASSERT_EQ(listShown.size(), 1) << test.nEvent << "/" << test.nResult;
            EXPECT_TRUE(listShown.front().startsWith(test.szShown)) << listShown.front().toStdString();
        } else {
            EXPECT_TRUE(listShown.isEmpty()) << listShown.join("|").toStdString();
        }
    }
    // A result of a handle no cell has is nobody's.
    QSignalSpy spyShown(m_pWnd, SIGNAL(sgnshowNotify(QString)));
    // Handle 777 was given to no opened cell, so the window must ignore this recorder failure
    // instead of showing "Start Record Failed".
    m_services.m_preview.Notify(std::make_shared<Lumora::CPreviewParam>(Event::Event_RecordStart, 3, 777));
    // Deliver hands the queued notification to the window before the count is taken.
    Deliver();
    EXPECT_EQ(spyShown.count(), 0);
}

// A playback that runs backwards; every other call answers as an idle playback.
class CBackwardPlayback : public Revana::CPlaybackExternal
{
public:
    int StartPlayback(Lumora::NativeHandle, const std::string&, int, int64_t, int64_t, double) override { return 0; }
    int PlayRecent(Lumora::NativeHandle, const std::string&, int) override { return 0; }
    int StopPlayback() override { return 0; }
    int GetPlaybackState() const override { return 1; }
    // Reporting reverse playback is the one answer that matters: LocalRecord must refuse such a
    // cell before starting any recording.
    bool IsReversePlayback() const override { return true; }
    std::string GetChannelId() const override { return "C1"; }
    int GetObjectHandle() const override { return 5000; }
    unsigned long long GetFrameTime() const override { return 0; }
    int CapturePicture(std::string, std::string, int, bool, bool, bool, bool, bool, bool) override { return 0; }
    int MultiCapturePicture(std::string, std::string, int) override { return 0; }
    // Counting starts lets the test prove the refusal happened before the recorder was asked.
    int StartRecord(const Revana::LocalRecordInfo&) override
    {
        ++m_nStarts;
        return 0;
    }
    int StopRecord() override { return 0; }
    bool IsRecord() const override { return false; }
    void SetRecordStartTime(int64_t) override {}
    int64_t GetRecordStartTime() const override { return 0; }
    int SetDisplayRegion(const Lumora::DisplayRegion&, Lumora::NativeHandle, bool) override { return 0; }
    bool GetPictureSize(int&, int&) const override { return false; }
    int OpenSound() override { return 0; }
    int StopSound() override { return 0; }
    bool IsOpenSound() const override { return false; }
    int m_nStarts = 0;
};

TEST_F(LiveRecordTest, LocalRecordChecksTheCellAndTheRightFirst)
{
    PlayCell(0, "C1");
    // Cell 1 is opened but never played, so its stream stays in the requesting state used below.
    ASSERT_EQ(Open("C2", 1), 0); // requesting only
    // Cell 64 and the never-opened cell 5 are refused with the different codes -1 and -4, without
    // any notice being caught.
    EXPECT_EQ(m_pWnd->LocalRecord(64), -1);
    EXPECT_EQ(m_pWnd->LocalRecord(5), -4);
    QSignalSpy spyShown(m_pWnd, SIGNAL(sgnshowNotify(QString)));
    // A requesting stream is asked; the recorder refused at once (no result will follow): the call says so and
    // the operator is told now.
    EXPECT_EQ(m_pWnd->LocalRecord(1), -1);
    ASSERT_EQ(spyShown.count(), 1);
    EXPECT_TRUE(spyShown.at(0).at(0).toString().startsWith("Start Record Failed"));

    // Notices from the shared message singleton are watched apart from the window's own
    // sgnshowNotify signal.
    QSignalSpy spyNotice(&RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance(),
                         SIGNAL(SignalNotificationAdded(QString)));
    // A cell whose instant playback runs backwards is refused.
    CBackwardPlayback playback;
    Lvw::WndChannel_Info_t* pInfo = m_pWnd->GetLiveWndInfo(0);
    // Attaching the fake playback with a matching channel id makes cell 0 look as if it shows an
    // instant playback.
    pInfo->pPlayback = &playback;
    pInfo->strPlaybackChannelId = "C1";
    EXPECT_EQ(m_pWnd->LocalRecord(0), -1);
    EXPECT_EQ(playback.m_nStarts, 0);
    // Detaching restores plain live video, so the next refusal comes from the missing right alone.
    pInfo->pPlayback = nullptr;
    pInfo->strPlaybackChannelId.clear();
    // Without the right the button goes and nothing starts, whoever asks.
    m_services.m_login.m_setMenuRight.clear();
    ASSERT_EQ(m_pWnd->InitLogic(&m_registry), 0);
    EXPECT_FALSE(pInfo->bRecordBtn);
    EXPECT_EQ(m_pWnd->LocalRecord(0), -1);
    // Exactly two notices, in order: the backward-playback refusal, then the missing-right
    // refusal.
    ASSERT_EQ(spyNotice.count(), 2);
    EXPECT_EQ(spyNotice.at(0).at(0).toString(), "can't start local record in back playback");
    EXPECT_EQ(spyNotice.at(1).at(0).toString(), "No local record right");
}

// A device recording journal: "start C1/1", "stop C1/1".
class CJournalDeviceFunction : public Mekan::CDeviceFunctionExternal
{
public:
    // Only the channel and stream type are journaled; the other arguments are ignored so the list
    // compares as plain text.
    int StartRecord(std::string strChannelId, int nStreamType, int, std::string, const std::string&) override
    {
        m_listCall << QString("start %1/%2").arg(QString::fromStdString(strChannelId)).arg(nStreamType);
        return 0;
    }
    int StopRecord(std::string strChannelId, int nStreamType, bool, const std::string&) override
    {
        m_listCall << QString("stop %1/%2").arg(QString::fromStdString(strChannelId)).arg(nStreamType);
        return 0;
    }
    // This overload writes the same text as the other StopRecord, so either stop path the window
    // takes reads identically in the journal.
    int StopRecord(const std::string&, const std::string& strChannelId, int nStreamType, int) override
    {
        m_listCall << QString("stop %1/%2").arg(QString::fromStdString(strChannelId)).arg(nStreamType);
        return 0;
    }
    QStringList m_listCall;
};

// A device goes on recording a channel only while some cell still shows it: closing the last cell of a
// recorded channel stops the device recording (once, marked pending); closing one of two does not.
TEST_F(LiveRecordTest, ClosingTheLastCellOfARecordedChannelStopsTheDeviceRecording)
{
    CJournalDeviceFunction function;
    m_services.m_deviceFunction.m_pFunction = &function;
    PlayCell(0, "C1");
    PlayCell(1, "C1");
    // One recording mark for C1 on stream type 1 is shared by both cells showing the channel.
    PlayInfo().IncreaseRemoteRecord("C1", 1);

    m_pWnd->CloseVideoByWId(1, 0);
    EXPECT_TRUE(function.m_listCall.isEmpty()) << "cell 0 still shows the channel";
    m_pWnd->CloseVideoByWId(0, 0);
    EXPECT_EQ(function.m_listCall, QStringList({"stop C1/1"}));
    // Stream type 100 serves as the pending-stop mark, set when the stop is sent and left until
    // its result comes back.
    EXPECT_TRUE(PlayInfo().IsRemoteRecord("C1", 100)) << "the stop is pending until its result";

    // The marks are counters that outlive the fixture, so each is decreased to zero, and the
    // journal pointer is cleared before the local journal is destroyed.
    while (PlayInfo().IsRemoteRecord("C1", 1))
        PlayInfo().DecreaseRemoteRecord("C1", 1);
    while (PlayInfo().IsRemoteRecord("C1", 100))
        PlayInfo().DecreaseRemoteRecord("C1", 100);
    m_services.m_deviceFunction.m_pFunction = nullptr;
}

struct RemoteCase
{
    const char* szName;
    int nEvent;
    int nResult;
    int nPending;          // the pending mark set before (99 or 100)
    bool bRecordingBefore; // stream type 1 marked as recording before
    bool bRecordingAfter;
    const char* szNotice;
};

// Lets a failing parameter print by its case name instead of raw bytes.
void PrintTo(const RemoteCase& test, std::ostream* pOut)
{
    *pOut << test.szName;
}

class RemoteRecordResults : public LiveRecordTest, public ::testing::WithParamInterface<RemoteCase>
{
protected:
    // Clears the recording mark and both pending marks even when an assertion stopped the test
    // early, so no later test starts with C1 marked.
    void TearDown() override
    {
        for (int nType : {1, 99, 100})
            while (PlayInfo().IsRemoteRecord("C1", nType))
                PlayInfo().DecreaseRemoteRecord("C1", nType);
        LiveRecordTest::TearDown();
    }
};

TEST_P(RemoteRecordResults, ClearThePendingMarkAndSetTheRecordingMark)
{
    const RemoteCase& test = GetParam();
    // The pending mark stands in the state the window would be in after sending the request: 99
    // for a start, 100 for a stop.
    PlayInfo().IncreaseRemoteRecord("C1", test.nPending);
    if (test.bRecordingBefore)
        PlayInfo().IncreaseRemoteRecord("C1", 1);
    QSignalSpy spyNotice(&RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance(),
                         SIGNAL(SignalNotificationAdded(QString)));

    // The result reaches the window through the device-function observers for channel C1 on stream
    // type 1.
    m_services.m_deviceFunction.m_observers.Notify(
        std::make_shared<Mekan::CDeviceFunctionParam>(test.nEvent, test.nResult, "C1", 1));
    Deliver();

    EXPECT_FALSE(PlayInfo().IsRemoteRecord("C1", test.nPending));
    EXPECT_EQ(PlayInfo().IsRemoteRecord("C1", 1), test.bRecordingAfter);
    ASSERT_EQ(spyNotice.count(), 1);
    EXPECT_TRUE(spyNotice.at(0).at(0).toString().startsWith(test.szNotice))
        << spyNotice.at(0).at(0).toString().toStdString();
}

// The pending mark goes in every case; a failed stop keeps the recording mark except with result
// 101850, after which it is dropped as well.
INSTANTIATE_TEST_SUITE_P(
    Results, RemoteRecordResults,
    ::testing::Values(RemoteCase{"Started", 9, 0, 99, false, true, "Start Remote Record"},
                      RemoteCase{"StartRefused", 9, 1409, 99, false, false, "Start Remote Record Failed"},
                      RemoteCase{"Stopped", 10, 0, 100, true, false, "Stop Remote Record"},
                      RemoteCase{"StopOfANonRecordingDevice", 10, 101850, 100, true, false,
                                 "Stop Remote Record Failed"},
                      RemoteCase{"StopFailed", 10, 1404, 100, true, true, "Stop Remote Record Failed"}),
    [](const ::testing::TestParamInfo<RemoteCase>& param) { return std::string(param.param.szName); });

} // namespace
