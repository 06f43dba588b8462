// A sound answer's body on arbitrary bytes, as the sound reads it: the G.711 decoder fed in pieces of the
// size the first byte picks (the way a chunked or a raw body arrives), with the bytes between the pieces
// counted against the stream's budget as chunk framing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "orvex/CStreamBudget.h"
#include "vocel/CG711Codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize < 1)
        return 0;
    const size_t nPiece = 1 + pData[0];
    Vocel::CG711Codec codec(pData[0] & 1 ? Vocel::CG711Codec::Law_A : Vocel::CG711Codec::Law_Mu);
    Orvex::CStreamBudget budget;
    budget.OnHead();
    size_t nSamples = 0;
    for (size_t nPos = 1; nPos < nSize; nPos += nPiece) {
        const size_t nNow = nSize - nPos < nPiece ? nSize - nPos : nPiece;
        if (!budget.OnRead(reinterpret_cast<const char*>(pData + nPos), nNow))
            __builtin_trap(); // every piece is handed on, so the framing bound is never reached
        const std::vector<int16_t> vecSamples = codec.Decode(pData + nPos, nNow);
        budget.OnDelivered();
        nSamples += vecSamples.size();
    }
    if (nSamples != nSize - 1)
        __builtin_trap();
    return 0;
}
