#include "idrel/CMenuRightStore.h"

#include "kvl/HostLog.h"
#include "orvex/CPlatformSession.h"

namespace Idrel {

CMenuRightStore::CMenuRightStore(std::shared_ptr<Orvex::CPlatformSession> pSession)
    : m_pSession(std::move(pSession))
{
}

int CMenuRightStore::Refresh()
{
    std::lock_guard<std::mutex> lockFetch(m_mutexFetch);
    return Fetch();
}

int CMenuRightStore::Fetch()
{
    if (!m_pSession)
        return Orvex::Platform_NotLoggedIn;
    const Orvex::PlatformReply reply = m_pSession->Request("GET", "/videoService/accounts/rights", {}, std::string(),
                                                           true, kFetchTimeoutMs);
    CMenuRights rights;
    std::string strError;
    int nResult = Orvex::Platform_Ok;
    if (!reply.HasAnswer()) {
        nResult = reply.nError;
        strError = reply.strMessage;
    } else if (!reply.IsSuccess()) {
        nResult = Orvex::Platform_BadReply;
        strError = "HTTP " + std::to_string(reply.nHttpStatus) + ", code " + std::to_string(reply.GetApiCode());
    } else if (!rights.Parse(reply.GetData(), strError)) {
        nResult = Orvex::Platform_BadReply;
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    m_bTried = true;
    if (nResult != Orvex::Platform_Ok) {
        m_tpLastFailure = std::chrono::steady_clock::now();
        HOST_LOG_ERROR("the user's rights could not be read (%s: %s); rights count as not held until they can",
                       Orvex::PlatformErrorName(nResult), strError.c_str());
        return nResult;
    }
    m_rights = rights;
    m_bKnown = true;
    return nResult;
}

void CMenuRightStore::Invalidate()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bKnown = false;
    m_bTried = false;
}

bool CMenuRightStore::Ensure(CMenuRights& rights)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bKnown) {
            rights = m_rights;
            return true;
        }
    }
    {
        // Questions that arrive during a fetch wait for it and use its outcome instead of fetching again.
        std::lock_guard<std::mutex> lockFetch(m_mutexFetch);
        bool bDue = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            bDue = !m_bKnown && (!m_bTried || std::chrono::steady_clock::now() - m_tpLastFailure >= kRetryPause);
        }
        if (bDue)
            Fetch();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    rights = m_rights;
    return m_bKnown;
}

int CMenuRightStore::GetMenuRight(const std::string& strSubService, std::vector<MenuRight_t>& vecRight)
{
    vecRight.clear();
    CMenuRights rights;
    return Ensure(rights) && rights.GetMenuRight(strSubService, vecRight) ? 0 : -1;
}

bool CMenuRightStore::GetMenuRightExist(const std::string& strRight)
{
    CMenuRights rights;
    return Ensure(rights) && rights.HasRight(strRight);
}

int CMenuRightStore::QuerySubServiceExist(const std::string& strSubService)
{
    CMenuRights rights;
    return Ensure(rights) && rights.HasSubService(strSubService) ? 0 : -1;
}

} // namespace Idrel
