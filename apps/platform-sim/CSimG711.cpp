/*
 * Converts single 16-bit PCM samples to and from 8-bit G.711 µ-law and A-law codes through static
 * functions that share no state. µ-law clips and biases the magnitude, takes its segment from
 * SegmentOf and four mantissa bits, then inverts the byte. A-law works on the sample shifted to 13
 * bits and XORs a mask chosen by the sign.
 */
#include "CSimG711.h"

namespace PyrandelSim {

namespace {

constexpr int kMuBias = 0x84;
constexpr int kMuClip = 32635;

// The µ-law segment of a biased magnitude: the position of its highest bit above bit 7.
int SegmentOf(int nValue)
{
    int nSegment = 0;
    for (nValue >>= 8; nValue > 0 && nSegment < 7; nValue >>= 1)
        ++nSegment;
    return nSegment;
}

} // namespace

uint8_t CSimG711::EncodeMu(int16_t nSample)
{
    int nValue = nSample;
    const int nSign = nValue < 0 ? 0x80 : 0;
    if (nValue < 0)
        nValue = -nValue;
    if (nValue > kMuClip)
        nValue = kMuClip;
    nValue += kMuBias;
    const int nSegment = SegmentOf(nValue);
    const int nMantissa = (nValue >> (nSegment + 3)) & 0x0F;
    // Example: 1000 biases to 1132, segment 3, mantissa (1132 >> 6) & 15 = 1, so the code is ~0x31
    // = 0xCE; DecodeMu(0xCE) gives (8 + 132) << 3 - 132 = 988.
    return static_cast<uint8_t>(~(nSign | (nSegment << 4) | nMantissa));
}

int16_t CSimG711::DecodeMu(uint8_t nCode)
{
    const int nValue = ~nCode & 0xFF;
    const int nSegment = (nValue >> 4) & 0x07;
    const int nMagnitude = (((nValue & 0x0F) << 3) + kMuBias) << nSegment;
    return static_cast<int16_t>((nValue & 0x80) ? kMuBias - nMagnitude : nMagnitude - kMuBias);
}

uint8_t CSimG711::EncodeA(int16_t nSample)
{
    int nValue = nSample >> 3; // 13-bit range
    int nMask = 0xD5;
    if (nValue < 0) {
        nMask = 0x55;
        // Negatives take -v - 1, so -32768 >> 3 = -4096 maps to 4095, just inside the clip.
        nValue = -nValue - 1;
    }
    if (nValue > 0xFFF)
        nValue = 0xFFF;
    int nCode = 0;
    if (nValue < 32) {
        nCode = nValue >> 1;
    } else {
        int nSegment = 1;
        for (int n = nValue >> 5; n > 1 && nSegment < 7; n >>= 1)
            ++nSegment;
        // Example: 1000 becomes 125, segment 2, code 0x2F, sent as 0x2F ^ 0xD5 = 0xFA;
        // DecodeA(0xFA) gives (248 + 256) << 1 = 1008.
        nCode = (nSegment << 4) | ((nValue >> nSegment) & 0x0F);
    }
    return static_cast<uint8_t>(nCode ^ nMask);
}

int16_t CSimG711::DecodeA(uint8_t nCode)
{
    const int nValue = nCode ^ 0x55;
    const int nSegment = (nValue >> 4) & 0x07;
    int nMagnitude = ((nValue & 0x0F) << 4) + 8;
    if (nSegment != 0)
        nMagnitude = (nMagnitude + 0x100) << (nSegment - 1);
    return static_cast<int16_t>((nValue & 0x80) ? nMagnitude : -nMagnitude);
}

} // namespace PyrandelSim
