// Sound and talk for real: the live window with the host's player and talk service against the platform
// simulator, a WAV file as the speaker and another as the microphone. A channel's tone reaches the speaker,
// the operator's 1 kHz reaches the platform as 1 kHz, a refused format comes back with the proposal, and a
// talk whose connection breaks is re-established.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "CLiveSimFixture.h"
#include "composition/CHostServices.h"
#include "WaitFor.h"
#include "livevideo/QRealMonitorWnd.h"
#include "lumora/CPreviewExternal.h"
#include "orvex/CInterfaceSetManager.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvSingleton.h"
#include "velmo/CGlobalPlayInfo.h"
#include "velmo/CSmartVideoWnd.h"
#include "vocel/CAudioEndpoints.h"
#include "vocel/CAudioTalkManager.h"
#include "vocel/CWavFileSink.h"
#include "vocel/CWavFileSource.h"

namespace {

using PyrandelTest::WaitFor;

constexpr const char* kSoundChannel = "1000001$1$0$0";    // a tone with footsteps
constexpr const char* kSilentChannel = "1000002$1$0$0";   // no sound
constexpr const char* kALawChannel = "1000003$1$0$0";     // its device takes A-law only
constexpr const char* kIntercomChannel = "1000008$1$0$0"; // on a device of kind 10
constexpr double kChannelToneHz = 600.0;

// The loudest frequency (10 Hz steps) of the last second of the samples.
double DominantHz(const std::vector<int16_t>& vecAll)
{
    // Only the newest 8000 samples are examined, which is one second at the 8000 Hz rate the scan
    // assumes; a shorter buffer is scanned whole, and an empty one leaves every power at zero so
    // the function returns 0.
    const size_t nCount = std::min<size_t>(vecAll.size(), 8000);
    const int16_t* p = vecAll.data() + vecAll.size() - nCount;
    double dBest = 0, dBestPower = 0;
    // The Goertzel algorithm is run once per candidate, covering 100 Hz to 3940 Hz in 10 Hz steps;
    // 600 and 1000 are on that grid, which is why callers can compare the result for exact
    // equality.
    for (int nHz = 100; nHz < 3950; nHz += 10) {
        // For 1000 Hz the coefficient is 2·cos(π/4) ≈ 1.414.
        const double dCoeff = 2 * std::cos(2 * M_PI * nHz / 8000.0);
        double s1 = 0, s2 = 0;
        for (size_t i = 0; i < nCount; ++i) {
            const double s0 = p[i] + dCoeff * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        // This gives the squared magnitude of the bin after the last sample, without needing a
        // complex result.
        const double dPower = s1 * s1 + s2 * s2 - dCoeff * s1 * s2;
        // Strict comparison keeps the lowest frequency when two bins tie.
        if (dPower > dBestPower) {
            dBestPower = dPower;
            dBest = nHz;
        }
    }
    return dBest;
}

class LiveAudioAgainstSimTest : public PyrandelTest::CLiveSimFixture
{
protected:
    void SetUp() override
    {
        // Both WAV files live in this temporary folder, so it must exist before any path is taken
        // from it.
        ASSERT_TRUE(m_files.isValid());
        m_strSpeaker = m_files.filePath("speaker.wav").toStdString();
        const std::string strMicrophone = m_files.filePath("microphone.wav").toStdString();
        {
            // Two seconds of 1 kHz, looped by the microphone.
            Vocel::CWavFileSink microphone(strMicrophone);
            // At 8000 samples per second, 16000 samples make two seconds and a 1 kHz cycle spans 8
            // samples; an amplitude of 9000 stays inside the int16 range.
            std::vector<int16_t> vecTone(16000);
            for (size_t i = 0; i < vecTone.size(); ++i)
                vecTone[i] = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 1000.0 * double(i) / 8000));
            microphone.Write(vecTone.data(), vecTone.size());
        }
        // The process-wide endpoints are pointed at the files before the platform and the window
        // are created.
        Vocel::CAudioEndpoints::Instance().SetSpeakerFile(m_strSpeaker);
        Vocel::CAudioEndpoints::Instance().SetMicrophoneFile(strMicrophone);

        LiveOptions options;
        options.nUseType = 1;
        ASSERT_NO_FATAL_FAILURE(StartPlatform(options));
        // The fixture reaches into the real talk service to read its run status and switch its
        // auto-adjust.
        m_pTalk = dynamic_cast<Vocel::CAudioTalkManager*>(m_platform.Services()->GetServices().pAudioTalkManager);
        ASSERT_NE(m_pTalk, nullptr);
        ASSERT_NO_FATAL_FAILURE(MakeWindow(options));
    }

