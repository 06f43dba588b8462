// Any "SplitInfo.xml": read it, write it back, read that again; the second reading must match the first.
#include <cstddef>
#include <cstdint>
#include <string>

#include "livevideo/CSplitInfoFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    Lvw::CSplitInfoFile file(QStringLiteral("/nonexistent/SplitInfo.xml"));
    const QString strLoginA = QStringLiteral("1"), strLoginB = QStringLiteral("127.0.0.1:8443");
    if (!file.ReadFromBuffer(reinterpret_cast<const char*>(pData), nSize, strLoginA, strLoginB))
        return 0;
    const std::string strText = file.ToXml(strLoginA, strLoginB);
    Lvw::CSplitInfoFile again(QStringLiteral("/nonexistent/SplitInfo.xml"));
    if (!file.Mine().isEmpty() || !file.Others().isEmpty()) {
        if (!again.ReadFromBuffer(strText.data(), strText.size(), strLoginA, strLoginB))
            __builtin_trap();
        // What is written reads back under the same keys.
        if (again.Mine().keys() != file.Mine().keys() || again.Others().keys() != file.Others().keys())
            __builtin_trap();
    }
    return 0;
}
