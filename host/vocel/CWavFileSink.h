#pragma once
#include <cstdio>
#include <mutex>
#include <string>

#include "vocel/IAudioSink.h"

namespace Vocel {

// A speaker that is a WAV file (16-bit PCM, mono, 8000 Hz), for machines without a sound device. The file
// is started afresh when the sink is made, and its header is kept valid after every write, so the file
// can be read while the sound still plays.
class CWavFileSink : public IAudioSink
{
public:
    explicit CWavFileSink(std::string strPath);
    ~CWavFileSink() override;
    CWavFileSink(const CWavFileSink&) = delete;
    CWavFileSink& operator=(const CWavFileSink&) = delete;

    bool IsOpen() const { return m_pFile != nullptr; }
    void Write(const int16_t* pSamples, size_t nCount) override;

private:
    void WriteHeader();

    const std::string m_strPath;
    std::mutex m_mutex;
    FILE* m_pFile = nullptr;
    size_t m_nDataBytes = 0;
};

} // namespace Vocel
