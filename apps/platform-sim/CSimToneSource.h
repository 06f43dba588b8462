#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace PyrandelSim {

// The sound a simulated camera hears: a steady tone with the click of a footstep now and then, as
// 16-bit samples at 8000 Hz. Deterministic: the same sample index always gives the same sample.
class CSimToneSource
{
public:
    static constexpr int kSampleRate = 8000;
    static constexpr double kChannelToneHz = 600.0; // a channel's live sound
    static constexpr double kDeviceToneHz = 800.0;  // what a device says back in a talk
    static constexpr int kStepEverySamples = 5600;  // a footstep every 0.7 s

    explicit CSimToneSource(double dToneHz);

    // The next nCount samples.
    std::vector<int16_t> Next(size_t nCount);
    static int16_t SampleAt(double dToneHz, unsigned long long nIndex);

private:
    const double m_dToneHz;
    unsigned long long m_nIndex = 0;
};

// The loudest frequency of a stretch of sound: a Goertzel scan in 10 Hz steps from 100 to 3900 Hz over
// at most the last second.
class CSimToneAnalyzer
{
public:
    static double DominantHz(const std::vector<int16_t>& vecSamples, int nSampleRate = CSimToneSource::kSampleRate);
};

} // namespace PyrandelSim
