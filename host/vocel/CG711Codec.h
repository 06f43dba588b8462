#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vocel {

// G.711 (A-law or µ-law, 8 bits a sample) to and from 16-bit linear samples, through libavcodec's codecs.
// One object per stream and thread; not thread-safe.
class CG711Codec
{
public:
    enum Law
    {
        Law_A,
        Law_Mu
    };

    explicit CG711Codec(Law eLaw);
    ~CG711Codec();
    CG711Codec(const CG711Codec&) = delete;
    CG711Codec& operator=(const CG711Codec&) = delete;

    // false when the codecs could not be opened (the stream then cannot be played or sent).
    bool IsValid() const;
    // One linear sample per byte; empty on a codec failure.
    std::vector<int16_t> Decode(const uint8_t* pData, size_t nSize);
    // One byte per sample; empty on a codec failure.
    std::vector<uint8_t> Encode(const int16_t* pSamples, size_t nCount);

    // The talk service's audio type (2 A-law, 4 µ-law) of a law, and back; false for other types.
    static int AudioTypeOf(Law eLaw);
    static bool LawOf(int nAudioType, Law& eLaw);

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

} // namespace Vocel
