#pragma once
#include <atomic>
#include <memory>
#include <mutex>

#include "idrel/CLoginManagerExternal.h"
#include "idrel/CMenuRightStore.h"
#include "orvex/CExchangeWatch.h"
#include "orvex/CObservableService.h"
#include "orvex/CServiceThread.h"

namespace Orvex {
class CPlatformSession;
}

namespace Idrel {

// The login state of a platform session, kept honest by a watchdog thread: every interval it makes a
// cheap authorised request (the device tree). A transport failure, or a token the platform rejects and
// that cannot be renewed with the kept credentials, means the connection is lost; any other answer means
// it is there. Observers get CLoginParam(Event_Disconnect, reason) once when it is lost and
// CLoginParam(Event_Reconnect, 0) once when it returns, both on the watchdog thread.
class CLoginManager : public Orvex::CObservableService<CLoginManagerExternal>
{
public:
    static constexpr int kDefaultWatchdogIntervalMs = 5000;

    explicit CLoginManager(std::shared_ptr<Orvex::CPlatformSession> pSession,
                           int nWatchdogIntervalMs = kDefaultWatchdogIntervalMs);
    // Stops and joins the watchdog.
    ~CLoginManager() override;

    // StopWatchdog() (and the destructor) cancel the watchdog's exchange in flight, so a platform that
    // answers slowly or never cannot hold them: they return within a fraction of a second.

    void StartWatchdog();
    void StopWatchdog();
    // Takes effect for the next check.
    void SetWatchdogInterval(int nMs);
    int GetWatchdogInterval() const { return m_nWatchdogIntervalMs; }
    // One check on the calling thread (the watchdog runs the same); returns whether the platform is there.
    bool CheckConnection();

    std::string GetPictureUrl() override;
    int GetLoginInfo(LoginInfo& info) override;
    bool IsConnected() override;

    // The user's rights (CMenuRightStore; defined in CLoginManagerRights.cpp). StartRights fetches them ahead
    // on the store's thread (the login) and keeps them; a reconnection or a renewed token fetches them
    // again. Observers get CLoginParam(Event_RightsChanged, 0) on the store's thread whenever fetched
    // rights differ from those kept (the first rights included). The questions never wait on the platform:
    // while the rights are unknown every right counts as not held. StopRights (and the destructor) cut a
    // fetch in flight and join the store's thread.
    void StartRights();
    void StopRights();
    bool AreRightsKnown() const { return m_menuRights.IsKnown(); }
    int GetMenuRight(const std::string& strSubService, std::vector<MenuRight_t>& vecRight) override;
    bool GetMenuRightExist(const std::string& strRight) override;
    int QuerySubServiceExist(const std::string& strSubService) override;

private:
    void SetConnected(bool bConnected, int nReason, const std::string& strMessage);

    std::shared_ptr<Orvex::CPlatformSession> m_pSession;
    std::atomic<int> m_nWatchdogIntervalMs;
    std::mutex m_mutexCheck; // one check at a time, so transitions are reported in order, once
    std::atomic<bool> m_bConnected{true};
    Orvex::CCancelFlag m_cancelWatchdog; // ends the watchdog's exchange in flight when it stops
    Orvex::CServiceThread m_watchdog;
    CMenuRightStore m_menuRights{m_pSession};
};

} // namespace Idrel
