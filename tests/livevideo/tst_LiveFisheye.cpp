// Fisheye correction of the live window: the parameter file's rules, and the window's steps over the
// recording preview service and the host's fisheye drawing object (description, automatic start,
// closing and losing a stream, a failed start).
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "LiveWndFixture.h"
#include "livevideo/CFisheyeParamFile.h"
#include "rurav/KvMessageNotify.h"
#include "velmo/CFisheyeRealizer.h"

using Lvw::CFisheyeParamFile;

namespace {

QString ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

QByteArray ReadBytes(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& strPath, const QByteArray& text)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class FisheyeParamFileTest : public ::testing::Test
{
protected:
    QString Path() const { return m_dir.filePath("fisheye.dat"); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(FisheyeParamFileTest, LoadsTheFirstRecordOfTheChannel)
{
    struct Case
    {
        const char* szText;
        bool bFound;
        int nMount, nShow;
    };
    const Case cases[] = {
        {"C1-1-2", true, 1, 2},
        {"X-2-7;C1-3-14;C1-1-2", true, 3, 14}, // the first record wins
        {"C1-1-0;C1-1-2", false, 1, 0},        // a show mode of 0 is not saved, and the search ends there
        {"C1-0-2", false, 0, 2},
        {"C1-1;C1-2-3-4;C1-2-5", true, 2, 5}, // records of other shapes are passed over
        {"C1-a-2", false, 0, 2},              // not a number reads as 0
        {"C10-1-2;XC1-1-2", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        WriteAll(Path(), c.szText);
        int nMount = 0, nShow = 0;
        EXPECT_EQ(CFisheyeParamFile(Path()).Load("C1", nMount, nShow), c.bFound) << c.szText;
        EXPECT_EQ(nMount, c.nMount) << c.szText;
        EXPECT_EQ(nShow, c.nShow) << c.szText;
    }
    QFile::remove(Path());
    int nMount = 0, nShow = 0;
    EXPECT_FALSE(CFisheyeParamFile(Path()).Load("C1", nMount, nShow));
}

TEST_F(FisheyeParamFileTest, SavesInPlaceAndKeepsRecordsOfOtherShapes)
{
    CFisheyeParamFile file(Path());
    ASSERT_TRUE(file.Save("C1", 1, 2)); // a missing file is made
    EXPECT_EQ(ReadAll(Path()), "C1-1-2");
    WriteAll(Path(), "C1-1-2;OLD-9;C2-2-7");
    ASSERT_TRUE(file.Save("C3", 3, 14));
    ASSERT_TRUE(file.Save("C1", 2, 8)); // twice: one record, where it was
    EXPECT_EQ(ReadAll(Path()), "C1-2-8;OLD-9;C2-2-7;C3-3-14");

    // Ids that cannot be one record are refused; the file stays as it was.
    EXPECT_FALSE(file.Save("C-4", 1, 2));
    EXPECT_FALSE(file.Save("C;4", 1, 2));
    EXPECT_FALSE(file.Save("", 1, 2));
    EXPECT_EQ(ReadAll(Path()), "C1-2-8;OLD-9;C2-2-7;C3-3-14");
}

TEST_F(FisheyeParamFileTest, BadFilesAreSetAsideAndAFreshOneStarted)
{
    struct Case
    {
        const char* szName;
        QByteArray bytes;
        bool bSetAside;
    };
    const Case cases[] = {
        {"too big", QByteArray(CFisheyeParamFile::kMaxFileBytes + 10, 'x'), true},
        {"binary", QByteArray("C1-1-2;\0\x01\x02", 10), true},
        {"not UTF-8", "C1-1-2;C\xff-3-4", true},
        {"at the bound", QByteArray("C1-1-2;") + QByteArray(CFisheyeParamFile::kMaxFileBytes - 7, 'x'), false},
    };
    for (const Case& c : cases) {
        WriteAll(Path(), c.bytes);
        int nMount = 0, nShow = 0;
        EXPECT_EQ(CFisheyeParamFile(Path()).Load("C1", nMount, nShow), !c.bSetAside) << c.szName;
        EXPECT_EQ(QFile::exists(Path() + ".bad"), c.bSetAside) << c.szName;
        if (!c.bSetAside)
            continue;
        // The bad file is kept as it was; the channel's record goes to a fresh file.
        EXPECT_EQ(ReadBytes(Path() + ".bad"), c.bytes) << c.szName;
        ASSERT_TRUE(CFisheyeParamFile(Path()).Save("C2", 3, 14)) << c.szName;
        EXPECT_EQ(ReadAll(Path()), "C2-3-14") << c.szName;
        QFile::remove(Path() + ".bad");
    }
}

namespace {

class LiveFisheyeTest : public LiveTest::LiveWndTest
{
protected:
    void SetUp() override
    {
        Quorin::ChannelInfo fisheye = LiveTest::Channel("F1");
        fisheye.nFlags = 1;
        m_services.m_group.AddDevice(LiveTest::Device("D3", 1), {fisheye, LiveTest::Channel("F2")});
        LiveWndTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_pWnd->GetFisheye().SetParamFile(CFisheyeParamFile(Path()));
        m_pWnd->GetFisheye().SetModeDelayMs(0);
    }
    QString Path() const { return m_dir.filePath("fisheye.dat"); }

    // Cell nWnd plays channel strId and its stream describes its fisheye picture.
    void OpenPlaying(const QString& strId, int nWnd)
    {
        ASSERT_EQ(Open(strId, nWnd), 0);
        Play(nWnd, LiveTest::Event::Event_GetStreamResult, 0);
    }
    void PlayInfo(int nWnd, unsigned short nA, unsigned short nB, unsigned short nC)
    {
        Play(nWnd, LiveTest::Event::Event_FisheyeInfo, 0, [=](Lumora::CPreviewParam& param) {
            Lumora::CPreviewParam::FisheyeInfo_t info;
            info.nRadius = nA;
            info.nCenterX = nB;
            info.nCenterY = nC;
            info.nFovCenti = 18000;
            info.nMount = 1;
            param.SetFisheyeInfo(info);
        });
    }
    std::vector<std::string> Calls(int nWnd, const char* szCall) const
    {
        const std::string strPrefix = "preview" + std::to_string(Preview(nWnd)->GetObjectHandle()) + "." + szCall;
        return m_services.m_journal.EntriesStartingWith({strPrefix});
    }
    Lvw::WndChannel_Info_t* Info(int nWnd) const { return m_pWnd->GetLiveWndInfo(nWnd); }
    Velmo::CFisheyeRealizer* Realizer() const { return Velmo::CFisheyeRealizer::Instance(); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LiveFisheyeTest, DescriptionWithAZeroIsNoFisheyeAndIsNotPassedOn)
{
    OpenPlaying("F1", 0);
    PlayInfo(0, 0, 640, 360);
    EXPECT_FALSE(Info(0)->bFishOpen);
    EXPECT_TRUE(Calls(0, "UpdateFisheyeOptParam").empty());
    EXPECT_EQ(Info(0)->nFishB, 640);

    PlayInfo(0, 350, 640, 360);
    EXPECT_TRUE(Info(0)->bFishOpen);
    EXPECT_EQ(Calls(0, "UpdateFisheyeOptParam").size(), 1u);
    EXPECT_EQ(Calls(0, "UpdateFisheyeOptParam")[0], "preview1001.UpdateFisheyeOptParam:640,360,350,18000,1");
    EXPECT_EQ(Info(0)->nFishA, 350);
    EXPECT_EQ(Info(0)->nFishE, 1);
    EXPECT_EQ(m_pGrid->GetWndScale(0), int(Velmo::CSmartVideoWnd::ScaleFisheye));

    // A channel that is no fisheye channel: the drawing object and the preview hear nothing.
    OpenPlaying("F2", 1);
    PlayInfo(1, 350, 640, 360);
    EXPECT_TRUE(Calls(1, "UpdateFisheyeOptParam").empty());
    EXPECT_FALSE(Realizer()->GetFisheyeState(Preview(1)->GetObjectHandle()));
}

TEST_F(LiveFisheyeTest, SavedChannelStartsCorrectedAndClosingSavesItsLayout)
{
    WriteAll(Path(), "F1-2-8");
    OpenPlaying("F1", 0);
    PlayInfo(0, 350, 640, 360);
    Deliver(); // the drawing object's notification of the usable description
    const int nHandle = Info(0)->nObjectHandle;
    ASSERT_TRUE(Realizer()->GetFisheyeState(nHandle));
    EXPECT_EQ(Info(0)->nFishMountMode, 2);
    EXPECT_EQ(Info(0)->nFishShowMode, 8);
    EXPECT_EQ(Calls(0, "SetFrameFilter"), std::vector<std::string>{"preview1001.SetFrameFilter:on"});
    EXPECT_FALSE(Calls(0, "GetFisheyeInfo").empty());
    EXPECT_TRUE(m_pGrid->GetWndFishModeOpen(0));

    ASSERT_TRUE(m_pWnd->SetFisheyeMode(nHandle, 1, 7));
    EXPECT_EQ(ReadAll(Path()), "F1-1-7");
    WriteAll(Path(), "F1-3-12"); // changed behind the window's back: closing writes the cell's layout

    ASSERT_EQ(m_pWnd->CloseVideoByWId(0, 0), 0);
    EXPECT_EQ(ReadAll(Path()), "F1-1-7");
    EXPECT_FALSE(Realizer()->GetFisheyeState(nHandle));
    EXPECT_FALSE(Info(0)->bFishOpen);
    EXPECT_EQ(Info(0)->nFishMountMode, 0);
    EXPECT_EQ(Info(0)->nFishShowMode, 0);
    EXPECT_EQ(Info(0)->nFishA, 0);
}

TEST_F(LiveFisheyeTest, FirstStartUsesTheDefaultsAndALostStreamSavesThem)
{
    OpenPlaying("F1", 0);
    PlayInfo(0, 350, 640, 360);
    Deliver();
    EXPECT_FALSE(Realizer()->GetFisheyeState(Info(0)->nObjectHandle)); // nothing saved: no automatic start

    m_pWnd->AutoStartFishEye(0); // capability 0 and nothing saved: nothing starts
    EXPECT_FALSE(Realizer()->GetFisheyeState(Info(0)->nObjectHandle));
    EXPECT_EQ(Info(0)->nFishCapability, 0);

    Info(0)->nFishCapability = 1; // a camera that asks to be corrected from the start
    m_pWnd->AutoStartFishEye(0);
    EXPECT_TRUE(Realizer()->GetFisheyeState(Info(0)->nObjectHandle));
    EXPECT_TRUE(Info(0)->bFishStartedBefore);
    EXPECT_EQ(Info(0)->nFishMountMode, 1);
    EXPECT_EQ(Info(0)->nFishShowMode, 2);
    EXPECT_EQ(ReadAll(Path()), "F1-1-2");
    WriteAll(Path(), "");

    Play(0, LiveTest::Event::Event_StreamRunState, 0);
    EXPECT_EQ(ReadAll(Path()), "F1-1-2");
    EXPECT_FALSE(Info(0)->bFishOpen);
    EXPECT_EQ(Info(0)->nFishShowMode, 0);
}

TEST_F(LiveFisheyeTest, FailedStartClearsTheLayoutAndSaysSo)
{
    OpenPlaying("F1", 0);
    PlayInfo(0, 350, 640, 360);
    const int nHandle = Info(0)->nObjectHandle;
    // The drawing object learns of an unusable lens before the cell does.
    Realizer()->OnFisheyeInfo(nHandle, 0, 0, 0, 0, 0);
    Info(0)->nFishMountMode = 1;
    Info(0)->nFishShowMode = 2;
    QSignalSpy spyNotice(&RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance(),
                         SIGNAL(SignalNotificationAdded(const QString&)));
    EXPECT_FALSE(m_pWnd->StartFishEye(true, 0));
    EXPECT_EQ(Info(0)->nFishMountMode, 0);
    EXPECT_EQ(Info(0)->nFishShowMode, 0);
    EXPECT_FALSE(m_pGrid->GetWndFishModeOpen(0));
    ASSERT_EQ(spyNotice.count(), 1);
    EXPECT_EQ(spyNotice[0][0].toString(), "start fisheye failed");

    // Not playing or no fisheye stream: refused before the drawing object is asked.
    EXPECT_FALSE(m_pWnd->StartFishEye(true, 5));
    EXPECT_EQ(spyNotice.count(), 1);
}
