#pragma once

#include <cstdint>

namespace PyrandelSim {

// G.711 A-law and µ-law of single samples (ITU-T G.711), the formats the simulated cameras speak.
class CSimG711
{
public:
    static uint8_t EncodeMu(int16_t nSample);
    static int16_t DecodeMu(uint8_t nCode);
    static uint8_t EncodeA(int16_t nSample);
    static int16_t DecodeA(uint8_t nCode);
};

} // namespace PyrandelSim
