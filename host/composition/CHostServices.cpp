/*
 * Builds the service managers around one logged-in CPlatformSession and tears them down again.
 * Start logs in first and builds nothing when the login fails. Once the session, user manager and
 * group manager exist, it hooks a reconnect observer, starts the login watchdog and the rights
 * fetch, and announces the managers in CServiceDirectory. Stop runs in reverse: withdraw, stop the
 * threads, unregister the observer, delete the managers, then log out. IsStarted depends on the
 * session pointer alone, which Start sets only after a successful login.
 */
#include "composition/CHostServices.h"

#include "arkiv/CLocalDBManager.h"
#include "idrel/CLoginParam.h"
#include "idrel/CUserManager.h"
#include "kvl/HostLog.h"
#include "lumora/CPreviewManager.h"
#include "mekan/CDeviceFunctionManager.h"
#include "orvex/CPlatformSession.h"
#include "orvex/IObserver.h"
#include "quorin/CGroupManager.h"
#include "revana/CPlaybackManager.h"
#include "setrix/CLocalConfigManager.h"
#include "vocel/CAudioTalkManager.h"

namespace Orvex {

namespace {

// Refreshes the device directory when the platform connection comes back: devices may have changed
// while it was away. Runs on the watchdog thread and only posts to the group manager's thread.
class CReconnectRefresher : public IObserver
{
public:
    explicit CReconnectRefresher(Quorin::CGroupManager& groupManager)
        : m_groupManager(groupManager)
    {
    }

    // Reacts only to a successful reconnect from the login business; disconnects, rights changes
    // and other businesses pass through without effect.
    void NotifyObserver(std::shared_ptr<BaseParam> pParam) override
    {
        if (pParam && pParam->GetBusiness() == Business_Login
            && pParam->GetEventType() == Idrel::CLoginParam::Event_Reconnect && pParam->GetEventResult() == 0)
            m_groupManager.RequestRefresh();
    }

private:
    // Held by reference: Start registers the refresher only after the group manager is built, and
    // Stop unregisters it before resetting the group manager.
    Quorin::CGroupManager& m_groupManager;
};

} // namespace

// Owns what Start builds; every pointer is null before Start succeeds and after Stop, and
// bAnnounced records whether CServiceDirectory currently holds these pointers, so Withdraw runs
// once per Announce.
struct CHostServices::Impl
{
    Options options;
    std::shared_ptr<CPlatformSession> pSession;
    std::unique_ptr<Idrel::CUserManager> pUserManager;
    std::unique_ptr<Quorin::CGroupManager> pGroupManager;
    std::unique_ptr<CReconnectRefresher> pRefresher;
    std::unique_ptr<Setrix::CLocalConfigManager> pLocalConfigManager;
    std::unique_ptr<Lumora::CPreviewManager> pPreviewManager;
    std::unique_ptr<Revana::CPlaybackManager> pPlaybackManager;
    std::unique_ptr<Vocel::CAudioTalkManager> pAudioTalkManager;
    std::unique_ptr<Mekan::CDeviceFunctionManager> pDeviceFunctionManager;
    std::unique_ptr<Arkiv::CLocalDBManager> pLocalDBManager;
    bool bAnnounced = false;

