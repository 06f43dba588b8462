// A live answer's X-Fisheye header on arbitrary text: read or refused with a reason, never beyond its ranges.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lumora/CFisheyeHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::string strHeader(reinterpret_cast<const char*>(pData), nSize);
    Lumora::CPreviewParam::FisheyeInfo_t info;
    std::string strProblem;
    const bool bRead = Lumora::CFisheyeHeader::Parse(strHeader, info, strProblem);
    if (bRead != strProblem.empty())
        __builtin_trap();
    return 0;
}
