#pragma once
#include <cstddef>
#include <cstdint>

namespace Vocel {

// Where played sound goes: 16-bit linear mono samples at 8000 Hz. Write never blocks for long; a sink
// that falls behind drops the oldest sound. Thread-safe.
class IAudioSink
{
public:
    static constexpr int kSampleRate = 8000;
    virtual ~IAudioSink() = default;
    virtual void Write(const int16_t* pSamples, size_t nCount) = 0;
};

} // namespace Vocel
