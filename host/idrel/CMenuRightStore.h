#pragma once
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "idrel/CMenuRights.h"

namespace Orvex {
class CPlatformSession;
}

namespace Idrel {

// The logged-in user's rights (GET /videoService/accounts/rights), fetched on the first question and
// kept. While they are unknown every right counts as not held: a platform that cannot be asked grants
// nothing. A failed fetch is tried again by a later question once kRetryPause has passed, so a platform
// that is down does not make every question wait. Thread-safe; one fetch at a time.
class CMenuRightStore
{
public:
    static constexpr std::chrono::seconds kRetryPause{10};
    static constexpr int kFetchTimeoutMs = 5000;

    explicit CMenuRightStore(std::shared_ptr<Orvex::CPlatformSession> pSession);

    int GetMenuRight(const std::string& strSubService, std::vector<MenuRight_t>& vecRight);
    bool GetMenuRightExist(const std::string& strRight);
    int QuerySubServiceExist(const std::string& strSubService);
    // Fetches now (blocking); an Orvex::PlatformError, Platform_BadReply for an answer that is not rights.
    int Refresh();
    // The next question fetches again (after a new login).
    void Invalidate();

private:
    // One fetch; the caller holds m_mutexFetch.
    int Fetch();
    // The rights, fetched first when they are unknown and a fetch is due; false while unknown.
    bool Ensure(CMenuRights& rights);

    std::shared_ptr<Orvex::CPlatformSession> m_pSession;
    std::mutex m_mutexFetch; // one fetch at a time; questions during a fetch wait for it
    std::mutex m_mutex;      // guards the state below
    bool m_bKnown = false;
    bool m_bTried = false;
    std::chrono::steady_clock::time_point m_tpLastFailure;
    CMenuRights m_rights;
};

} // namespace Idrel
