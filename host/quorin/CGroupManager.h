#pragma once
#include <memory>
#include <mutex>

#include "orvex/CObservableService.h"
#include "orvex/CServiceThread.h"
#include "quorin/CDeviceDirectory.h"
#include "quorin/CGroupManagerExternal.h"
#include "quorin/CViewDirectory.h"

namespace Orvex {
class CPlatformSession;
}

namespace Quorin {

// The device directory of the logged-in platform, from GET /videoService/devices/tree.
// Lookups may come from any thread and read the latest complete snapshot. Observers receive
// CGroupParam(Event_DirectoryChanged, 0) on the manager's own thread, once per refresh that changed
// the directory. A failed refresh keeps the previous directory.
class CGroupManager : public Orvex::CObservableService<CGroupManagerExternal>
{
public:
    // nAutoRefreshMs > 0 refreshes in the background at that interval.
    explicit CGroupManager(std::shared_ptr<Orvex::CPlatformSession> pSession, int nAutoRefreshMs = 0);
    ~CGroupManager() override;

    // Fetches the tree on the calling thread and installs it. Returns an Orvex::PlatformError.
    int Refresh();
    // Refresh on the manager's thread; returns at once.
    void RequestRefresh();
    void SetAutoRefreshInterval(int nMs);

    bool GetChannelInfoByCode(const std::string& strCode, ChannelInfo& info) override;
    // The channel's codec as the tree says (CDeviceDirectory::ChannelCodec); any thread.
    std::string GetChannelCodec(const std::string& strCode) const;
    int GetChannelInfoByChannelID(const std::string& strChannelId, ChannelInfo& info) override;
    int GetChannelInfoByChannelID(const std::vector<std::string>& vecChannelId,
                                  std::vector<ChannelInfo>& vecInfo) override;
    bool GetDevInfoByCode(const std::string& strCode, DeviceInfo& info) override;
    bool GetDevInfoAllByCode(const std::string& strCode, DeviceInfoAll& info) override;
    bool GetDevInfoByChnID(const std::string& strChannelId, DeviceInfo& info) override;
    int GetDeviceInfoByDeviceID(const std::string& strDeviceId, DeviceInfo& info) override;
    std::vector<DeviceInfoAll> GetAllDevices() override;

    // Saved views: forwarded to the view directory (CViewDirectory), on the caller's thread.
    int GetViewTree(std::vector<ViewTreeNode>& vecRoot) override;
    bool GetViewInfoByCode(const std::string& strCode, View_Node& view) override;
    int AddViewNode(const std::string& strModule, const std::string& strFolderId, View_Node& view) override;

private:
    std::shared_ptr<const CDeviceDirectory> Snapshot() const;

    std::shared_ptr<Orvex::CPlatformSession> m_pSession;
    std::mutex m_mutexRefresh;  // one fetch-and-install at a time, so snapshots are installed in order
    mutable std::mutex m_mutex; // guards m_pDirectory
    std::shared_ptr<const CDeviceDirectory> m_pDirectory;
    CViewDirectory m_views;
    Orvex::CServiceThread m_thread;
};

} // namespace Quorin