    void TearDown() override
    {
        // The endpoints are reset after the base teardown, because the files vanish with m_files;
        // leaving the paths set would send a later test's audio into a deleted folder.
        CLiveSimFixture::TearDown();
        Vocel::CAudioEndpoints::Instance().SetSpeakerFile(std::string());
        Vocel::CAudioEndpoints::Instance().SetMicrophoneFile(std::string());
    }

    // The simulator's own record of talk sessions, in the order they were opened, with what each
    // has received.
    Json::Value TalkSessions() const { return SimGet("/sim/talk")["sessions"]; }
    std::vector<int16_t> SpeakerSamples() const
    {
        std::vector<int16_t> vecSamples;
        std::string strError;
        // The error text is ignored here; callers check the sample count instead.
        Vocel::CWavFileSource::Load(m_strSpeaker, vecSamples, strError);
        return vecSamples;
    }

    QTemporaryDir m_files;
    std::string m_strSpeaker;
    Vocel::CAudioTalkManager* m_pTalk = nullptr;
};

} // namespace

TEST_F(LiveAudioAgainstSimTest, AChannelsSoundReachesTheSpeakerAndAChannelWithoutSoundSaysSo)
{
    OpenAndPlay(kSoundChannel, 0);
    // The count is taken before sound opens, so the wait below measures only samples produced by
    // this cell.
    const unsigned long long nBefore = Vocel::CAudioEndpoints::Instance().GetSpeakerSampleCount();
    ASSERT_EQ(m_pWnd->ToggleCellSound(0), 0);
    ASSERT_TRUE(m_pWnd->GetLiveWndInfo(0)->bAudio);
    // A second of sound.
    ASSERT_TRUE(WaitFor([&] { return Vocel::CAudioEndpoints::Instance().GetSpeakerSampleCount() >= nBefore + 8000; }));
    const std::vector<int16_t> vecHeard = SpeakerSamples();
    // The check makes DominantHz read a full second of the channel, not a partial buffer.
    ASSERT_GE(vecHeard.size(), 8000u);
    EXPECT_EQ(DominantHz(vecHeard), kChannelToneHz);
    ASSERT_EQ(m_pWnd->ToggleCellSound(0), 0);
    EXPECT_FALSE(m_pWnd->GetLiveWndInfo(0)->pPreview->IsOpenSound());

    // The platform has no sound for this channel: the open fails visibly and the flag goes back.
    OpenAndPlay(kSilentChannel, 1);
    // The spy is created before the toggle so a notice raised during the call is not missed.
    QSignalSpy spyShow(m_pWnd, SIGNAL(sgnshowNotify(QString)));
    ASSERT_EQ(m_pWnd->ToggleCellSound(1), 0);
    ASSERT_TRUE(WaitFor([&] { return spyShow.count() > 0; }));
    EXPECT_TRUE(spyShow.at(0).at(0).toString().startsWith("Failed to open audio"))
        << spyShow.at(0).at(0).toString().toStdString();
    // The toggle returns 0 even though the open later fails; it is the failure that clears the
    // cell's audio flag.
    EXPECT_FALSE(m_pWnd->GetLiveWndInfo(1)->bAudio);
}

