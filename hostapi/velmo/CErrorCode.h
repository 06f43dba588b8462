#pragma once
#include <QString>

namespace Velmo {

class CErrorCode
{
public:
    // User-facing failure text: strText followed by the meaning of the host error code nCode
    // (bWithCode adds the number itself; bTranslate passes strText through tr).
    static QString GetErrorCodeInfo(const QString& strText, int nCode, bool bWithCode = true, bool bTranslate = false);
};

} // namespace Velmo
