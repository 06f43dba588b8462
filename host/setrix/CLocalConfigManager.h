#pragma once
#include <memory>
#include <string>

#include "setrix/CBaseConfig.h"
#include "setrix/CLocalConfigManagerExternal.h"

namespace Setrix {

// The client's local settings, kept under the working folder (LocalConfig.ini).
class CLocalConfigManager : public CLocalConfigManagerExternal
{
public:
    // strWorkDir empty: the current folder.
    explicit CLocalConfigManager(const std::string& strWorkDir = std::string());
    ~CLocalConfigManager() override;

    CBaseConfigExternal* GetBaseConfig() override;
    CBaseConfig* GetBaseConfigImpl() { return m_pBaseConfig.get(); }

private:
    std::unique_ptr<CBaseConfig> m_pBaseConfig;
};

} // namespace Setrix
