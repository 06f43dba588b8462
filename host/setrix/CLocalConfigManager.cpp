/*
 * Creates every local config from one working folder. The base config uses LocalConfig.ini; the
 * record, picture and video configs share one reader of Localcfg.ini. The getters hand out raw
 * pointers owned by the manager, valid as long as it lives.
 */
#include "setrix/CLocalConfigManager.h"

#include <QDir>

namespace Setrix {

CLocalConfigManager::CLocalConfigManager(const std::string& strWorkDir)
{
    const QString strFolder = strWorkDir.empty() ? QDir::currentPath() : QString::fromStdString(strWorkDir);
    m_pBaseConfig.reset(new CBaseConfig(QDir(strFolder).filePath("LocalConfig.ini").toStdString()));
    // Because the three configs share one reader, they also share its missing-file flag, so an
    // absent Localcfg.ini is logged once for all of them.
    auto pReader = std::make_shared<const CLocalcfgReader>(QDir(strFolder).filePath("Localcfg.ini").toStdString());
    m_pRecordConfig.reset(new CRecordConfig(pReader));
    m_pPicAccessConfig.reset(new CPicAccessConfig(pReader));
    m_pVideoConfig.reset(new CVideoConfig(pReader));
}

CLocalConfigManager::~CLocalConfigManager() = default;

CBaseConfigExternal* CLocalConfigManager::GetBaseConfig()
{
    return m_pBaseConfig.get();
}

CRecordConfigExternal* CLocalConfigManager::GetRecordConfig()
{
    return m_pRecordConfig.get();
}

CPicAccessConfigExternal* CLocalConfigManager::GetPicAccessConfig()
{
    return m_pPicAccessConfig.get();
}

CVideoConfigExternal* CLocalConfigManager::GetVideoConfig()
{
    return m_pVideoConfig.get();
}

} // namespace Setrix