TEST_F(LiveAudioAgainstSimTest, TheMicrophoneReachesThePlatformAndAKindTenTalkPlaysThePreviewsSound)
{
    OpenAndPlay(kIntercomChannel, 0);
    QSignalSpy spyStart(m_pWnd, SIGNAL(sgnStartTalkResult(int, QString, int, long, long, long)));
    QSignalSpy spyStop(m_pWnd, SIGNAL(sgnStopTalkResult(int, QString)));
    ASSERT_EQ(m_pWnd->ToggleCellTalk(0, true), 0);
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->nTalkType, Vocel::Talk_Type_DeviceKind10);
    ASSERT_TRUE(WaitFor([&] { return spyStart.count() > 0; }));
    // The first argument is the result code, and 0 means the talk started.
    EXPECT_EQ(spyStart.at(0).at(0).toInt(), 0);
    EXPECT_EQ(spyStart.at(0).at(1).toString(), kIntercomChannel);
    EXPECT_EQ(m_pTalk->RunStatus(), Vocel::Talk_Run_Talking);
    EXPECT_TRUE(m_pWnd->GetLiveWndInfo(0)->pPreview->IsOpenSound());

    // A second and a half of the operator's voice reaches the platform as what it was.
    ASSERT_TRUE(WaitFor([&] {
        const Json::Value sessions = TalkSessions();
        return sessions.size() == 1 && sessions[0]["receivedMs"].asInt() >= 1500;
    }));
    const Json::Value session = TalkSessions()[0];
    EXPECT_EQ(session["target"].asString(), kIntercomChannel);
    // Although the device is of kind 10, the simulator records the talk as kind 4.
    EXPECT_EQ(session["kind"].asInt(), 4);
    // The simulator measures the received audio itself, so this checks that the 1 kHz microphone
    // tone survives encoding and transport.
    EXPECT_EQ(session["dominantHz"].asDouble(), 1000.0);

    // Toggling a talking cell a second time stops its talk.
    ASSERT_EQ(m_pWnd->ToggleCellTalk(0, true), 0);
    ASSERT_TRUE(WaitFor([&] { return spyStop.count() > 0; }));
    EXPECT_EQ(spyStop.at(0).at(0).toInt(), 0);
    EXPECT_FALSE(m_pWnd->GetLiveWndInfo(0)->bTalking);
    EXPECT_EQ(m_pTalk->RunStatus(), Vocel::Talk_Run_Idle);
    EXPECT_FALSE(TalkSessions()[0]["open"].asBool());
}

TEST_F(LiveAudioAgainstSimTest, ARefusedFormatComesBackWithTheProposalOrIsAdjusted)
{
    OpenAndPlay(kALawChannel, 0);
    // With auto-adjust off, a refused format is reported back to the operator instead of being
    // retried.
    m_pTalk->SetAutoAdjustParam(false);
    // The operator accepts the defaults (µ-law), which this device refuses.
    m_pWnd->GetCellTalk().SetMediaPrompt(
        [](Lvw::Audio_Type_e&, Lvw::Talk_Bits_e&, Lvw::Talk_Sample_Rate_e&) { return true; });
    QSignalSpy spyNotice(&RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance(),
                         SIGNAL(SignalNotificationAdded(QString)));
    QSignalSpy spyStart(m_pWnd, SIGNAL(sgnStartTalkResult(int, QString, int, long, long, long)));
    ASSERT_EQ(m_pWnd->ToggleCellTalk(0, true), 0);
    ASSERT_TRUE(WaitFor([&] { return spyStart.count() > 0; }));
    EXPECT_EQ(spyStart.at(0).at(0).toInt(), -701);
    // The fourth argument carries the audio type that the device proposes.
    EXPECT_EQ(spyStart.at(0).at(3).toLongLong(), 2); // A-law proposed
    ASSERT_TRUE(WaitFor([&] { return spyNotice.count() > 0; }));
    // The notice holds the failure line plus four lines describing the proposed parameters.
    EXPECT_EQ(spyNotice.last().at(0).toString().split('\n').size(), 5)
        << spyNotice.last().at(0).toString().toStdString();
    EXPECT_FALSE(m_pWnd->GetLiveWndInfo(0)->bTalking);
    EXPECT_EQ(m_pTalk->RunStatus(), Vocel::Talk_Run_Idle);

    // Adjusting by itself, the service takes the proposal and the talk runs in A-law.
    m_pTalk->SetAutoAdjustParam(true);
    // Clearing the spy makes at(0) refer to the retried start rather than the refused one.
    spyStart.clear();
    ASSERT_EQ(m_pWnd->ToggleCellTalk(0, true), 0);
    ASSERT_TRUE(WaitFor([&] { return spyStart.count() > 0; }));
    EXPECT_EQ(spyStart.at(0).at(0).toInt(), 0);
    EXPECT_EQ(spyStart.at(0).at(3).toLongLong(), 2);
    ASSERT_EQ(m_pWnd->ToggleCellTalk(0, true), 0);
    EXPECT_TRUE(WaitFor([&] { return m_pTalk->RunStatus() == Vocel::Talk_Run_Idle; }));
}

