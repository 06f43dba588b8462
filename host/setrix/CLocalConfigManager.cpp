#include "setrix/CLocalConfigManager.h"

#include <QDir>

namespace Setrix {

CLocalConfigManager::CLocalConfigManager(const std::string& strWorkDir)
{
    const QString strFolder = strWorkDir.empty() ? QDir::currentPath() : QString::fromStdString(strWorkDir);
    m_pBaseConfig.reset(new CBaseConfig(QDir(strFolder).filePath("LocalConfig.ini").toStdString()));
}

CLocalConfigManager::~CLocalConfigManager() = default;

CBaseConfigExternal* CLocalConfigManager::GetBaseConfig()
{
    return m_pBaseConfig.get();
}

} // namespace Setrix
