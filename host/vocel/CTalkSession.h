#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "vocel/CAudioHttpStream.h"

namespace Vocel {

class IAudioSink;
class IAudioSource;

// The audio of one open talk session: the microphone encoded in the session's G.711 law and PUT up as
// a chunked body, and the device's audio read from the downlink and played on the speaker, each on a
// thread of its own. The session itself (open and close) is the talk manager's.
class CTalkSession
{
public:
    // How the audio ended when Stop() did not end it.
    enum End
    {
        End_PlatformClosed, // the downlink ended: the platform ended the session
        End_Broken,         // a connection could not be made or broke off
    };
    using EndFunction = std::function<void(End eEnd, const std::string& strDetail)>;

    // nAudioType: 2 A-law or 4 µ-law.
    CTalkSession(CAudioHttpStream::Endpoint endpoint, int nSessionId, int nAudioType,
                 std::unique_ptr<IAudioSource> pMicrophone, std::shared_ptr<IAudioSink> pSpeaker, EndFunction fnEnd);
    // Stop().
    ~CTalkSession();
    CTalkSession(const CTalkSession&) = delete;
    CTalkSession& operator=(const CTalkSession&) = delete;

    void Start();
    // Ends both directions and waits for their threads; fnEnd is not called afterwards.
    void Stop();
    int GetSessionId() const { return m_nSessionId; }

    // Microphone samples sent so far (for checks and benchmarks).
    unsigned long long GetSentSamples() const { return m_nSentSamples.load(); }

private:
    void RunUplink();
    void RunDownlink();
    void ReportEnd(End eEnd, const std::string& strDetail);

    const CAudioHttpStream::Endpoint m_endpoint;
    const int m_nSessionId;
    const int m_nAudioType;
    const std::unique_ptr<IAudioSource> m_pMicrophone;
    const std::shared_ptr<IAudioSink> m_pSpeaker;
    const EndFunction m_fnEnd;
    CAudioHttpStream m_uplink;
    CAudioHttpStream m_downlink;
    std::mutex m_mutex;
    bool m_bStopping = false;
    bool m_bEndReported = false;
    std::atomic<unsigned long long> m_nSentSamples{0};
    std::thread m_threadUp;
    std::thread m_threadDown;
};

} // namespace Vocel
