/*
 * Holds what the manager and its previews share. The notification callback sits behind its own
 * mutex, held for each whole call, so Detach returns only after any notification in progress has
 * finished. Settings and the codec and source providers sit behind a second mutex. The watchdog
 * and the lock service are built in the constructor, and lock results go through Notify, so they
 * too fall silent after Detach.
 */
#include "lumora/CPreviewContext.h"

#include <atomic>

#include "lumora/CPreviewLock.h"
#include "lumora/CStreamWatchdog.h"
#include "orvex/CPlatformSession.h"
#include "orvex/CServiceDirectory.h"
#include "quorin/CGroupManager.h"

namespace Lumora {

CPreviewContext::CPreviewContext(NotifyFunction fnNotify)
    : m_fnNotify(std::move(fnNotify))
    , m_pWatchdog(new CStreamWatchdog())
    , m_pLocks(new CPreviewLock([this](const std::shared_ptr<Orvex::BaseParam>& pParam) { Notify(pParam); }))
{
}

CPreviewContext::~CPreviewContext() = default;

void CPreviewContext::Notify(const std::shared_ptr<Orvex::BaseParam>& pParam)
{
    // Held for the whole call: Detach() waits for a notification on its way to the observers.
    std::lock_guard<std::mutex> lock(m_mutexNotify);
    if (m_fnNotify)
        m_fnNotify(pParam);
}

void CPreviewContext::Detach()
{
    std::lock_guard<std::mutex> lock(m_mutexNotify);
    // From here on Notify takes the lock and calls nothing.
    m_fnNotify = nullptr;
}

CPreviewContext::Settings CPreviewContext::GetSettings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

void CPreviewContext::SetSettings(const Settings& settings)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings = settings;
}

void CPreviewContext::SetSessionProvider(SessionProvider fnProvider)
{
    m_sessionLookup.SetProvider(std::move(fnProvider));
}

void CPreviewContext::SetCodecProvider(CodecProvider fnProvider)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fnCodec = std::move(fnProvider);
}

std::string CPreviewContext::ChannelCodec(const std::string& strChannelId) const
{
    // The provider is copied under the lock and called outside it, so a slow provider does not
    // hold m_mutex, and a provider that calls SetCodecProvider does not deadlock.
    CodecProvider fnCodec;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        fnCodec = m_fnCodec;
    }
    // A provider that has been set takes precedence over the device directory.
    if (fnCodec)
        return fnCodec(strChannelId);
    // The host's own directory knows the tree's codec member; another directory implementation does not.
    auto* pGroups = dynamic_cast<Quorin::CGroupManager*>(Orvex::CServiceDirectory::Instance().Get().pGroupManager);
    return pGroups != nullptr ? pGroups->GetChannelCodec(strChannelId) : std::string("mjpeg");
}

void CPreviewContext::SetSourceProvider(SourceProvider fnProvider)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fnSource = std::move(fnProvider);
}

std::string CPreviewContext::FixedSource(const std::string& strChannelId, int nStreamType) const
{
    SourceProvider fnSource;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        fnSource = m_fnSource;
    }
    // Without a provider the result is empty, which tells the caller to ask the platform.
    return fnSource ? fnSource(strChannelId, nStreamType) : std::string();
}

std::shared_ptr<Orvex::CPlatformSession> CPreviewContext::FindSession() const
{
    return m_sessionLookup.Find();
}

int CPreviewContext::NextObjectHandle()
{
    static std::atomic<int> s_nNext{1};
    // The atomic fetch_add gives each concurrent caller its own value.
    int nHandle = s_nNext.fetch_add(1);
    // After two thousand million opens the counter wraps; -1 and 0 are never handed out.
    while (nHandle <= 0)
        nHandle = s_nNext.fetch_add(1);
    return nHandle;
}

} // namespace Lumora
