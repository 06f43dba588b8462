#pragma once
#include <string>

namespace Orvex {
class IObserver;
}

namespace Setrix {

struct BaseSettingInfo
{
    int nLanguage = 0;
    bool bAutoLogin = false;
    std::string strSkin = "default";
};

// Base settings of the client; observers receive CGeneralConfigParam (business 13).
class CBaseConfigExternal
{
public:
    virtual ~CBaseConfigExternal() = default;
    virtual bool RegisterObserver(Orvex::IObserver* pObserver) = 0;
    virtual bool UnRegisterObserver(Orvex::IObserver* pObserver) = 0;
    // 0 on success.
    virtual int GetBaseSettingInfo(BaseSettingInfo& info) = 0;
};

} // namespace Setrix
