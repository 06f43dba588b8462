// The live window's sound and talk over recording preview and talk services: the refusals and their
// notices, one sound at a time, the talk results and what they do to the cells, devices of kind 10, and
// the toolbar's talk and audio buttons following the states.
#include <QAbstractButton>
#include <QSignalSpy>

#include "CFakeTalkManager.h"
#include "LiveWndFixture.h"
#include "livevideo/CCellTalk.h"
#include "livevideo/CCellToolBarRules.h"
#include "livevideo/CRealMonitorWndToolBar.h"
#include "rurav/KvMessageNotify.h"

namespace LiveTest {
namespace {

using Rules = Lvw::CCellToolBarRules;
using TalkEvent = Vocel::CAudioTalkManagerParam;

class LiveAudioTalkTest : public LiveWndTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first; the intercom device is then added to its device group.
        LiveWndTest::SetUp();
        // D3: a device of kind 10 (talk through it runs as kind 4).
        Quorin::DeviceInfo intercom = Device("D3", 1);
        // D3 is marked with the intercom kind, so its channel C5 talks through the kind-10 path.
        intercom.nKind = Lvw::CCellTalk::kDeviceKindIntercom;
        m_services.m_group.AddDevice(intercom, {Channel("C5")});
        // The fake talk manager replaces the directory's entry and is announced before InitLogic,
        // the call that gives the window its registry.
        Orvex::CServiceDirectory::Services services = Orvex::CServiceDirectory::Instance().Get();
        services.pAudioTalkManager = &m_talk;
        Orvex::CServiceDirectory::Instance().Announce(services);
        ASSERT_EQ(m_pWnd->InitLogic(&m_registry), 0);
        // The live page's toolbar, with the talk and audio buttons.
        m_pWnd->SetUseType(1);
    }
    void TearDown() override
    {
        LiveWndTest::TearDown();
        // The play-info singleton is detached after the window is torn down, so the next test
        // starts from a clean state.
        PlayInfo().DetachComponent();
    }

    // A cell playing the channel.
    void OpenPlaying(const QString& strChannel, int nWnd)
    {
        ASSERT_EQ(Open(strChannel, nWnd), 0);
        // The stream result and then the first frame take the cell to the playing state that the
        // sound and talk calls expect.
        Play(nWnd, Event::Event_GetStreamResult, 0);
        Play(nWnd, Event::Event_FirstStreamOccur, 0);
    }
    Lvw::WndChannel_Info_t& Cell(int nWnd) const { return *m_pWnd->GetLiveWndInfo(nWnd); }
    // The talk service's result reaches the window queued.
    void PlayTalk(int nEvent, int nResult, const std::string& strCamId, long nType = 0, long nBits = 0, long nRate = 0)
    {
        m_talk.Play(nEvent, nResult, strCamId, nType, nBits, nRate);
        // Results from the talk service reach the window queued, so Deliver has to run before the
        // test can observe any effect.
        Deliver();
    }
    // Prefix "talk.St" matches both StartTalk and StopTalk entries, with target and type, e.g.
    // "talk.StartTalk:D1,1".
    std::vector<std::string> TalkCalls() const { return m_services.m_journal.EntriesStartingWith({"talk.St"}); }
    Lvw::CRealMonitorWndToolBar* ToolBar(int nWnd)
    {
        // The toolbar is refreshed before it is read, so its buttons reflect the cell's current
        // state.
        m_pGrid->UpdateToolBar(nWnd);
        return qobject_cast<Lvw::CRealMonitorWndToolBar*>(m_pGrid->GetToolBar(nWnd));
    }
    bool Checked(int nWnd, int nButton)
    {
        Lvw::CRealMonitorWndToolBar* pBar = ToolBar(nWnd);
        // The function returns false rather than failing when the bar or button is absent.
        return pBar != nullptr && pBar->GetButton(nButton) != nullptr && pBar->GetButton(nButton)->isChecked();
    }

    // The fake shares the services' journal, which lets IndexOf order talk calls against preview
    // calls.
    CFakeTalkManager m_talk{m_services.m_journal};
    // The spy is built with the fixture and collects every notice; tests clear it before each step
    // they check.
    QSignalSpy m_spyNotice{&RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance(),
                           SIGNAL(SignalNotificationAdded(QString))};
};

QStringList Texts(const QSignalSpy& spy)
{
    QStringList list;
    for (const QList<QVariant>& args : spy)
        list << args.at(0).toString();
    return list;
}

