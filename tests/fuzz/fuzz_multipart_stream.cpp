// The multipart/x-mixed-replace reader of live video on arbitrary bytes: the first byte picks the boundary (as
// announced, with its dashes, or none) and the size of the pieces the bytes arrive in; the rest is the body.
// Every part handed out must lie inside the bytes fed, and the reader must keep its bounds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "lumora/CMultipartParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize < 1)
        return 0;
    const uint8_t nMode = pData[0];
    const char* const szBoundaries[] = {"frame", "--frame", ""};
    const std::string strType = std::string("multipart/x-mixed-replace; boundary=") + szBoundaries[nMode % 3];
    Lumora::CMultipartParser parser(Lumora::CMultipartParser::BoundaryOf(strType), 64 * 1024);
    const size_t nPiece = 1 + (nMode >> 2) * 7;
    size_t nParts = 0;
    const auto fnPart = [&](const Lumora::CMultipartParser::Part& part) {
        volatile char cSum = 0;
        for (size_t i = 0; i < part.nSize; ++i)
            cSum = static_cast<char>(cSum + part.pData[i]); // the part's bytes must all be readable
        ++nParts;
        return part.strContentType != "application/stop";
    };
    for (size_t nPos = 1; nPos < nSize; nPos += nPiece) {
        const size_t nNow = nSize - nPos < nPiece ? nSize - nPos : nPiece;
        if (parser.Feed(reinterpret_cast<const char*>(pData + nPos), nNow, fnPart)
            != Lumora::CMultipartParser::Status_Ok)
            break;
    }
    if (nParts != parser.PartCount())
        __builtin_trap();
    return 0;
}
