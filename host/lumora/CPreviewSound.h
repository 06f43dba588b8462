#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Vocel {
class CAudioHttpStream;
}

namespace Lumora {

class CPreviewContext;

// The sound of one preview's channel: GET /videoService/media/audio?channel=C (G.711 µ-law, 8000 Hz,
// mono) from the logged-in platform, decoded and played on the process's speaker, on a thread of its own.
// Only the player the host's global play information names as the sound's owner is heard; the others
// keep reading so that they can take over at once.
//
// The open result goes to fnResult once, from the sound's thread: 0 when the first sound arrived, else a
// failure (the platform's code, e.g. 1404 for a channel without sound, or the HTTP status; a stream that
// is not G.711 or cannot be decoded is StreamResult_BadData; no connection StreamResult_ConnectFailed; no
// speaker Vocel::Talk_Result_NoAudioDevice). A failure ends the sound.
class CPreviewSound
{
public:
    using ResultFunction = std::function<void(int nResult)>;

    CPreviewSound(std::shared_ptr<CPreviewContext> pContext, std::string strChannelId, const void* pOwner,
                  ResultFunction fnResult);
    // Stop().
    ~CPreviewSound();
    CPreviewSound(const CPreviewSound&) = delete;
    CPreviewSound& operator=(const CPreviewSound&) = delete;

    void Start();
    // Ends the sound and waits for its thread; nothing is reported afterwards.
    void Stop();
    // false once the sound has failed or ended.
    bool IsRunning() const { return m_bRunning.load(); }

    static std::string Target(const std::string& strChannelId);

private:
    void Execute();
    void Report(int nResult);

    const std::shared_ptr<CPreviewContext> m_pContext;
    const std::string m_strChannelId;
    const void* const m_pOwner;
    const ResultFunction m_fnResult;
    std::mutex m_mutex;
    std::shared_ptr<Vocel::CAudioHttpStream> m_pStream;
    bool m_bStopped = false;
    bool m_bReported = false;
    std::atomic<bool> m_bRunning{false};
    std::thread m_thread;
};

} // namespace Lumora
