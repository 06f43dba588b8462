/*
 * Runs at most one talk at a time. The public calls check it and record it under m_mutex, then
 * post the platform work to one worker thread, which runs DoStart, DoStop, DoEnd and DoRestart in
 * the order posted. A task checks whether its Talk is still m_pTalk and skips the talk if it is
 * not, so work posted for an ended or replaced talk changes nothing. When a CTalkSession direction
 * ends, its callback posts back onto the worker, which restarts or ends the talk. Every outcome
 * leaves through Emit as a CAudioTalkManagerParam on the worker thread. Settings are read or
 * written through a fresh CTalkSettings on Talkcfg.ini at each call.
 */
#include "vocel/CAudioTalkManager.h"

#include <QString>

#include "kvl/HostLog.h"
#include "orvex/CPlatformSession.h"
#include "orvex/PlatformReply.h"
#include "vocel/CAudioEndpoints.h"
#include "vocel/CAudioHttpStream.h"
#include "vocel/CAudioTalkManagerParam.h"
#include "vocel/CTalkSettings.h"
#include "vocel/CTalkSession.h"
#include "vocel/CTalkSessionAnswer.h"
#include "vocel/IAudioSink.h"
#include "vocel/IAudioSource.h"

namespace Vocel {

namespace {

const char* const kSessionsPath = "/videoService/talk/sessions";

} // namespace

// Shared between the posted tasks; its pointer identity with m_pTalk is what marks a task as
// current.
struct CAudioTalkManager::Talk
{
    std::string strTarget;
    Talk_Type_e eType = Talk_Type_Device;
    void* pCallbackState = nullptr;
    // 0 until DoStart opens a session; DoStop sends no DELETE while it is 0.
    int nSessionId = 0;
    long format[3] = {0, 0, 0}; // audio type, bits, rate of the session
    std::shared_ptr<CTalkSession> pAudio;
    // Counts over the talk's whole life and is never reset, so kMaxRestarts limits all breaks
    // together.
    int nRestarts = 0;
    bool bStopAsked = false;
};

CAudioTalkManager::CAudioTalkManager(std::shared_ptr<Orvex::CPlatformSession> pSession, std::string strWorkDir)
    : m_pSession(std::move(pSession))
    , m_strWorkDir(std::move(strWorkDir))
    , m_thread([this] { WorkLoop(); })
{
}

CAudioTalkManager::~CAudioTalkManager()
{
    std::shared_ptr<Talk> pTalk;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pTalk = m_pTalk;
    }
    // The stop is queued before the quit flag, and WorkLoop empties the queue before it returns,
    // so the platform is told before the join.
    if (pTalk)
        Post([this, pTalk] { DoStop(pTalk); });
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bQuit = true;
        m_cond.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
}

void CAudioTalkManager::Post(std::function<void()> fnTask)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(std::move(fnTask));
    m_cond.notify_all();
}

void CAudioTalkManager::WorkLoop()
{
    for (;;) {
        std::function<void()> fnTask;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Returns only with quit set and an empty queue, so tasks already posted still run.
            m_cond.wait(lock, [this] { return m_bQuit || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            fnTask = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Runs outside the lock, so platform requests on the worker never block the public calls
        // or Post.
        fnTask();
    }
}

std::string CAudioTalkManager::SettingsFile() const
{
    // Beside the client's Localcfg.ini, in a file of the talk service's own so that writing it never
    // touches the client's settings.
    return (m_strWorkDir.empty() ? std::string(".") : m_strWorkDir) + "/Talkcfg.ini";
}

int CAudioTalkManager::RunStatus()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Talking also while the talk is still starting or after a stop the platform could not be
    // told.
    return m_pTalk ? Talk_Run_Talking : Talk_Run_Idle;
}

std::string CAudioTalkManager::GetTalkCamID()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pTalk ? m_pTalk->strTarget : std::string();
}

int CAudioTalkManager::GetDefaultMediaTran(Lvw::Audio_Type_e& eType, Lvw::Talk_Bits_e& eBits,
                                           Lvw::Talk_Sample_Rate_e& eRate)
{
    // Always 0; the result of the settings read is not checked.
    CTalkSettings(QString::fromStdString(SettingsFile())).GetDefaultMediaTran(eType, eBits, eRate);
    return 0;
}

int CAudioTalkManager::SetDefaultMediaTran(Talk_Protocol_Type_e eProtocol, Lvw::Audio_Type_e eType,
                                           Lvw::Talk_Bits_e eBits, Lvw::Talk_Sample_Rate_e eRate)
{
    return CTalkSettings(QString::fromStdString(SettingsFile())).SetDefaultMediaTran(eProtocol, eType, eBits, eRate);
}

