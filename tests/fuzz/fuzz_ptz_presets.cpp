// A channel's PTZ preset answers, as an answer body on arbitrary input: never an exception, and every preset
// kept has a number from 0.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mekan/CPtzPresetReader.h"
#include "orvex/PlatformReply.h"

using Mekan::CPtzPresetReader;
using Mekan::CruisePresetInfo_t;
using Mekan::PrePointInfoVec;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    Orvex::PlatformReply reply;
    reply.nHttpStatus = 200;
    reply.strBody.assign(reinterpret_cast<const char*>(pData), nSize);
    reply.ReadBody();
    CruisePresetInfo_t guard;
    PrePointInfoVec vecPreset;
    if (CPtzPresetReader::ReadList(reply.GetData(), guard, vecPreset)) {
        for (const CruisePresetInfo_t& preset : vecPreset) {
            if (preset.nNumber < 0)
                __builtin_trap();
        }
    } else if (!vecPreset.empty()) {
        __builtin_trap();
    }
    int nNumber = -1;
    if (CPtzPresetReader::ReadAdded(reply.GetData(), nNumber) && nNumber < 0)
        __builtin_trap();
    return 0;
}
