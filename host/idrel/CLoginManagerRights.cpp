/*
 * Forwards the rights part of CLoginManager to its CMenuRightStore. The only logic added is the
 * change callback, which turns each detected change into an Event_RightsChanged notification on
 * the store's thread.
 */
#include "idrel/CLoginManager.h"

#include "idrel/CLoginParam.h"

namespace Idrel {

void CLoginManager::StartRights()
{
    m_menuRights.Start([this] { Notify(std::make_shared<CLoginParam>(CLoginParam::Event_RightsChanged, 0)); });
}

void CLoginManager::StopRights()
{
    m_menuRights.Stop();
}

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
