#pragma once
#include <memory>
#include <string>

#include "setrix/CBaseConfig.h"
#include "setrix/CLocalConfigManagerExternal.h"
#include "setrix/CPicAccessConfig.h"
#include "setrix/CRecordConfig.h"
#include "setrix/CVideoConfig.h"

namespace Setrix {

// The client's local settings under the working folder: the base settings (LocalConfig.ini, written by
// the client) and the record and snapshot settings (Localcfg.ini, the file the operator edits, read
// again when it changes).
class CLocalConfigManager : public CLocalConfigManagerExternal
{
public:
    // strWorkDir empty: the current folder.
    explicit CLocalConfigManager(const std::string& strWorkDir = std::string());
    ~CLocalConfigManager() override;

    CBaseConfigExternal* GetBaseConfig() override;
    CBaseConfig* GetBaseConfigImpl() { return m_pBaseConfig.get(); }
    CRecordConfigExternal* GetRecordConfig() override;
    CPicAccessConfigExternal* GetPicAccessConfig() override;
    CVideoConfigExternal* GetVideoConfig() override;

private:
    std::unique_ptr<CBaseConfig> m_pBaseConfig;
    std::unique_ptr<CRecordConfig> m_pRecordConfig;
    std::unique_ptr<CPicAccessConfig> m_pPicAccessConfig;
    std::unique_ptr<CVideoConfig> m_pVideoConfig;
};

} // namespace Setrix