TEST_F(LiveAudioTalkTest, SoundOpensAndClosesAndOnlyOneCellSoundsAtATime)
{
    OpenPlaying("C1", 0);
    OpenPlaying("C2", 1);
    ASSERT_EQ(m_pWnd->ToggleCellSound(0), 0);
    EXPECT_TRUE(Cell(0).bAudio);
    EXPECT_TRUE(Preview(0)->IsOpenSound());
    EXPECT_EQ(PlayInfo().GetOpenSoundInstance(), Preview(0));

    // The second cell takes the sound: the first falls silent and says so.
    ASSERT_EQ(m_pWnd->ToggleCellSound(1), 0);
    EXPECT_TRUE(Cell(1).bAudio);
    EXPECT_FALSE(Cell(0).bAudio);
    EXPECT_FALSE(Preview(0)->IsOpenSound());
    EXPECT_EQ(PlayInfo().GetOpenSoundInstance(), Preview(1));

    ASSERT_EQ(m_pWnd->ToggleCellSound(1), 0);
    EXPECT_FALSE(Cell(1).bAudio);
    EXPECT_EQ(PlayInfo().GetOpenSoundInstance(), nullptr);

    // No record, no stream playing.
    EXPECT_EQ(m_pWnd->ToggleCellSound(70), -1);
    ASSERT_EQ(Open("C3", 2), 0);
    EXPECT_EQ(m_pWnd->ToggleCellSound(2), -1);
    EXPECT_FALSE(Cell(2).bAudio);
}

TEST_F(LiveAudioTalkTest, SoundIsRefusedWhileTalkingOrBroadcasting)
{
    OpenPlaying("C1", 0);
    // Each run status reported by the talk service is paired with the notice it produces; status 5
    // falls through to the generic failure text.
    const struct
    {
        int nRunStatus;
        const char* szText;
    } cases[] = {{1, "Can't open audio during talking"},
                 {2, "Can't open audio during broadcasting"},
                 {5, "Failed to open audio!"}};
    for (const auto& c : cases) {
        m_talk.m_nRunStatus = c.nRunStatus;
        m_spyNotice.clear();
        EXPECT_EQ(m_pWnd->ToggleCellSound(0), -1) << c.szText;
        EXPECT_FALSE(Cell(0).bAudio) << c.szText;
        EXPECT_FALSE(Preview(0)->IsOpenSound()) << c.szText;
        EXPECT_EQ(Texts(m_spyNotice), QStringList{c.szText});
    }
    // With no talk running, the missing audio right becomes the reason for the refusal.
    Cell(0).bAudioRight = false;
    m_talk.m_nRunStatus = 0;
    m_spyNotice.clear();
    EXPECT_EQ(m_pWnd->ToggleCellSound(0), -1);
    EXPECT_EQ(Texts(m_spyNotice), QStringList{"No Audio Right"});
}

TEST_F(LiveAudioTalkTest, AFailedSoundOpenIsShownAndPutsTheFlagBack)
{
    OpenPlaying("C1", 0);
    ASSERT_EQ(m_pWnd->ToggleCellSound(0), 0);
    QSignalSpy spyShow(m_pWnd, SIGNAL(sgnshowNotify(QString)));
    // A nonzero result on the audio-open event counts as a failure.
    Play(0, Event::Event_AudioOpen, 1404);
    ASSERT_EQ(spyShow.count(), 1);
    EXPECT_TRUE(spyShow.at(0).at(0).toString().startsWith("Failed to open audio"))
        << spyShow.at(0).at(0).toString().toStdString();
    EXPECT_FALSE(Cell(0).bAudio);
    EXPECT_EQ(PlayInfo().GetOpenSoundInstance(), nullptr);
}

TEST_F(LiveAudioTalkTest, TalkStopsTheSoundFirstAndStartsWithTheDevice)
{
    OpenPlaying("C1", 0);
    ASSERT_EQ(m_pWnd->ToggleCellSound(0), 0);
    ASSERT_EQ(m_pWnd->ToggleCellTalk(0, true), 0);
    EXPECT_FALSE(Cell(0).bAudio);
    EXPECT_TRUE(Cell(0).bTalking);
    // A device talk starts with type 1, as in "D1,1", while a channel talk below uses type 2.
    EXPECT_EQ(TalkCalls(), std::vector<std::string>{"talk.StartTalk:D1,1"});
    // The window passes itself as the callback state, and a result carrying another state is
    // ignored, as checked at the end of the next test.
    EXPECT_EQ(m_talk.m_pCallbackState, static_cast<void*>(m_pWnd));
    // The sound was stopped before the talk started.
    EXPECT_LT(m_services.m_journal.IndexOf("preview1001.StopSound"),
              m_services.m_journal.IndexOf("talk.StartTalk:D1,1"));

    // A channel talk goes to the channel.
    OpenPlaying("C2", 1);
    m_talk.m_nRunStatus = 0;
    ASSERT_EQ(m_pWnd->ToggleCellTalk(1, false), 0);
    EXPECT_EQ(TalkCalls().back(), "talk.StartTalk:C2,2");
}

