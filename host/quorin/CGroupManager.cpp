/*
 * Keeps the current device directory as a shared pointer to an immutable snapshot. Refresh fetches
 * the tree, builds a new directory outside the lock, and swaps the pointer under m_mutex only when
 * the content differs. It then notifies observers on the service thread. Lookups copy the pointer
 * under the lock and search outside it, so a swap during a lookup leaves the reader on the old
 * snapshot. Refresh runs on the service thread through RequestRefresh and the periodic task, or
 * directly on a caller's thread. Saved-view calls go straight to CViewDirectory.
 */
#include "quorin/CGroupManager.h"

#include "kvl/HostLog.h"
#include "orvex/CPlatformSession.h"
#include "quorin/CGroupParam.h"

namespace Quorin {

namespace {
const char* const kTreePath = "/videoService/devices/tree";
constexpr size_t kMaxProblemsLogged = 10;
} // namespace

CGroupManager::CGroupManager(std::shared_ptr<Orvex::CPlatformSession> pSession, int nAutoRefreshMs)
    : m_pSession(std::move(pSession))
    , m_pDirectory(std::make_shared<CDeviceDirectory>())
    , m_views(m_pSession)
    , m_thread("quorin-group")
{
    m_thread.Start();
    SetAutoRefreshInterval(nAutoRefreshMs);
}

CGroupManager::~CGroupManager()
{
    // Posted and periodic lambdas capture this, so the thread is stopped in the body, while every
    // member still exists.
    m_thread.Stop();
}

void CGroupManager::SetAutoRefreshInterval(int nMs)
{
    m_thread.SetPeriodic(nMs, [this] { Refresh(); });
}

void CGroupManager::RequestRefresh()
{
    m_thread.Post([this] { Refresh(); });
}

int CGroupManager::Refresh()
{
    // Without a session the answer is not-logged-in, and the refresh lock is never taken.
    if (!m_pSession)
        return Orvex::Platform_NotLoggedIn;
    // Held across the network request as well, so a second caller waits for the whole fetch of the
    // first.
    std::lock_guard<std::mutex> refreshLock(m_mutexRefresh);

    const Orvex::PlatformReply reply = m_pSession->Request("GET", kTreePath);
    if (!reply.HasAnswer()) {
        HOST_LOG_ERROR("device tree not fetched: %s", reply.strMessage.c_str());
        return reply.nError;
    }
    if (!reply.IsSuccess()) {
        HOST_LOG_ERROR("device tree refused: HTTP %d, code %d, %s", reply.nHttpStatus, reply.GetApiCode(),
                       reply.GetApiDesc().c_str());
        // 401 means the session is no longer accepted. Any other refusal is a bad reply, including
        // HTTP 200 with an API code other than 1000.
        return reply.nHttpStatus == 401 ? Orvex::Platform_NotLoggedIn : Orvex::Platform_BadReply;
    }

    auto pDirectory = std::make_shared<CDeviceDirectory>();
    std::vector<std::string> vecProblem;
    const bool bParsed = CDeviceDirectory::FromJson(reply.GetData(), *pDirectory, vecProblem);
    // At most ten problems are logged, then one line counting the rest: 14 problems give ten lines
    // plus "4 more problems".
    for (size_t n = 0; n < vecProblem.size() && n < kMaxProblemsLogged; ++n)
        HOST_LOG_ERROR("device tree: %s", vecProblem[n].c_str());
    if (vecProblem.size() > kMaxProblemsLogged)
        HOST_LOG_ERROR("device tree: %zu more problems", vecProblem.size() - kMaxProblemsLogged);
    // Problems from a usable answer are logged but do not stop the install; only a missing devices
    // array keeps the old directory.
    if (!bParsed) {
        HOST_LOG_ERROR("device tree answer is not usable; the previous directory is kept");
        return Orvex::Platform_BadReply;
    }

    bool bChanged = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An unchanged tree keeps the old pointer and sends no event, so observers hear only of
        // real changes.
        bChanged = *m_pDirectory != *pDirectory;
        if (bChanged)
            m_pDirectory = pDirectory;
    }
    if (bChanged) {
        HOST_LOG_INFO("device directory changed: %zu devices, %zu channels", pDirectory->GetDevices().size(),
                      pDirectory->GetChannelCount());
        auto pParam = std::make_shared<CGroupParam>(CGroupParam::Event_DirectoryChanged, 0);
        // Observers always run on the service thread: a Refresh called from another thread posts
        // the notification there. pParam is captured by value, which keeps it alive.
        if (m_thread.IsCurrentThread())
            Notify(pParam);
        else
            m_thread.Post([this, pParam] { Notify(pParam); });
    }
    return Orvex::Platform_Ok;
}

