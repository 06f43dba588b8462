#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "idrel/CMenuRights.h"
#include "orvex/CExchangeWatch.h"
#include "orvex/CServiceThread.h"

namespace Orvex {
class CPlatformSession;
}

namespace Idrel {

// The logged-in user's rights (GET /videoService/accounts/rights), fetched ahead on a thread of the store's
// own and kept, so that a question never waits on the platform: the menu and the live window ask on the GUI
// thread, and a platform that does not answer must not freeze them.
//
// Start() fetches at once (the login); a failed fetch is tried again every kRetryPause, and rights that are
// known are fetched again every kRefreshPeriod and whenever RefreshLater() asks (a reconnection, a renewed
// token), so rights an administrator changes reach the client. While the rights are unknown every right
// counts as not held: a platform that cannot be asked grants nothing.
//
// Threads: the questions, IsKnown, RefreshLater and Invalidate from any thread, without blocking on the
// platform. The change callback runs on the store's thread whenever a fetch brings rights that differ from
// those kept (the first rights included). Refresh() fetches on the calling thread (tests, tools); one fetch
// runs at a time. Stop() (and the destructor) cut a fetch in flight and join the thread.
class CMenuRightStore
{
public:
    static constexpr std::chrono::seconds kRetryPause{10};
    static constexpr std::chrono::seconds kRefreshPeriod{300};
    static constexpr int kFetchTimeoutMs = 5000;

    explicit CMenuRightStore(std::shared_ptr<Orvex::CPlatformSession> pSession);
    ~CMenuRightStore();
    CMenuRightStore(const CMenuRightStore&) = delete;
    CMenuRightStore& operator=(const CMenuRightStore&) = delete;

    // Starts the store's thread with a fetch; fnChanged may be empty. Once only until Stop().
    void Start(std::function<void()> fnChanged);
    void Stop();
    // A fetch on the store's thread soon; nothing when the thread does not run.
    void RefreshLater();

    int GetMenuRight(const std::string& strSubService, std::vector<MenuRight_t>& vecRight) const;
    bool GetMenuRightExist(const std::string& strRight) const;
    int QuerySubServiceExist(const std::string& strSubService) const;
    bool IsKnown() const;
    // Fetches now (blocking); an Orvex::PlatformError, Platform_BadReply for an answer that is not rights.
    int Refresh();
    // The rights count as unknown until the next fetch succeeds.
    void Invalidate();

private:
    // The periodic task: a fetch when one is due.
    void OnTick();
    // The rights when known; false while unknown.
    bool Known(CMenuRights& rights) const;

    std::shared_ptr<Orvex::CPlatformSession> m_pSession;
    std::mutex m_mutexFetch;    // one fetch at a time
    mutable std::mutex m_mutex; // guards the state below
    bool m_bKnown = false;
    std::chrono::steady_clock::time_point m_tpLastFetch;
    CMenuRights m_rights;
    std::function<void()> m_fnChanged; // set before the thread starts, read on it
    Orvex::CCancelFlag m_cancel;       // cuts the fetch in flight when the store stops
    Orvex::CServiceThread m_thread;
};

} // namespace Idrel
