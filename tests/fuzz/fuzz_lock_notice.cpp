// A live stream's JSON part read as the platform's lock notice, on arbitrary input: never an exception; a
// notice is only ever a JSON object whose "event" is "locked".
#include <cstddef>
#include <cstdint>
#include <string>

#include "lumora/CPreviewLock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    std::string strBy;
    const char* pText = reinterpret_cast<const char*>(pData);
    if (Lumora::CPreviewLock::IsLockedNotice(pText, nSize, strBy)
        && std::string(pText, nSize).find("locked") == std::string::npos)
        __builtin_trap();
    return 0;
}