bool CAudioTalkManager::IsAutoAdjustParam()
{
    return CTalkSettings(QString::fromStdString(SettingsFile())).IsAutoAdjustParam();
}

void CAudioTalkManager::SetAutoAdjustParam(bool bAuto)
{
    CTalkSettings(QString::fromStdString(SettingsFile())).SetAutoAdjustParam(bAuto);
}

std::shared_ptr<CTalkSession> CAudioTalkManager::GetTalkSession()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pTalk ? m_pTalk->pAudio : nullptr;
}

int CAudioTalkManager::StartTalk(const std::string& strTarget, Talk_Type_e eType, void* pCallbackState,
                                 const std::string& /*strText*/)
{
    // An empty target fails before the session is looked at.
    if (strTarget.empty())
        return Talk_Result_Failed;
    if (!m_pSession || !m_pSession->IsLoggedIn())
        return Talk_Result_NoSession;
    auto pTalk = std::make_shared<Talk>();
    pTalk->strTarget = strTarget;
    pTalk->eType = eType;
    pTalk->pCallbackState = pCallbackState;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A second start while any talk exists fails; 0 only means the start was queued, and its
        // result comes later as Event_StartTalkResult.
        if (m_pTalk)
            return Talk_Result_Failed;
        m_pTalk = pTalk;
    }
    Post([this, pTalk] { DoStart(pTalk); });
    return 0;
}

int CAudioTalkManager::StopTalk(const std::string& strTarget, Talk_Type_e /*eType*/)
{
    std::shared_ptr<Talk> pTalk;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the target of the current talk can be stopped.
        if (!m_pTalk || m_pTalk->strTarget != strTarget)
            return Talk_Result_Failed;
        pTalk = m_pTalk;
    }
    Post([this, pTalk] { DoStop(pTalk); });
    return 0;
}

void CAudioTalkManager::Emit(const Talk& talk, int nEventType, int nResult, const long (&format)[3], long nOldSessionId)
{
    auto pParam = std::make_shared<CAudioTalkManagerParam>(nEventType, nResult);
    pParam->SetCamID(talk.strTarget);
    pParam->SetSessionId(talk.nSessionId);
    pParam->SetOldSessionId(nOldSessionId);
    pParam->SetFormat(format[0], format[1], format[2]);
    pParam->SetCallbackState(talk.pCallbackState);
    Notify(pParam);
}

int CAudioTalkManager::OpenSession(const Talk& talk, int nAudioType, int nBits, int nRate, int& nSessionId,
                                   long (&format)[3])
{
    Json::Value body(Json::objectValue);
    body["target"] = talk.strTarget;
    body["kind"] = static_cast<int>(talk.eType);
    body["audioType"] = nAudioType;
    body["bits"] = nBits;
    body["sampleRate"] = nRate;
    const Orvex::PlatformReply reply = m_pSession->RequestJson("POST", kSessionsPath, {}, body);
    // No answer is Talk_Result_Connect; otherwise CTalkSessionAnswer::Read gives the result and
    // fills the session id and format, which after a refusal hold the device's proposal.
    if (!reply.HasAnswer())
        return Talk_Result_Connect;
    return CTalkSessionAnswer::Read(reply, nSessionId, format);
}

int CAudioTalkManager::CloseSession(int nSessionId)
{
    const Orvex::PlatformReply reply = m_pSession->Request("DELETE",
                                                           kSessionsPath + ("/" + std::to_string(nSessionId)));
    if (!reply.HasAnswer())
        return Talk_Result_Connect;
    // A session the platform ended already is closed as well.
    return reply.IsSuccess() || reply.GetApiCode() == CTalkSessionAnswer::kCodeNotFound || reply.nHttpStatus == 404
               ? 0
               : Talk_Result_Failed;
}

int CAudioTalkManager::CloseBrokenSession(int nSessionId)
{
    const Orvex::PlatformReply reply = m_pSession->Request("DELETE",
                                                           kSessionsPath + ("/" + std::to_string(nSessionId)));
    // Unlike CloseSession, an unknown session gives kSessionGone so that DoRestart can end the
    // talk instead of reopening it.
    if (reply.HasAnswer() && (reply.GetApiCode() == CTalkSessionAnswer::kCodeNotFound || reply.nHttpStatus == 404))
        return kSessionGone;
    return reply.HasAnswer() && reply.IsSuccess() ? 0 : Talk_Result_Failed;
}