TEST_F(LiveAudioTalkTest, StartResultsAndTheirNotices)
{
    OpenPlaying("C1", 0);
    QSignalSpy spyStart(m_pWnd, SIGNAL(sgnStartTalkResult(int, QString, int, long, long, long)));

    ASSERT_EQ(m_pWnd->ToggleCellTalk(0, true), 0);
    m_spyNotice.clear();
    // Here -701 carries a proposal of type 2, 16 bits and 8000 Hz, which the notice renders as
    // G711a, "Sampling Bits : 16" and "Sampling Frequency : 8000".
    PlayTalk(TalkEvent::Event_StartTalkResult, -701, "D1", 2, 16, 8000);
    ASSERT_EQ(spyStart.count(), 1);
    EXPECT_EQ(spyStart.at(0).at(0).toInt(), -701);
    EXPECT_EQ(spyStart.at(0).at(1).toString(), "D1");
    EXPECT_FALSE(Cell(0).bTalking);
    ASSERT_EQ(Texts(m_spyNotice).size(), 1);
    const QStringList listLine = Texts(m_spyNotice).at(0).split('\n');
    ASSERT_EQ(listLine.size(), 5) << Texts(m_spyNotice).at(0).toStdString();
    EXPECT_TRUE(listLine[0].startsWith("Failed to open talk"));
    EXPECT_EQ(listLine.mid(1), (QStringList{"Commendatory Parameter", "Sampling Frequency : 8000", "Sampling Bits : 16",
                                            "Audio Format : G711a"}));

    // Any other failure: only the error text.
    ASSERT_EQ(m_pWnd->ToggleCellTalk(0, true), 0);
    m_spyNotice.clear();
    PlayTalk(TalkEvent::Event_StartTalkResult, -409, "D1");
    EXPECT_FALSE(Cell(0).bTalking);
    ASSERT_EQ(Texts(m_spyNotice).size(), 1);
    EXPECT_TRUE(Texts(m_spyNotice).at(0).startsWith("Failed to open talk"));
    EXPECT_FALSE(Texts(m_spyNotice).at(0).contains('\n'));

    // A start the service refuses at once.
    m_talk.m_nStartResult = -1;
    m_spyNotice.clear();
    ASSERT_EQ(m_pWnd->ToggleCellTalk(0, true), 0);
    EXPECT_FALSE(Cell(0).bTalking);
    EXPECT_EQ(Texts(m_spyNotice).size(), 1);
}

TEST_F(LiveAudioTalkTest, AFailedStopMarksTheCellTalkingAgainAndATimeOutEndsIt)
{
    OpenPlaying("C1", 0);
    ASSERT_EQ(m_pWnd->ToggleCellTalk(0, true), 0);
    PlayTalk(TalkEvent::Event_StartTalkResult, 0, "D1");
    ASSERT_TRUE(Cell(0).bTalking);

    ASSERT_EQ(m_pWnd->ToggleCellTalk(0, true), 0);
    EXPECT_EQ(TalkCalls().back(), "talk.StopTalk:D1,1");
    // Stopping clears the flag at once; a failed stop result sets it back.
    EXPECT_FALSE(Cell(0).bTalking);
    m_spyNotice.clear();
    PlayTalk(TalkEvent::Event_StopTalkResult, -401, "D1");
    EXPECT_TRUE(Cell(0).bTalking);
    ASSERT_EQ(Texts(m_spyNotice).size(), 1);
    EXPECT_TRUE(Texts(m_spyNotice).at(0).startsWith("Fail to stop talk"));

    QSignalSpy spyTimeOut(m_pWnd, SIGNAL(sgnTalkStreamTimeOut(long, QString)));
    PlayTalk(TalkEvent::Event_TalkStreamTimeOut, 0, "D1");
    EXPECT_FALSE(Cell(0).bTalking);
    EXPECT_EQ(spyTimeOut.count(), 1);

    // A result for another window changes nothing here.
    ASSERT_EQ(m_pWnd->ToggleCellTalk(0, true), 0);
    // A null callback state marks the result as belonging to some other window.
    m_talk.m_pCallbackState = nullptr;
    PlayTalk(TalkEvent::Event_StartTalkResult, -1, "D1");
    EXPECT_TRUE(Cell(0).bTalking);
}

