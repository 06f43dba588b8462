/*
 * Implements the login watchdog. A periodic task on m_watchdog probes the platform, renews a
 * rejected token once, and turns the outcome into connected or lost. SetConnected reports only
 * changes of the atomic flag, and a reconnection also asks the rights store for a fresh fetch. The
 * watchdog's cancel flag is reset on each start and cancelled on each stop, so a stopping thread
 * abandons its request.
 */
#include "idrel/CLoginManager.h"

#include "idrel/CLoginParam.h"
#include "kvl/HostLog.h"
#include "orvex/CPlatformSession.h"

namespace Idrel {

namespace {
// A request every authorised user may make and the platform answers quickly.
const char* const kProbePath = "/videoService/devices/tree";
} // namespace

CLoginManager::CLoginManager(std::shared_ptr<Orvex::CPlatformSession> pSession, int nWatchdogIntervalMs)
    : m_pSession(std::move(pSession))
    , m_nWatchdogIntervalMs(nWatchdogIntervalMs > 0 ? nWatchdogIntervalMs : kDefaultWatchdogIntervalMs)
    , m_bConnected(m_pSession && m_pSession->IsLoggedIn())
    , m_watchdog("idrel-watchdog")
{
}

CLoginManager::~CLoginManager()
{
    StopWatchdog();
    // Before the observers go: the store's thread notifies them.
    StopRights();
}

void CLoginManager::StartWatchdog()
{
    // Reset before the thread starts: a flag left cancelled by an earlier StopWatchdog would cut
    // every probe at once.
    m_cancelWatchdog.Reset();
    m_watchdog.SetPeriodic(m_nWatchdogIntervalMs, [this] { CheckConnection(); });
    m_watchdog.Start();
}

void CLoginManager::StopWatchdog()
{
    m_cancelWatchdog.Cancel();
    m_watchdog.Stop();
}

void CLoginManager::SetWatchdogInterval(int nMs)
{
    // Zero or negative is ignored and the previous interval stays; a running watchdog gets its
    // period replaced, and a stopped one uses the value at the next StartWatchdog.
    if (nMs <= 0)
        return;
    m_nWatchdogIntervalMs = nMs;
    if (m_watchdog.IsRunning())
        m_watchdog.SetPeriodic(nMs, [this] { CheckConnection(); });
}

bool CLoginManager::CheckConnection()
{
    if (!m_pSession)
        return false;
    std::lock_guard<std::mutex> lock(m_mutexCheck);

    // Only the watchdog's own probe can be cancelled; a check called from another thread runs
    // uncancellable, so StopWatchdog cannot cut it.
    const Orvex::CCancelFlag* pCancel = m_watchdog.IsCurrentThread() ? &m_cancelWatchdog : nullptr;
    Orvex::PlatformReply reply = m_pSession->Request("GET", kProbePath, {}, std::string(), true, 0, pCancel);
    int nReason = reply.nError;
    std::string strMessage = reply.strMessage;
    if (reply.HasAnswer() && reply.nHttpStatus == 401) {
        // The platform forgot our token (it restarted, or the token expired): renew it once.
        nReason = m_pSession->Reauthorize(&strMessage, pCancel);
        if (nReason == Orvex::Platform_Ok) {
            HOST_LOG_INFO("platform token renewed for %s", m_pSession->GetServer().c_str());
            // A new login may come with other rights.
            m_menuRights.RefreshLater();
            reply = m_pSession->Request("GET", kProbePath, {}, std::string(), true, 0, pCancel);
            nReason = reply.nError;
            strMessage = reply.strMessage;
            // A second 401 after a successful renewal becomes Platform_NotLoggedIn, so the
            // connection counts as lost.
            if (reply.HasAnswer() && reply.nHttpStatus == 401) {
                nReason = Orvex::Platform_NotLoggedIn;
                strMessage = "the platform rejects the renewed token";
            }
        }
    }
    if (pCancel != nullptr && pCancel->IsCancelled())
        return m_bConnected; // stopping: a cut exchange says nothing about the platform
    const bool bConnected = nReason == Orvex::Platform_Ok;
    SetConnected(bConnected, nReason, strMessage);
    return bConnected;
}

void CLoginManager::SetConnected(bool bConnected, int nReason, const std::string& strMessage)
{
    // exchange stores the new state and returns the old one in one atomic step; connected to
    // connected returns here silently, while connected to lost logs and notifies once.
    if (m_bConnected.exchange(bConnected) == bConnected)
        return;
    if (bConnected) {
        HOST_LOG_INFO("connection to the platform %s is back", m_pSession->GetServer().c_str());
        // Rights may have changed while the platform was away, so a fetch is queued on the store's
        // thread instead of run here.
        m_menuRights.RefreshLater();
        Notify(std::make_shared<CLoginParam>(CLoginParam::Event_Reconnect, 0));
    } else {
        HOST_LOG_ERROR("connection to the platform %s lost (%s): %s", m_pSession->GetServer().c_str(),
                       Orvex::PlatformErrorName(nReason), strMessage.c_str());
        Notify(std::make_shared<CLoginParam>(CLoginParam::Event_Disconnect, nReason));
    }
}

std::string CLoginManager::GetPictureUrl()
{
    // Until the event center names its picture server, pictures are served by the platform itself.
    if (!m_pSession || !m_pSession->IsLoggedIn())
        return std::string();
    return m_pSession->GetBaseUrl();
}

int CLoginManager::GetLoginInfo(LoginInfo& info)
{
    // -1 leaves info untouched; 0 means every field was filled from the session.
    if (!m_pSession || !m_pSession->IsLoggedIn())
        return -1;
    info.strServerIp = m_pSession->GetHost();
    info.nServerPort = m_pSession->GetPort();
    info.strUserName = m_pSession->GetUserName();
    info.strUserId = m_pSession->GetUserId();
    info.bHttps = m_pSession->IsHttps();
    return 0;
}

bool CLoginManager::IsConnected()
{
    // The state the last completed check settled on, not a live probe; a cancelled check leaves it
    // unchanged.
    return m_bConnected;
}

} // namespace Idrel
