#pragma once
#include <deque>
#include <memory>
#include <mutex>

#include "vocel/CAudioDeviceThread.h"
#include "vocel/IAudioSink.h"

class QAudioOutput;
class QIODevice;

namespace Vocel {

// The machine's default speaker through Qt Multimedia. The output lives on a thread of its own, which
// feeds it from a buffer that Write fills (at most kMaxBufferedMs of sound; older sound is dropped).
class CQtAudioSink : public IAudioSink
{
public:
    static constexpr int kMaxBufferedMs = 1000;

    // Null when there is no Qt application or no output device that plays 16-bit mono at 8000 Hz.
    static std::unique_ptr<CQtAudioSink> Create();
    ~CQtAudioSink() override;
    CQtAudioSink(const CQtAudioSink&) = delete;
    CQtAudioSink& operator=(const CQtAudioSink&) = delete;

    void Write(const int16_t* pSamples, size_t nCount) override;

private:
    CQtAudioSink();
    bool Open();
    // On the output's thread.
    void Pump();

    CAudioDeviceThread m_deviceThread;
    QAudioOutput* m_pOutput = nullptr;
    QIODevice* m_pDevice = nullptr;
    std::mutex m_mutex;
    std::deque<int16_t> m_queue;
};

} // namespace Vocel
