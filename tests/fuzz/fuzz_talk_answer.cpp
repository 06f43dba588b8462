// The platform's answer to opening a talk session, as a body on arbitrary input (read as the platform session
// reads every answer, then as the talk service reads it): never an exception, and a start only succeeds with
// a session above 0.
#include <cstddef>
#include <cstdint>
#include <string>

#include "orvex/PlatformReply.h"
#include "vocel/CTalkSessionAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    Orvex::PlatformReply reply;
    reply.nHttpStatus = 200;
    reply.strBody.assign(reinterpret_cast<const char*>(pData), nSize);
    reply.ReadBody();
    int nSessionId = 0;
    long format[3] = {0, 0, 0};
    if (Vocel::CTalkSessionAnswer::Read(reply, nSessionId, format) == 0 && nSessionId <= 0)
        __builtin_trap();
    return 0;
}