TEST_F(LiveAudioAgainstSimTest, ATalkWhoseConnectionBreaksIsReEstablishedAndReportedAsARestart)
{
    OpenAndPlay(kSoundChannel, 0);
    QSignalSpy spyStart(m_pWnd, SIGNAL(sgnStartTalkResult(int, QString, int, long, long, long)));
    QSignalSpy spyRestart(m_pWnd, SIGNAL(sgnReStartTalkResult(int, long, long)));
    QSignalSpy spyException(m_pWnd, SIGNAL(sgnTalkStreamException(int, long, QString)));
    ASSERT_EQ(m_pWnd->ToggleCellTalk(0, true), 0);
    ASSERT_TRUE(WaitFor([&] { return spyStart.count() > 0; }));
    ASSERT_EQ(spyStart.at(0).at(0).toInt(), 0);
    // The third argument is the talk session id, which the simulator needs in order to break that
    // specific session.
    const long nFirst = spyStart.at(0).at(2).toInt();
    ASSERT_TRUE(WaitFor([&] { return TalkSessions().size() == 1 && TalkSessions()[0]["receivedMs"].asInt() >= 500; }));

    // The network cuts the device's audio; the platform still holds the session.
    std::string strAnswer;
    // This simulator endpoint cuts the session's audio while the platform still holds the session
    // open.
    ASSERT_EQ(m_platform.Request("POST", "/sim/talk/break?session=" + std::to_string(nFirst), "", strAnswer), 200)
        << strAnswer;
    ASSERT_TRUE(WaitFor([&] { return spyRestart.count() > 0; }));
    EXPECT_EQ(spyRestart.at(0).at(0).toInt(), 0);
    // The restart signal names the old session and then the new one.
    EXPECT_EQ(spyRestart.at(0).at(1).toLongLong(), nFirst);
    const long nSecond = static_cast<long>(spyRestart.at(0).at(2).toLongLong());
    EXPECT_NE(nSecond, nFirst);
    // A re-established talk is reported as a restart, never as a stream exception.
    EXPECT_EQ(spyException.count(), 0);
    EXPECT_TRUE(m_pWnd->GetLiveWndInfo(0)->bTalking);
    EXPECT_EQ(m_pTalk->RunStatus(), Vocel::Talk_Run_Talking);

    // The broken session is closed, the new one carries the operator's voice.
    ASSERT_TRUE(WaitFor([&] {
        const Json::Value sessions = TalkSessions();
        // The old session comes first, so it must be closed while the new one is open and carrying
        // audio.
        return sessions.size() == 2 && !sessions[0]["open"].asBool() && sessions[1]["open"].asBool()
               && sessions[1]["receivedMs"].asInt() >= 500;
    }));
    EXPECT_EQ(TalkSessions()[1]["sessionId"].asInt(), nSecond);
    EXPECT_EQ(TalkSessions()[1]["target"].asString(), TalkSessions()[0]["target"].asString());

    // Stopping ends the new session.
    QSignalSpy spyStop(m_pWnd, SIGNAL(sgnStopTalkResult(int, QString)));
    ASSERT_EQ(m_pWnd->ToggleCellTalk(0, true), 0);
    ASSERT_TRUE(WaitFor([&] { return spyStop.count() > 0; }));
    EXPECT_EQ(spyStop.at(0).at(0).toInt(), 0);
    EXPECT_FALSE(TalkSessions()[1]["open"].asBool());
    EXPECT_EQ(m_pTalk->RunStatus(), Vocel::Talk_Run_Idle);
}