void CAudioTalkManager::DoStart(const std::shared_ptr<Talk>& pTalk)
{
    Lvw::Audio_Type_e eType;
    Lvw::Talk_Bits_e eBits;
    Lvw::Talk_Sample_Rate_e eRate;
    // Its result is not checked; eType, eBits and eRate come from the settings.
    GetDefaultMediaTran(eType, eBits, eRate);
    long format[3] = {0, 0, 0};
    int nSessionId = 0;
    int nResult = OpenSession(*pTalk, eType, eBits, eRate, nSessionId, format);
    // Only one retry, and only when auto-adjust is on.
    if (nResult == Talk_Result_FormatRefused && IsAutoAdjustParam()) {
        HOST_LOG_INFO("talk with %s: the device proposes format %ld, %ld bits, %ld Hz", pTalk->strTarget.c_str(),
                      format[0], format[1], format[2]);
        // Copied first because the second OpenSession writes its own output into format.
        const long proposal[3] = {format[0], format[1], format[2]};
        nResult = OpenSession(*pTalk, static_cast<int>(proposal[0]), static_cast<int>(proposal[1]),
                              static_cast<int>(proposal[2]), nSessionId, format);
    }
    std::unique_ptr<IAudioSource> pMicrophone;
    std::shared_ptr<IAudioSink> pSpeaker;
    // The devices are opened only once a session exists; on failure OpenAudioDevices closes the
    // session again.
    if (nResult == 0)
        nResult = OpenAudioDevices(nSessionId, pMicrophone, pSpeaker);
    if (nResult != 0) {
        HOST_LOG_ERROR("talk with %s cannot start: %d", pTalk->strTarget.c_str(), nResult);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // m_pTalk is cleared only if it is still this talk, so the start result goes out after
            // the slot is free again.
            if (m_pTalk == pTalk)
                m_pTalk.reset();
        }
        Emit(*pTalk, CAudioTalkManagerParam::Event_StartTalkResult, nResult, format);
        return;
    }
    // Stored before MakeAudio, which reads the session id and format from the talk.
    pTalk->nSessionId = nSessionId;
    std::copy(std::begin(format), std::end(format), std::begin(pTalk->format));
    const std::shared_ptr<CTalkSession> pAudio = MakeAudio(pTalk, std::move(pMicrophone), std::move(pSpeaker));
    // Listeners get the start result before the audio starts.
    Emit(*pTalk, CAudioTalkManagerParam::Event_StartTalkResult, 0, format);
    pAudio->Start();
}

int CAudioTalkManager::OpenAudioDevices(int nSessionId, std::unique_ptr<IAudioSource>& pMicrophone,
                                        std::shared_ptr<IAudioSink>& pSpeaker)
{
    pMicrophone = CAudioEndpoints::Instance().Microphone();
    pSpeaker = CAudioEndpoints::Instance().Speaker();
    if (pMicrophone && pSpeaker)
        return 0;
    // Its result is ignored; the missing device is what gets reported.
    CloseSession(nSessionId);
    return Talk_Result_NoAudioDevice;
}

std::shared_ptr<CTalkSession> CAudioTalkManager::MakeAudio(const std::shared_ptr<Talk>& pTalk,
                                                           std::unique_ptr<IAudioSource> pMicrophone,
                                                           std::shared_ptr<IAudioSink> pSpeaker)
{
    CAudioHttpStream::Endpoint endpoint;
    // Its result is not checked; if the session logged out meanwhile the endpoint keeps its
    // defaults.
    CAudioHttpStream::EndpointOf(m_pSession, endpoint);
    // Held weakly so that the audio's callback does not keep an ended talk alive; a callback after
    // that posts nothing.
    std::weak_ptr<Talk> pWeak = pTalk;
    // Captured by value: DoRestart compares it with the talk's current session, so a late end from
    // a replaced session's audio is dropped.
    const int nSessionId = pTalk->nSessionId;
    auto pAudio = std::make_shared<CTalkSession>(
        endpoint, nSessionId, static_cast<int>(pTalk->format[0]), std::move(pMicrophone), std::move(pSpeaker),
        [this, pWeak, nSessionId](CTalkSession::End eEnd, const std::string&) {
            // On a direction's thread: the teardown runs on the service's thread.
            if (std::shared_ptr<Talk> pEnded = pWeak.lock())
                Post([this, pEnded, eEnd, nSessionId] {
                    // The platform closing the session ends the talk with a time-out; every other
                    // end tries a restart.
                    if (eEnd == CTalkSession::End_PlatformClosed)
                        DoEnd(pEnded, CAudioTalkManagerParam::Event_TalkStreamTimeOut, 0);
                    else
                        DoRestart(pEnded, nSessionId);
                });
        });
    // Stored under the lock because GetTalkSession reads it from other threads.
    std::lock_guard<std::mutex> lock(m_mutex);
    pTalk->pAudio = pAudio;
    return pAudio;
}

