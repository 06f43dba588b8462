#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "orvex/CObservableService.h"
#include "vocel/CAudioTalkManagerExternal.h"

namespace Orvex {
class CPlatformSession;
}

namespace Vocel {

class CAudioTalkManagerParam;
class CTalkSession;
class IAudioSink;
class IAudioSource;

// The host's talk service over the platform's talk sessions (see CAudioTalkManagerExternal):
// POST /videoService/talk/sessions opens a session, the microphone goes up its uplink and the device's
// audio comes down its downlink to the speaker (CTalkSession), DELETE ends it.
//
// Results (CAudioTalkManagerParam, business 2) come from the service's own thread:
//  - start: 0 with the session and its format; Talk_Result_FormatRefused (-701) with the format the
//    device proposes (platform code 1701); Talk_Result_Busy (1409); Talk_Result_UnknownTarget (1404);
//    Talk_Result_NoAudioDevice without microphone or speaker; Talk_Result_Connect without an answer.
//    With the auto-adjust setting a refused format is tried once more in the device's proposal.
//  - stop: 0 (also when the platform had ended the session already), or Talk_Result_Connect when the
//    platform could not be told: the talk then stays, so that the stop can be tried again.
//  - restart (0, old and new session) when a direction broke off and the talk was re-established: the
//    broken session is closed and a new one opened for the same target in the same format, with the
//    microphone opened afresh. At most kMaxRestarts times a talk; then, or when the new session cannot
//    be had, stream exception (the talk is over).
//  - stream time-out when the platform ends the session (its downlink closes, e.g. a silent uplink);
//    the talk is over then.
// The default format and the auto-adjust switch are kept in the local settings (Talkcfg.ini beside
// Localcfg.ini, section [Talk]: audioType, bits, sampleRate, autoAdjustParam). Thread-safe.
class CAudioTalkManager : public Orvex::CObservableService<CAudioTalkManagerExternal>
{
public:
    static constexpr int kMaxRestarts = 3;

    // Without a session every talk start fails (Talk_Result_NoSession). strWorkDir holds the settings
    // (empty: the current folder).
    CAudioTalkManager(std::shared_ptr<Orvex::CPlatformSession> pSession = nullptr, std::string strWorkDir = "");
    // Ends a running talk (the platform is told) and the service's thread.
    ~CAudioTalkManager() override;
    CAudioTalkManager(const CAudioTalkManager&) = delete;
    CAudioTalkManager& operator=(const CAudioTalkManager&) = delete;

    int RunStatus() override;
    std::string GetTalkCamID() override;
    int GetDefaultMediaTran(Lvw::Audio_Type_e& eType, Lvw::Talk_Bits_e& eBits, Lvw::Talk_Sample_Rate_e& eRate) override;
    int SetDefaultMediaTran(Talk_Protocol_Type_e eProtocol, Lvw::Audio_Type_e eType, Lvw::Talk_Bits_e eBits,
                            Lvw::Talk_Sample_Rate_e eRate) override;
    bool IsAutoAdjustParam() override;
    void SetAutoAdjustParam(bool bAuto);
    int StartTalk(const std::string& strTarget, Talk_Type_e eType, void* pCallbackState,
                  const std::string& strText) override;
    int StopTalk(const std::string& strTarget, Talk_Type_e eType) override;

    // The audio of the running talk (null when none); for checks and benchmarks.
    std::shared_ptr<CTalkSession> GetTalkSession();

private:
    struct Talk;
    void Post(std::function<void()> fnTask);
    void WorkLoop();
    // On the service's thread.
    void DoStart(const std::shared_ptr<Talk>& pTalk);
    void DoStop(const std::shared_ptr<Talk>& pTalk);
    void DoEnd(const std::shared_ptr<Talk>& pTalk, int nEventType, int nResult);
    void DoRestart(const std::shared_ptr<Talk>& pTalk, int nBrokenSessionId);
    // The microphone and speaker for the open session; without them Talk_Result_NoAudioDevice, the
    // session closed.
    int OpenAudioDevices(int nSessionId, std::unique_ptr<IAudioSource>& pMicrophone,
                         std::shared_ptr<IAudioSink>& pSpeaker);
    // The audio of the talk's session (pTalk->nSessionId, pTalk->format) on the devices, kept as the
    // talk's; not started yet.
    std::shared_ptr<CTalkSession> MakeAudio(const std::shared_ptr<Talk>& pTalk,
                                            std::unique_ptr<IAudioSource> pMicrophone,
                                            std::shared_ptr<IAudioSink> pSpeaker);
    int OpenSession(const Talk& talk, int nAudioType, int nBits, int nRate, int& nSessionId, long (&format)[3]);
    int CloseSession(int nSessionId);
    // CloseSession for a session whose connection broke: kSessionGone when the platform no longer knows it.
    static constexpr int kSessionGone = 1;
    int CloseBrokenSession(int nSessionId);
    void Emit(const Talk& talk, int nEventType, int nResult, const long (&format)[3], long nOldSessionId = 0);
    std::string SettingsFile() const;

    const std::shared_ptr<Orvex::CPlatformSession> m_pSession;
    const std::string m_strWorkDir;

    std::mutex m_mutex;
    std::shared_ptr<Talk> m_pTalk; // the talk starting, running or failing to stop; null when idle
    std::condition_variable m_cond;
    std::deque<std::function<void()>> m_queue;
    bool m_bQuit = false;
    std::thread m_thread;
};

} // namespace Vocel