TEST_F(LiveAudioTalkTest, ADeviceOfKindTenTalksAsKindFourWithThePreviewsSound)
{
    OpenPlaying("C5", 0);
    ASSERT_EQ(m_pWnd->ToggleCellTalk(0, true), 0);
    EXPECT_EQ(Cell(0).nTalkType, Vocel::Talk_Type_DeviceKind10);
    EXPECT_EQ(TalkCalls(), std::vector<std::string>{"talk.StartTalk:C5,4"});
    PlayTalk(TalkEvent::Event_StartTalkResult, 0, "C5");
    EXPECT_TRUE(Preview(0)->IsOpenSound());
    EXPECT_TRUE(Cell(0).bTalking);

    // The toolbar's talk button stops it with its kind, and the preview's sound with it.
    m_pWnd->OnVideoWndButtonClicked(0, Rules::Btn_Talk);
    // The stop keeps the kind 4 that the start used.
    EXPECT_EQ(TalkCalls().back(), "talk.StopTalk:C5,4");
    EXPECT_FALSE(Preview(0)->IsOpenSound());

    // Closing a talking cell ends its talk.
    ASSERT_EQ(m_pWnd->ToggleCellTalk(0, true), 0);
    ASSERT_TRUE(Cell(0).bTalking);
    // Closing the cell sends a stop with the same target and kind.
    m_pWnd->CloseVideoByWId(0, 0);
    EXPECT_EQ(TalkCalls().back(), "talk.StopTalk:C5,4");
}

TEST_F(LiveAudioTalkTest, ToolBarButtonsFollowSoundAndTalk)
{
    OpenPlaying("C1", 0);
    EXPECT_FALSE(Checked(0, Rules::Btn_Audio));
    m_pWnd->OnVideoWndButtonClicked(0, Rules::Btn_Audio);
    EXPECT_TRUE(Cell(0).bAudio);
    EXPECT_TRUE(Checked(0, Rules::Btn_Audio));
    m_pWnd->OnVideoWndButtonClicked(0, Rules::Btn_Audio);
    EXPECT_FALSE(Checked(0, Rules::Btn_Audio));

    m_pWnd->OnVideoWndButtonClicked(0, Rules::Btn_Talk);
    EXPECT_EQ(TalkCalls(), std::vector<std::string>{"talk.StartTalk:D1,1"});
    // Run status 1 is the talking state, which also refuses sound, as in
    // SoundIsRefusedWhileTalkingOrBroadcasting.
    m_talk.m_nRunStatus = 1;
    PlayTalk(TalkEvent::Event_StartTalkResult, 0, "D1");
    EXPECT_TRUE(Checked(0, Rules::Btn_Talk));
    // While a talk runs the audio button stays off, and a press is refused.
    m_pWnd->OnVideoWndButtonClicked(0, Rules::Btn_Audio);
    EXPECT_FALSE(Cell(0).bAudio);
    EXPECT_FALSE(Checked(0, Rules::Btn_Audio));

    m_pWnd->OnVideoWndButtonClicked(0, Rules::Btn_Talk);
    EXPECT_EQ(TalkCalls().back(), "talk.StopTalk:D1,1");
    m_talk.m_nRunStatus = 0;
    PlayTalk(TalkEvent::Event_StopTalkResult, 0, "D1");
    EXPECT_FALSE(Checked(0, Rules::Btn_Talk));
}

TEST(AudioFormatNames, FollowTheTalkServicesNumbers)
{
    // Each number maps to a format name; 0 gives "Default Value", and unlisted numbers such as 6
    // and -1 give an empty name.
    const std::pair<int, const char*> cases[] = {{1, "PCM"},           {2, "G711a"}, {3, "AMR"},    {4, "G711u"},
                                                 {5, "G726"},          {8, "AAC"},   {101, "G722"}, {102, "G711mu"},
                                                 {0, "Default Value"}, {6, ""},      {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(Lvw::CCellTalk::AudioFormatName(c.first), QString(c.second)) << c.first;
}

} // namespace
} // namespace LiveTest
