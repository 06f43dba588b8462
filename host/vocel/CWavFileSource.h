#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "vocel/IAudioSource.h"

namespace Vocel {

// A microphone that is a WAV file (16-bit PCM, mono, 8000 Hz), for machines without a sound device: the
// file's sound is given out in real time, from the start again when it ends.
class CWavFileSource : public IAudioSource
{
public:
    explicit CWavFileSource(const std::string& strPath);

    // false when the file could not be read or is not 16-bit mono PCM at 8000 Hz (logged).
    bool IsOpen() const { return !m_vecSamples.empty(); }
    size_t Read(int16_t* pSamples, size_t nCount, int nTimeoutMs) override;
    void Stop() override;

    // The samples of a WAV file of that form; false (with the reason) otherwise.
    static bool Load(const std::string& strPath, std::vector<int16_t>& vecSamples, std::string& strError);

private:
    std::vector<int16_t> m_vecSamples;
    size_t m_nPos = 0;
    std::chrono::steady_clock::time_point m_tStart;
    unsigned long long m_nGiven = 0;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_bStopped = false;
};

} // namespace Vocel
