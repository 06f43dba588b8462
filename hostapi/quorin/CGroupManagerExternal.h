#pragma once
#include <string>
#include <vector>

#include "quorin/DeviceInfo.h"
#include "quorin/ViewInfo.h"

namespace Orvex {
class IObserver;
}

namespace Quorin {

// The client's device and channel directory. Observers are called on a thread of the manager's own.
class CGroupManagerExternal
{
public:
    virtual ~CGroupManagerExternal() = default;

    virtual bool RegisterObserver(Orvex::IObserver* pObserver) = 0;
    virtual bool UnRegisterObserver(Orvex::IObserver* pObserver) = 0;

    // true when found.
    virtual bool GetChannelInfoByCode(const std::string& strCode, ChannelInfo& info) = 0;
    // 0 when found, non-zero otherwise.
    virtual int GetChannelInfoByChannelID(const std::string& strChannelId, ChannelInfo& info) = 0;
    // Fills one record per id that is found, in the order of the ids; 0 when all were found.
    virtual int GetChannelInfoByChannelID(const std::vector<std::string>& vecChannelId,
                                          std::vector<ChannelInfo>& vecInfo) = 0;
    // true when found.
    virtual bool GetDevInfoByCode(const std::string& strCode, DeviceInfo& info) = 0;
    virtual bool GetDevInfoAllByCode(const std::string& strCode, DeviceInfoAll& info) = 0;
    virtual bool GetDevInfoByChnID(const std::string& strChannelId, DeviceInfo& info) = 0;
    // 0 when found.
    virtual int GetDeviceInfoByDeviceID(const std::string& strDeviceId, DeviceInfo& info) = 0;

    // The whole directory, devices in platform order.
    virtual std::vector<DeviceInfoAll> GetAllDevices() = 0;

    // Saved views. Each call asks the platform and blocks the calling thread until it answers (like the
    // REST pass-through); any thread may call.
    // The view tree: its top-level nodes in platform order. Returns an Orvex::PlatformError; when the
    // platform cannot be asked, vecRoot receives the tree of the last successful call (empty before any).
    virtual int GetViewTree(std::vector<ViewTreeNode>& vecRoot) = 0;
    // One saved view by its code; true when the platform knows it (view is left untouched otherwise).
    virtual bool GetViewInfoByCode(const std::string& strCode, View_Node& view) = 0;
    // Stores view under its name in the folder strFolderId; strModule names the calling module in the log.
    // 0 with view.strId and view.strFolderId set; View_NameExists, View_UnknownFolder, View_Refused or an
    // Orvex::PlatformError otherwise.
    virtual int AddViewNode(const std::string& strModule, const std::string& strFolderId, View_Node& view) = 0;
};

} // namespace Quorin
