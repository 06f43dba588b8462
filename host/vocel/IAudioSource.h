#pragma once
#include <cstddef>
#include <cstdint>

namespace Vocel {

// Where the operator's sound comes from: 16-bit linear mono samples at 8000 Hz, in real time. One reader.
class IAudioSource
{
public:
    static constexpr int kSampleRate = 8000;
    virtual ~IAudioSource() = default;
    // Waits until nCount samples are there (at most about their duration plus nTimeoutMs) and copies
    // them; returns how many were copied (0: nothing came in time, or Stop() was called).
    virtual size_t Read(int16_t* pSamples, size_t nCount, int nTimeoutMs) = 0;
    // Wakes a waiting Read for good.
    virtual void Stop() = 0;
};

} // namespace Vocel
