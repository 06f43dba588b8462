#pragma once
#include <memory>

#include "idrel/CLoginManager.h"
#include "idrel/COperationLog.h"
#include "idrel/CUserManagerExternal.h"

namespace Orvex {
class CPlatformSession;
}

namespace Idrel {

// The logged-in user of a platform session; owns the session's login manager (and so its watchdog).
// All operations are thread-safe.
class CUserManager : public CUserManagerExternal
{
public:
    explicit CUserManager(std::shared_ptr<Orvex::CPlatformSession> pSession,
                          int nWatchdogIntervalMs = CLoginManager::kDefaultWatchdogIntervalMs);
    ~CUserManager() override;

    CLoginManagerExternal* GetLoginManager() override;
    CLoginManager* GetLoginManagerImpl() { return m_pLoginManager.get(); }
    // The session's id, which Orvex::CPlatformSession::Find resolves; 0 without a session.
    int GetUserSessionId() override;
    std::string GetUserID() override;
    std::string GetUserName() override;
    std::string GetRestToken() override;
    // COperationLog::Write (defined in CUserManagerLog.cpp).
    int UpdateExternalLog(const char* szText, int nType, const std::string& strModule) override;

    const std::shared_ptr<Orvex::CPlatformSession>& GetSession() const { return m_pSession; }

private:
    std::shared_ptr<Orvex::CPlatformSession> m_pSession;
    std::unique_ptr<CLoginManager> m_pLoginManager;
    COperationLog m_operationLog{m_pSession};
};

} // namespace Idrel