std::shared_ptr<const CDeviceDirectory> CGroupManager::Snapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pDirectory;
}

bool CGroupManager::GetChannelInfoByCode(const std::string& strCode, ChannelInfo& info)
{
    const auto pDirectory = Snapshot();
    // Snapshot never returns null: the constructor installs an empty directory, and only new
    // non-null ones replace it.
    const ChannelInfo* pChannel = pDirectory->FindChannel(strCode);
    if (pChannel == nullptr)
        return false;
    info = *pChannel;
    return true;
}

std::string CGroupManager::GetChannelCodec(const std::string& strCode) const
{
    return Snapshot()->ChannelCodec(strCode);
}

int CGroupManager::GetChannelInfoByChannelID(const std::string& strChannelId, ChannelInfo& info)
{
    return GetChannelInfoByCode(strChannelId, info) ? 0 : -1;
}

int CGroupManager::GetChannelInfoByChannelID(const std::vector<std::string>& vecChannelId,
                                             std::vector<ChannelInfo>& vecInfo)
{
    const auto pDirectory = Snapshot();
    vecInfo.clear();
    for (const std::string& strId : vecChannelId) {
        if (const ChannelInfo* pChannel = pDirectory->FindChannel(strId))
            vecInfo.push_back(*pChannel);
    }
    // Unknown ids are skipped. vecInfo can then be shorter than the request and the result is -1,
    // though the channels found are still returned in request order.
    return vecInfo.size() == vecChannelId.size() ? 0 : -1;
}

bool CGroupManager::GetDevInfoByCode(const std::string& strCode, DeviceInfo& info)
{
    const auto pDirectory = Snapshot();
    const DeviceInfoAll* pDevice = pDirectory->FindDevice(strCode);
    if (pDevice == nullptr)
        return false;
    info = pDevice->info;
    return true;
}

bool CGroupManager::GetDevInfoAllByCode(const std::string& strCode, DeviceInfoAll& info)
{
    const auto pDirectory = Snapshot();
    const DeviceInfoAll* pDevice = pDirectory->FindDevice(strCode);
    if (pDevice == nullptr)
        return false;
    info = *pDevice;
    return true;
}

bool CGroupManager::GetDevInfoByChnID(const std::string& strChannelId, DeviceInfo& info)
{
    const auto pDirectory = Snapshot();
    const ChannelInfo* pChannel = pDirectory->FindChannel(strChannelId);
    // Channel and device come from the same snapshot, so a swap between the two lookups cannot mix
    // trees.
    const DeviceInfoAll* pDevice = pChannel != nullptr ? pDirectory->FindDevice(pChannel->strDevCode) : nullptr;
    if (pDevice == nullptr)
        return false;
    info = pDevice->info;
    return true;
}

int CGroupManager::GetDeviceInfoByDeviceID(const std::string& strDeviceId, DeviceInfo& info)
{
    return GetDevInfoByCode(strDeviceId, info) ? 0 : -1;
}

std::vector<DeviceInfoAll> CGroupManager::GetAllDevices()
{
    return Snapshot()->GetDevices();
}

// Saved views
int CGroupManager::GetViewTree(std::vector<ViewTreeNode>& vecRoot)
{
    return m_views.GetViewTree(vecRoot);
}

bool CGroupManager::GetViewInfoByCode(const std::string& strCode, View_Node& view)
{
    return m_views.GetViewInfoByCode(strCode, view);
}

int CGroupManager::AddViewNode(const std::string& strModule, const std::string& strFolderId, View_Node& view)
{
    return m_views.AddViewNode(strModule, strFolderId, view);
}

} // namespace Quorin
