// The user's rights, as the platform's answer body on arbitrary input: never an exception (the page reads them
// on the GUI thread), and questions about them are answered.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "idrel/CMenuRights.h"
#include "orvex/PlatformReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    Orvex::PlatformReply reply;
    reply.nHttpStatus = 200;
    reply.strBody.assign(reinterpret_cast<const char*>(pData), nSize);
    reply.ReadBody();
    Idrel::CMenuRights rights;
    std::string strError;
    if (!rights.Parse(reply.GetData(), strError) && strError.empty())
        __builtin_trap(); // a refusal always says why
    std::vector<Idrel::MenuRight_t> vecRight;
    rights.GetMenuRight("vsl", vecRight);
    rights.HasRight("vsl_002005");
    rights.HasSubService("tz");
    return 0;
}
