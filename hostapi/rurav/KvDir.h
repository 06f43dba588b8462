#pragma once
#include <QString>

namespace RuRAV {

class KvDir
{
public:
    // The client's working folder (where it keeps Localcfg.ini, pictures and logs), without trailing slash.
    static QString GetCurrentPath();
};

} // namespace RuRAV
