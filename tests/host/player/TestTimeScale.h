#pragma once
#include <cstdlib>

namespace PyrandelTest {

// The factor by which the player and live-window tests stretch the limits after which a stream counts as
// unanswered or stalled, and their waits for those verdicts. Under the sanitizers every picture costs
// several times more, and a loaded two-core machine adds to it: a healthy stream must not time out there.
// The build sets PYRANDEL_TEST_SANITIZED for sanitizer builds (factor 4, else 1); the environment variable
// PYRANDEL_TEST_TIME_SCALE (1 to 20) overrides it at run time.
inline int TimeScale()
{
#ifdef PYRANDEL_TEST_SANITIZED
    int nScale = 4;
#else
    int nScale = 1;
#endif
    if (const char* szScale = std::getenv("PYRANDEL_TEST_TIME_SCALE")) {
        const int nEnv = std::atoi(szScale);
        if (nEnv >= 1 && nEnv <= 20)
            nScale = nEnv;
    }
    return nScale;
}

inline int ScaledMs(int nMs)
{
    return nMs * TimeScale();
}

} // namespace PyrandelTest
