#pragma once
#include <cstdint>

namespace Lumora {

// Times of a recording's pictures in milliseconds from its first picture, taken from the platform's
// frame times: strictly increasing whatever the stream says. A frame time that goes back, repeats, or
// leaps more than kMaxLeapMs ahead (the platform's clock was set) continues the recording's time by
// the gap between the pictures' arrivals instead (at least 1 ms).
class CRecordClock
{
public:
    static constexpr int64_t kMaxLeapMs = 10000;

    // The time of the next picture.
    int64_t Next(unsigned long long nFrameTimeMs, long long nArrivalMs);
    bool HasStarted() const { return m_bStarted; }

private:
    bool m_bStarted = false;
    unsigned long long m_nLastFrameTimeMs = 0;
    long long m_nLastArrivalMs = 0;
    int64_t m_nLastPtsMs = 0;
};

} // namespace Lumora
