/*
 * Exposes the logged-in user of one platform session. Each getter asks the shared session and
 * returns 0 or an empty string when none was given. The login manager is built from the same
 * session and watchdog interval and lives as long as this object.
 */
#include "idrel/CUserManager.h"

#include "orvex/CPlatformSession.h"

namespace Idrel {

CUserManager::CUserManager(std::shared_ptr<Orvex::CPlatformSession> pSession, int nWatchdogIntervalMs)
    : m_pSession(std::move(pSession))
    , m_pLoginManager(new CLoginManager(m_pSession, nWatchdogIntervalMs))
{
}

CUserManager::~CUserManager()
{
    // The watchdog uses the session: stop it while everything it touches still exists.
    m_pLoginManager->StopWatchdog();
}

CLoginManagerExternal* CUserManager::GetLoginManager()
{
    return m_pLoginManager.get();
}

int CUserManager::GetUserSessionId()
{
    // Every getter checks the session pointer, since the constructor accepts an empty one.
    return m_pSession ? m_pSession->GetSessionId() : 0;
}

std::string CUserManager::GetUserID()
{
    return m_pSession ? m_pSession->GetUserId() : std::string();
}

std::string CUserManager::GetUserName()
{
    return m_pSession ? m_pSession->GetUserName() : std::string();
}

std::string CUserManager::GetRestToken()
{
    return m_pSession ? m_pSession->GetToken() : std::string();
}

} // namespace Idrel
