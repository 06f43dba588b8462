// Any answer of the alarm-plan service: decoding the linked recordings must never crash or hang.
#include <cstddef>
#include <cstdint>

#include <QString>

#include "ui/QPyrandelDefine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QString strText = QString::fromUtf8(reinterpret_cast<const char*>(pData), static_cast<int>(nSize));
    const PyrandelUI::LinkRecordInfoMsg record(strText);
    for (const PyrandelUI::LinkVideoInfo_t& link : record.vecLinkVideo) {
        if (link.nStreamType != 3) // plan recordings are always fetched as stream type 3
            __builtin_trap();
    }
    return 0;
}
