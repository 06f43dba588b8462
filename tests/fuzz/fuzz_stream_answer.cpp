// What a media answer's head and error body go through, on arbitrary bytes: the byte budget that bounds the
// head, the chunk framing and the error body (fed in pieces of the size the first byte picks), the
// Content-Type values the stream's start is judged by, and the platform's code read from the error body's
// start with the bounded JSON reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kvl/CJsonReader.h"
#include "lumora/CMultipartParser.h"
#include "orvex/CStreamBudget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize < 1)
        return 0;
    const char* const pText = reinterpret_cast<const char*>(pData + 1);
    const size_t nText = nSize - 1;
    const size_t nPiece = 1 + pData[0];

    Orvex::CStreamBudget::Limits limits;
    limits.nMaxHeadBytes = 2048;
    limits.nMaxHeadLines = 20;
    limits.nMaxGapBytes = 1024;
    limits.nMaxErrorBody = 512;
    Orvex::CStreamBudget budget(limits);
    std::string strErrorBody;
    size_t nHeadRead = 0;
    for (size_t nPos = 0; nPos < nText; nPos += nPiece) {
        const size_t nNow = nText - nPos < nPiece ? nText - nPos : nPiece;
        if (!budget.OnRead(pText + nPos, nNow))
            break;
        if (!budget.InBody()) {
            nHeadRead += nNow;
            if (pText[nPos] == '\n')
                budget.OnHead();
        } else if (pText[nPos] == '{') {
            budget.OnDelivered();
            if (!budget.TakeErrorBody(strErrorBody, pText + nPos, nNow))
                break;
        }
    }
    // The bounds hold whatever came: no more head than allowed was taken, no more error body kept.
    if (nHeadRead > limits.nMaxHeadBytes + nPiece || strErrorBody.size() > limits.nMaxErrorBody)
        __builtin_trap();

    const std::string strValue(pText, nText < 256 ? nText : 256);
    Lumora::CMultipartParser::IsMixedReplace(strValue);
    Lumora::CMultipartParser::BoundaryOf(strValue);

    Json::Value value;
    const std::string strBody(pText, nText < limits.nMaxErrorBody ? nText : limits.nMaxErrorBody);
    if (kvl::CJsonReader::ParseObject(strBody, value, "a fuzzed error answer"))
        kvl::CJsonReader::IntOr(value, "code", 0);
    return 0;
}
