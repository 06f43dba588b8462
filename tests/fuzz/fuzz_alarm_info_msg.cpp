// Any text the event center could send as one alarm message: decoding must never crash or hang.
#include <cstddef>
#include <cstdint>

#include <QString>

#include "ui/QPyrandelDefine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QString strText = QString::fromUtf8(reinterpret_cast<const char*>(pData), static_cast<int>(nSize));
    const PyrandelUI::AlarmInfoMsg msg(strText);
    // The page keeps at most two pictures per alarm.
    if (msg.vecPicture.size() > 2)
        __builtin_trap();
    return 0;
}