    // Raw, non-owning pointers for the directory; they stay valid only until Stop resets the
    // owners, which is why Stop withdraws them first.
    CServiceDirectory::Services Services() const
    {
        CServiceDirectory::Services services;
        services.pGroupManager = pGroupManager.get();
        services.pUserManager = pUserManager.get();
        services.pLocalConfigManager = pLocalConfigManager.get();
        services.pPreviewManager = pPreviewManager.get();
        services.pPlaybackManager = pPlaybackManager.get();
        services.pAudioTalkManager = pAudioTalkManager.get();
        services.pDeviceFunctionManager = pDeviceFunctionManager.get();
        services.pLocalDBManager = pLocalDBManager.get();
        return services;
    }
};

CHostServices::CHostServices()
    : CHostServices(Options())
{
}

CHostServices::CHostServices(const Options& options)
    : m_pImpl(new Impl)
{
    m_pImpl->options = options;
}

CHostServices::~CHostServices()
{
    // Stop tolerates an object that never started or has already stopped: each step checks its
    // flag or pointer first.
    Stop();
}

int CHostServices::Start(const std::string& strServer, const std::string& strUser, const std::string& strPassword,
                         std::string& strMessage)
{
    // A second Start keeps the existing session and returns success with a message naming its
    // server; the new credentials are not used.
    if (IsStarted()) {
        strMessage = "Already logged in to " + m_pImpl->pSession->GetServer() + ".";
        return Platform_Ok;
    }
    Impl& impl = *m_pImpl;
    // A fresh session per call; if Login fails it is dropped here and impl stays untouched, so
    // IsStarted remains false.
    std::shared_ptr<CPlatformSession> pSession = CPlatformSession::Create(strServer, impl.options.session);
    const int nResult = pSession->Login(strUser, strPassword, &strMessage);
    if (nResult != Platform_Ok)
        return nResult;

    impl.pSession = pSession;
    // Every manager that talks to the platform shares this session; the user manager gets the
    // watchdog interval and the group manager the directory refresh period from Options.
    impl.pUserManager.reset(new Idrel::CUserManager(pSession, impl.options.nWatchdogIntervalMs));
    impl.pGroupManager.reset(new Quorin::CGroupManager(pSession, impl.options.nDirectoryRefreshMs));
    // A failed first fetch does not fail Start: the log line is its only trace, and later
    // refreshes fill the directory.
    if (impl.pGroupManager->Refresh() != Platform_Ok)
        HOST_LOG_ERROR("the device directory is empty until the platform delivers the device tree");
    impl.pRefresher.reset(new CReconnectRefresher(*impl.pGroupManager));
    // Registered before the watchdog starts a few steps below, so the first reconnect it reports
    // reaches the refresher.
    impl.pUserManager->GetLoginManagerImpl()->RegisterObserver(impl.pRefresher.get());
    impl.pLocalConfigManager.reset(new Setrix::CLocalConfigManager(impl.options.session.strWorkDir));
    impl.pPreviewManager.reset(new Lumora::CPreviewManager());
    impl.pPlaybackManager.reset(new Revana::CPlaybackManager());
    impl.pAudioTalkManager.reset(new Vocel::CAudioTalkManager(pSession, impl.options.session.strWorkDir));
    impl.pDeviceFunctionManager.reset(new Mekan::CDeviceFunctionManager(pSession));
    impl.pLocalDBManager.reset(new Arkiv::CLocalDBManager(impl.options.session.strWorkDir));

    impl.pUserManager->GetLoginManagerImpl()->StartWatchdog();
    // Ahead of any question: the page asks for rights on the GUI thread and must not wait for them.
    impl.pUserManager->GetLoginManagerImpl()->StartRights();
    // Announced last, once every manager exists, so a module looking them up never sees a partial
    // set.
    CServiceDirectory::Instance().Announce(impl.Services());
    impl.bAnnounced = true;
    return Platform_Ok;
}

void CHostServices::Stop()
{
    Impl& impl = *m_pImpl;
    // Withdrawn first, so modules stop reaching the managers before they are deleted below.
    if (impl.bAnnounced) {
        CServiceDirectory::Instance().Withdraw();
        impl.bAnnounced = false;
    }
    // Threads first (watchdog, directory refresh), then the objects they call, then the session.
    if (impl.pUserManager) {
        // Both threads are stopped before the observer is unregistered, so the watchdog and the
        // rights store stop notifying before the refresher and group manager go.
        impl.pUserManager->GetLoginManagerImpl()->StopWatchdog();
        impl.pUserManager->GetLoginManagerImpl()->StopRights();
        impl.pUserManager->GetLoginManagerImpl()->UnRegisterObserver(impl.pRefresher.get());
    }
    impl.pLocalDBManager.reset();
    impl.pDeviceFunctionManager.reset();
    impl.pAudioTalkManager.reset();
    impl.pPlaybackManager.reset();
    impl.pPreviewManager.reset();
    impl.pLocalConfigManager.reset();
    impl.pGroupManager.reset();
    impl.pRefresher.reset();
    // Logout comes after every manager that used the session is gone.
    impl.pUserManager.reset();
    if (impl.pSession) {
        impl.pSession->Logout();
        impl.pSession.reset();
    }
}

bool CHostServices::IsStarted() const
{
    return m_pImpl->pSession != nullptr;
}

std::shared_ptr<CPlatformSession> CHostServices::GetSession() const
{
    return m_pImpl->pSession;
}

CServiceDirectory::Services CHostServices::GetServices() const
{
    // A fresh snapshot of raw pointers; callers must not keep it past Stop.
    return m_pImpl->Services();
}

} // namespace Orvex