void CAudioTalkManager::DoStop(const std::shared_ptr<Talk>& pTalk)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pTalk != pTalk)
            return; // ended meanwhile
    }
    if (pTalk->pAudio)
        pTalk->pAudio->Stop();
    // Without a session id no DELETE is sent and the stop counts as done.
    const int nResult = pTalk->nSessionId > 0 ? CloseSession(pTalk->nSessionId) : 0;
    // On failure m_pTalk stays, with its audio already stopped, so that StopTalk can be tried
    // again; the event carries the failure.
    if (nResult == 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pTalk.reset();
    }
    Emit(*pTalk, CAudioTalkManagerParam::Event_StopTalkResult, nResult, pTalk->format);
}

void CAudioTalkManager::DoEnd(const std::shared_ptr<Talk>& pTalk, int nEventType, int nResult)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pTalk != pTalk)
            return;
        // Cleared first, so the slot is free while the slower teardown runs.
        m_pTalk.reset();
    }
    if (pTalk->pAudio)
        pTalk->pAudio->Stop();
    // The platform may still hold the session when only a direction broke off.
    if (nEventType == CAudioTalkManagerParam::Event_TalkStreamException)
        CloseSession(pTalk->nSessionId);
    Emit(*pTalk, nEventType, nResult, pTalk->format);
}

void CAudioTalkManager::DoRestart(const std::shared_ptr<Talk>& pTalk, int nBrokenSessionId)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Ended, stopped or re-established meanwhile.
        if (m_pTalk != pTalk || pTalk->nSessionId != nBrokenSessionId)
            return;
    }
    // With kMaxRestarts 3, the fourth break ends the talk with Talk_Result_Connect.
    if (pTalk->nRestarts >= kMaxRestarts) {
        HOST_LOG_ERROR("talk with %s broke off again after %d restarts: it ends", pTalk->strTarget.c_str(),
                       pTalk->nRestarts);
        DoEnd(pTalk, CAudioTalkManagerParam::Event_TalkStreamException, Talk_Result_Connect);
        return;
    }
    // The old audio stops before its session is closed, so neither direction keeps using it.
    pTalk->pAudio->Stop();
    // The platform may still hold the broken session. One it no longer knows was ended by the platform (the
    // silence rule, the device hung up) while a direction's connection broke: the talk ends, it does not
    // start again.
    if (CloseBrokenSession(nBrokenSessionId) == kSessionGone) {
        HOST_LOG_INFO("talk with %s: the platform ended session %d", pTalk->strTarget.c_str(), nBrokenSessionId);
        DoEnd(pTalk, CAudioTalkManagerParam::Event_TalkStreamTimeOut, 0);
        return;
    }
    // Counted before the attempt; a failed attempt ends the talk anyway.
    ++pTalk->nRestarts;
    long format[3] = {0, 0, 0};
    int nSessionId = 0;
    // The talk's last format is reused as it stands, without the auto-adjust retry.
    int nResult = OpenSession(*pTalk, static_cast<int>(pTalk->format[0]), static_cast<int>(pTalk->format[1]),
                              static_cast<int>(pTalk->format[2]), nSessionId, format);
    std::unique_ptr<IAudioSource> pMicrophone;
    std::shared_ptr<IAudioSink> pSpeaker;
    if (nResult == 0)
        nResult = OpenAudioDevices(nSessionId, pMicrophone, pSpeaker);
    if (nResult != 0) {
        HOST_LOG_ERROR("talk with %s cannot be re-established: %d", pTalk->strTarget.c_str(), nResult);
        // The broken session is closed already; DoEnd closes it once more, which the platform answers 404.
        DoEnd(pTalk, CAudioTalkManagerParam::Event_TalkStreamException, nResult);
        return;
    }
    HOST_LOG_INFO("talk with %s re-established: session %d replaces %d", pTalk->strTarget.c_str(), nSessionId,
                  nBrokenSessionId);
    // From here on the old session's callbacks no longer match nSessionId in DoRestart.
    pTalk->nSessionId = nSessionId;
    std::copy(std::begin(format), std::end(format), std::begin(pTalk->format));
    const std::shared_ptr<CTalkSession> pAudio = MakeAudio(pTalk, std::move(pMicrophone), std::move(pSpeaker));
    // The event carries the broken session as the old id next to the new one.
    Emit(*pTalk, CAudioTalkManagerParam::Event_ReStartTalkResult, 0, format, nBrokenSessionId);
    pAudio->Start();
}

} // namespace Vocel
