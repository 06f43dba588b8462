#pragma once
#include <string>

#include "orvex/BaseParam.h"

namespace Vocel {

// A result of the talk service, handed to its observers (business 2) on the service's own thread.
class CAudioTalkManagerParam : public Orvex::BaseParam
{
public:
    enum EventType
    {
        Event_StartTalkResult = 0,     // result, camera id, session, format, callback state
        Event_StopTalkResult = 1,      // result, camera id
        Event_ReStartTalkResult = 2,   // result, old and new session id
        Event_TalkStreamTimeOut = 3,   // session, camera id: the platform ended the session
        Event_TalkStreamException = 4, // result, session, camera id: the uplink or downlink broke off
    };

    CAudioTalkManagerParam(int nEventType, int nEventResult)
        : Orvex::BaseParam(Orvex::Business_Talk, nEventType, nEventResult)
    {
    }

    // The target code of the talk (device or channel code).
    const std::string& GetCamID() const { return m_strCamId; }
    long GetSessionId() const { return m_nSessionId; }
    long GetOldSessionId() const { return m_nOldSessionId; }
    // The session's format; with a refused format (-701) the format the device proposes.
    long GetAudioType() const { return m_nAudioType; }
    long GetBitsPerSample() const { return m_nBitsPerSample; }
    long GetSamplesPerSecond() const { return m_nSamplesPerSecond; }
    // What the caller handed to StartTalk.
    void* GetCallbackState() const { return m_pCallbackState; }

    void SetCamID(const std::string& strCamId) { m_strCamId = strCamId; }
    void SetSessionId(long nSessionId) { m_nSessionId = nSessionId; }
    void SetOldSessionId(long nSessionId) { m_nOldSessionId = nSessionId; }
    void SetFormat(long nAudioType, long nBits, long nRate)
    {
        m_nAudioType = nAudioType;
        m_nBitsPerSample = nBits;
        m_nSamplesPerSecond = nRate;
    }
    void SetCallbackState(void* pState) { m_pCallbackState = pState; }

private:
    std::string m_strCamId;
    long m_nSessionId = 0;
    long m_nOldSessionId = 0;
    long m_nAudioType = 0;
    long m_nBitsPerSample = 0;
    long m_nSamplesPerSecond = 0;
    void* m_pCallbackState = nullptr;
};

} // namespace Vocel
