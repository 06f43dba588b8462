/*
 * Produces a deterministic test sound and measures its pitch. SampleAt gives one sample: a sine of
 * amplitude 6000, plus a decaying click over the first 40 samples of every 5600-sample step. Next
 * steps the instance's own index, so one source gives a continuous signal across calls. DominantHz
 * runs a Goertzel filter per 10 Hz bin over at most the last second of samples and returns the
 * strongest bin.
 */
#include "CSimToneSource.h"

#include <algorithm>
#include <cmath>

namespace PyrandelSim {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kToneAmplitude = 6000.0;
constexpr double kClickAmplitude = 14000.0;
constexpr int kClickSamples = 40; // 5 ms

} // namespace

CSimToneSource::CSimToneSource(double dToneHz)
    : m_dToneHz(dToneHz)
{
}

int16_t CSimToneSource::SampleAt(double dToneHz, unsigned long long nIndex)
{
    // Phase depends only on nIndex, so any sample can be computed without the ones before it.
    double dValue = kToneAmplitude * std::sin(2.0 * kPi * dToneHz * static_cast<double>(nIndex) / kSampleRate);
    const unsigned long long nInStep = nIndex % kStepEverySamples;
    // Example: nIndex 5601 gives nInStep 1, so decay 0.975 and an odd step, adding -13650.
    if (nInStep < kClickSamples) {
        // A short decaying burst that alternates in sign: the click of a heel on the floor.
        const double dDecay = 1.0 - static_cast<double>(nInStep) / kClickSamples;
        dValue += kClickAmplitude * dDecay * ((nInStep % 2) ? -1.0 : 1.0);
    }
    // Keeps the cast in range; -32768 is never produced.
    return static_cast<int16_t>(std::max(-32767.0, std::min(32767.0, dValue)));
}

std::vector<int16_t> CSimToneSource::Next(size_t nCount)
{
    std::vector<int16_t> vecSamples(nCount);
    for (int16_t& nSample : vecSamples)
        nSample = SampleAt(m_dToneHz, m_nIndex++);
    return vecSamples;
}

double CSimToneAnalyzer::DominantHz(const std::vector<int16_t>& vecSamples, int nSampleRate)
{
    // Only the newest nSampleRate samples are scanned; fewer than 64 gives 0.
    const size_t nCount = std::min(vecSamples.size(), static_cast<size_t>(nSampleRate));
    if (nCount < 64)
        return 0.0;
    const int16_t* pSamples = vecSamples.data() + (vecSamples.size() - nCount);
    double dBestHz = 0.0;
    double dBestPower = 0.0;
    // At 8000 Hz the bins run 100, 110 … 3940 Hz.
    for (int nHz = 100; nHz < nSampleRate / 2 - 50; nHz += 10) {
        const double dCoeff = 2.0 * std::cos(2.0 * kPi * nHz / nSampleRate);
        double dPrev = 0.0;
        double dPrev2 = 0.0;
        for (size_t i = 0; i < nCount; ++i) {
            const double dNow = pSamples[i] + dCoeff * dPrev - dPrev2;
            dPrev2 = dPrev;
            dPrev = dNow;
        }
        // Standard Goertzel power. The strict > keeps the lowest bin on ties, and all-zero input
        // stays at 0.0.
        const double dPower = dPrev * dPrev + dPrev2 * dPrev2 - dCoeff * dPrev * dPrev2;
        if (dPower > dBestPower) {
            dBestPower = dPower;
            dBestHz = nHz;
        }
    }
    return dBestHz;
}

} // namespace PyrandelSim
