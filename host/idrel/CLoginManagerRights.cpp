#include "idrel/CLoginManager.h"

namespace Idrel {

int CLoginManager::GetMenuRight(const std::string& strSubService, std::vector<MenuRight_t>& vecRight)
{
    return m_menuRights.GetMenuRight(strSubService, vecRight);
}

bool CLoginManager::GetMenuRightExist(const std::string& strRight)
{
    return m_menuRights.GetMenuRightExist(strRight);
}

int CLoginManager::QuerySubServiceExist(const std::string& strSubService)
{
    return m_menuRights.QuerySubServiceExist(strSubService);
}

} // namespace Idrel
