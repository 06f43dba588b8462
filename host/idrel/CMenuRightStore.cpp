/*
 * Keeps the user's rights behind m_mutex, while fetches run one at a time under m_mutexFetch. A
 * once-a-second tick uses m_bKnown and m_tpLastFetch to decide whether a fetch is due; Start and
 * RefreshLater post one directly. Each fetch stamps the time whether it succeeds or not and
 * replaces the rights only on success. It calls the change callback only when it ran on the
 * store's thread.
 */
#include "idrel/CMenuRightStore.h"

#include "kvl/HostLog.h"
#include "orvex/CPlatformSession.h"

namespace Idrel {

namespace {
// How often the store's thread looks whether a fetch is due: the retry pause, the refresh period and the
// pause of a failure are all whole multiples of it.
constexpr int kTickMs = 1000;
} // namespace

CMenuRightStore::CMenuRightStore(std::shared_ptr<Orvex::CPlatformSession> pSession)
    : m_pSession(std::move(pSession))
    , m_thread("idrel-rights")
{
}

CMenuRightStore::~CMenuRightStore()
{
    Stop();
}

void CMenuRightStore::Start(std::function<void()> fnChanged)
{
    // A second Start while running keeps the first callback; Stop must come first.
    if (m_thread.IsRunning())
        return;
    m_fnChanged = std::move(fnChanged);
    m_cancel.Reset();
    m_thread.SetPeriodic(kTickMs, [this] { OnTick(); });
    m_thread.Start();
    // Posted so the login's fetch does not wait for a tick to find it due.
    m_thread.Post([this] { Refresh(); });
}

void CMenuRightStore::Stop()
{
    m_cancel.Cancel();
    m_thread.Stop();
}

void CMenuRightStore::RefreshLater()
{
    m_thread.Post([this] { Refresh(); });
}

void CMenuRightStore::OnTick()
{
    bool bDue = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto elapsed = std::chrono::steady_clock::now() - m_tpLastFetch;
        // Worked case: after a failed fetch at t, the ticks at t+1s to t+9s find elapsed below
        // kRetryPause and the one at t+10s fetches; once the rights are known, the gap is
        // kRefreshPeriod.
        bDue = m_bKnown ? elapsed >= kRefreshPeriod : elapsed >= kRetryPause;
    }
    if (bDue)
        Refresh();
}

int CMenuRightStore::Refresh()
{
    // Held across the whole request, so a Refresh on another thread waits for the running fetch
    // instead of starting a second one.
    std::lock_guard<std::mutex> lockFetch(m_mutexFetch);
    if (!m_pSession)
        return Orvex::Platform_NotLoggedIn;
    // Only a fetch on the store's thread can be cut by Stop; one on a caller's thread runs until
    // kFetchTimeoutMs.
    const Orvex::CCancelFlag* pCancel = m_thread.IsCurrentThread() ? &m_cancel : nullptr;
    const Orvex::PlatformReply reply = m_pSession->Request("GET", "/videoService/accounts/rights", {}, std::string(),
                                                           true, kFetchTimeoutMs, pCancel);
    if (pCancel != nullptr && pCancel->IsCancelled())
        return Orvex::Platform_NoAnswer; // stopping: a cut exchange says nothing about the rights
    CMenuRights rights;
    std::string strError;
    int nResult = Orvex::Platform_Ok;
    // Three failures, one result each: no answer keeps the transport error, while a non-success
    // answer and an unparsable body both become Platform_BadReply.
    if (!reply.HasAnswer()) {
        nResult = reply.nError;
        strError = reply.strMessage;
    } else if (!reply.IsSuccess()) {
        nResult = Orvex::Platform_BadReply;
        strError = "HTTP " + std::to_string(reply.nHttpStatus) + ", code " + std::to_string(reply.GetApiCode());
    } else if (!rights.Parse(reply.GetData(), strError)) {
        nResult = Orvex::Platform_BadReply;
    }

    bool bChanged = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stamped on failure too, so the retry pause counts from this attempt and the tick asks a
        // failing platform at most once per kRetryPause.
        m_tpLastFetch = std::chrono::steady_clock::now();
        if (nResult != Orvex::Platform_Ok) {
            // Rights once known stay: a platform that fails one answer has not taken them away.
            HOST_LOG_ERROR("the user's rights could not be read (%s: %s); %s", Orvex::PlatformErrorName(nResult),
                           strError.c_str(),
                           m_bKnown ? "the rights read before stay" : "rights count as not held until they can");
            return nResult;
        }
        // The first success counts as a change even when it grants nothing, so the callback
        // reports the first rights.
        bChanged = !m_bKnown || !m_rights.SameAs(rights);
        m_rights = rights;
        m_bKnown = true;
    }
    // Called outside m_mutex so the callback can ask the store's questions without deadlock;
    // fetches on a caller's thread never call it.
    if (bChanged && m_fnChanged && m_thread.IsCurrentThread())
        m_fnChanged();
    return nResult;
}

void CMenuRightStore::Invalidate()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bKnown = false;
    // The stamp is reset as well, so the next tick measures elapsed from the clock's epoch instead
    // of from the last fetch.
    m_tpLastFetch = std::chrono::steady_clock::time_point();
}

bool CMenuRightStore::IsKnown() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bKnown;
}

bool CMenuRightStore::Known(CMenuRights& rights) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // rights is left as it was while unknown.
    if (m_bKnown)
        rights = m_rights;
    return m_bKnown;
}

int CMenuRightStore::GetMenuRight(const std::string& strSubService, std::vector<MenuRight_t>& vecRight) const
{
    vecRight.clear();
    CMenuRights rights;
    // -1 while unknown and for a sub-service the rights do not name; 0 with an empty vector when
    // the sub-service is named but has no menu rights.
    return Known(rights) && rights.GetMenuRight(strSubService, vecRight) ? 0 : -1;
}

bool CMenuRightStore::GetMenuRightExist(const std::string& strRight) const
{
    CMenuRights rights;
    return Known(rights) && rights.HasRight(strRight);
}

int CMenuRightStore::QuerySubServiceExist(const std::string& strSubService) const
{
    CMenuRights rights;
    return Known(rights) && rights.HasSubService(strSubService) ? 0 : -1;
}

} // namespace Idrel
