/*
 * Picks the session for a service call: the provider's when one is set, otherwise the session
 * whose id the announced user manager reports, looked up in the session registry.
 */
#include "orvex/CSessionLookup.h"

#include <utility>

#include "idrel/CUserManagerExternal.h"
#include "orvex/CPlatformSession.h"
#include "orvex/CServiceDirectory.h"

namespace Orvex {

void CSessionLookup::SetProvider(Provider fnProvider)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fnProvider = std::move(fnProvider);
}

std::shared_ptr<CPlatformSession> CSessionLookup::Find() const
{
    Provider fnProvider;
    {
        // The provider runs unlocked: it may take its own locks.
        std::lock_guard<std::mutex> lock(m_mutex);
        fnProvider = m_fnProvider;
    }
    return fnProvider ? fnProvider() : LoggedInUserSession();
}

std::shared_ptr<CPlatformSession> CSessionLookup::LoggedInUserSession()
{
    Idrel::CUserManagerExternal* pUserManager = CServiceDirectory::Instance().Get().pUserManager;
    // No user manager, or an id with no live session, gives null.
    return pUserManager ? CPlatformSession::Find(pUserManager->GetUserSessionId()) : nullptr;
}

} // namespace Orvex
