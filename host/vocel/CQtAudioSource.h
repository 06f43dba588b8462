#pragma once
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "vocel/CAudioDeviceThread.h"
#include "vocel/IAudioSource.h"

class QAudioInput;
class QIODevice;

namespace Vocel {

// The machine's default microphone through Qt Multimedia, read on a thread of its own into a buffer
// (at most kMaxBufferedMs; older sound is dropped) that Read empties.
class CQtAudioSource : public IAudioSource
{
public:
    static constexpr int kMaxBufferedMs = 1000;

    // Null when there is no Qt application or no input device that records 16-bit mono at 8000 Hz.
    static std::unique_ptr<CQtAudioSource> Create();
    ~CQtAudioSource() override;
    CQtAudioSource(const CQtAudioSource&) = delete;
    CQtAudioSource& operator=(const CQtAudioSource&) = delete;

    size_t Read(int16_t* pSamples, size_t nCount, int nTimeoutMs) override;
    void Stop() override;

private:
    CQtAudioSource();
    bool Open();
    // On the input's thread.
    void Drain();

    CAudioDeviceThread m_deviceThread;
    QAudioInput* m_pInput = nullptr;
    QIODevice* m_pDevice = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<int16_t> m_queue;
    bool m_bStopped = false;
};

} // namespace Vocel
