/*
 * Turns frame times into strictly increasing recording times that start at 0.
 */
#include "lumora/CRecordClock.h"

namespace Lumora {

int64_t CRecordClock::Next(unsigned long long nFrameTimeMs, long long nArrivalMs)
{
    int64_t nPts = 0;
    if (m_bStarted) {
        const int64_t nStep = static_cast<int64_t>(nFrameTimeMs) - static_cast<int64_t>(m_nLastFrameTimeMs);
        const int64_t nArrivalStep = nArrivalMs - m_nLastArrivalMs;
        // For example, if the last frame time was 1000 and this one is 1040, the gap is 40. If the
        // frame time goes back, the arrival gap is used instead, with at least 1.
        const int64_t nGap = nStep > 0 && nStep <= kMaxLeapMs ? nStep : nArrivalStep;
        nPts = m_nLastPtsMs + (nGap > 0 ? nGap : 1);
    }
    m_bStarted = true;
    m_nLastFrameTimeMs = nFrameTimeMs;
    m_nLastArrivalMs = nArrivalMs;
    m_nLastPtsMs = nPts;
    return nPts;
}

} // namespace Lumora
